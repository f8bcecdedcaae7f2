// The formula compiler: translation rules, temporaries, operator passes, error texts, and
// the compile operations around them.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "TestSupport.h"
#include "TestText.h"
#include "core/UGbk.h"
#include "formula/Builtins.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaText.h"

namespace {

// Counts the formula object's hooks so the tests see when a program is installed.
class TProbeCompiler : public TFormulaCompiler {
 public:
  // Incremented by Reset; the compile tests expect it to rise only when a translated program is
  // installed, never on a failed or comment-only compile.
  int Resets = 0;
  // Incremented by Run, which in this probe evaluates nothing.
  int Runs = 0;
  // Every text handed to OnMessage, in order; the error tests treat an entry here as a message box
  // shown to the user.
  TStringList Messages;

  TProbeCompiler() {
    // Fills FunctionTable with the compile-only builtins, so translation can tell a known call
    // such as MA or STD from an unknown one such as FOO.
    RegisterCompileOnlyBuiltins(FunctionTable);
    // Records messages instead of showing them, so a test can assert both that a message was
    // raised and that none was.
    OnMessage = [this](const std::string& message) { Messages.push_back(message); };
  }

 protected:
  // Counts, then defers to the base Reset so the real clearing of state still happens.
  void Reset() override {
    ++Resets;
    TFormulaCompiler::Reset();
  }
  int Run() override {
    // Returning the compiled line count reports every line as run without evaluating any of them.
    ++Runs;
    return static_cast<int>(CompiledLines.size());
  }
};

// Uses TranslateLines alone, so neither Reset nor Run fires and nothing is installed; `ok` carries
// the success flag, and the returned lines are whatever translation produced, even on failure.
TStringList Translate(TFormulaCompiler& compiler, const std::string& text, bool& ok) {
  TStringList out;
  ok = compiler.TranslateLines(SplitTextLines(text), out);
  return out;
}

using testsupport::Gbk;

}  // namespace

// STD(CLOSE,N) is computed once into @_5_5 and reused on the LOWER line, while 2*@_5_5 is reduced
// again as @_6_8 because operator reductions are never shared; trailing semicolons are dropped and
// SourceText keeps the source byte for byte, CRLFs included.
TEST(CompilerTest, TranslatesTheBollingerExampleExactly) {
  TProbeCompiler compiler;
  const std::string source =
      "TECHNAME=BOLL\r\nDRAWK=TRUE\r\nN:=INPUT(1,100,20,20)\r\nP:=INPUT(1,100,2,2)\r\n"
      "BOLL:EMA(CLOSE,N);\r\nUPPER:BOLL+2*STD(CLOSE,N);\r\nLOWER:BOLL-2*STD(CLOSE,N);\r\n"
      "CLOSE,COLORRED;\r\nDRAWK:=TRUE\r\n";
  ASSERT_TRUE(compiler.Compile(source));
  const TStringList expected = {"TECHNAME=BOLL",      "DRAWK=TRUE",
                                "N:=INPUT(1,100,20,20)", "P:=INPUT(1,100,2,2)",
                                "BOLL:EMA(CLOSE,N)",  "@_5_5:=STD(CLOSE,N)",
                                "@_5_6:=2*@_5_5",     "UPPER:BOLL+@_5_6",
                                "@_6_8:=2*@_5_5",     "LOWER:BOLL-@_6_8",
                                "CLOSE,COLORRED",     "DRAWK:=TRUE"};
  EXPECT_EQ(compiler.CompiledLines, expected);
  EXPECT_EQ(compiler.SourceText(), source);
  EXPECT_TRUE(compiler.LastError.empty());
}

