#pragma once
// Rounding to the nearest value with halves going to the even neighbour, the one
// rounding rule of the whole system (prices, amounts, comp and currency fields).
#include <cstdint>

// Rounds to an integer; a value within a few ulps of a half counts as the half, so decimal
// ties such as 2.675 × 100 are treated as ties despite binary noise.
double RoundHalfEven(double value);
// Rounds to a multiple of 10^exponent: −2 keeps two decimals, 2 rounds to hundreds
// (exponents beyond ±15 act as ±15). A value that overflows when scaled is returned unchanged.
double RoundTo(double value, int exponent);
// Rounds to the given number of decimals (0 to 15).
inline double RoundHalfEven(double value, int decimals) {
  return RoundTo(value, decimals > 0 ? -decimals : 0);
}
// Rounds to the nearest 64-bit integer; out-of-range and NaN values saturate (NaN gives 0).
std::int64_t RoundHalfEvenToInt64(double value);
