// Reference, extremes, counting and window statistics: REF, HHV, LLV, HHVBARS, LLVBARS, SUM,
// COUNT, SUMBARS, FILTER, BACKSET, STD, STDP, VAR, VARP, DEVSQ, AVEDEV.
#include <algorithm>
#include <cmath>
#include <deque>

#include "formula/BuiltinsSupport.h"
#include "formula/gongsi.h"

namespace builtins {
namespace {

// X[i − N], X[0] before the first N bars. A negative N reads later bars; beyond the last
// bar it reads the last one, mirroring the rule at the start.
void Reference(const double* x, int count, int n, double* r) {
  for (int i = 0; i < count; ++i) r[i] = x[std::clamp(i - n, 0, count - 1)];
}

// The extreme of X over bars lo(i) … i, starting from `start` (so values beyond it never
// win), with the index of its first occurrence. lo(i) never decreases, so a monotonic queue
// of candidates replaces rescanning the window.
template <bool kHighest>
void Extreme(const double* x, int count, int n, bool fromStartWhenZero, bool wantIndex,
             double* r) {
  constexpr double kStart = kHighest ? -1000000.0 : 1000000.0;
  auto better = [](double a, double b) { return kHighest ? a > b : a < b; };
  std::deque<int> candidates;  // values strictly worse from front to back … ties keep the first
  for (int i = 0; i < count; ++i) {
    const int lo = (i > n && !(fromStartWhenZero && n <= 0)) ? i - n : 0;
    if (!std::isnan(x[i])) {
      while (!candidates.empty() && better(x[i], x[candidates.back()])) candidates.pop_back();
      candidates.push_back(i);
    }
    while (!candidates.empty() && candidates.front() < lo) candidates.pop_front();
    const bool found = !candidates.empty() && lo <= i && better(x[candidates.front()], kStart);
    if (wantIndex)
      r[i] = found ? candidates.front() : 0.0;
    else
      r[i] = found ? x[candidates.front()] : kStart;
  }
}

void Highest(const double* x, int count, int n, double* r) {
  Extreme<true>(x, count, n, false, false, r);
}
void Lowest(const double* x, int count, int n, double* r) {
  Extreme<false>(x, count, n, false, false, r);
}
void HighestBar(const double* x, int count, int n, double* r) {
  Extreme<true>(x, count, n, true, true, r);
}
void LowestBar(const double* x, int count, int n, double* r) {
  Extreme<false>(x, count, n, true, true, r);
}

// Sum of f(X) over the last N bars, from bar 0 while i < N and for N = 0; 0 for N < 0.
template <double (*F)(double)>
void RunningSum(const double* x, int count, int n, double* r) {
  TSlidingSum<double (*)(double)> sum(x, F);
  for (int i = 0; i < count; ++i)
    r[i] = n < 0 ? 0.0 : sum.Move(n == 0 ? 0 : std::max(0, i - n + 1), i);
}

// R[i] := 1 at a bar with X > 0 and 0 on the following N bars; a later positive bar of that
// stretch sets itself back to 1 in its turn. Other bars are left as they were.
void Filter(const double* x, int count, int n, double* r) {
  int zeroedTo = -1;  // bars up to here have been zeroed by an earlier positive bar
  for (int i = 0; i < count; ++i) {
    if (!(x[i] > 0.0)) continue;
    r[i] = 1.0;
    const int last = static_cast<int>(std::min<long long>(count - 1, 1LL * i + n));
    for (int k = std::max(i + 1, zeroedTo + 1); k <= last; ++k) r[k] = 0.0;
    zeroedTo = std::max(zeroedTo, last);
  }
}

// R[k] := 1 for the N + 1 bars ending at every bar where X is exactly 1; others untouched.
void BackSet(const double* x, int count, int n, double* r) {
  int markedTo = -1;
  for (int i = 0; i < count; ++i) {
    if (x[i] != 1.0) continue;
    const long long first = std::max(0LL, 1LL * i - n);
    for (long long k = std::max<long long>(first, markedTo + 1); k <= i; ++k) r[k] = 1.0;
    markedTo = i;
  }
}

// Statistics over the window of M = N − 1 values ending at bar i, for i ≥ M; the value at
// bar M also fills bars 0 … M − 1. A divisor of 0 (N ≤ 2 for STD and VAR, N ≤ 1 for all)
// gives 0.
enum class TStatistic { Std, StdP, Var, VarP, DevSq, AveDev };
template <TStatistic kKind>
void Statistic(const double* x, int count, int n, double* r) {
  const int m = n - 1;
  if (m <= 0) {
    std::fill_n(r, count, 0.0);
    return;
  }
  for (int i = m; i < count; ++i) {
    const double* w = x + (i - m + 1);
    double mean = 0.0;
    for (int j = 0; j < m; ++j) mean += w[j];
    mean /= m;
    double squares = 0.0, deviations = 0.0;
    for (int j = 0; j < m; ++j) {
      squares += (w[j] - mean) * (w[j] - mean);
      deviations += std::fabs(w[j] - mean);
    }
    const double sample = m > 1 ? squares / (m - 1) : 0.0;
    double value = 0.0;
    switch (kKind) {
      case TStatistic::Std: value = std::sqrt(sample); break;
      case TStatistic::StdP: value = std::sqrt(squares / m); break;
      case TStatistic::Var: value = sample; break;
      case TStatistic::VarP: value = squares / m; break;
      case TStatistic::DevSq: value = squares; break;
      case TStatistic::AveDev: value = deviations; break;
    }
    r[i] = Finite(value);
    if (i == m) std::fill_n(r, m, r[i]);
  }
}

// SUMBARS(X,A): bars stepped back from bar i until the running sum exceeds A; i when never.
bool SumBars(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  double limit = 0.0;
  if (!call.Scalar(1, limit) || !call.Series(0)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  const double* x = call.In(0);
  for (int i = 0; i < count; ++i) {
    double sum = 0.0;
    int k = i;
    while (k >= 0 && !((sum += x[k]) > limit)) --k;
    r[i] = k >= 0 ? i - k : i;
  }
  return true;
}

}  // namespace

const THandlerTable& WindowHandlers() {
  static const THandlerTable kTable = {
      {"ref", WindowCall<Reference>},
      {"hhv", WindowCall<Highest>},
      {"llv", WindowCall<Lowest>},
      {"hhvbars", WindowCall<HighestBar>},
      {"llvbars", WindowCall<LowestBar>},
      {"sum", WindowCall<RunningSum<Identity>>},
      {"count", WindowCall<RunningSum<Positive>>},
      {"sumbars", SumBars},
      {"filter", WindowCall<Filter>},
      {"backset", WindowCall<BackSet>},
      {"std", WindowCall<Statistic<TStatistic::Std>>},
      {"stdp", WindowCall<Statistic<TStatistic::StdP>>},
      {"var", WindowCall<Statistic<TStatistic::Var>>},
      {"varp", WindowCall<Statistic<TStatistic::VarP>>},
      {"devsq", WindowCall<Statistic<TStatistic::DevSq>>},
      {"avedev", WindowCall<Statistic<TStatistic::AveDev>>}};
  return kTable;
}

}  // namespace builtins
