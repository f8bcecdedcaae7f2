#include "core/URounding.h"

#include <cmath>
#include <limits>

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double lower = std::floor(value);
  const double fraction = value - lower;
  const double tolerance = 1e-9 * std::fmax(1.0, std::fabs(value));
  if (std::fabs(fraction - 0.5) <= tolerance) {
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
  }
  return fraction < 0.5 ? lower : lower + 1.0;
}

double RoundHalfEven(double value, int decimals) {
  if (decimals <= 0) return RoundHalfEven(value);
  if (decimals > 15) decimals = 15;
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  if (!std::isfinite(scaled)) return value;
  return RoundHalfEven(scaled) / scale;
}

std::int64_t RoundHalfEvenToInt64(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}
