/*
 * Checks that AppendLittleEndian, StoreLittleEndian and LoadLittleEndian agree with fixed wire
 * bytes for integers, floating-point values and an enum. Each value is checked one byte past the
 * start of a buffer, so unaligned access is covered.
 */
#include "core/UByteOrder.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using testsupport::FromHex;

// Each value against the bytes it must have on the wire, both ways, at an odd offset.
template <class T>
void ExpectLittleEndian(T value, const std::string& hex) {
  const std::string expected = FromHex(hex);
  // The leading "x" checks that appending keeps the bytes already there.
  std::string appended = "x";
  AppendLittleEndian(appended, value);
  EXPECT_EQ(appended.substr(1), expected) << hex;
  char stored[1 + sizeof(T)] = {};
  StoreLittleEndian(stored + 1, value);
  EXPECT_EQ(std::string(stored + 1, sizeof(T)), expected) << hex;
  const std::string shifted = "y" + expected;
  const T loaded = LoadLittleEndian<T>(shifted.data() + 1);
  // The loaded value is compared as bytes, so floats and the enum compare without relying on ==.
  EXPECT_EQ(std::memcmp(&loaded, &value, sizeof(T)), 0) << hex;
}

TEST(ByteOrder, ValuesHaveTheirLittleEndianBytesBothWaysAtAnyAlignment) {
  ExpectLittleEndian<std::uint8_t>(0xAB, "ab");
  ExpectLittleEndian<std::uint16_t>(0x0102, "02 01");
  ExpectLittleEndian<std::int16_t>(-2, "fe ff");
  ExpectLittleEndian<std::uint32_t>(0x01020304u, "04 03 02 01");
  ExpectLittleEndian<std::int32_t>(-20003, "dd b1 ff ff");
  ExpectLittleEndian<std::int64_t>(-1, "ff ff ff ff ff ff ff ff");
  ExpectLittleEndian<std::uint64_t>(0x0102030405060708ull, "08 07 06 05 04 03 02 01");
  ExpectLittleEndian<float>(1.0f, "00 00 80 3f");
  ExpectLittleEndian<double>(-2.5, "00 00 00 00 00 00 04 c0");
  // An enum class with a 16-bit underlying type must encode like its underlying integer.
  enum class TCode : std::uint16_t { Quote = 401 };
  ExpectLittleEndian(TCode::Quote, "91 01");
}

}  // namespace
