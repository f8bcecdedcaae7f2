// The built-in functions on small hand-checked series: warm-up rules, unwritten bars,
// failure texts and the values chosen where a formula would divide by zero.
#include <cmath>

#include "EvalTestFixture.h"
#include "core/UGbk.h"

namespace evaltest {
namespace {

struct TCase {
  const char* Program;  // its last target X is checked
  std::vector<double> Closes;
  std::vector<double> Expected;
};

class BuiltinTest : public TFormulaTest, public ::testing::WithParamInterface<TCase> {};

TEST_P(BuiltinTest, ComputesHandCheckedValues) {
  const TCase& c = GetParam();
  Feed(Gs, FlatBars(c.Closes));
  ASSERT_TRUE(RunsToEnd(c.Program)) << Gs.LastError;
  EXPECT_SERIES(Values("x"), c.Expected);
}

const std::vector<double> k12345 = {1, 2, 3, 4, 5};
const std::vector<double> k31254 = {3, 1, 2, 5, 4};

INSTANTIATE_TEST_SUITE_P(
    Smoothing, BuiltinTest,
    ::testing::Values(
        // MA: the mean of the bars so far until N exist.
        TCase{"X:=MA(C,3)", k12345, {1, 1.5, 2, 3, 4}},
        TCase{"X:=EMA(C,1)", k31254, k31254},
        TCase{"X:=EMA(C,3)", k12345, {1, 2, 8.0 / 3, 10.0 / 3, (10 + 2 * 10.0 / 3) / 4}},
        TCase{"X:=EXPMA(C,3)", k12345, {1, 2, 8.0 / 3, 10.0 / 3, (10 + 2 * 10.0 / 3) / 4}},
        // SMA starts from X[0] / N, whatever the weight M.
        TCase{"X:=SMA(C,3,1)", {1, 2, 3}, {1.0 / 3, 8.0 / 9, (3 + 2 * 8.0 / 9) / 3}},
        TCase{"X:=SMA(C,5,2)", {10, 20, 5}, {2, 9.2, (2 * 5 + 3 * 9.2) / 5}},
        TCase{"X:=DMA(C,0.5)", {1, 2, 3}, {1, 1.5, 2.25}},
        TCase{"X:=WMA(C,3)", k12345, {1, 5.0 / 3, 14.0 / 6, 20.0 / 6, 26.0 / 6}},
        TCase{"X:=XMA(C,3)", k12345, {1.5, 2, 3, 4, 4.5}},
        TCase{"X:=FORECAST(C,3)", k12345, {1, 2, 3, 4, 5}},
        TCase{"X:=SLOPE(C,2)", k12345, {1, 3, 3, 5, 7}},
        // Zero divisors: N ≤ 0, SLOPE's spread of 0 (N = 1), SMA with N = 0.
        TCase{"X:=MA(C,0)", k12345, {0, 0, 0, 0, 0}},
        TCase{"X:=EMA(C,-1)", k12345, {0, 0, 0, 0, 0}},
        TCase{"X:=SLOPE(C,1)", k12345, {1, 0, 0, 0, 0}},
        TCase{"X:=SMA(C,0,1)", k12345, {0, 0, 0, 0, 0}}));

INSTANTIATE_TEST_SUITE_P(
    Windows, BuiltinTest,
    ::testing::Values(
        TCase{"X:=REF(C,1)", k12345, {1, 1, 2, 3, 4}},
        // A negative N reads later bars, the last one beyond the end.
        TCase{"X:=REF(C,-2)", k12345, {3, 4, 5, 5, 5}},
        // Shifts as long as the series and beyond: only the first or the last value is left.
        TCase{"X:=REF(C,0)", k12345, k12345},
        TCase{"X:=REF(C,5)", k12345, {1, 1, 1, 1, 1}},
        TCase{"X:=REF(C,-4)", k12345, {5, 5, 5, 5, 5}},
        TCase{"X:=REF(C,-9)", k12345, {5, 5, 5, 5, 5}},
        TCase{"X:=HHV(C,0)", k31254, k31254},
        TCase{"X:=HHV(C,2)", k31254, {3, 3, 3, 5, 5}},
        TCase{"X:=LLV(C,1)", k31254, {3, 1, 1, 2, 4}},
        TCase{"X:=HHVBARS(C,0)", k31254, {0, 0, 0, 3, 3}},
        TCase{"X:=HHVBARS(C,1)", {3, 1, 2, 2, 1}, {0, 0, 2, 2, 3}},
        TCase{"X:=LLVBARS(C,0)", k31254, {0, 1, 1, 1, 1}},
        TCase{"X:=HHV(C,-1)", k12345, {-1000000, -1000000, -1000000, -1000000, -1000000}},
        TCase{"X:=SUM(C,0)", k31254, {3, 4, 6, 11, 15}},
        TCase{"X:=SUM(C,2)", k31254, {3, 4, 3, 7, 9}},
        TCase{"X:=COUNT(C>2,0)", k31254, {1, 1, 1, 2, 3}},
        TCase{"X:=COUNT(C>2,2)", k31254, {1, 1, 0, 1, 2}},
        // SUMBARS: bars stepped back until the sum exceeds A, i when it never does.
        TCase{"X:=SUMBARS(C,4)", k31254, {0, 1, 2, 0, 1}},
        // BACKSET marks N + 1 bars, only for X exactly 1.
        TCase{"X:=BACKSET(C,2)", {0, 0, 0, 1, 0, 2}, {0, 1, 1, 1, 0, 0}},
        // FILTER writes the bars it covers; bars 2 and 3 keep the copied closes.
        TCase{"X:=C;X:=FILTER(C>3,1)", {5, 1, 1, 1, 5}, {1, 0, 1, 1, 1}},
        // Statistics use N − 1 values; bar N − 1 is copied backwards.
        TCase{"X:=STD(C,3)", k12345, std::vector<double>(5, std::sqrt(0.5))},
        TCase{"X:=STDP(C,3)", k12345, std::vector<double>(5, 0.5)},
        TCase{"X:=VAR(C,3)", k12345, std::vector<double>(5, 0.5)},
        TCase{"X:=VARP(C,3)", k12345, std::vector<double>(5, 0.25)},
        TCase{"X:=DEVSQ(C,3)", k12345, std::vector<double>(5, 0.5)},
        TCase{"X:=AVEDEV(C,3)", k12345, std::vector<double>(5, 1.0)},
        TCase{"X:=STD(C,2)", k12345, {0, 0, 0, 0, 0}},
        TCase{"X:=VAR(C,1)", k12345, {0, 0, 0, 0, 0}}));

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, BuiltinTest,
    ::testing::Values(
        TCase{"X:=MAX(C,3)", k12345, {3, 3, 3, 4, 5}},
        TCase{"X:=MIN(C,3)", k12345, {1, 2, 3, 3, 3}},
        TCase{"X:=POW(C,2)", {1, 2, 3}, {1, 4, 9}},
        TCase{"X:=MOD(-7,3)", {1}, {-1}},
        TCase{"X:=MOD(7.9,2)", {1}, {1}},
        TCase{"X:=MOD(C,0)", {5}, {0}},
        TCase{"X:=CROSS(C,2)", {1, 2, 3, 1, 3}, {0, 0, 0, 0, 1}},
        TCase{"X:=LN(100)", {1}, {2}},
        TCase{"X:=LOG(C)", {1000}, {3}},
        TCase{"X:=SIN(30)", {1}, {0.5}},
        TCase{"X:=ASIN(C)", {30}, {std::asin(std::acos(-1.0) / 6)}},
        TCase{"X:=CEILING(-1.5)+FLOOR(1.5)", {1}, {0}},
        TCase{"X:=INTPART(-1.5)", {1}, {-1}},
        TCase{"X:=SGN(C-2)", {1, 2, 3}, {-1, 0, 1}},
        TCase{"X:=NOT(C-2)", {1, 2, 3}, {0, 1, 0}},
        TCase{"X:=REVERSE(C)", {1, -2}, {-1, 2}},
        TCase{"X:=BARSCOUNT(C)", {7, 7, 7}, {1, 2, 3}},
        TCase{"X:=BARSLAST(C>3)", {5, 1, 1, 5, 1}, {0, 1, 2, 3, 1}},
        TCase{"X:=BARSSINCE(C>3)", {1, 5, 1, 5, 1}, {0, 0, 1, 1, 1}},
        // Failed floating-point operations give 0.
        TCase{"X:=SQRT(C)", {-1, 4}, {0, 2}},
        TCase{"X:=LOG(C)", {0, -1}, {0, 0}},
        TCase{"X:=EXP(C)", {1000, 0}, {0, 1}},
        TCase{"X:=POW(C,0.5)", {-4, 4}, {0, 2}}));

INSTANTIATE_TEST_SUITE_P(
    Conditions, BuiltinTest,
    ::testing::Values(
        TCase{"X:=IF(C>2,C,0-C)", {1, 3}, {-1, 3}},
        TCase{"X:=BETWEEN(CLOSE,2,4)", {1, 2, 3, 4, 5}, {0, 0, 1, 0, 0}},
        TCase{"X:=BETWEEN(CLOSE,4,2)", {3}, {1}},
        // Only series found under their own name go bar by bar: C is the first close.
        TCase{"X:=BETWEEN(C,0,2)", {1, 5}, {1, 1}},
        TCase{"X:=BARSLASTCOUNT(C)", {1, 1, 0, 2, 3}, {1, 2, 0, 1, 2}},
        TCase{"X:=EXIST(C>2,2)", {3, 1, 1, 3}, {1, 1, 0, 1}},
        // EVERY: 1 on the third bar of a run of three, 0 on the fourth.
        TCase{"X:=EVERY(C>2,3)", {1, 3, 3, 3, 3, 1}, {0, 0, 0, 1, 0, 0}},
        TCase{"X:=LAST(C>2,3,1)", {1, 3, 3, 1, 3, 3}, {0, 0, 0, 0, 0, 1}},
        TCase{"X:=NDAY(C,O-1,2)", {1, 1, 1}, {0, 1, 1}},
        TCase{"X:=UPNDAY(C,2)", {1, 2, 3, 2, 3}, {0, 0, 1, 0, 0}},
        TCase{"X:=DOWNNDAY(C,1)", {3, 2, 2}, {0, 1, 0}}));

TEST_F(TFormulaTest, LastLeavesItsResultUnwrittenOutsideItsRange) {
  Feed(Gs, FlatBars({5, 6}));
  ASSERT_TRUE(RunsToEnd("X:=C;X:=LAST(C>2,1,3)"));
  EXPECT_SERIES(Values("x"), {5, 6});
}

TEST_F(TFormulaTest, ResultThatIsAlsoTheArgumentReadsTheOldValues) {
  Feed(Gs, FlatBars({1, 2, 3, 4, 5}));
  ASSERT_EQ(RunProgram("X:=C;X:=MA(X,2)"), 2);
  EXPECT_SERIES(Values("x"), {1, 1.5, 2.5, 3.5, 4.5});
}

TEST_F(TFormulaTest, ConstantMakingFunctions) {
  Feed(Gs, FlatBars({1.5, 2.25, 3.125}));
  ASSERT_EQ(RunProgram("N:=INPUT(1,100,20,14);K:=CONST(C);D:=REFDATE(C,1240103);"
                       "R:=RGB(255,0,0);B:=RGB(0,0,255);F:=FINANCE(7);G:=DYNAINFO(3)"),
            7);
  EXPECT_EQ(Constant("n"), "14");
  EXPECT_EQ(Constant("k"), "3.125");
  EXPECT_EQ(Constant("d"), "2.250");
  EXPECT_EQ(Constant("r"), "COLOR0000FF");
  EXPECT_EQ(Constant("b"), "COLORFF0000");
  EXPECT_EQ(Gs.ColorOf("B"), 0xFF0000u);  // draws blue
  EXPECT_EQ(Constant("f"), "  0.000");
  double value = 0;
  EXPECT_FALSE(Gs.ResolveScalar("f", value));  // the spaces keep it from being a number
}

// Constants keep every digit of any double, however long its fixed-point text.
TEST_F(TFormulaTest, ConstantsOfHugeValuesReadBackExactly) {
  Feed(Gs, FlatBars({-1e80, 2.5, 1e300}));  // dated 2024-01-02 onwards
  ASSERT_EQ(RunProgram("K:=CONST(C);D:=REFDATE(C,1240102)"), 2) << Gs.LastError;
  for (const auto& [name, expected] : {std::pair{"k", 1e300}, std::pair{"d", -1e80}}) {
    double value = 0;
    ASSERT_TRUE(Gs.ResolveScalar(name, value)) << Constant(name);
    EXPECT_EQ(value, expected) << name;
    EXPECT_EQ(Constant(name).substr(Constant(name).size() - 4), ".000") << name;
  }
}

TEST_F(TFormulaTest, RefDateWithoutMatchLeavesTheTargetUndefined) {
  Feed(Gs, FlatBars({1, 2}));
  const std::string program = "D:=REFDATE(C,1990101);X:=MA(C,D)";
  ASSERT_EQ(RunProgram(program), 1);
  EXPECT_EQ(Gs.LastError, "d" + Utf8ToGbk("未定义!"));
}

TEST_F(TFormulaTest, DrawingFunctionsAddEntriesAndRangeDoesNothing) {
  Feed(Gs, FlatBars({1, 2}));
  ASSERT_TRUE(RunsToEnd("STICKLINE(C>O,C,O,COLORRED,COLORGREEN);RANGE(C,1,2);"
                        "DRAWTEXT(C>1,L,'Buy')"));
  ASSERT_EQ(Gs.DrawList.size(), 2u);
  const std::string& stick = Gs.DrawList[0];
  EXPECT_EQ(stick.substr(0, 10), "stickline=");
  EXPECT_EQ(stick.substr(stick.find(',')), ",c,o,colorred,colorgreen");
  // The text argument is drawn as it stands in the lower-cased line, quotes included.
  const std::string& text = Gs.DrawList[1];
  EXPECT_EQ(text.substr(0, 9), "drawtext=");
  EXPECT_EQ(text.substr(text.find(',')), ",l,'buy'");
  for (std::size_t i = 0; i < Gs.CompiledLines.size(); ++i)  // RANGE creates no result
    if (Gs.CompiledLines[i].find("range") != std::string::npos) {
      EXPECT_EQ(Gs.FindSeries("@tt_" + std::to_string(i)), nullptr);
    }
}

struct TFailure {
  const char* Program;
  const char* LastError;  // UTF-8; empty for a silent failure
};

class BuiltinFailureTest : public TFormulaTest, public ::testing::WithParamInterface<TFailure> {};

TEST_P(BuiltinFailureTest, StopsTheRunWithItsText) {
  Feed(Gs, FlatBars({1, 2, 3}));
  EXPECT_EQ(RunProgram(GetParam().Program), 0);
  EXPECT_EQ(Gs.LastError, Utf8ToGbk(GetParam().LastError));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BuiltinFailureTest,
    ::testing::Values(
        // The scalar is checked first in the smoothing, reference and statistics families.
        TFailure{"X:=MA(Q,P)", "p未定义!"}, TFailure{"X:=REF(Q,1)", "q未定义!"},
        TFailure{"X:=STD(Q,P)", "p未定义!"}, TFailure{"X:=SMA(C,Q,1)", "q没有定义!"},
        TFailure{"X:=SMA(Q,3,1)", ""}, TFailure{"X:=EVERY(Q,P)", "q未定义!"},
        TFailure{"X:=EXIST(C,0)", "EXIST(X,N) N不能小于1!"}, TFailure{"X:=MAX(C,Q)", ""},
        TFailure{"X:=IF(1,C,O)", ""}, TFailure{"X:=FINANCE(65)", ""},
        TFailure{"X:=RGB(1,Q,3)", "q未定义!"}, TFailure{"X:=WINNER(C)", "尚不支持: winner函数 !"},
        TFailure{"X:=PEAK(1,2,3)", "尚不支持: peak函数 !"}));

TEST_F(TFormulaTest, RefDateNeedsADateSeries) {
  Gs.SetSeries("close", std::vector<double>{1, 2}.data(), 2);
  EXPECT_EQ(RunProgram("D:=REFDATE(C,1240102)"), 0);
  EXPECT_EQ(Gs.LastError, Utf8ToGbk("没有Date原始数据,不能使用:REFDATE!"));
}

TEST_F(TFormulaTest, RepeatedFailingRunsDoNotGrowLastError) {
  Feed(Gs, FlatBars({1, 2}));
  ASSERT_EQ(RunProgram("X:=MA(C,Q)"), 0);
  for (int run = 0; run < 5; ++run) EXPECT_EQ(Gs.Run(), 0);
  EXPECT_EQ(Gs.LastError, "q" + Utf8ToGbk("未定义!"));
}

}  // namespace
}  // namespace evaltest
