#pragma once
// The x87 80-bit extended layout (sign, 15-bit exponent, 64-bit mantissa with an explicit
// integer bit), converted to and from double in code so that no platform long double is assumed.
#include <cstdint>

constexpr int kExtended80Size = 10;

// Every double is exact in the extended layout.
void DoubleToExtended80(double value, unsigned char out[kExtended80Size]);
// Rounds to the nearest double, ties to even; out-of-range values become infinities or zeros.
double Extended80ToDouble(const unsigned char in[kExtended80Size]);