// The expected lists pin the precedence of the passes: | is reduced before &, so A and B or C
// becomes A&(B|C); < is reduced before >; minus chains fold left to right; a statement without a
// name gets L_ temporaries instead of @_ ones; one pair of outer parentheses is stripped.
TEST(CompilerTest, TranslationRules) {
  struct TCase {
    const char* Source;
    TStringList Expected;
  };
  const TCase cases[] = {
      // Spaces and case outside quotes do not matter.
      {"x := ma( close , 5 )", {"X:=MA(CLOSE,5)"}},
      {"X:=MA(CLOSE,5)", {"X:=MA(CLOSE,5)"}},
      // Comments, empty lines, a trailing ";" and an empty statement.
      {"* remark\n  # note\n\n{X:=1", {"{X:=1"}},
      {"X:=1;", {"X:=1"}},
      {"A:=B;;C:=D", {"A:=B"}},
      {"A:=B;C:=D", {"A:=B", "C:=D"}},
      // Word operators need their spaces.
      {"(A>B) and (C>D)", {"L_0_0:=A>B", "@_0_1:=C>D", "L_0_0&@_0_1"}},
      {"(A>B) AND (C>D)", {"L_0_0:=A>B", "@_0_1:=C>D", "L_0_0&@_0_1"}},
      {"(A>B)and (C>D)", {"L_0_0:=A>B", "@_0_1:=C>D", "L_0_0&@_0_1"}},
      {"(A>B)and( C>D)", {"L_0_0:=A>B", "@_0_1:=C>D", "L_0_0&@_0_1"}},
      {"(A>B) Or (C>D)", {"L_0_0:=A>B", "@_0_1:=C>D", "L_0_0|@_0_1"}},
      {"X:=A and B or C", {"@_0_0:=B|C", "X:=A&@_0_0"}},
      // Operator passes.
      {"X:=2+3*4-1", {"@_0_0:=3*4", "@_0_1:=2+@_0_0", "X:=@_0_1-1"}},
      {"X:=A&B|C", {"@_0_0:=B|C", "X:=A&@_0_0"}},
      {"X:=A-B-C-D", {"@_0_0:=A-B", "@_0_1:=@_0_0-C", "X:=@_0_1-D"}},
      {"X:=A|B&C|D", {"@_0_0:=A|B", "@_0_1:=C|D", "X:=@_0_0&@_0_1"}},
      {"X:=A^B^C", {"@_0_0:=A^B", "X:=@_0_0^C"}},
      {"X:=A<B>C", {"@_0_0:=A<B", "X:=@_0_0>C"}},
      {"X:=A>B<C", {"@_0_0:=B<C", "X:=A>@_0_0"}},
      {"X:=A>=B+1", {"@_0_0:=B+1", "X:=A>=@_0_0"}},
      {"X:=A>=B", {"X:=A>=B"}},
      {"X:=2*-3", {"X:=2*-3"}},
      {"X:=-C", {"X:=-C"}},
      {"X:=-C+1", {"@_0_0:=-C", "X:=@_0_0+1"}},
      // A bare "=" assigns.
      {"X=C>O", {"X=C>O"}},
      {"X=C+O*2", {"@_0_0:=O*2", "X=C+@_0_0"}},
      {"TECHTITLE=Bands", {"TECHTITLE=BANDS"}},
      // A lone call with simple arguments is not checked here.
      {"X:=HIGH(C)", {"X:=HIGH(C)"}},
      // Calls and parentheses inside expressions.
      {"X:=MA(C+O,5)", {"@_0_0:=C+O", "X:=MA(@_0_0,5)"}},
      {"MA(C+O,5)", {"L_0_0:=C+O", "MA(L_0_0,5)"}},
      {"X:=MA(MA(C,5)*2,10)", {"@_0_0:=MA(C,5)", "@_0_1:=@_0_0*2", "X:=MA(@_0_1,10)"}},
      {"IF(MA(C,5),1,2)+1", {"L_0_0:=MA(C,5)", "L_0_1:=IF(L_0_0,1,2)", "L_0_1+1"}},
      {"X:=(C+O)/2", {"@_0_0:=C+O", "X:=@_0_0/2"}},
      {"X:=(C+O)", {"X:=C+O"}},
      {"X:=((C))", {"@_0_0:=C", "X:=(@_0_0)"}},
      // Attributes stay on the statement's own line.
      {"A:MA(C,5)+1,COLORRED,LINETHICK2",
       {"@_0_0:=MA(C,5)", "A:@_0_0+1,COLORRED,LINETHICK2"}},
      {"C,COLORRED", {"C,COLORRED"}},
      // Reuse of temporaries: calls and parentheses, never operator reductions.
      {"A:=MA(C,5)\nB:=MA(C,5)+1", {"A:=MA(C,5)", "B:=A+1"}},
      {"X:=C+O,COLORRED\nY:=(C+O)*2", {"X:=C+O,COLORRED", "Y:=X*2"}},
      {"X:=2*C+1\nY:=2*C+2", {"@_0_0:=2*C", "X:=@_0_0+1", "@_1_2:=2*C", "Y:=@_1_2+2"}},
      // A quoted literal keeps its case, spaces and separators.
      {"drawtext(c>o,l,'Up; a,b')", {"L_0_0:=C>O", "DRAWTEXT(L_0_0,L,'Up; a,b')"}},
      {"X:='a b'", {"X:='a b'"}},
      // 8-bit bytes pass unchanged, inside and outside quotes.
      {"X:=drawtext(c,l,'\xc9\xcf\xd5\xc7')", {"X:=DRAWTEXT(C,L,'\xc9\xcf\xd5\xc7')"}},
      {"\xc9\xcf:=c", {"\xc9\xcf:=C"}},
  };
  // A fresh compiler per case keeps temporaries and reusable expressions from one case out of the
  // next, and a passing case must raise no message.
  for (const TCase& test : cases) {
    TProbeCompiler compiler;
    bool ok = false;
    EXPECT_EQ(Translate(compiler, test.Source, ok), test.Expected) << test.Source;
    EXPECT_TRUE(ok) << test.Source << ": " << GbkToUtf8(compiler.LastError);
    EXPECT_TRUE(compiler.Messages.empty()) << test.Source;
  }
}

