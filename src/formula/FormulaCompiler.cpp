/*
 * Compiles an indicator program's text by rewriting it. CompileText splits the text into lines and
 * TranslateLines cleans each line and cuts it into statements. TranslateStatement replaces the
 * innermost parenthesised group or call by a temporary line until one call or chain is left, and
 * ReduceExpression breaks what is left into one operation per line. Every step appends to one list
 * of compiled lines, which is installed only when the whole translation succeeds. While a
 * statement is rewritten, its first single-quoted literal is swapped for a placeholder so that its
 * letters, operators and commas are left alone, then it is put back.
 */
#include "formula/FormulaCompiler.h"

#include <cstdio>
#include <filesystem>

#include "core/UGbk.h"
#include "formula/FormulaLine.h"
#include "formula/FormulaText.h"
#include "formula/FuncStr.h"

namespace {

// At most this many statements per line and fields per call are translated.
constexpr std::size_t kMaxStatementsPerLine = 100;
constexpr std::size_t kMaxCallFields = 101;
// Stands in for a protected single-quoted literal: no letter, operator or separator.
const std::string kLiteralPlaceholder = "\x01\x02";

// Message texts, each converted by Utf8ToGbk once, when Messages() first builds its function-local
// static.
struct TMessages {
  std::string EmptyProgram = Utf8ToGbk("程序长度不能为空!");
  std::string FilePrefix = Utf8ToGbk("公式文件: ");
  std::string FileMissing = Utf8ToGbk(" 不存在!");
  std::string FileUnreadable = Utf8ToGbk(" 读取失败!");
  std::string LineNo = Utf8ToGbk("第");
  std::string Line = Utf8ToGbk("行");
  std::string Parentheses = Utf8ToGbk("括号不配匹");
  std::string Operators = Utf8ToGbk("运算符不配匹!");
  std::string Function = Utf8ToGbk("行 函数:");
  std::string Unsupported = Utf8ToGbk(" 尚不支持!");
};

const TMessages& Messages() {
  static const TMessages kMessages;
  return kMessages;
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Trims nothing; drops spaces and upper-cases letters outside single quotes.
std::string Compact(const std::string& line) {
  std::string result;
  bool quoted = false;
  for (char c : line) {
    // The quote itself is kept and toggles the state, so spaces and lower case inside quotes
    // survive: "ma(c, 5) 'a b'" becomes "MA(C,5)'a b'".
    if (c == '\'') quoted = !quoted;
    if (!quoted) {
      if (c == ' ') continue;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    result += c;
  }
  return result;
}

std::string ReplaceWordOperators(std::string line) {
  // Runs before Compact because the word patterns contain spaces, which Compact removes; matching
  // ignores case.
  for (const auto& [word, op] : kWordOperators) line = ReplaceAllText(line, std::string(word), std::string(op), true);
  return line;
}

// Replaces the first single-quoted literal (to the next quote, or to the end) everywhere
// in text by the placeholder and returns it; "" when text has no quote.
std::string ProtectLiteral(std::string& text) {
  const std::size_t open = text.find('\'');
  if (open == std::string::npos) return {};
  const std::size_t close = text.find('\'', open + 1);
  const std::string literal =
      text.substr(open, close == std::string::npos ? std::string::npos : close - open + 1);
  // Every occurrence of this same literal text is replaced, while a second, different literal
  // stays as written.
  text = ReplaceAllText(text, literal, kLiteralPlaceholder, false);
  return literal;
}

void RestoreLiteral(std::string& text, const std::string& literal) {
  if (!literal.empty()) text = ReplaceAllText(text, kLiteralPlaceholder, literal, false);
}

// Cuts the attribute part, its "," included, off an expression.
std::string CutAttributes(std::string& expression) {
  // For "MA(C,5),COLORRED" the cut is at the comma after the last ")", leaving "MA(C,5)" and
  // returning ",COLORRED" with its comma so it can be appended to a compiled line as is.
  const std::size_t comma = FindAttributes(expression);
  if (comma == std::string::npos) return {};
  std::string attributes = expression.substr(comma);
  expression.erase(comma);
  return attributes;
}

// Quoted text is skipped; a result of 0 only says the counts match, not that every ")" follows its
// "(".
int ParenthesisBalance(const std::string& text) {
  int balance = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++balance;
    if (c == ')') --balance;
  }
  return balance;
}

std::string TemporaryName(bool hidden, int lineIndex, std::size_t compiledCount) {
  char name[64];
  std::snprintf(name, sizeof name, hidden ? "@_%d_%d" : "L_%d_%d", lineIndex,
                static_cast<int>(compiledCount));
  return name;
}

// Operator tokens and the operands between them (possibly empty); a "-" right after an
// operator token belongs to the following operand. A trailing empty operand is not added,
// so an expression ending in an operator gives an even count.
TStringList Tokenize(const std::string& expression) {
  TStringList tokens;
  std::string operand;
  bool quoted = false;
  bool afterOperator = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '\'') quoted = !quoted;
    // "A*-B" gives A, *, -B; "-A+B" gives "", -, A, +, B, so a leading minus opens with an empty
    // operand and ReduceExpression later emits a line "...:=-A".
    if (quoted || !IsOperatorChar(c) || (c == '-' && afterOperator)) {
      operand += c;
      afterOperator = false;
      continue;
    }
    tokens.push_back(operand);
    operand.clear();
    const std::size_t length = OperatorLength(expression, i);
    tokens.push_back(expression.substr(i, length));
    // Skips the second character of "<=" or ">=".
    i += length - 1;
    afterOperator = true;
  }
  if (!operand.empty()) tokens.push_back(operand);
  return tokens;
}

