// The evaluator: operations, output lines and colours, constants, name resolution, the
// data feed and the stop rules of a run.
#include "EvalTestFixture.h"
#include "core/UGbk.h"

namespace evaltest {
namespace {

// One parameter case: a program that writes series x, and the values x must hold at the three bars
// of ComputesEveryBar.
struct TOperation {
  const char* Program;
  std::vector<double> Expected;
};

class OperationTest : public TFormulaTest, public ::testing::WithParamInterface<TOperation> {};

// Closes 4, -3, 2.9 against opens 2, 0, 3.
TEST_P(OperationTest, ComputesEveryBar) {
  // FlatBars makes open equal close, so the opens are overwritten to give the operators two
  // different operands; at bar 2, C-O = 2.9-3 = -0.1 and C>O = 0.
  TBars bars = FlatBars({4, -3, 2.9});
  bars.Open = {2, 0, 3};
  Feed(Gs, bars);
  ASSERT_TRUE(RunsToEnd(GetParam().Program)) << Gs.LastError;
  EXPECT_SERIES(Values("x"), GetParam().Expected);
}

// Bar 1 of "X:=C|O" keeps the sign: -3|0 = -3. "X=C>O" shows that a plain "=" assigns as ":="
// does.
INSTANTIATE_TEST_SUITE_P(
    Operators, OperationTest,
    ::testing::Values(TOperation{"X:=C+O", {6, -3, 5.9}}, TOperation{"X:=C-O", {2, -3, -0.1}},
                      TOperation{"X:=C*O", {8, 0, 8.7}},
                      // Division by zero gives 0 at that bar.
                      TOperation{"X:=C/O", {2, 0, 2.9 / 3}}, TOperation{"X:=C>O", {1, 0, 0}},
                      TOperation{"X:=C>=4", {1, 0, 0}}, TOperation{"X:=C<O", {0, 1, 1}},
                      TOperation{"X:=C<=-3", {0, 1, 0}}, TOperation{"X:=C=4", {1, 0, 0}},
                      // Bitwise on values truncated toward zero: 2.9 & 3 = 2.
                      TOperation{"X:=C&O", {0, 0, 2}}, TOperation{"X:=C|O", {6, -3, 3}},
                      TOperation{"X:=C-5", {-1, -8, -2.1}}, TOperation{"X:=-5+C", {-1, -8, -2.1}},
                      TOperation{"X=C>O", {1, 0, 0}}));

// A line with no target gets the generated name "@TT_0", looked up in lower case. Since C equals O
// on flat bars, c>o is 0 at every bar, and the line adds nothing to the drawing list.
TEST_F(TFormulaTest, OperationWithoutTargetIsComputedButNotDrawn) {
  Feed(Gs, FlatBars({1, 2}));
  ASSERT_EQ(RunProgram("C>O"), 1);
  EXPECT_EQ(Gs.CompiledLines[0], "@TT_0:=c>o");
  EXPECT_TRUE(Gs.DrawList.empty());
  EXPECT_SERIES(Values("@tt_0"), {0, 0});
}

TEST_F(TFormulaTest, OutputLinesGetAutomaticColoursInTurn) {
  Feed(Gs, FlatBars({1, 2}));
  ASSERT_EQ(RunProgram("A:C;B:C,LINETHICK2;D:C,COLORRED;E:C;F:C;G:C;H:C;I:C;C,LINEDOT;80"),
            10);
  // An automatic colour is followed by a comma and the line's own attributes. D's explicit colour
  // stays as written, with no trailing comma.
  const TStringList expected = {
      "syline=a::colorwhite,",           "syline=b::coloryellow,linethick2",
      "syline=d::colorred",              "syline=e::colormagenta,",
      "syline=f::colorgreen,",           "syline=g::colorgray,",
      "syline=h::colorblue,",            "syline=i::colorwhite,",
      "syline=c::coloryellow,linedot",   "syline=80::colormagenta,"};
  EXPECT_EQ(Gs.DrawList, expected);
}

// Header values are stored in lower case, BOLL as "boll". DRAWK becomes 1 for TRUE and 0 for
// FALSE, and every header counts as a compiled line.
TEST_F(TFormulaTest, HeaderStatementsSetNamesAndPriceBars) {
  Feed(Gs, FlatBars({1}));
  ASSERT_EQ(RunProgram("TECHNAME:=BOLL\nTECHTITLE:=Bands\nDRAWK:=TRUE\nX:C"), 4);
  EXPECT_EQ(Gs.TechName, "boll");
  EXPECT_EQ(Gs.TechTitle, "bands");
  EXPECT_EQ(Gs.DrawK, 1);
  ASSERT_EQ(RunProgram("DRAWK:=FALSE\nX:C"), 2);
  EXPECT_EQ(Gs.DrawK, 0);
}

// M:=N stores the text "n" instead of 2, so MA(C,M) cannot resolve m and the run stops at index 3.
// MA(C,2) over 1,2,3 gives 1, 1.5, 2.5.
TEST_F(TFormulaTest, ConstantsKeepTheirTextAndConstantsFromConstantsDoNotResolve) {
  Feed(Gs, FlatBars({1, 2, 3}));
  ASSERT_EQ(RunProgram("N:=2;M:=N;X:=MA(C,N);Y:=MA(C,M)"), 3);
  EXPECT_EQ(Constant("m"), "n");
  EXPECT_SERIES(Values("x"), {1, 1.5, 2.5});
  EXPECT_EQ(Gs.LastError, "m" + Utf8ToGbk("未定义!"));
}

// A child built on a parent shares the parent's inputs, so "C:=C*2" writes into the parent's
// close. Bar 1 goes 2 to 4 at the compile's run, then to 8 at the next run.
TEST_F(TFormulaTest, AssignmentToAnInputNameOverwritesTheParentsSeries) {
  TGS parent;
  Feed(parent, FlatBars({1, 2}));
  TGS child(&parent);
  EXPECT_TRUE(child.SharedInputs);
  ASSERT_TRUE(child.Compile("C:=C*2"));  // runs once
  EXPECT_EQ(parent.FindSeries("close")->Values[1], 4.0);
  EXPECT_EQ(child.Run(), 1);
  EXPECT_EQ(parent.FindSeries("close")->Values[1], 8.0);
  EXPECT_EQ(child.BarCount(), 2);
  child.Clear();  // a child clears its parent's inputs
  EXPECT_EQ(parent.BarCount(), 0);
}

// The message puts the object's Name and ":\r\n" before the error text and the source line as
// written. LastError carries the same text without that prefix. Run returns 1, the number of lines
// done before the stop.
TEST_F(TFormulaTest, OperandThatDoesNotResolveStopsTheRunWithAMessage) {
  Feed(Gs, FlatBars({1}));
  ASSERT_TRUE(Gs.Compile("A:=C+1\nX:=-C"));
  Gs.Name = "EURUSD";  // handed over by the chart after compiling
  EXPECT_EQ(Gs.Run(), 1);
  ASSERT_FALSE(Messages.empty());
  EXPECT_EQ(Messages.back(), "EURUSD:\r\n" + Utf8ToGbk("第2行发现错误:") + "X:=-C");
  EXPECT_EQ(Gs.LastError, Utf8ToGbk("第2行发现错误:") + "X:=-C");
}

// Calling HIGH, a reserved name, stops the run at that line without calling OnMessage, unlike an
// unresolved operand.
TEST_F(TFormulaTest, CallOfAReservedNameStopsSilently) {
  Feed(Gs, FlatBars({1}));
  ASSERT_EQ(RunProgram("A:=C\nX:=HIGH(C)"), 1);
  EXPECT_TRUE(Messages.empty());
}

// With no bars, Run returns -1 and leaves the drawing list as it was.
TEST_F(TFormulaTest, RunWithoutBarsKeepsTheDrawingList) {
  Feed(Gs, FlatBars({1}));
  ASSERT_EQ(RunProgram("X:C"), 1);
  Gs.Clear();
  Gs.DrawList = {"syline=x::colorwhite,"};
  EXPECT_EQ(Gs.Run(), -1);
  EXPECT_EQ(Gs.DrawList.size(), 1u);
}

// The run does not write bar 2, so the 7 set by hand survives; 2 is the compiled line count that
// RunsToEnd already matched.
TEST_F(TFormulaTest, ResultSeriesKeepValuesANewRunDoesNotWrite) {
  Feed(Gs, FlatBars({5, 1, 1}));
  ASSERT_TRUE(RunsToEnd("X:=BACKSET(C>2,0)"));
  EXPECT_SERIES(Values("x"), {1, 0, 0});
  Gs.FindSeries("x")->Values[2] = 7;
  EXPECT_EQ(Gs.Run(), 2);
  EXPECT_SERIES(Values("x"), {1, 0, 7});
}

TEST_F(TFormulaTest, ResolvesAliasesAndDerivedDateSeries) {
  TBars bars = FlatBars({1, 2, 3});
  bars.Date = {19901220, 20240229, 20240303};
  bars.Time = {930, 1415, 0};
  Feed(Gs, bars);
  // datetoday counts days: 20240303 is three days after 20240229 (2024 has a Feb 29), so 12125
  // becomes 12128.
  EXPECT_SERIES(Values("datetoday"), {1, 12125, 12128});
  EXPECT_SERIES(Values("year"), {1990, 2024, 2024});
  EXPECT_SERIES(Values("month"), {12, 2, 3});
  EXPECT_SERIES(Values("day"), {20, 29, 3});
  EXPECT_SERIES(Values("week"), {5, 5, 1});  // Thursday, Thursday, Sunday
  EXPECT_SERIES(Values("hour"), {9, 14, 0});
  EXPECT_SERIES(Values("minute"), {30, 15, 0});
  // fromopen counts minutes from 09:30: 14:15 gives 285 and 00:00 gives -570.
  EXPECT_SERIES(Values("fromopen"), {0, 285, -570});
  EXPECT_EQ(Gs.ResolveSeries("C"), Gs.FindSeries("close"));
  // FlatBars sets no vol, and "v" resolves to nothing here.
  EXPECT_EQ(Gs.ResolveSeries("v"), nullptr);
  // New bars are seen at the next request.
  Gs.AddValue("date", true, 20250101);
  // Derived series follow appended bars: the new date gives a last year of 2025.
  EXPECT_EQ(Values("year").back(), 2025);
}

TEST_F(TFormulaTest, DerivedSeriesNeedTheirSource) {
  Gs.SetSeries("close", std::vector<double>{1, 2}.data(), 2);
  EXPECT_EQ(Gs.ResolveSeries("year"), nullptr);
  EXPECT_EQ(Gs.ResolveSeries("hour"), nullptr);
  // high, low and open fall back to the close.
  EXPECT_EQ(Gs.ResolveSeries("h"), Gs.FindSeries("close"));
  EXPECT_EQ(Gs.ResolveSeries("open"), Gs.FindSeries("close"));
  ASSERT_EQ(RunProgram("X:=YEAR+1"), 0);
}

// Literals take a leading minus or dot, but no exponent, plus sign or second dot. A series name
// gives its first value, so "c" is 2.5, not 3. The values are preset to -99 so that an unwritten
// result shows.
TEST_F(TFormulaTest, ResolvesScalars) {
  Feed(Gs, FlatBars({2.5, 3}));
  struct {
    const char* Text;
    bool Ok;
    double Value;
  } const cases[] = {{"1.5", true, 1.5},  {"-2", true, -2},       {".5", true, 0.5},
                     {"1e3", false, 0},   {"+1", false, 0},       {"1.2.3", false, 0},
                     {"-", false, 0},     {"", false, 0},         {"c", true, 2.5},
                     {"capital", true, 0}, {"totalcapital", true, 0}, {"advance", true, 0},
                     {"indexc", false, 0}, {"zz", false, 0}};
  for (const auto& c : cases) {
    double value = -99;
    EXPECT_EQ(Gs.ResolveScalar(c.Text, value), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

// Names ignore case. AddValue with false appends to an empty series and otherwise replaces the
// last value; true appends.
TEST_F(TFormulaTest, DataFeedAppendsReplacesAndStopsAtTheLimit) {
  const std::string overflow = Utf8ToGbk("数据长度大于 15000 溢出!");
  Gs.AddValue("CLOSE", false, 1);  // an empty series takes the value as a new bar
  Gs.AddValue("close", false, 2);  // a tick replaces the last value
  Gs.AddValue("close", true, 3);
  EXPECT_SERIES(Values("close"), {2, 3});
  // Two existing closes plus kMaxBarCount-2 new ones reach exactly kMaxBarCount, which shows
  // SetSeries appends. Anything further sets the overflow message and adds nothing.
  const std::vector<double> many(kMaxBarCount - 2, 1.0);
  Gs.SetSeries("close", many.data(), static_cast<int>(many.size()));
  EXPECT_EQ(Gs.BarCount(), kMaxBarCount);
  EXPECT_TRUE(Gs.LastError.empty());
  Gs.AddValue("close", true, 4);
  EXPECT_EQ(Gs.LastError, overflow);
  Gs.LastError.clear();
  Gs.SetSeries("close", many.data(), 1);
  EXPECT_EQ(Gs.LastError, overflow);
  EXPECT_EQ(Gs.BarCount(), kMaxBarCount);
}

// Colour values hold red in the low byte: colorred is 0x0000FF and RGB(1,2,3) is 0x030201. Names
// ignore case. Unknown names, bad hex and "" give 0xFFFFFF.
TEST_F(TFormulaTest, ColourVocabularyAndLineStyles) {
  Feed(Gs, FlatBars({1}));
  ASSERT_EQ(RunProgram("MINE:=RGB(1,2,3)"), 1);
  const std::pair<const char*, std::uint32_t> colours[] = {
      {"colorred", 0x0000FF},     {"COLORLIGHTBLUE", 0x800000}, {"colorbrown", 0x000080},
      {"COLOR0000FF", 0x0000FF},  {"color12ab34", 0x12AB34},    {"COLORXYZXYZ", 0xFFFFFF},
      {"colorpink", 0xFFFFFF},    {"mine", 0x030201},           {"unknown", 0xFFFFFF},
      {"", 0xFFFFFF}};
  for (const auto& [text, value] : colours) EXPECT_EQ(Gs.ColorOf(text), value) << text;

  const TLineStyle plain = Gs.LineStyleOf("");
  EXPECT_EQ(plain.Color, 0xFFFFFFu);
  EXPECT_EQ(plain.Pen, TPenStyle::Solid);
  EXPECT_EQ(plain.Width, 1);
  // Items are comma-separated and unknown ones like "x" are ignored; linethick0 leaves the width
  // at 1.
  const TLineStyle styled = Gs.LineStyleOf("colorred,linedashdotdot,linethick3,stick,x");
  EXPECT_EQ(styled.Color, 0x0000FFu);
  EXPECT_EQ(styled.Pen, TPenStyle::DashDotDot);
  EXPECT_EQ(styled.Width, 3);
  EXPECT_TRUE(styled.Stick);
  EXPECT_EQ(Gs.LineStyleOf("linedashdot,linethick0").Pen, TPenStyle::DashDot);
  EXPECT_EQ(Gs.LineStyleOf("linedashdot,linethick0").Width, 1);
  EXPECT_EQ(Gs.LineStyleOf("mine").Color, 0xFFFFFFu);  // attributes take only "color" items
  EXPECT_FALSE(Gs.LineStyleOf("colorred,stick").Stick);
}

// The export holds the compiled lines, a dash rule as wide as the header, and a header made of the
// bar-number heading and one 20-character column per series. Then comes one row per bar, with the
// number left-aligned in six characters and values to six decimals.
TEST_F(TFormulaTest, ExportsTheCompiledLinesAndEveryBar) {
  Gs.SetSeries("close", std::vector<double>{1.5, -2}.data(), 2);
  ASSERT_EQ(RunProgram("X:=C*2"), 1);
  const std::string header = Utf8ToGbk("序号") + "  |" + std::string(15, ' ') + "close|" +
                             std::string(19, ' ') + "x|";
  const std::string expected = "X:=C*2\n" + std::string(header.size(), '-') + "\n" + header +
                               "\n1     |            1.500000|            3.000000|\n"
                               "2     |           -2.000000|           -4.000000|\n";
  EXPECT_EQ(Gs.ExportText("\n"), expected);
}

// Clear drops bars, result series and TechName but keeps the program, so feeding again lets all
// three lines run. Reset drops the program, constants and results and sets DrawK to -1, but keeps
// the inputs.
TEST_F(TFormulaTest, ResetAndClear) {
  Feed(Gs, FlatBars({1, 2}));
  ASSERT_EQ(RunProgram("TECHNAME:=T\nN:=3\nX:C"), 3);
  Gs.Clear();
  EXPECT_EQ(Gs.BarCount(), 0);
  EXPECT_EQ(Gs.FindSeries("x"), nullptr);
  EXPECT_TRUE(Gs.TechName.empty());
  EXPECT_EQ(Gs.CompiledLines.size(), 3u);  // the program stays
  Feed(Gs, FlatBars({1, 2}));
  EXPECT_EQ(Gs.Run(), 3);
  Gs.Reset();
  EXPECT_TRUE(Gs.CompiledLines.empty());
  EXPECT_TRUE(Gs.Constants.empty());
  EXPECT_EQ(Gs.FindSeries("x"), nullptr);
  EXPECT_EQ(Gs.BarCount(), 2);  // the inputs stay
  EXPECT_EQ(Gs.DrawK, -1);
}

}  // namespace
}  // namespace evaltest
