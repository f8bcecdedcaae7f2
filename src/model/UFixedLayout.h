#pragma once
// Fixed-layout binary records (the quote record, the trade result): values copied at byte
// offsets in little-endian order, and zero-padded text fields.
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

static_assert(std::endian::native == std::endian::little,
              "fixed-layout records are copied as little-endian values");

template <typename T>
T LoadAt(const char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <typename T>
void StoreAt(char* bytes, std::size_t offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

// The text of a zero-padded field: up to the first zero byte or the whole field.
inline std::string_view FixedText(const char* field, std::size_t size) {
  const void* zero = std::memchr(field, 0, size);
  return std::string_view(field, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size);
}
