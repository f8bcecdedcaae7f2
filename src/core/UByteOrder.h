/*
 * Reads and writes integers, floats and enums in little-endian order at any address. Each value
 * goes through an unsigned integer of the same size via std::bit_cast, and TBits supplies that
 * integer for sizes 1, 2, 4 and 8 only, so any other size fails to compile. On little-endian hosts
 * the bytes are copied with memcpy; otherwise they are assembled or split one at a time.
 */
#pragma once
// Little-endian loads and stores: the one byte order of the wire, the record streams and the
// program's binary files. Any alignment; integers, enums and floating-point values alike.
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace byteorder_detail {

template <class T>
concept TFixedValue = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <std::size_t Size>
struct TBits;
template <>
struct TBits<1> { using Type = std::uint8_t; };
template <>
struct TBits<2> { using Type = std::uint16_t; };
template <>
struct TBits<4> { using Type = std::uint32_t; };
template <>
struct TBits<8> { using Type = std::uint64_t; };

}  // namespace byteorder_detail

template <byteorder_detail::TFixedValue T>
T LoadLittleEndian(const void* bytes) {
  using U = typename byteorder_detail::TBits<sizeof(T)>::Type;
  U bits;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, bytes, sizeof bits);
  } else {
    const auto* in = static_cast<const unsigned char*>(bytes);
    bits = 0;
    // Starts from the highest-addressed byte, so bytes {0x01, 0x02} load as 0x0201.
    for (std::size_t i = sizeof(T); i-- > 0;) bits = static_cast<U>((bits << 8) | in[i]);
  }
  return std::bit_cast<T>(bits);
}

template <byteorder_detail::TFixedValue T>
void StoreLittleEndian(void* bytes, T value) {
  using U = typename byteorder_detail::TBits<sizeof(T)>::Type;
  U bits = std::bit_cast<U>(value);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes, &bits, sizeof bits);
  } else {
    auto* out = static_cast<unsigned char*>(bytes);
    // Writes the lowest byte first, shifting the bits right by eight after each byte.
    for (std::size_t i = 0; i < sizeof(T); ++i, bits = static_cast<U>(bits >> 8))
      out[i] = static_cast<unsigned char>(bits & 0xFF);
  }
}

template <byteorder_detail::TFixedValue T>
void AppendLittleEndian(std::string& out, T value) {
  char bytes[sizeof(T)];
  // The value goes through a stack buffer of its own size and is appended whole.
  StoreLittleEndian(bytes, value);
  out.append(bytes, sizeof bytes);
}
