#pragma once
// Rounding to the nearest value with halves going to the even neighbour, the one
// rounding rule of the whole system (prices, amounts, comp and currency fields).
#include <cmath>
#include <cstdint>
#include <limits>

namespace rounding_detail {
// A scaled decimal tie such as 2.675 × 100 lands a few ulps off the half; beyond that the
// value is taken as it stands. The window never grows past 1/1024, where ulps get coarse.
inline constexpr double kTieUlps = 4.0;
inline constexpr double kMaxTieWindow = 1.0 / 1024.0;
// RoundHalfEven of a value whose fraction above its floor `lower` lies within
// kMaxTieWindow of the half.
double RoundNearHalf(double value, double lower, double fraction);
}  // namespace rounding_detail

// Rounds to an integer; a value within a few ulps of a half counts as the half, so decimal
// ties such as 2.675 × 100 are treated as ties despite binary noise. Inline because the quote
// path rounds every open position's pips on every quote of its symbol.
inline double RoundHalfEven(double value) {
  // From 2^52 on every double is whole; infinities and NaN stay as they are, and so does a
  // zero, whose sign the floor below would lose.
  if (!(std::fabs(value) < 0x1p52) || value == 0.0) return value;
  double lower = static_cast<double>(static_cast<std::int64_t>(value));  // floor, without a call
  if (lower > value) lower -= 1.0;
  const double fraction = value - lower;
  if (std::fabs(fraction - 0.5) > rounding_detail::kMaxTieWindow)
    return fraction < 0.5 ? lower : lower + 1.0;
  return rounding_detail::RoundNearHalf(value, lower, fraction);
}
// Rounds to a multiple of 10^exponent: −2 keeps two decimals, 2 rounds to hundreds
// (exponents beyond ±15 act as ±15). A value that overflows when scaled is returned unchanged.
double RoundTo(double value, int exponent);
// Rounds to the given number of decimals (0 to 15).
inline double RoundHalfEven(double value, int decimals) {
  return RoundTo(value, decimals > 0 ? -decimals : 0);
}
// Rounds to the nearest 64-bit integer; out-of-range and NaN values saturate (NaN gives 0).
inline std::int64_t RoundHalfEvenToInt64(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}