std::string JoinTokens(const TStringList& tokens, const std::string& separator = {}) {
  std::string text;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) text += separator;
    text += tokens[i];
  }
  return text;
}

}  // namespace

TFormulaCompiler::TFormulaCompiler() {
  // The lambda goes through ShowMessage at call time, so a handler set on OnMessage after
  // construction also receives the function table's messages.
  FunctionTable.OnMessage = [this](const std::string& message) { ShowMessage(message); };
}

TFormulaCompiler::~TFormulaCompiler() = default;

void TFormulaCompiler::ShowMessage(const std::string& text) const {
  if (OnMessage) OnMessage(text);
}

void TFormulaCompiler::Reset() {
  SourceLines.clear();
  CompiledLines.clear();
  FormulaFile.clear();
}

int TFormulaCompiler::Run() { return -1; }

bool TFormulaCompiler::Compile(const std::string& text) { return CompileText(text, {}); }

bool TFormulaCompiler::CompileFile(const std::string& path) {
  const TMessages& m = Messages();
  std::error_code error;
  // The error_code overload reports a failing check as false instead of throwing, so an
  // unreachable path also gets the missing-file message.
  if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), error)) {
    ShowMessage(m.FilePrefix + path + m.FileMissing);
    return false;
  }
  std::string text;
  if (!LoadFormulaFile(path, text)) {
    ShowMessage(m.FilePrefix + path + m.FileUnreadable);
    return false;
  }
  return CompileText(text, path);
}

bool TFormulaCompiler::CompileText(const std::string& text, const std::string& fileName) {
  // An empty text is refused before anything else, leaving the installed program and FormulaFile
  // untouched.
  if (text.empty()) {
    LastError = Messages().EmptyProgram;
    ShowMessage(LastError);
    return false;
  }
  // Emptied before translation whatever its outcome; Compile passes an empty name, so compiled
  // text never keeps a file name.
  FormulaFile.clear();
  TStringList lines = SplitTextLines(text);
  TStringList compiled;
  const bool translated = TranslateLines(lines, compiled);
  // A successful translation with no lines, e.g. a text of comment lines only, returns true but
  // installs and runs nothing.
  if (translated && !compiled.empty()) {
    Reset();
    SourceLines = std::move(lines);
    CompiledLines = std::move(compiled);
    FormulaFile = fileName;
    Run();
  }
  return translated;
}