// Unknown-function errors are also sent as a message, while bracket and operator errors only set
// LastError; line numbers start at 1 and count blank and comment lines, as the fourth-line case
// shows; with no space after it, and is read as a call to a function AND.
TEST(CompilerTest, ErrorTexts) {
  struct TCase {
    const char* Source;
    std::string Error;
    bool MessageBox;
  };
  const TCase cases[] = {
      {"(A>B)and(C>D)", Gbk("第1行 函数:AND 尚不支持!"), true},
      {"X:=HIGH(C)+1", Gbk("第1行 函数:HIGH 尚不支持!"), true},
      {"A:=1\nX:=MA(FOO(C)+1,5)", Gbk("第2行 函数:FOO 尚不支持!"), true},
      {"X:=(A+B", Gbk("第 1 行:括号不配匹"), false},
      {"A:=1\n\n* remark\nX:=MA(C,5))", Gbk("第 4 行:括号不配匹"), false},
      {"X:=A)+(B", Gbk("第 1 行:括号不配匹"), false},
      {"X:=2+3*", Gbk("第 1 行:运算符不配匹!"), false},
      {"X:=MA(C+O*,5)", Gbk("第 1 行:运算符不配匹!"), false},
      // The first failing statement stops everything after it.
      {"A:=B;X:=(C\nY:=FOO(C)+1", Gbk("第 1 行:括号不配匹"), false},
  };
  for (const TCase& test : cases) {
    TProbeCompiler compiler;
    // Starting from true makes the check prove that TranslateLines itself reports the failure.
    bool ok = true;
    Translate(compiler, test.Source, ok);
    EXPECT_FALSE(ok) << test.Source;
    EXPECT_EQ(compiler.LastError, test.Error) << test.Source << ": "
                                              << GbkToUtf8(compiler.LastError);
    EXPECT_EQ(compiler.Messages, test.MessageBox ? TStringList{test.Error} : TStringList{})
        << test.Source;
  }
}

// A successful compile resets once and runs once, and keeps the source lines without their line
// ending.
TEST(CompilerTest, CompileInstallsOnlySuccessfulPrograms) {
  TProbeCompiler compiler;
  ASSERT_TRUE(compiler.Compile("A:=C+O*2\n"));
  EXPECT_EQ(compiler.Resets, 1);
  EXPECT_EQ(compiler.Runs, 1);
  EXPECT_EQ(compiler.SourceLines, TStringList{"A:=C+O*2"});
  EXPECT_EQ(compiler.CompiledLines, (TStringList{"@_0_0:=O*2", "A:=C+@_0_0"}));

  // A failed translation keeps the previous program and reports.
  EXPECT_FALSE(compiler.Compile("A:=(C"));
  // Neither hook runs on a failed translation, so both counts stay at 1.
  EXPECT_EQ(compiler.Resets, 1);
  EXPECT_EQ(compiler.Runs, 1);
  EXPECT_EQ(compiler.SourceLines, TStringList{"A:=C+O*2"});
  EXPECT_EQ(compiler.LastError, Gbk("第 1 行:括号不配匹"));

  // An empty text is refused with a message box; nothing else changes.
  EXPECT_FALSE(compiler.Compile(""));
  EXPECT_EQ(compiler.LastError, Gbk("程序长度不能为空!"));
  EXPECT_EQ(compiler.Messages, TStringList{Gbk("程序长度不能为空!")});
  // The two compiled lines of the first program are still installed.
  EXPECT_EQ(compiler.CompiledLines.size(), 2u);

  // Comments alone translate but install nothing.
  EXPECT_TRUE(compiler.Compile("* only a remark\n"));
  EXPECT_TRUE(compiler.LastError.empty());
  // A program of only comments succeeds without calling Reset, so the first program's source lines
  // stay in place.
  EXPECT_EQ(compiler.Resets, 1);
  EXPECT_EQ(compiler.SourceLines, TStringList{"A:=C+O*2"});
}

