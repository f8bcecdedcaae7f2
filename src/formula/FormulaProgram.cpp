/*
 * Takes one compiled line apart for the evaluator. ParseProgramLine lower-cases and trims the
 * line, splits target, expression and attributes by the FormulaLine rules and recognises the
 * header targets. Any other line is tried as a call, then as an operation, and is otherwise a
 * plain operand. Call arguments are split by the compiler's SplitFields, so a quoted literal keeps
 * its commas.
 */
#include "formula/FormulaProgram.h"

#include <algorithm>
#include <charconv>

#include "core/UTextHelpers.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaText.h"

// The character check rejects "+" and exponents before from_chars; the whole text must be used, so
// "1.2.3" and a bare "-" fail.
bool ParseDecimalText(std::string_view text, double& value) {
  if (text.empty()) return false;
  for (char c : text)
    if (c != '-' && c != '.' && (c < '0' || c > '9')) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return result.ec == std::errc() && result.ptr == end;
}

namespace {

// A call: the text has a "(" with a ")" after it.
bool ParseCall(TProgramLine& line) {
  const std::string& expression = line.Expression;
  const std::size_t open = expression.find('(');
  const std::size_t close =
      open == std::string::npos ? std::string::npos : expression.find(')', open + 1);
  if (close == std::string::npos) return false;
  line.Kind = TLineKind::Call;
  line.FuncName = expression.substr(0, open);
  const TStringList fields =
      TFormulaCompiler::SplitFields(expression.substr(open + 1, close - open - 1), ',');
  // Arguments past Args.size() - 1 are not copied; TooManyArgs records that there were more.
  line.TooManyArgs = fields.size() > line.Args.size() - 1;
  line.ArgCount = static_cast<int>(std::min(fields.size(), line.Args.size() - 1));
  std::copy_n(fields.begin(), line.ArgCount, line.Args.begin());
  return true;
}

// An operation: the first operator of the evaluation order that occurs (a "-" that only signs
// a number is no operator).
bool ParseOperation(TProgramLine& line) {
  const std::string& expression = line.Expression;
  for (const auto& [opView, kind] : kEvaluationOrder) {
    // "-" is searched from 1, so a leading sign is not the operator: "a-5" splits at 1, "-5" stays
    // an operand, and "-c", not a number, becomes an operation with an empty left side.
    std::size_t at = expression.find(opView, opView == "-" ? 1 : 0);
    if (at == std::string::npos && opView == "-" && !expression.empty() && expression[0] == '-') {
      double number = 0.0;
      if (!ParseDecimalText(expression, number)) at = 0;
    }
    if (at == std::string::npos) continue;
    line.Kind = TLineKind::Operation;
    line.Left = expression.substr(0, at);
    line.Right = expression.substr(at + opView.size());
    line.Op = kind;
    return true;
  }
  return false;
}

}  // namespace

TProgramLine ParseProgramLine(const std::string& text) {
  TProgramLine line;
  line.Line = AsciiLowerCase(Trim(text));
  const std::string& lowered = line.Line;
  // These lines keep Kind Skip.
  if (lowered.empty() || lowered[0] == '#' || lowered[0] == '*' || lowered[0] == '{') return line;

  std::size_t opLength = 0;
  const std::size_t op = FindAssignment(lowered, opLength);
  // Only a single ":" marks a drawn line; ":=" and "=" do not.
  line.OutputLine = op != std::string::npos && lowered[op] == ':' && opLength == 1;
  if (op != std::string::npos) {
    line.Target = lowered.substr(0, op);
    line.Expression = lowered.substr(op + opLength);
  } else {
    line.Expression = lowered;
  }
  const std::size_t comma = FindAttributes(line.Expression);
  if (comma != std::string::npos) {
    // Unlike the compiler's CutAttributes, the comma is left out here.
    line.Attributes = line.Expression.substr(comma + 1);
    line.Expression.erase(comma);
  }
  line.HasColor = line.Attributes.find("color") != std::string::npos;

  static const std::pair<const char*, TLineKind> kHeaders[] = {
      {"techtitle", TLineKind::TechTitle}, {"drawk", TLineKind::DrawK}, {"techname", TLineKind::TechName}};
  for (const auto& [name, kind] : kHeaders)
    if (line.Target == name) {
      line.Kind = kind;
      line.OutputLine = false;
      return line;
    }
  if (!ParseCall(line) && !ParseOperation(line)) line.Kind = TLineKind::Operand;
  return line;
}