std::string TFormulaCompiler::SourceText() const { return JoinTextLines(SourceLines); }

bool TFormulaCompiler::TranslateLines(const TStringList& lines, TStringList& out) {
  out.clear();
  LastError.clear();
  for (std::size_t index = 0; index < lines.size(); ++index) {
    // index also counts skipped lines, so the number in an error (index + 1) is that of the source
    // text.
    std::string line = Trim(lines[index]);
    if (line.empty() || line[0] == '*' || line[0] == '#') continue;
    line = Compact(ReplaceWordOperators(line));
    // One trailing ";" is dropped so "A:=1;" does not end in an empty statement; an empty
    // statement further on, as in "A:=1;;B:=2", stops the rest of the line.
    if (!line.empty() && line.back() == ';') line.pop_back();
    const TStringList statements = SplitFields(line, ';');
    for (std::size_t k = 0; k < statements.size() && k < kMaxStatementsPerLine; ++k) {
      if (statements[k].empty()) break;
      if (!TranslateStatement(statements[k], out, static_cast<int>(index))) return false;
    }
  }
  return true;
}

bool TFormulaCompiler::FailAtLine(int lineIndex, const std::string& what) {
  const TMessages& m = Messages();
  // Only sets LastError; unlike the unsupported-function case, nothing is shown.
  LastError = m.LineNo + " " + std::to_string(lineIndex + 1) + " " + m.Line + ":" + what;
  return false;
}

