#pragma once
// What the built-in handlers share: reading a call's arguments as series, scalars or
// integers with the language's failure texts, obtaining the result series without reading
// an argument that the result overwrites, and the guards that keep arithmetic defined.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "formula/Funclist.h"

class TGS;

namespace builtins {

// Window lengths and counts beyond this change nothing on a series of at most 20000 bars;
// holding them here keeps index arithmetic within int.
constexpr int kMaxWindow = 1000000;

// A failed floating-point operation (infinity, NaN) gives 0, like a division by zero.
inline double Finite(double value) { return std::isfinite(value) ? value : 0.0; }
// Truncation toward zero, held to ±kMaxWindow; NaN gives 0.
int TruncWindow(double value);
// Truncation toward zero to a 64-bit integer, saturating; NaN gives 0.
long long TruncInt64(double value);

// Whether each of the first `count` values is finite and at most `limit` in magnitude.
inline bool AllWithin(const double* x, int count, double limit) {
  bool within = true;
  for (int i = 0; i < count; ++i) within &= std::fabs(x[i]) <= limit;
  return within;
}
// Values up to this size can be weighted and added without overflow.
constexpr double kOrdinaryMagnitude = 1e300;

// A series or scalar argument read bar by bar.
struct TOperand {
  const double* Series = nullptr;
  double Scalar = 0.0;
  double operator[](int i) const { return Series ? Series[i] : Scalar; }
};

// What an operand is known to be inside a loop, so that the loop reads it without a test.
struct TSeriesReader {
  const double* Series;
  double operator[](int i) const { return Series[i]; }
};
struct TScalarReader {
  double Scalar;
  double operator[](int) const { return Scalar; }
};

// Calls body(reader) with a reader of the operand's kind.
template <typename TBody>
void WithReader(const TOperand& operand, TBody&& body) {
  if (operand.Series)
    body(TSeriesReader{operand.Series});
  else
    body(TScalarReader{operand.Scalar});
}

// r[i] = f(a[i]) or f(a[i], b[i]) for bars 0 … n − 1, one loop per kind of operand. Bar by
// bar, so a result that is also an operand is read before it is written.
template <typename TFunction>
void ForEachBar(int n, double* r, const TOperand& a, TFunction f) {
  WithReader(a, [&](auto x) {
    for (int i = 0; i < n; ++i) r[i] = f(x[i]);
  });
}
template <typename TFunction>
void ForEachBar(int n, double* r, const TOperand& a, const TOperand& b, TFunction f) {
  WithReader(a, [&](auto x) {
    WithReader(b, [&](auto y) {
      for (int i = 0; i < n; ++i) r[i] = f(x[i], y[i]);
    });
  });
}

// One handler call: its arguments, resolved slot by slot, and its result series.
class TCall {
 public:
  TCall(TGS& owner, const std::string& target, const TFuncArgs& args)
      : owner_(owner), target_(target), args_(args) {}

  // Argument k as a series (ResolveSeries); when absent and `report`, its text followed by
  // "未定义!" is appended to LastError.
  bool Series(int k, bool report = true);
  // Argument k as a number (ResolveScalar); reports as Series.
  bool Scalar(int k, double& value, bool report = true);
  // The same truncated toward zero (TruncWindow).
  bool Int(int k, int& value, bool report = true);
  // Argument k as a series when one resolves, else as a scalar; silent.
  bool Operand(int k);
  // Argument k's series found by FindSeries only, else a scalar; silent.
  bool StrictOperand(int k);

  // The target's result series with `count` values; arguments that are the same series are
  // first copied so that they keep their values while the result is written. Null (with a
  // message) when the formula object can hold no more series.
  double* Result(int count);

  // Values and count of a resolved argument (after Result, possibly a copy).
  const double* In(int k) const { return slots_[k].Values; }
  int CountOf(int k) const { return slots_[k].Count; }
  TOperand Op(int k) const { return {slots_[k].Values, slots_[k].Scalar}; }
  const std::string& Arg(int k) const { return args_[static_cast<std::size_t>(k)]; }
  TGS& Owner() const { return owner_; }
  // Bars of the run.
  int Bars() const;
  // Appends Arg(k) + "未定义!" to LastError and returns false.
  bool Undefined(int k) const;