// A missing file is reported only through a message, with LastError left empty; a successful file
// sets FormulaFile, a failing one leaves the program as it was, and compiling plain text clears
// FormulaFile.
TEST(CompilerTest, CompileFileRemembersTheFile) {
  QTemporaryDir dir;
  // The QTemporaryDir removes the directory and the files written into it when the test ends.
  const std::string path = dir.filePath("test.WFC").toStdString();
  TProbeCompiler compiler;

  const std::string missing = dir.filePath("missing.WFC").toStdString();
  EXPECT_FALSE(compiler.CompileFile(missing));
  EXPECT_EQ(compiler.Messages, TStringList{Gbk("公式文件: ") + missing + Gbk(" 不存在!")});
  EXPECT_TRUE(compiler.LastError.empty());

  testsupport::WriteFileBytes(path, "X:=MA(C,5)\r\nY:X+1,COLORRED\r\n");
  ASSERT_TRUE(compiler.CompileFile(path));
  EXPECT_EQ(compiler.FormulaFile, path);
  EXPECT_EQ(compiler.CompiledLines, (TStringList{"X:=MA(C,5)", "Y:X+1,COLORRED"}));

  // A failing file keeps the last file's program and name.
  testsupport::WriteFileBytes(path, "X:=(C\r\n");
  EXPECT_FALSE(compiler.CompileFile(path));
  EXPECT_EQ(compiler.CompiledLines.size(), 2u);

  ASSERT_TRUE(compiler.Compile("Z:=1"));
  EXPECT_TRUE(compiler.FormulaFile.empty());
}

// Fields are numbered from 1, so 0 or a number past the last field gives an empty string; a quote
// hides separators up to its closing quote, or to the end when it is never closed, while
// parentheses hide nothing, as MA(C,5) giving "5)" shows.
TEST(CompilerTest, SplitFieldProtectsOneLiteral) {
  struct TCase {
    const char* Text;
    int K;
    const char* Expected;
  };
  const TCase cases[] = {
      {"A,B,C", 2, "B"},       {"A,B,C", 3, "C"},         {"A,B,C", 4, ""},
      {"A,B,C", 0, ""},        {"", 1, ""},               {"A,,C", 2, ""},
      {"A,'x,y',C", 2, "'x,y'"}, {"A,'x,y',C", 3, "C"},   {"A,'x,y", 2, "'x,y"},
      {"'a,b','a,b'", 2, "'a,b'"}, {"MA(C,5)", 2, "5)"},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(TFormulaCompiler::SplitField(test.Text, ',', test.K), test.Expected)
        << test.Text << " " << test.K;
  }
  // The separator is a parameter; statements split on ";" the same way.
  EXPECT_EQ(TFormulaCompiler::SplitField("A:=1;B:=2", ';', 2), "B:=2");
}

// Two-character comparisons count once, a minus after an operator or at the start counts as an
// operator of its own, and nothing inside a call's parentheses, inside quotes or in a double-byte
// character is counted; a comma is not an operator.
TEST(CompilerTest, CountOperators) {
  struct TCase {
    const char* Text;
    int Expected;
  };
  const TCase cases[] = {
      {"A", 0},         {"A+B", 1},     {"A<=B", 1},    {"A>=B>C", 2},  {"A=B", 1},
      {"A&B|C^D", 3},   {"A*-B", 2},    {"-1", 1},      {"MA(-1,5)", 0}, {"MA(C,-5)", 0},
      {"'a+b'+C", 1},   {"A,B", 0},     {"\xb0\xa1+\xb0\xa1", 1},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(TFormulaCompiler::CountOperators(test.Text), test.Expected) << test.Text;
  }
}

// The names the registration list marks as having a handler must equal the handler names, each
// listed once; names registered without a handler must resolve to no handler.
TEST(FunclistTest, NamesWithAHandlerAreExactlyTheHandlerTables) {
  std::set<std::string> registered, reserved;
  for (const TBuiltinName& entry : BuiltinRegistrationList())
    (entry.HasHandler ? registered : reserved).insert(AsciiLowerCase(entry.Name));
  std::set<std::string> handled;
  // insert().second is false when the name is already present, which flags a duplicate handler
  // name.
  for (const std::string& name : BuiltinHandlerNames()) EXPECT_TRUE(handled.insert(name).second) << name << " twice";
  EXPECT_EQ(registered, handled);
  for (const std::string& name : reserved) EXPECT_EQ(BuiltinHandler(name), nullptr) << name;
}