bool TFormulaCompiler::TranslateStatement(const std::string& statement, TStringList& out,
                                          int lineIndex) {
  const TMessages& m = Messages();
  std::string text = statement;
  const std::string literal = ProtectLiteral(text);

  // A bare "=" before any "(" (or without one) leaves the statement without target here.
  std::string targetPart;
  std::string expression = text;
  std::size_t opLength = 0;
  const std::size_t opPos = FindAssignment(text, opLength);
  if (opPos != std::string::npos) {
    const std::size_t firstParen = text.find('(');
    const bool bareEquals = text[opPos] == '=';
    // ":=" and ":" always make a target; a bare "=" does only when a "(" comes after it:
    // "A=MA(C,5)" gets target "A=", while in "X=C>O" and "MA(C,5)=X" the "=" stays in the
    // expression as a comparison.
    if (!bareEquals || (firstParen != std::string::npos && firstParen > opPos)) {
      targetPart = text.substr(0, opPos + opLength);
      expression = text.substr(opPos + opLength);
    }
  }
  const bool hasTarget = !targetPart.empty();

  // Checked before the attributes are cut, so parentheses in the attribute text count too.
  if (ParenthesisBalance(expression) != 0) return FailAtLine(lineIndex, m.Parentheses);
  std::string attributes = CutAttributes(expression);

  // Lines appended from here on belong to this statement and are the only ones that get the
  // literal back.
  const std::size_t firstNewLine = out.size();
  while (true) {
    // The first ")" and the nearest "(" before it enclose an innermost group, so the rewriting
    // works from the inside out; the capital letters right before "(" form the function name, and
    // an empty name means a plain group.
    const std::size_t close = expression.find(')');
    if (close == std::string::npos) break;
    const std::size_t open = expression.rfind('(', close);
    if (open == std::string::npos) return FailAtLine(lineIndex, m.Parentheses);
    std::size_t nameStart = open;
    while (nameStart > 0 && IsUpperLetter(expression[nameStart - 1])) --nameStart;
    const std::string name = expression.substr(nameStart, open - nameStart);
    const std::string before = expression.substr(0, nameStart);
    const std::string inner = expression.substr(open + 1, close - open - 1);
    const std::string after = expression.substr(close + 1);
    const bool innerHasOperators = CountOperators(inner) > 0;
    // A lone call whose arguments hold no operators, e.g. "MA(C,5)", is left whole for
    // ReduceExpression.
    if (!innerHasOperators && before.empty() && after.empty()) break;

    if (!name.empty() && FunctionTable.Lookup(name).first == nullptr) {
      LastError = m.LineNo + std::to_string(lineIndex + 1) + m.Function + name + m.Unsupported;
      ShowMessage(LastError);
      return false;
    }
    std::string callText = name.empty() ? inner : name + "(" + inner + ")";
    if (!name.empty() && innerHasOperators) {
      TStringList fields;
      for (const std::string& field : SplitFields(inner, ',')) {
        // An empty field or reaching the field limit ends the argument list; later fields are
        // dropped.
        if (field.empty() || fields.size() == kMaxCallFields) break;
        if (CountOperators(field) == 0) {
          fields.push_back(field);
          continue;
        }
        std::string temporary = FindReusableTemporary(out, field);
        if (temporary.empty()) {
          temporary = TemporaryName(!before.empty() || hasTarget, lineIndex, out.size());
          if (!ReduceExpression(temporary + ":=" + field, {}, out, lineIndex)) return false;
        }
        fields.push_back(temporary);
      }
      callText = name + "(" + JoinTokens(fields, ",") + ")";
    }
    // A call that is now the whole expression ends the loop; otherwise it is replaced by a
    // temporary and each pass removes one ")", so the loop ends.
    if (before.empty() && after.empty()) {
      expression = callText;
      break;
    }
    std::string temporary = FindReusableTemporary(out, callText);
    if (temporary.empty()) {
      // Without a target, "C>MA(C,5)" has before "C>" and after "", giving the "@_" form; in
      // "MAX(MA(C,5),O)" the inner call is followed by "," and gets an "L_" name.
      const bool hidden = (!before.empty() && (after.empty() || after[0] != ',')) || hasTarget;
      temporary = TemporaryName(hidden, lineIndex, out.size());
      if (!ReduceExpression(temporary + ":=" + callText, {}, out, lineIndex)) return false;
    }
    expression = before + temporary + after;
  }

  // The literal goes back into the statement and into the temporaries made from it.
  for (std::size_t i = firstNewLine; i < out.size(); ++i) RestoreLiteral(out[i], literal);
  RestoreLiteral(targetPart, literal);
  RestoreLiteral(expression, literal);
  RestoreLiteral(attributes, literal);
  // targetPart keeps its assignment text, so the final line reads e.g. "A:=" plus the reduced
  // expression plus the attributes.
  return ReduceExpression(targetPart + expression, attributes, out, lineIndex);
}

std::string TFormulaCompiler::FindReusableTemporary(const TStringList& out,
                                                    const std::string& text) {
  for (const std::string& line : out) {
    const std::size_t pos = line.find(":=");
    if (pos == std::string::npos) continue;
    // Attributes of the earlier line are cut before comparing, so "X:=MA(C,5),COLORRED" still
    // offers X for a later "MA(C,5)"; the earliest matching line wins.
    std::string value = line.substr(pos + 2);
    CutAttributes(value);
    if (value != text) continue;
    std::string target = line.substr(0, pos);
    // A target with parentheses would bring the call back and never end the reduction.
    if (target.find_first_of("()") == std::string::npos) return target;
  }
  return {};
}

