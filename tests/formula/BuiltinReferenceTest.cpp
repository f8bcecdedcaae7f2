// The window functions slide instead of rescanning their window; over a long series of
// price-like values they must agree with the plain formulas to 1e-9 relative.
#include <algorithm>
#include <cmath>
#include <functional>

#include "EvalTestFixture.h"

namespace evaltest {
namespace {

using TReference = std::function<double(const std::vector<double>& x, int i, int n)>;

double Mean(const std::vector<double>& x, int lo, int hi) {
  double sum = 0;
  for (int j = lo; j <= hi; ++j) sum += x[static_cast<std::size_t>(j)];
  return sum / (hi - lo + 1);
}

double Wma(const std::vector<double>& x, int i, int n) {
  const int k = std::min(i + 1, n);
  double sum = 0;
  for (int t = 1; t <= k; ++t) sum += t * x[static_cast<std::size_t>(i - k + t)];
  return sum / (k * (k + 1) / 2.0);
}

double Ma(const std::vector<double>& x, int i, int n) { return Mean(x, std::max(0, i - n + 1), i); }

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
        TReferenceCase{"SUM", 14,
                       [](const std::vector<double>& x, int i, int n) {
                         const int lo = std::max(0, i - n + 1);
                         return Mean(x, lo, i) * (i - lo + 1);
                       }},
        TReferenceCase{"WMA", 20, Wma},
        TReferenceCase{"FORECAST", 9,
                       [](const std::vector<double>& x, int i, int n) {
                         return 3 * Wma(x, i, n) - 2 * Ma(x, i, n);
                       }},
        TReferenceCase{"XMA", 11,
                       [](const std::vector<double>& x, int i, int n) {
                         const int h = n / 2 + 1;
                         const int last = static_cast<int>(x.size()) - 1;
                         return Mean(x, std::max(0, i + h - n), std::min(last, i + n - h));
                       }},
        TReferenceCase{"SLOPE", 12,
                       [](const std::vector<double>& x, int i, int n) {
                         const int f = i < n ? (i + 2) / 2 : (n + 1) / 2;
                         const int lo = i < n ? 0 : i - n, hi = i < n ? i : i - 1;
                         double b = Mean(x, lo, hi) * (hi - lo + 1), spread = 0;
                         if (i < n)
                           for (int j = 0; j <= i; ++j) spread += double(f - j) * (f - j);
                         else
                           for (int j = 1; j <= n; ++j) spread += double(f - j) * (f - j);
                         return f * b / spread;
                       }},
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

}  // namespace
}  // namespace evaltest
