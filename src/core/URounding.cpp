/*
 * Holds the out-of-line parts of half-even rounding: the near-tie case that the inline
 * RoundHalfEven hands over, and rounding to a power of ten by scaling.
 */
#include "core/URounding.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace rounding_detail {

double RoundNearHalf(double value, double lower, double fraction) {
  const double magnitude = std::fabs(value);
  const double ulp = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
  const double tolerance = std::fmin(kTieUlps * ulp, kMaxTieWindow);
  // The window is four ulps of the value's magnitude, capped at 1/1024. 267.49999999999997 lies
  // within it, so it counts as 267.5 and goes to 268, the even neighbour.
  if (std::fabs(fraction - 0.5) <= tolerance) {
    const bool lowerIsEven = std::floor(lower / 2.0) * 2.0 == lower;
    return lowerIsEven ? lower : lower + 1.0;
  }
  return fraction < 0.5 ? lower : lower + 1.0;
}

}  // namespace rounding_detail

double RoundTo(double value, int exponent) {
  // A table rather than pow(): prices are rounded several times per quote.
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double factor = kPowersOfTen[std::abs(exponent) < 15 ? std::abs(exponent) : 15];
  // RoundTo(1250, 2) divides by 100 to get 12.5, rounds that to 12, and gives 1200.
  if (exponent > 0) return RoundHalfEven(value / factor) * factor;
  const double scaled = value * factor;
  return std::isfinite(scaled) ? RoundHalfEven(scaled) / factor : value;
}
