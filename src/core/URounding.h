#pragma once
// Rounding to the nearest value with halves going to the even neighbour, the one
// rounding rule of the whole system (prices, amounts, comp and currency fields).
#include <cstdint>

// Rounds to an integer; a value within a relative 1e-9 of a half counts as the half,
// so decimal ties such as 2.675 × 100 are treated as ties despite binary noise.
double RoundHalfEven(double value);
// Rounds to the given number of decimals (0 to 15).
double RoundHalfEven(double value, int decimals);
// Rounds to the nearest 64-bit integer; out-of-range and NaN values saturate (NaN gives 0).
std::int64_t RoundHalfEvenToInt64(double value);
