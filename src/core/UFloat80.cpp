/*
 * Converts doubles to and from the 10-byte extended layout, stored little-endian as an 8-byte
 * mantissa followed by 2 bytes of sign and exponent. Both directions work only on integer bit
 * fields obtained with bit_cast, and they re-bias the exponent between 1023 and 16383.
 */
#include "core/UFloat80.h"

#include <bit>

#include "core/UByteOrder.h"

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;
constexpr std::uint64_t kDoubleFraction = (1ULL << 52) - 1;

void Store(std::uint64_t mantissa, unsigned signAndExponent, unsigned char out[kExtended80Size]) {
  StoreLittleEndian(out, mantissa);
  StoreLittleEndian(out + 8, static_cast<std::uint16_t>(signAndExponent));
}

double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

}  // namespace

// Example: 1.0 has exponent 1023 and fraction 0, so it becomes mantissa 0x8000000000000000 and
// exponent 1023-1023+16383 = 0x3FFF.
void DoubleToExtended80(double value, unsigned char out[kExtended80Size]) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const unsigned sign = static_cast<unsigned>(bits >> 63) << 15;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & kDoubleFraction;
  if (exponent == 0x7FF) {  // infinity or NaN (quiet bit kept, payload shifted up)
    Store(kIntegerBit | (fraction << 11), sign | 0x7FFF, out);
  } else if (exponent != 0) {
    Store(kIntegerBit | (fraction << 11), sign | static_cast<unsigned>(exponent - kDoubleBias + kExtendedBias), out);
  } else if (fraction == 0) {
    Store(0, sign, out);
  } else {  // subnormal double: normalise, the extended range holds it
    // A subnormal double is fraction·2^-1074. Shifting its top bit to bit 63 sets the exponent to
    // -1074+63-shift. Fraction 1 gives shift 63 and an unbiased exponent of -1074.
    const int shift = std::countl_zero(fraction);
    const int unbiased = -1074 + 63 - shift;
    Store(fraction << shift, sign | static_cast<unsigned>(unbiased + kExtendedBias), out);
  }
}

double Extended80ToDouble(const unsigned char in[kExtended80Size]) {
  auto mantissa = LoadLittleEndian<std::uint64_t>(in);
  const unsigned signAndExponent = LoadLittleEndian<std::uint16_t>(in + 8);
  const std::uint64_t sign = static_cast<std::uint64_t>(signAndExponent >> 15) << 63;
  const int exponent = static_cast<int>(signAndExponent & 0x7FFF);

  if (exponent == 0x7FFF) {
    // An all-ones exponent with no mantissa bits below the integer bit is infinity. Anything else
    // becomes a NaN with the quiet bit forced on and the top 52 payload bits kept.
    if ((mantissa & ~kIntegerBit) == 0) return FromBits(sign | (0x7FFULL << 52));
    return FromBits(sign | (0x7FFULL << 52) | (1ULL << 51) | ((mantissa >> 11) & kDoubleFraction));
  }
  if (mantissa == 0) return FromBits(sign);

  // value = mantissa * 2^(e - bias - 63); denormals use e = 1. Normalise the mantissa.
  const int shift = std::countl_zero(mantissa);
  mantissa <<= shift;
  const int unbiased = (exponent == 0 ? 1 : exponent) - kExtendedBias - shift;  // of the top bit
  // Above 1023 no double can hold the value, so the result is infinity.
  if (unbiased > kDoubleBias) return FromBits(sign | (0x7FFULL << 52));

  // Bits dropped below the double's precision: 11 for normals, more for subnormals.
  const int drop = unbiased >= -1022 ? 11 : 11 + (-1022 - unbiased);
  // With drop 64 the top bit is exactly the rounding half: a tie rounds to 0 and anything above it
  // rounds to the least subnormal. Beyond 64 the value is under half of that and gives zero.
  if (drop > 64) return FromBits(sign);
  const std::uint64_t kept = drop == 64 ? 0 : mantissa >> drop;
  const std::uint64_t rest = drop == 64 ? mantissa : mantissa & ((1ULL << drop) - 1);
  const std::uint64_t half = 1ULL << (drop - 1);
  // Rounds to nearest, ties to even: exactly half rounds up only when kept is odd.
  std::uint64_t rounded = kept + ((rest > half || (rest == half && (kept & 1))) ? 1 : 0);

  // For subnormals rounded is the fraction field itself; a carry to 1<<52 sets exponent field 1.
  if (unbiased < -1022) return FromBits(sign | rounded);  // a carry into bit 52 gives the least normal
  int biased = unbiased + kDoubleBias;
  // Rounding 0x1FFFFFFFFFFFFF up carries into bit 53; the shift and the exponent increment restore
  // 53 bits.
  if (rounded >> 53) {
    rounded >>= 1;
    ++biased;
  }
  if (biased >= 0x7FF) return FromBits(sign | (0x7FFULL << 52));
  // Bit 52 of rounded is the implicit one and is masked off.
  return FromBits(sign | (static_cast<std::uint64_t>(biased) << 52) | (rounded & kDoubleFraction));
}
