/*
 * Resolves handler arguments into per-call slots through the formula object's cached lookups,
 * reports names that do not resolve, and hands out the result series after copying any argument
 * that shares its buffer. Handlers resolve every argument first and call Result last, because only
 * slots filled by then are checked. The truncation helpers clamp before converting, so
 * out-of-range doubles never reach the cast.
 */
#include "formula/BuiltinsSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/UGbk.h"
#include "formula/gongsi.h"

namespace builtins {

int TruncWindow(double value) {
  if (std::isnan(value)) return 0;
  // Clamping comes before the cast: 3e9 becomes 1000000 and -3.7 becomes -3.
  return static_cast<int>(std::clamp(std::trunc(value), -double(kMaxWindow), double(kMaxWindow)));
}

long long TruncInt64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is the first double beyond the range; the largest double below it converts exactly.
  constexpr double kLimit = 9223372036854775808.0;
  // Any value at or beyond 2^63 saturates; -2^63 itself converts exactly.
  if (value >= kLimit) return std::numeric_limits<long long>::max();
  if (value < -kLimit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(value);
}

bool TCall::Undefined(int k) const {
  static const std::string kUndefined = Utf8ToGbk("未定义!");
  owner_.AppendError(Arg(k) + kUndefined);
  return false;
}

int TCall::Bars() const { return owner_.BarCount(); }

bool TCall::Series(int k, bool report) {
  const Tbian* series = owner_.ResolveSeriesCached(Arg(k), owner_.ArgumentCache(k));
  if (!series) return report ? Undefined(k) : false;
  slots_[k].Values = series->Data();
  slots_[k].Count = series->Count;
  return true;
}

bool TCall::Scalar(int k, double& value, bool report) {
  if (owner_.ResolveScalarCached(Arg(k), value, owner_.ArgumentCache(k))) {
    // Values is left untouched, so Op(k) yields this scalar only when no series was stored for
    // slot k.
    slots_[k].Scalar = value;
    return true;
  }
  return report ? Undefined(k) : false;
}

bool TCall::Int(int k, int& value, bool report) {
  double real = 0.0;
  if (!Scalar(k, real, report)) return false;
  value = TruncWindow(real);
  return true;
}

bool TCall::Operand(int k) {
  double value = 0.0;
  return Series(k, false) || Scalar(k, value, false);
}

bool TCall::StrictOperand(int k) {
  if (const Tbian* series = owner_.FindSeries(Arg(k))) {
    slots_[k].Values = series->Data();
    slots_[k].Count = series->Count;
    return true;
  }
  double value = 0.0;
  return Scalar(k, value, false);
}

double* TCall::Result(int count) {
  Tbian* result = owner_.ResultSeries(target_, count, owner_.TargetCache());
  if (!result) return nullptr;
  // Handlers read an argument over its own count or the run's bars, never further.
  const int used = std::min(kSeriesCapacity, std::max(count, Bars()));
  // Only slots whose values are the result's own buffer are copied. Each copy takes the larger of
  // the argument's count and the bars a handler reads, so a read past the result's count stays
  // inside the copy.
  for (TSlot& slot : slots_) {
    if (slot.Values != result->Data()) continue;
    copies_.emplace_back(slot.Values, slot.Values + std::max(used, slot.Count));
    slot.Values = copies_.back().data();
  }
  return result->Data();
}

}  // namespace builtins