 private:
  struct TSlot {
    const double* Values = nullptr;
    int Count = 0;
    double Scalar = 0.0;
  };
  TGS& owner_;
  const std::string& target_;
  const TFuncArgs& args_;
  TSlot slots_[20];
  std::vector<std::vector<double>> copies_;
};

// What a running sum over a sliding window cannot carry. Non-finite values stay out of the
// sums and are counted instead; the absolute mass of the window, against the largest it has
// had since the sums were last computed afresh, tells when a value large against the rest
// has left and taken the sums' precision with it.
class TWindowGuard {
 public:
  // The value as the running sums take it: 0 for a non-finite value, which is counted.
  double Enter(double v) {
    if (std::fabs(v) <= kLargest) {
      mass_ += std::fabs(v);
      peak_ = std::max(peak_, mass_);
      return v;
    }
    Count(v, 1);
    return 0.0;
  }
  double Leave(double v) {
    if (std::fabs(v) <= kLargest) {
      mass_ -= std::fabs(v);
      return v;
    }
    Count(v, -1);
    return 0.0;
  }
  // Enter(in) and Leave(out) as one change of the sums, in' − out'; with finite values the
  // mass takes one addition as well, so that a sliding loop carries one addition per sum.
  double Slide(double in, double out) {
    const double a = std::fabs(in), b = std::fabs(out);
    if (a <= kLargest && b <= kLargest) [[likely]] {
      peak_ = std::max(peak_, mass_ + a);
      mass_ += a - b;
      return in - out;
    }
    const double entered = Enter(in);
    return entered - Leave(out);
  }
  // The sums must be computed afresh: the window lost most of its mass (the rounding of
  // what left may outweigh what is left), or the finite values overflowed.
  bool Stale() const { return !(mass_ >= peak_ * (1.0 / 64)) || !(mass_ <= kLargest); }
  // Forget everything; Enter the window's values again.
  void Restart() { *this = TWindowGuard(); }
  // What the plain formula's sum gives with the counted values: a positively weighted sum
  // whose finite part is `finiteSum`.
  double Total(double finiteSum) const {
    if (nonFinite_ == 0) return finiteSum;
    if (nan_ > 0 || (positive_ > 0 && negative_ > 0)) return std::numeric_limits<double>::quiet_NaN();
    return positive_ > 0 ? HUGE_VAL : -HUGE_VAL;
  }

 private:
  static constexpr double kLargest = std::numeric_limits<double>::max();
  void Count(double v, int step) {
    nonFinite_ += step;
    (std::isnan(v) ? nan_ : v > 0 ? positive_ : negative_) += step;
  }
  double mass_ = 0.0, peak_ = 0.0;
  int nonFinite_ = 0, nan_ = 0, positive_ = 0, negative_ = 0;
};

// Sum of f(x[j]) over a window [lo, hi] whose ends only move forward. Sliding keeps the cost
// per bar constant; the sum is recomputed exactly once as many values have left the window
// as it holds, so rounding never builds up beyond one window's worth, and whenever the guard
// finds it stale.
template <typename TValueOf>
class TSlidingSum {
 public:
  explicit TSlidingSum(const double* x, TValueOf valueOf = {}) : x_(x), valueOf_(valueOf) {}
  double Move(int lo, int hi) {
    if (lo > hi_) {  // no overlap with the previous window (or an empty one)
      lo_ = lo;
      hi_ = lo - 1;
      Recompute();
    }
    while (hi_ < hi) sum_ += guard_.Enter(valueOf_(x_[++hi_]));
    while (lo_ < lo) {
      sum_ -= guard_.Leave(valueOf_(x_[lo_++]));
      ++removed_;
    }
    if (removed_ > hi_ - lo_ + 16 || guard_.Stale()) Recompute();
    return guard_.Total(sum_);
  }

