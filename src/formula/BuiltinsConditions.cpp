// Conditions and streaks: IF, BETWEEN, BARSLASTCOUNT, EXIST, EVERY, LAST, NDAY, UPNDAY,
// DOWNNDAY. Arguments are checked from left to right.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/UGbk.h"
#include "formula/BuiltinsSupport.h"
#include "formula/gongsi.h"

namespace builtins {
namespace {

// IF(C,A,B): C a series; A where C ≠ 0, else B.
bool If(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  if (!call.Series(0, false) || !call.Operand(1) || !call.Operand(2)) return false;
  const int n = call.Bars();
  double* r = call.Result(n);
  if (!r) return false;
  const double* c = call.In(0);
  WithReader(call.Op(1), [&](auto a) {
    WithReader(call.Op(2), [&](auto b) {
      for (int i = 0; i < n; ++i) r[i] = c[i] != 0.0 ? a[i] : b[i];
    });
  });
  return true;
}

// BETWEEN(A,B,C): 1 when A lies strictly between B and C (in either order).
bool Between(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  if (!call.StrictOperand(0) || !call.StrictOperand(1) || !call.StrictOperand(2)) return false;
  const int n = call.Bars();
  double* r = call.Result(n);
  if (!r) return false;
  const TOperand a = call.Op(0), b = call.Op(1), c = call.Op(2);
  for (int i = 0; i < n; ++i)
    r[i] = (b[i] < a[i] && a[i] < c[i]) || (c[i] < a[i] && a[i] < b[i]) ? 1.0 : 0.0;
  return true;
}

// Consecutive bars up to and including i where X ≠ 0.
bool BarsLastCount(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  if (!call.Series(0)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  const double* x = call.In(0);
  int run = 0;
  for (int i = 0; i < count; ++i) r[i] = run = x[i] != 0.0 ? run + 1 : 0;
  return true;
}

// A double in single precision; values beyond its range become infinite instead of
// being converted outside the range.
float ToSingle(double value) {
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

// EXIST at bar i the plain way: the single-precision sum of X[lo … i].
bool ExistsAt(const double* x, int lo, int i) {
  float total = 0.0f;
  for (int j = lo; j <= i; ++j) total += ToSingle(x[j]);
  return total > 0.0f;
}

// The window's values in single precision, summed in double precision as the window slides.
// The single-precision sum of the plain formula strays from the true sum by at most its
// rounding bound, so wherever the slid sum lies further than that from 0 its sign is the
// plain formula's; elsewhere, and for values that are not finite or could overflow, the
// window is summed the plain way.
class TSingleWindow {
 public:
  explicit TSingleWindow(const double* x) : x_(x) {}

  bool Exists(int lo, int i) {
    const double entering = ToSingle(x_[i]);
    Add(entering, +1);
    while (lo_ < lo) Add(ToSingle(x_[lo_++]), -1);
    if (++moves_ > i - lo + 16) Recompute(lo, i);
    if (nonZero_ == 0) return false;
    const double margin =
        1.01 * (i - lo + 1) * 0x1p-24 * (mass_ + drift_) + 2.0 * drift_;
    if (nonFinite_ == 0 && mass_ + drift_ <= FLT_MAX / 4 && std::fabs(sum_) > margin) return sum_ > 0;
    return ExistsAt(x_, lo, i);
  }

 private:
  void Add(double v, int step) {
    nonZero_ += v != 0.0 ? step : 0;
    if (!std::isfinite(v)) {
      nonFinite_ += step;
      return;
    }
    sum_ += step * v;
    mass_ += step * std::fabs(v);
    peak_ = std::max(peak_, mass_);
    drift_ += 0x1p-52 * peak_;
  }
  void Recompute(int lo, int i) {
    sum_ = mass_ = peak_ = drift_ = 0.0;
    nonFinite_ = nonZero_ = moves_ = 0;
    for (int j = lo; j <= i; ++j) Add(ToSingle(x_[j]), +1);
  }

  const double* x_;
  int lo_ = 0, moves_ = 0, nonFinite_ = 0, nonZero_ = 0;
  double sum_ = 0.0, mass_ = 0.0, peak_ = 0.0, drift_ = 0.0;
};

// EXIST(X,N): 1 when the sum of the last N values, in single precision, is positive.
bool Exist(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  int n = 0;
  if (!call.Series(0) || !call.Int(1, n)) return false;
  if (n < 1) {
    owner.LastError = Utf8ToGbk("EXIST(X,N) N不能小于1!");
    return false;
  }
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  TSingleWindow window(call.In(0));
  for (int i = 0; i < count; ++i) r[i] = window.Exists(std::max(0, i - n + 1), i) ? 1.0 : 0.0;
  return true;
}

// 1 from bar `from` on where the run of bars up to it with X exactly 1 is `length` long.
void MarkOnesRuns(const double* x, double* r, int count, int from, int length) {
  int run = 0;
  for (int i = 0; i < count; ++i) {
    run = x[i] == 1.0 ? run + 1 : 0;
    r[i] = i >= from && run == length ? 1.0 : 0.0;
  }
}

// EVERY(X,N): 0 while i < N, then 1 when the run of ones is exactly N long.
bool Every(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  int n = 0;
  if (!call.Series(0) || !call.Int(1, n)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  MarkOnesRuns(call.In(0), r, count, n, n);
  return true;
}

// LAST(X,A,B), only for 0 < B < A: 0 while i < A, then 1 when the run of ones is A − B long.
bool Last(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  int a = 0, b = 0;
  if (!call.Series(0) || !call.Int(1, a) || !call.Int(2, b)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  if (!(0 < b && b < a)) return true;
  MarkOnesRuns(call.In(0), r, count, a, a - b);
  return true;
}

// NDAY(X,Y,N): 1 when X > Y on each of the last N bars.
bool NDay(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  int n = 0;
  if (!call.Series(0) || !call.Series(1) || !call.Int(2, n)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  const double* x = call.In(0);
  const double* y = call.In(1);
  int run = 0;  // consecutive bars with X > Y: the last N all hold exactly when run ≥ N
  for (int i = 0; i < count; ++i) {
    run = x[i] > y[i] ? run + 1 : 0;
    r[i] = (n <= 0 ? n == 0 : run >= n) ? 1.0 : 0.0;
  }
  return true;
}

// UPNDAY/DOWNNDAY(X,N): from bar 1, 1 when the current run of rises (falls) is ≥ N.
template <bool kRising>
bool NDayRun(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  int n = 0;
  if (!call.Series(0) || !call.Int(1, n)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  const double* x = call.In(0);
  int run = 0;
  for (int i = 1; i < count; ++i) {
    const bool step = kRising ? x[i] > x[i - 1] : x[i] < x[i - 1];
    run = step ? run + 1 : 0;
    r[i] = run >= n ? 1.0 : 0.0;
  }
  return true;
}

}  // namespace

const THandlerTable& ConditionHandlers() {
  static const THandlerTable kTable = {
      {"if", If},       {"between", Between}, {"barslastcount", BarsLastCount},
      {"exist", Exist}, {"every", Every},     {"last", Last},
      {"nday", NDay},   {"upnday", NDayRun<true>}, {"downnday", NDayRun<false>}};
  return kTable;
}

}  // namespace builtins