// Registration stores names lower-cased and keeps the registration list's order, as the front,
// fourth and last names show; lookups ignore case.
TEST(FunclistTest, RegistersLooksUpAndReports) {
  TFunclist table;
  TStringList messages;
  table.OnMessage = [&messages](const std::string& message) { messages.push_back(message); };
  RegisterCompileOnlyBuiltins(table);
  EXPECT_TRUE(messages.empty()) << "the registration list has duplicates";
  ASSERT_EQ(static_cast<std::size_t>(table.Count()), BuiltinRegistrationList().size());

  TStringList names;
  table.GetNames(names);
  EXPECT_EQ(names.front(), "drawk");
  EXPECT_EQ(names[3], "indexa");
  EXPECT_EQ(names.back(), "trough");

  EXPECT_NE(table.Lookup("Ma").first, nullptr);
  // close is a series, not a function, so it has no entry.
  EXPECT_EQ(table.Lookup("close").first, nullptr);
  // INDEXADV is registered, since IndexOf finds it, yet has no handler, so Lookup returns a null
  // handler.
  EXPECT_EQ(table.Lookup("INDEXADV").first, nullptr);
  EXPECT_GE(table.IndexOf("INDEXADV"), 0);
  EXPECT_EQ(table.Lookup("nosuch"), (std::pair<TFuncHandler, TGS*>{nullptr, nullptr}));
  EXPECT_EQ(table.Lookup(""), (std::pair<TFuncHandler, TGS*>{nullptr, nullptr}));

  // A second registration of a name, in any case, changes nothing and is reported.
  const int count = table.Count();
  // Null arguments would blank the entry if a duplicate overwrote it; the non-null lookup below
  // proves the first registration survives.
  table.Register("MA", nullptr, nullptr, nullptr);
  EXPECT_EQ(messages, TStringList{Gbk("函数表已存在:") + "ma"});
  EXPECT_EQ(table.Count(), count);
  EXPECT_NE(table.Lookup("ma").first, nullptr);
}

// Registrations past kMaxNames are dropped: the count stops at the capacity and the first name
// beyond it cannot be found.
TEST(FunclistTest, IgnoresNamesBeyondItsCapacity) {
  TFunclist table;
  for (int i = 0; i < TFunclist::kMaxNames + 10; ++i) {
    table.Register("f" + std::to_string(i), nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(table.Count(), TFunclist::kMaxNames);
  EXPECT_LT(table.IndexOf("f" + std::to_string(TFunclist::kMaxNames)), 0);
}

// CRLF, LF and CR each end a line; a final terminator adds no empty line, but an empty line before
// it survives; JoinTextLines ends every line with CRLF, the last included; AsciiLowerCase leaves
// bytes above 127 alone.
TEST(FormulaTextTest, SplitsAndJoinsLines) {
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (TStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitTextLines("a\r\n\r\n"), (TStringList{"a", ""}));
  EXPECT_EQ(SplitTextLines(""), TStringList{});
  EXPECT_EQ(JoinTextLines({"a", ""}), "a\r\n\r\n");
  EXPECT_EQ(AsciiLowerCase("MA\xc9\xcf"), "ma\xc9\xcf");
}

// The alphabet holds the characters the translation reacts to plus one double-byte pair; one
// compiler is reused across all 3000 rounds, so state left by earlier texts is exercised too.
TEST(CompilerTest, SurvivesArbitraryText) {
  // Deterministic garbage from the characters that steer the translation: it must translate
  // or fail with a message, never crash or hang.
  const std::string alphabet = "ABCma()(),,;;:=<>-+*/&|^' 1.\xb0\xa1";
  std::uint32_t state = 12345;
  TProbeCompiler compiler;
  const auto next = [&state] {
    // The common linear congruential step; taking bits 16 to 30 skips the short-period low bits
    // and gives values 0 to 32767, so text lengths run from 0 to 39.
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::uint32_t length = next() % 40;
    for (std::uint32_t i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    bool ok = false;
    Translate(compiler, text, ok);
    // A failed translation must leave an error text behind.
    EXPECT_TRUE(ok || !compiler.LastError.empty()) << text;
  }
}
