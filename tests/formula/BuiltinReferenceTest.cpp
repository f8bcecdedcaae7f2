// The window functions slide instead of rescanning their window; over a long series of
// price-like values, and over series with values that a running sum cannot carry (infinite,
// not a number, or huge against the rest), they must agree with the plain formulas.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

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
        TReferenceCase{"HHV", 30,
                       [](const std::vector<double>& x, int i, int n) {
                         double best = -1000000;
                         for (int j = i > n ? i - n : 0; j <= i; ++j)
                           best = std::max(best, x[static_cast<std::size_t>(j)]);
                         return best;
                       }},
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
  const std::pair<const char*, TReference> functions[] = {
      {"MA", Ma}, {"SUM", SumOfLast}, {"WMA", Wma}, {"XMA", Xma}, {"SLOPE", Slope}};
  for (const auto& [function, reference] : functions)
    for (int n : {1, 3, 8}) {
      const std::string call = std::string(function) + "(C," + std::to_string(n) + ")";
      ASSERT_TRUE(RunsToEnd("X:=" + call)) << Gs.LastError;
      const std::vector<double> actual = Values("x");
      for (int i = 0; i < static_cast<int>(closes.size()); ++i) {
        const double expected = reference(closes, i, n);
        if (!Agrees(actual[static_cast<std::size_t>(i)], expected)) {
          ADD_FAILURE() << call << " bar " << i << ": " << actual[static_cast<std::size_t>(i)]
                        << " != " << expected;
          break;
        }
      }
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

}  // namespace
}  // namespace evaltest
