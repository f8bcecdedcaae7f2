// Reference, extremes, counting and window statistics: REF, HHV, LLV, HHVBARS, LLVBARS, SUM,
// COUNT, SUMBARS, FILTER, BACKSET, STD, STDP, VAR, VARP, DEVSQ, AVEDEV.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>
#include <limits>
#include <set>

#include "formula/BuiltinsSupport.h"
#include "formula/gongsi.h"

namespace builtins {
namespace {

// X[i − N], X[0] before the first N bars. A negative N reads later bars; beyond the last
// bar it reads the last one, mirroring the rule at the start.
void Reference(const double* x, int count, int n, double* r) {
  if (count == 0) return;
  // A shifted copy (X and R are never the same series here) with the first or last value
  // standing in for the bars beyond the series.
  if (n >= 0) {
    const int shift = std::min(n, count);
    std::fill_n(r, shift, x[0]);
    std::copy_n(x, count - shift, r + shift);
  } else {
    const int shift = std::min(-n, count);  // n is held to ±kMaxWindow
    std::copy_n(x + shift, count - shift, r);
    std::fill_n(r + count - shift, shift, x[count - 1]);
  }
}

// The extreme of X over bars lo(i) … i, starting from `start` (so values beyond it never
// win), with the index of its first occurrence. lo(i) never decreases, so a monotonic queue
// of candidates replaces rescanning the window.
template <bool kHighest>
void Extreme(const double* x, int count, int n, bool fromStartWhenZero, bool wantIndex,
             double* r) {
  constexpr double kStart = kHighest ? -1000000.0 : 1000000.0;
  auto better = [](double a, double b) { return kHighest ? a > b : a < b; };
  // Candidates from front to back: values strictly worse … ties keep the first. Every bar
  // enters once, so a plain array with a moving front holds the queue.
  std::vector<int> candidates(static_cast<std::size_t>(count));
  int* const queue = candidates.data();
  int front = 0, back = 0;
  for (int i = 0; i < count; ++i) {
    const int lo = (i > n && !(fromStartWhenZero && n <= 0)) ? i - n : 0;
    if (!std::isnan(x[i])) {
      while (back > front && better(x[i], x[queue[back - 1]])) --back;
      queue[back++] = i;
    }
    while (back > front && queue[front] < lo) ++front;
    const bool found = back > front && lo <= i && better(x[queue[front]], kStart);
    if (wantIndex)
      r[i] = found ? queue[front] : 0.0;
    else
      r[i] = found ? x[queue[front]] : kStart;
  }
}

// The same values over bars max(0, i − n) … i for n ≥ 1, by blocks of n + 1 bars: every
// window is a tail of one block and a head of the next, whose extremes are running ones
// (van Herk, Gil and Werman), so a bar costs a few comparisons without branches whatever N.
// NaN never wins, and among equal values the earliest stands, as in the queue.
template <bool kHighest>
void BlockExtreme(const double* x, int count, int n, double* r) {
  constexpr double kStart = kHighest ? -1000000.0 : 1000000.0;
  constexpr double kNone = kHighest ? -HUGE_VAL : HUGE_VAL;
  auto better = [](double a, double b) { return kHighest ? a > b : a < b; };
  auto notWorse = [](double a, double b) { return kHighest ? a >= b : a <= b; };
  const int w = n + 1;
  struct TTails {};
  double* const tails = ScratchValues<TTails>(count);  // extreme of x[j … end of j's block]
  for (int start = 0; start < count; start += w) {
    double tail = kNone;
    for (int j = std::min(count, start + w) - 1; j >= start; --j) {
      tail = notWorse(x[j], tail) ? x[j] : tail;
      tails[j] = tail;
    }
  }
  double head = kNone;
  for (int i = 0, at = 0; i < count; ++i, at = at + 1 == w ? 0 : at + 1) {  // at: i's place in its block
    head = at == 0 || better(x[i], head) ? x[i] : head;
    if (std::isnan(head)) head = kNone;
    const int lo = i - n;
    double best = head;
    if (lo > 0 && at != w - 1) {  // else the window is i's block up to i
      const double tail = tails[lo];
      best = better(head, tail) ? head : tail;
    }
    r[i] = better(best, kStart) ? best : kStart;
  }
}

void Highest(const double* x, int count, int n, double* r) {
  if (n >= 1) BlockExtreme<true>(x, count, n, r);
  else Extreme<true>(x, count, n, false, false, r);
}
void Lowest(const double* x, int count, int n, double* r) {
  if (n >= 1) BlockExtreme<false>(x, count, n, r);
  else Extreme<false>(x, count, n, false, false, r);
}
void HighestBar(const double* x, int count, int n, double* r) {
  Extreme<true>(x, count, n, true, true, r);
}
void LowestBar(const double* x, int count, int n, double* r) {
  Extreme<false>(x, count, n, true, true, r);
}

// Sum of f(X) over the last N bars, from bar 0 while i < N and for N = 0; 0 for N < 0.
template <typename TValueOf>
void RunningSum(const double* x, int count, int n, double* r) {
  if (n > 0) {
    TrailingSums(x, count, n, TValueOf{}, [r](int i, double sum, int) { r[i] = sum; });
    return;
  }
  TSlidingSum<TValueOf> sum(x);
  for (int i = 0; i < count; ++i) r[i] = n < 0 ? 0.0 : sum.Move(0, i);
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
// gives 0, and so does a window holding a value that is not finite.
enum class TStatistic { Std, StdP, Var, VarP, DevSq, AveDev };

// The squared deviations q of the plain two-pass formula over a sliding window of m values.
// Sums of the values less a shift (the mean when last computed afresh) slide from bar to bar;
// a bound of the rounding they have gathered since tells when q is no longer as exact as the
// plain formula's, and the sums are then computed afresh by that formula, as they are every
// m bars so that the shift stays near the mean.
class TSlidingSquares {
 public:
  TSlidingSquares(const double* x, int m) : x_(x), m_(m) {}

  // q of the window ending at bar i (i ≥ m − 1, one bar after the last call); NaN when the
  // window holds a value that is not finite or q overflows.
  double Move(int i) {
    const int first = i - m_ + 1;
    if (fresh_ < 0 || i != last_ + 1) return Recompute(i);
    last_ = i;
    nonFinite_ += (std::isfinite(x_[i]) ? 0 : 1) - (std::isfinite(x_[first - 1]) ? 0 : 1);
    if (nonFinite_ > 0) {
      stale_ = true;
      return kNaN;
    }
    if (stale_) return Recompute(i);
    const double in = x_[i] - shift_, out = x_[first - 1] - shift_;
    sum_ += in - out;
    squares_ += in * in - out * out;
    mass_ += std::fabs(in) - std::fabs(out);
    peak_ = std::max(peak_, squares_ + in * in);
    peakMass_ = std::max(peakMass_, mass_ + std::fabs(in));
    error_ += kStepError * peak_;
    massError_ += kStepError * peakMass_;
    const double q = squares_ - sum_ * sum_ / m_;
    const double bound = error_ + (2.0 * std::fabs(sum_) * massError_ + massError_ * massError_) / m_ +
                         kStepError * squares_;
    if (i - fresh_ >= m_ || !std::isfinite(q) || !std::isfinite(bound) || !(bound <= kAccuracy * q))
      return Recompute(i);
    return q;
  }

 private:
  // Per operation at most a few roundings of the largest magnitude involved.
  static constexpr double kStepError = 4.0 * 0x1p-53;
  // q must stay within this fraction of what the plain formula gives.
  static constexpr double kAccuracy = 0x1p-38;
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

  double Recompute(int i) {
    const double* w = x_ + (i - m_ + 1);
    fresh_ = last_ = i;
    nonFinite_ = 0;
    double total = 0.0;
    for (int j = 0; j < m_; ++j) {
      total += w[j];
      nonFinite_ += std::isfinite(w[j]) ? 0 : 1;
    }
    shift_ = total / m_;
    sum_ = squares_ = mass_ = 0.0;
    for (int j = 0; j < m_; ++j) {
      const double d = w[j] - shift_;
      sum_ += d;
      squares_ += d * d;
      mass_ += std::fabs(d);
    }
    peak_ = squares_;
    peakMass_ = mass_;
    error_ = massError_ = 0.0;
    // Sums that hold a value that is not finite cannot slide on.
    stale_ = nonFinite_ > 0 || !std::isfinite(squares_) || !std::isfinite(mass_);
    return stale_ ? kNaN : squares_;  // exactly the plain formula's q
  }

  const double* x_;
  const int m_;
  int fresh_ = -1, last_ = -1, nonFinite_ = 0;
  bool stale_ = false;
  double shift_ = 0.0, sum_ = 0.0, squares_ = 0.0, mass_ = 0.0;
  double peak_ = 0.0, peakMass_ = 0.0, error_ = 0.0, massError_ = 0.0;
};

// Σ |w − mean| of the window of m values ending at bar i, the plain way.
double AbsoluteDeviations(const double* x, int i, int m) {
  const double* w = x + (i - m + 1);
  double mean = 0.0;
  for (int j = 0; j < m; ++j) mean += w[j];
  mean /= m;
  double deviations = 0.0;
  for (int j = 0; j < m; ++j) deviations += std::fabs(w[j] - mean);
  return deviations;
}

// Σ |w − mean| over a long sliding window. The window's values are kept sorted with the
// numbers below and above the mean: when a value enters or leaves, its own term changes, and
// when the mean moves, every term changes by the distance moved, up or down by side, except
// for the few values the mean passes, which are recomputed. The sum, the window's total and
// the mean are computed afresh the plain way every m bars and wherever a bound of what the
// sliding gathered (and of how far the mean may stand from the plain formula's) is not small
// against the result.
class TSlidingDeviations {
 public:
  TSlidingDeviations(const double* x, int m) : x_(x), m_(m) {}

  double Move(int i) {
    if (fresh_ < 0 || i != last_ + 1 || i - fresh_ >= m_ || stale_) return Recompute(i);
    last_ = i;
    const double in = x_[i], out = x_[i - m_];
    if (!std::isfinite(in) || !std::isfinite(out)) return Recompute(i);
    Remove(out);
    Insert(in);
    total_ += in - out;
    totalError_ += kStep * (std::fabs(total_) + std::fabs(in) + std::fabs(out));
    MoveMean(total_ / m_);
    // How far this mean may stand from the plain formula's, and what that does to the sum.
    const double meanError = (totalError_ + 1.01 * m_ * kStep * mass_) / m_ + kStep * std::fabs(mean_);
    // Values within that distance of the mean may change sides: at most all of them, and
    // counted only when that much matters.
    const double slope = std::fabs(double(below_ - above_));
    double bound = error_ + (slope + 2.0 * m_) * meanError + kStep * deviations_;
    if (!(bound <= kAccuracy * deviations_)) {
      const auto near = std::distance(values_.lower_bound(mean_ - 2.0 * meanError),
                                      values_.upper_bound(mean_ + 2.0 * meanError));
      bound = error_ + (slope + 2.0 * double(near)) * meanError + kStep * deviations_;
    }
    if (!std::isfinite(deviations_) || !(bound <= kAccuracy * deviations_)) return Recompute(i);
    return deviations_;
  }

 private:
  static constexpr double kStep = 4.0 * 0x1p-53;
  // Looser than for the squares: the plain formula's own mean is only this exact, and
  // the sum moves with it by the difference between the numbers below and above.
  static constexpr double kAccuracy = 0x1p-32;

  void Insert(double v) {
    values_.insert(v);
    mass_ += std::fabs(v);
    deviations_ += std::fabs(v - mean_);
    error_ += kStep * deviations_;
    below_ += v < mean_ ? 1 : 0;
    above_ += v > mean_ ? 1 : 0;
  }
  void Remove(double v) {
    values_.erase(values_.find(v));
    mass_ -= std::fabs(v);
    deviations_ -= std::fabs(v - mean_);
    error_ += kStep * (deviations_ + std::fabs(v - mean_));
    below_ -= v < mean_ ? 1 : 0;
    above_ -= v > mean_ ? 1 : 0;
  }
  // Terms of values below the mean grow by the distance it moves up, those above shrink;
  // values between the old and the new mean are taken out at the old one and put back at
  // the new one.
  void MoveMean(double mean) {
    const double from = std::min(mean_, mean), to = std::max(mean_, mean);
    const auto first = values_.lower_bound(from), end = values_.upper_bound(to);
    double passed = 0.0;  // their terms at the old mean
    int passedBelow = 0, passedAbove = 0, passedCount = 0;
    for (auto it = first; it != end; ++it) {
      passed += std::fabs(*it - mean_);
      passedBelow += *it < mean_ ? 1 : 0;
      passedAbove += *it > mean_ ? 1 : 0;
      ++passedCount;
    }
    const double step = mean - mean_;
    const int restBelow = below_ - passedBelow, restAbove = above_ - passedAbove;
    double again = 0.0;  // their terms at the new mean
    int nowBelow = 0, nowAbove = 0;
    for (auto it = first; it != end; ++it) {
      again += std::fabs(*it - mean);
      nowBelow += *it < mean ? 1 : 0;
      nowAbove += *it > mean ? 1 : 0;
    }
    deviations_ += double(restBelow - restAbove) * step - passed + again;
    error_ += kStep * (std::fabs(deviations_) + m_ * std::fabs(step) + passed + again) * (passedCount + 2);
    below_ = restBelow + nowBelow;
    above_ = restAbove + nowAbove;
    mean_ = mean;
  }

  double Recompute(int i) {
    const double* w = x_ + (i - m_ + 1);
    fresh_ = last_ = i;
    values_.clear();
    total_ = 0.0;
    mass_ = 0.0;
    bool finite = true;
    for (int j = 0; j < m_; ++j) {
      total_ += w[j];
      mass_ += std::fabs(w[j]);
      finite = finite && std::isfinite(w[j]);
    }
    mean_ = total_ / m_;
    deviations_ = 0.0;
    below_ = above_ = 0;
    for (int j = 0; j < m_; ++j) {
      deviations_ += std::fabs(w[j] - mean_);
      values_.insert(w[j]);
      below_ += w[j] < mean_ ? 1 : 0;
      above_ += w[j] > mean_ ? 1 : 0;
    }
    error_ = totalError_ = 0.0;
    stale_ = !finite || !std::isfinite(mass_) || !std::isfinite(deviations_);
    return deviations_;  // exactly the plain formula's
  }

  const double* x_;
  const int m_;
  std::multiset<double> values_;
  int fresh_ = -1, last_ = -1, below_ = 0, above_ = 0;
  bool stale_ = false;
  double total_ = 0.0, totalError_ = 0.0, mass_ = 0.0, mean_ = 0.0, deviations_ = 0.0, error_ = 0.0;
};

// Windows up to this long are summed directly: cheaper than keeping them sorted.
constexpr int kShortWindow = 64;

template <TStatistic kKind>
void Statistic(const double* x, int count, int n, double* r) {
  const int m = n - 1;
  if (m <= 0) {
    std::fill_n(r, count, 0.0);
    return;
  }
  TSlidingSquares squares(x, m);
  TSlidingDeviations deviations(x, m);
  for (int i = m; i < count; ++i) {
    double value = 0.0;
    if (kKind == TStatistic::AveDev) {
      value = m <= kShortWindow ? AbsoluteDeviations(x, i, m) : deviations.Move(i);
    } else {
      const double q = squares.Move(i);
      const double sample = m > 1 ? q / (m - 1) : 0.0;
      switch (kKind) {
        case TStatistic::Std: value = std::sqrt(sample); break;
        case TStatistic::StdP: value = std::sqrt(q / m); break;
        case TStatistic::Var: value = sample; break;
        case TStatistic::VarP: value = q / m; break;
        case TStatistic::DevSq: value = q; break;
        case TStatistic::AveDev: break;
      }
    }
    r[i] = Finite(value);
    if (i == m) std::fill_n(r, m, r[i]);
  }
}

// SUMBARS(X,A) at bar i the plain way: adds X[i], X[i−1] … until the sum exceeds A.
double SumBarsAt(const double* x, int i, double limit) {
  double sum = 0.0;
  int k = i;
  while (k >= 0 && !((sum += x[k]) > limit)) --k;
  return k >= 0 ? i - k : i;
}

// SUMBARS(X,A): bars stepped back from bar i until the running sum exceeds A; i when never.
// The sum of X[k … i] is a difference of prefix sums, so the nearest k whose sum exceeds A is
// found by a binary search among the prefix sums that are smaller than every later one; only
// where that difference lies within its rounding bound of A is the bar summed the plain way,
// so the answer is always the plain loop's.
void SumBars(const double* x, int count, double limit, double* r) {
  constexpr double kUnit = 0x1p-53;
  std::vector<double> prefix(static_cast<std::size_t>(count) + 1, 0.0);
  double mass = 0.0;  // Σ |X| so far
  bool plain = !std::isfinite(limit);
  for (int j = 0; j < count && !plain; ++j) {
    prefix[static_cast<std::size_t>(j) + 1] = prefix[static_cast<std::size_t>(j)] + x[j];
    mass += std::fabs(x[j]);
    plain = !(mass <= 1e300);  // values that are not finite, or sums near overflow
  }
  if (plain) {
    for (int i = 0; i < count; ++i) r[i] = SumBarsAt(x, i, limit);
    return;
  }
  std::vector<int> minima;  // k ascending with prefix[k] ascending: prefix sums below all later ones
  mass = 0.0;
  for (int i = 0; i < count; ++i) {
    const double p = prefix[static_cast<std::size_t>(i)];
    while (!minima.empty() && prefix[static_cast<std::size_t>(minima.back())] >= p) minima.pop_back();
    minima.push_back(i);
    mass += std::fabs(x[i]);
    // Bounds the rounding of the prefix sums, of their difference and of the plain loop's sum.
    const double total = prefix[static_cast<std::size_t>(i) + 1];
    const double margin = 3.1 * (i + 2) * kUnit * mass + 4.0 * kUnit * (std::fabs(total) + std::fabs(limit));
    // The nearest k whose sum may exceed A: every later k's sum surely stays at or below it.
    const double threshold = total - limit + margin;
    const auto after = std::lower_bound(minima.begin(), minima.end(), threshold, [&](int k, double t) {
      return prefix[static_cast<std::size_t>(k)] < t;
    });
    if (after == minima.begin()) {
      r[i] = i;
      continue;
    }
    const int k = *(after - 1);
    const double sum = total - prefix[static_cast<std::size_t>(k)];
    r[i] = sum - margin > limit ? i - k : SumBarsAt(x, i, limit);
  }
}

bool SumBarsCall(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  double limit = 0.0;
  if (!call.Scalar(1, limit) || !call.Series(0)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  SumBars(call.In(0), count, limit, r);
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
      {"sum", WindowCall<RunningSum<TIdentity>>},
      {"count", WindowCall<RunningSum<TPositive>>},
      {"sumbars", SumBarsCall},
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
