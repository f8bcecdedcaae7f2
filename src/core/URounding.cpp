#include "core/URounding.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A scaled decimal tie such as 2.675 × 100 lands a few ulps off the half; beyond that the
// value is taken as it stands. The window never grows past 1/1024, where ulps get coarse.
constexpr double kTieUlps = 4.0;
constexpr double kMaxTieWindow = 1.0 / 1024.0;

double TieTolerance(double value) {
  const double magnitude = std::fabs(value);
  const double ulp = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
  return std::fmin(kTieUlps * ulp, kMaxTieWindow);
}

}  // namespace

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double lower = std::floor(value);
  const double fraction = value - lower;
  const double tolerance = TieTolerance(value);
  if (std::fabs(fraction - 0.5) <= tolerance) {
    const bool lowerIsEven = std::floor(lower / 2.0) * 2.0 == lower;
    return lowerIsEven ? lower : lower + 1.0;
  }
  return fraction < 0.5 ? lower : lower + 1.0;
}

double RoundTo(double value, int exponent) {
  // A table rather than pow(): prices are rounded several times per quote.
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double factor = kPowersOfTen[std::abs(exponent) < 15 ? std::abs(exponent) : 15];
  if (exponent > 0) return RoundHalfEven(value / factor) * factor;
  const double scaled = value * factor;
  return std::isfinite(scaled) ? RoundHalfEven(scaled) / factor : value;
}

std::int64_t RoundHalfEvenToInt64(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}