bool TFormulaCompiler::ReduceExpression(const std::string& statement,
                                        const std::string& attributes, TStringList& out,
                                        int lineIndex) {
  std::size_t opLength = 0;
  const std::size_t opPos = FindAssignment(statement, opLength);
  const std::size_t split = opPos == std::string::npos ? 0 : opPos + opLength;
  const std::string targetPart = statement.substr(0, split);
  const std::string expression = statement.substr(split);
  // Zero or one operator already fits one line, so the statement goes out unchanged with its
  // attributes.
  if (CountOperators(expression) <= 1) {
    out.push_back(statement + attributes);
    return true;
  }

  TStringList tokens = Tokenize(expression);
  // A well-formed chain alternates operand and operator and has an odd count; an even count means
  // the expression ends in an operator.
  if (tokens.size() % 2 == 0) return FailAtLine(lineIndex, Messages().Operators);
  // Replaces tokens j-1 to j+1 by a new hidden temporary holding that one operation; j then lands
  // on the next operator, so looping at the same j continues left to right.
  const auto reduce = [&](std::size_t j) {
    const std::string temporary = TemporaryName(true, lineIndex, out.size());
    out.push_back(temporary + ":=" + tokens[j - 1] + tokens[j] + tokens[j + 1]);
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(j), tokens.begin() +
                 static_cast<std::ptrdiff_t>(j) + 2);
    tokens[j - 1] = temporary;
  };
  // Left to right over one precedence level.
  const auto leftToRight = [&](std::string_view first, std::string_view second) {
    // Stops once three tokens remain, leaving the last operation for the statement's own line:
    // "A+B*C" gives "@_..:=B*C" and then the line "A+@_..".
    std::size_t j = 1;
    while (tokens.size() > 3 && j < tokens.size()) {
      if (tokens[j] == first || tokens[j] == second) {
        reduce(j);
      } else {
        j += 2;
      }
    }
  };
  leftToRight("*", "/");
  leftToRight("+", "-");
  // The remaining operators go one kind at a time in table order, leftmost first: "A<B&C>D" yields
  // a line for "A<B", then one for "C>D", and the statement keeps the "&".
  for (const auto& [op, kind] : kReductionOrder) {
    bool found = true;
    while (tokens.size() > 3 && found) {
      found = false;
      for (std::size_t j = 1; j < tokens.size(); j += 2) {
        if (tokens[j] == op) {
          reduce(j);
          found = true;
          break;
        }
      }
    }
  }
  // Guards against a chain the passes could not bring down to a single operation.
  if (tokens.size() != 1 && tokens.size() != 3) {
    return FailAtLine(lineIndex, Messages().Operators);
  }
  // Attributes go only on this last line, never on the temporaries.
  out.push_back(targetPart + JoinTokens(tokens) + attributes);
  return true;
}

TStringList TFormulaCompiler::SplitFields(const std::string& text, char separator) {
  std::string protectedText = text;
  const std::string literal = ProtectLiteral(protectedText);
  TStringList fields;
  // There is always at least one field: "" gives one empty field and a trailing separator an empty
  // last one; "'A,B',C" cut at "," gives "'A,B'" and "C".
  std::size_t start = 0;
  while (true) {
    const std::size_t end = protectedText.find(separator, start);
    std::string field = protectedText.substr(start, end == std::string::npos ? end : end - start);
    RestoreLiteral(field, literal);
    fields.push_back(std::move(field));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

std::string TFormulaCompiler::SplitField(const std::string& text, char separator, int k) {
  const TStringList fields = SplitFields(text, separator);
  // k is 1-based; zero, negatives and values past the last field give "".
  if (k < 1 || static_cast<std::size_t>(k) > fields.size()) return {};
  return fields[static_cast<std::size_t>(k) - 1];
}

int TFormulaCompiler::CountOperators(const std::string& text) {
  int count = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (quoted || !IsOperatorChar(c)) continue;
    // A "-" after "(" or "," is a sign, but one at position 0 counts: "MA(C,-5)<=O" counts 1.
    if (c == '-' && i > 0 && (text[i - 1] == '(' || text[i - 1] == ',')) continue;
    i += OperatorLength(text, i) - 1;
    ++count;
  }
  return count;
}
