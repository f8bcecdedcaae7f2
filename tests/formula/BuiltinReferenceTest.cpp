// The window functions slide instead of rescanning their window; over a long series of
// price-like values, and over series with values that a running sum cannot carry (infinite,
// not a number, or huge against the rest), they must agree with the plain formulas: within
// 1e-9 for values, exactly for counts and conditions.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>

#include "EvalTestFixture.h"

namespace evaltest {
namespace {

using TReference = std::function<double(const std::vector<double>& x, int i, int n)>;

double Sum(const std::vector<double>& x, int lo, int hi) {
  double sum = 0;
  for (int j = lo; j <= hi; ++j) sum += x[static_cast<std::size_t>(j)];
  return sum;
}

double Mean(const std::vector<double>& x, int lo, int hi) { return Sum(x, lo, hi) / (hi - lo + 1); }

double Wma(const std::vector<double>& x, int i, int n) {
  const int k = std::min(i + 1, n);
  double sum = 0;
  for (int t = 1; t <= k; ++t) sum += t * x[static_cast<std::size_t>(i - k + t)];
  return sum / (k * (k + 1) / 2.0);
}

double Ma(const std::vector<double>& x, int i, int n) { return Mean(x, std::max(0, i - n + 1), i); }

double SumOfLast(const std::vector<double>& x, int i, int n) {
  return Sum(x, std::max(0, i - n + 1), i);
}

double Forecast(const std::vector<double>& x, int i, int n) {
  return 3 * Wma(x, i, n) - 2 * Ma(x, i, n);
}

double Xma(const std::vector<double>& x, int i, int n) {
  const int h = n / 2 + 1;
  const int last = static_cast<int>(x.size()) - 1;
  return Mean(x, std::max(0, i + h - n), std::min(last, i + n - h));
}

// A failed floating-point result is 0, as SLOPE gives it.
double Slope(const std::vector<double>& x, int i, int n) {
  const int f = i < n ? (i + 2) / 2 : (n + 1) / 2;
  const int lo = i < n ? 0 : i - n, hi = i < n ? i : i - 1;
  double spread = 0;
  if (i < n)
    for (int j = 0; j <= i; ++j) spread += double(f - j) * (f - j);
  else
    for (int j = 1; j <= n; ++j) spread += double(f - j) * (f - j);
  const double slope = f * Sum(x, lo, hi) / spread;
  return std::isfinite(slope) ? slope : 0.0;
}

// The extreme of the bars max(0, i − N) … i, values that are not a number skipped, starting
// from ∓1000000 (nothing beyond it wins).
template <bool kHighest>
double Extreme(const std::vector<double>& x, int i, int n) {
  double best = kHighest ? -1000000 : 1000000;
  for (int j = i > n ? i - n : 0; j <= i; ++j) {
    const double v = x[static_cast<std::size_t>(j)];
    if (kHighest ? v > best : v < best) best = v;
  }
  return best;
}

// R[i] = (2·X[i] + w·R[i−1]) / (w + 2), w = i − 1 while i < N, then N − 1. The tests ask for
// the bars in order from 0, so the value of the bar before is kept.
double Ema(const std::vector<double>& x, int i, int n) {
  static std::vector<double> r;
  if (i == 0) r.clear();
  const double weight = i < n ? i - 1 : n - 1;
  const double v = x[static_cast<std::size_t>(i)];
  r.push_back(i == 0 ? v : (2 * v + weight * r.back()) / (weight + 2));
  return r.back();
}

// The statistics of the window of M = N − 1 values ending at bar i; bars before M take bar
// M's value. kind: 0 STD, 1 STDP, 2 VAR, 3 VARP, 4 DEVSQ, 5 AVEDEV.
double PlainStatistic(const std::vector<double>& x, int i, int n, int kind) {
  const int m = n - 1;
  const int at = std::max(i, m);
  const int lo = at - m + 1;
  const double mean = Sum(x, lo, at) / m;
  double squares = 0, deviations = 0;
  for (int j = lo; j <= at; ++j) {
    squares += (x[static_cast<std::size_t>(j)] - mean) * (x[static_cast<std::size_t>(j)] - mean);
    deviations += std::fabs(x[static_cast<std::size_t>(j)] - mean);
  }
  const double values[] = {std::sqrt(squares / (m - 1)), std::sqrt(squares / m), squares / (m - 1),
                           squares / m, squares, deviations};
  const double value = values[kind];
  return std::isfinite(value) ? value : 0.0;
}

template <int kKind>
double Statistic(const std::vector<double>& x, int i, int n) {
  return PlainStatistic(x, i, n, kKind);
}

// Bars stepped back from bar i until the backward running sum exceeds A; i when never.
double SumBars(const std::vector<double>& x, int i, double limit) {
  double sum = 0;
  int k = i;
  while (k >= 0 && !((sum += x[static_cast<std::size_t>(k)]) > limit)) --k;
  return k >= 0 ? i - k : i;
}

// 1 when the single-precision sum of the last N values is positive.
double Exist(const std::vector<double>& x, int i, int n) {
  float total = 0;
  for (int j = std::max(0, i - n + 1); j <= i; ++j) {
    const double v = x[static_cast<std::size_t>(j)];
    total += v > FLT_MAX ? HUGE_VALF : v < -FLT_MAX ? -HUGE_VALF : static_cast<float>(v);
  }
  return total > 0 ? 1.0 : 0.0;
}

struct TReferenceCase {
  const char* Function;
  int N;
  TReference Reference;
};

class SlidingWindowTest : public TFormulaTest,
                          public ::testing::WithParamInterface<TReferenceCase> {};

TEST_P(SlidingWindowTest, MatchesThePlainFormula) {
  const TBars bars = SampleBars(kMaxBarCount, 11);
  Feed(Gs, bars);
  const TReferenceCase& c = GetParam();
  const std::string program = std::string("X:=") + c.Function + "(C," + std::to_string(c.N) + ")";
  ASSERT_TRUE(RunsToEnd(program)) << Gs.LastError;
  const std::vector<double> actual = Values("x");
  ASSERT_EQ(actual.size(), bars.Close.size());
  int mismatches = 0;
  for (int i = 0; i < bars.Count() && mismatches < 5; ++i) {
    const double expected = c.Reference(bars.Close, i, c.N);
    if (std::fabs(actual[static_cast<std::size_t>(i)] - expected) > 1e-9 * std::fabs(expected)) {
      ADD_FAILURE() << c.Function << " bar " << i << ": " << actual[static_cast<std::size_t>(i)]
                    << " != " << expected;
      ++mismatches;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, SlidingWindowTest,
    ::testing::Values(
        TReferenceCase{"MA", 26, Ma},
        TReferenceCase{"SUM", 14, SumOfLast}, TReferenceCase{"WMA", 20, Wma},
        TReferenceCase{"FORECAST", 9, Forecast}, TReferenceCase{"XMA", 11, Xma},
        TReferenceCase{"SLOPE", 12, Slope},
        TReferenceCase{"HHV", 30, Extreme<true>}, TReferenceCase{"LLV", 7, Extreme<false>},
        TReferenceCase{"HHV", 500, Extreme<true>}, TReferenceCase{"EMA", 26, Ema},
        TReferenceCase{"STD", 30, Statistic<0>}, TReferenceCase{"STDP", 21, Statistic<1>},
        TReferenceCase{"VAR", 250, Statistic<2>}, TReferenceCase{"VARP", 3, Statistic<3>},
        TReferenceCase{"DEVSQ", 500, Statistic<4>}, TReferenceCase{"AVEDEV", 15, Statistic<5>},
        TReferenceCase{"AVEDEV", 200, Statistic<5>},
        TReferenceCase{"SUMBARS", 30,
                       [](const std::vector<double>& x, int i, int n) { return SumBars(x, i, n); }},
        TReferenceCase{"SUMBARS", 900,
                       [](const std::vector<double>& x, int i, int n) { return SumBars(x, i, n); }},
        TReferenceCase{"LLVBARS", 30, [](const std::vector<double>& x, int i, int n) {
                         double best = 1000000;
                         int at = 0;
                         for (int j = i > n ? i - n : 0; j <= i; ++j)
                           if (x[static_cast<std::size_t>(j)] < best) {
                             best = x[static_cast<std::size_t>(j)];
                             at = j;
                           }
                         return double(at);
                       }}));

// Same value, both not a number, or within 1e-9 relative (at least 1e-9 absolute).
bool Agrees(double actual, double expected) {
  if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) && std::isnan(actual);
  if (actual == expected) return true;
  return std::fabs(actual - expected) <= 1e-9 * std::max(1.0, std::fabs(expected));
}

struct THostileSeries {
  const char* Name;
  std::vector<std::pair<int, double>> Values;  // bars that differ from the gentle walk
  friend void PrintTo(const THostileSeries& series, std::ostream* out) { *out << series.Name; }
};

class HostileSeriesTest : public TFormulaTest, public ::testing::WithParamInterface<THostileSeries> {};

// Every sliding function and window length against the plain formula, bar by bar.
TEST_P(HostileSeriesTest, SlidingFunctionsMatchThePlainFormula) {
  std::vector<double> closes;
  for (int i = 0; i < 60; ++i) closes.push_back(1.0 + 0.01 * (i % 7));
  for (const auto& [bar, value] : GetParam().Values) closes[static_cast<std::size_t>(bar)] = value;
  Feed(Gs, FlatBars(closes));
  auto expectPlain = [&](const char* function, const TReference& reference, int n) {
    const std::string call = std::string(function) + "(C," + std::to_string(n) + ")";
    ASSERT_TRUE(RunsToEnd("X:=" + call)) << Gs.LastError;
    const std::vector<double> actual = Values("x");
    for (int i = 0; i < static_cast<int>(closes.size()); ++i) {
      const double expected = reference(closes, i, n);
      if (!Agrees(actual[static_cast<std::size_t>(i)], expected)) {
        ADD_FAILURE() << call << " bar " << i << ": " << actual[static_cast<std::size_t>(i)]
                      << " != " << expected;
        return;
      }
    }
  };
  const std::pair<const char*, TReference> functions[] = {
      {"MA", Ma}, {"SUM", SumOfLast}, {"WMA", Wma}, {"XMA", Xma}, {"SLOPE", Slope},
      {"HHV", Extreme<true>}, {"LLV", Extreme<false>}, {"EMA", Ema}};
  for (const auto& [function, reference] : functions)
    for (int n : {1, 3, 8}) expectPlain(function, reference, n);
  // Sums by blocks of the window's length: windows as long as the series and beyond.
  for (int n : {60, 75}) {
    expectPlain("MA", Ma, n);
    expectPlain("SUM", SumOfLast, n);
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Series, HostileSeriesTest,
    ::testing::Values(THostileSeries{"Infinite", {{10, kInf}}},
                      THostileSeries{"NegativeInfinite", {{10, -kInf}}},
                      THostileSeries{"BothInfinitiesInOneWindow", {{10, kInf}, {12, -kInf}}},
                      THostileSeries{"InfinitiesInARow", {{10, kInf}, {11, kInf}, {30, -kInf}}},
                      THostileSeries{"NotANumber", {{10, kNaN}, {40, kNaN}}},
                      THostileSeries{"HugeAgainstTheRest", {{10, 0x1p60}, {20, -0x1p60}}},
                      THostileSeries{"HugeAmongZeros", {{10, 1e300}, {11, 0}, {12, 0}, {13, 0}}},
                      THostileSeries{"SumsBeyondTheLargestDouble",
                                     {{10, DBL_MAX}, {11, DBL_MAX}, {30, -DBL_MAX}}},
                      THostileSeries{"Tiny", {{10, 1e-300}, {11, -1e-300}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Series that make sliding sums lose the plain formula's result: a level far above the
// spread, a flat stretch after a wild one, values that are not finite, sums that tie with
// the limit exactly or only after rounding, and single-precision sums that cancel.
struct TEdgeSeries {
  const char* Name;
  std::vector<double> Values;
  friend void PrintTo(const TEdgeSeries& series, std::ostream* out) { *out << series.Name; }
};

std::vector<double> Pattern(int count, const std::function<double(int)>& value) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(value(i));
  return values;
}

class WindowEdgeTest : public TFormulaTest, public ::testing::WithParamInterface<TEdgeSeries> {
 protected:
  // Runs call(C,argument) and compares every bar with the reference; exact when `exact`.
  void ExpectPlainResults(const std::string& function, double argument, bool exact,
                          const std::function<double(const std::vector<double>&, int)>& reference) {
    const std::vector<double>& closes = GetParam().Values;
    std::ostringstream call;
    call << std::fixed << std::setprecision(1) << function << "(C," << argument << ")";
    ASSERT_TRUE(RunsToEnd("X:=" + call.str())) << Gs.LastError;
    const std::vector<double> actual = Values("x");
    for (int i = 0; i < static_cast<int>(closes.size()); ++i) {
      const double expected = reference(closes, i), got = actual[static_cast<std::size_t>(i)];
      const bool same = exact ? got == expected
                              : std::fabs(got - expected) <= 1e-9 * std::fabs(expected);
      if (!same) {
        ADD_FAILURE() << call.str() << " bar " << i << ": " << got << " != " << expected;
        return;
      }
    }
  }
};

TEST_P(WindowEdgeTest, StatisticsSumBarsAndExistMatchThePlainFormula) {
  Feed(Gs, FlatBars(GetParam().Values));
  const char* const statistics[] = {"STD", "STDP", "VAR", "VARP", "DEVSQ", "AVEDEV"};
  for (int kind = 0; kind < 6; ++kind)
    for (int n : {3, 9, 40, 120})
      ExpectPlainResults(statistics[kind], n, false, [&](const std::vector<double>& x, int i) {
        return PlainStatistic(x, i, n, kind);
      });
  for (double limit : {-1.0, 0.0, 0.3, 10.0, 1e6})
    ExpectPlainResults("SUMBARS", limit, true, [&](const std::vector<double>& x, int i) {
      return SumBars(x, i, limit);
    });
  for (int n : {1, 3, 50})
    ExpectPlainResults("EXIST", n, true,
                       [&](const std::vector<double>& x, int i) { return Exist(x, i, n); });
}

INSTANTIATE_TEST_SUITE_P(
    Series, WindowEdgeTest,
    ::testing::Values(
        TEdgeSeries{"FarLevelSmallSpread",
                    Pattern(300, [](int i) { return 1e6 + 1e-4 * ((i * 7919) % 13); })},
        TEdgeSeries{"FlatAfterWild", Pattern(300, [](int i) { return i < 100 ? 1e8 * ((i * 31) % 7) : 0.1; })},
        TEdgeSeries{"SmallIntegers", Pattern(300, [](int i) { return double(i % 5 + 1); })},
        TEdgeSeries{"Tenths", Pattern(300, [](int) { return 0.1; })},
        TEdgeSeries{"Zeros", Pattern(300, [](int) { return 0.0; })},
        TEdgeSeries{"SignsThatCancel", Pattern(300, [](int i) { return i % 2 ? -1.0 : 1.0; })},
        TEdgeSeries{"SinglePrecisionLosesTheOne",
                    Pattern(300, [](int i) { return i % 3 == 0 ? 1e8 : i % 3 == 1 ? 1.0 : -1e8; })},
        TEdgeSeries{"SignedWalk",
                    Pattern(300, [](int i) { return std::sin(i * 0.7) * 3 + std::cos(i * 0.13); })},
        TEdgeSeries{"NotFinite", Pattern(300, [](int i) {
                      return i == 50 ? kNaN : i == 120 ? kInf : i == 121 ? -kInf : 1.0 + (i % 4);
                    })},
        TEdgeSeries{"BeyondSinglePrecision",
                    Pattern(300, [](int i) { return i % 10 == 0 ? 1e39 : i % 10 == 5 ? -1e39 : 1.0; })}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace evaltest