 private:
  void Recompute() {
    guard_.Restart();
    sum_ = 0.0;
    for (int j = lo_; j <= hi_; ++j) sum_ += guard_.Enter(valueOf_(x_[j]));
    removed_ = 0;
  }
  const double* x_;
  TValueOf valueOf_;
  TWindowGuard guard_;
  int lo_ = 0, hi_ = -1, removed_ = 0;
  double sum_ = 0.0;
};

// At least `count` doubles for the use of one function (named by TOwner) during a call. Kept
// from call to call, so that a run allocates them once and never clears them: they hold what
// the last call left, and every value read must be written first.
template <typename TOwner>
double* ScratchValues(int count) {
  static thread_local std::vector<double> values;
  if (values.size() < static_cast<std::size_t>(count)) values.resize(static_cast<std::size_t>(count));
  return values.data();
}

// TrailingSums over values that are all finite and of ordinary size, so that no sum of them
// overflows: by blocks of n bars, every window being the tail of one block and the head of
// the next (or one whole block, or the first block's head). Nothing is subtracted, so no
// rounding builds up and nothing needs recomputing; each sum carries the rounding of adding
// at most n values, as the plain one does. Four blocks are summed side by side, so that their
// additions form independent chains. Bars are stored out of order. False, having stored
// nothing, when a value is not ordinary.
template <typename TValueOf, typename TStore>
bool BlockTrailingSums(const double* x, int count, int n, TValueOf valueOf, TStore store) {
  int outside = 0;  // counted rather than tested, so that the loop vectorizes
  for (int i = 0; i < count; ++i) outside += !(std::fabs(valueOf(x[i])) <= kOrdinaryMagnitude);
  if (outside > 0) return false;
  constexpr int kLanes = 4;
  const int fullBlocks = count / n;
  // tails[j]: the sum from bar j to the end of its block, for every full block.
  struct TTails {};
  double* const tails = ScratchValues<TTails>(count);
  int b = 0;
  for (; b + kLanes <= fullBlocks; b += kLanes) {
    const double* v = x + static_cast<std::ptrdiff_t>(b) * n;
    double* t = tails + static_cast<std::ptrdiff_t>(b) * n;
    double t0 = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;
    for (int j = n - 1; j >= 0; --j) {
      t[j] = t0 += valueOf(v[j]);
      t[j + n] = t1 += valueOf(v[j + n]);
      t[j + 2 * n] = t2 += valueOf(v[j + 2 * n]);
      t[j + 3 * n] = t3 += valueOf(v[j + 3 * n]);
    }
  }
  for (; b < fullBlocks; ++b) {
    double tail = 0.0;
    for (int j = b * n + n - 1; j >= b * n; --j) tails[j] = tail += valueOf(x[j]);
  }
  // The first block: sums from bar 0.
  double head = 0.0;
  for (int i = 0; i < std::min(n, count); ++i) store(i, head += valueOf(x[i]), i + 1);
  // Later blocks: the previous block's tail plus the head; the block's last bar is its head.
  b = 1;
  for (; b + kLanes <= fullBlocks; b += kLanes) {
    const int s = b * n;
    double h0 = 0.0, h1 = 0.0, h2 = 0.0, h3 = 0.0;
    for (int k = 0; k < n - 1; ++k) {
      const int i = s + k;
      h0 += valueOf(x[i]);
      h1 += valueOf(x[i + n]);
      h2 += valueOf(x[i + 2 * n]);
      h3 += valueOf(x[i + 3 * n]);
      store(i, tails[i - n + 1] + h0, n);
      store(i + n, tails[i + 1] + h1, n);
      store(i + 2 * n, tails[i + n + 1] + h2, n);
      store(i + 3 * n, tails[i + 2 * n + 1] + h3, n);
    }
    const int last = s + n - 1;
    store(last, h0 + valueOf(x[last]), n);
    store(last + n, h1 + valueOf(x[last + n]), n);
    store(last + 2 * n, h2 + valueOf(x[last + 2 * n]), n);
    store(last + 3 * n, h3 + valueOf(x[last + 3 * n]), n);
  }
  for (int s = b * n; s < count; s += n) {  // the rest, the last one possibly short
    head = 0.0;
    for (int i = s; i < std::min(count, s + n); ++i) {
      head += valueOf(x[i]);
      store(i, i == s + n - 1 ? head : tails[i - n + 1] + head, n);
    }
  }
  return true;
}

// The sums of f(X) over the last n bars (n ≥ 1; fewer while i < n), handed to
// store(i, sum, values summed). Ordinary values are summed by blocks (BlockTrailingSums);
// others slide with TSlidingSum's rules: computed afresh once as many values have left as the
// window holds and whenever the guard finds the sums stale or they overflow.
template <typename TValueOf, typename TStore>
void TrailingSums(const double* x, int count, int n, TValueOf valueOf, TStore store) {
  if (BlockTrailingSums(x, count, n, valueOf, store)) return;
  TWindowGuard guard;
  double sum = 0.0;
  int left = 0;  // values that left since the sums were computed afresh
  for (int i = 0; i < count; ++i) {
    const int lo = i - n + 1;
    if (lo <= 0) {
      sum += guard.Enter(valueOf(x[i]));
    } else {
      sum += guard.Slide(valueOf(x[i]), valueOf(x[lo - 1]));
      ++left;
    }
    if (left > n + 15 || guard.Stale() || !(std::fabs(sum) <= std::numeric_limits<double>::max())) {
      guard.Restart();
      sum = 0.0;
      left = 0;
      for (int j = std::max(0, lo); j <= i; ++j) sum += guard.Enter(valueOf(x[j]));
    }
    store(i, guard.Total(sum), i - std::max(0, lo) + 1);
  }
}

struct TIdentity {
  double operator()(double v) const { return v; }
};
struct TPositive {
  double operator()(double v) const { return v > 0.0 ? 1.0 : 0.0; }
};
using TPlainSum = TSlidingSum<TIdentity>;

// A (series X, integer N) function: N is checked first, then X; the result has X's count.
using TWindowCore = void (*)(const double* x, int count, int n, double* r);
template <TWindowCore Core>
bool WindowCall(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  int n = 0;
  if (!call.Int(1, n) || !call.Series(0)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  Core(call.In(0), count, n, r);
  return true;
}

// The handlers of one family, by lower-case name. Together the families hold exactly the
// names the function table registers with a handler (Funclist.cpp); a test ties the lists.
using THandlerTable = std::vector<std::pair<const char*, TFuncHandler>>;
const THandlerTable& SmoothingHandlers();
const THandlerTable& WindowHandlers();
const THandlerTable& ArithmeticHandlers();
const THandlerTable& ConditionHandlers();
const THandlerTable& ConstantHandlers();

}  // namespace builtins
