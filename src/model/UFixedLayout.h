#pragma once
// Fixed-layout binary records (the quote record, the trade result, chart bars): values copied
// at byte offsets in little-endian order, and zero-padded text fields.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/UByteOrder.h"

template <typename T>
T LoadAt(const char* bytes, std::size_t offset) {
  return LoadLittleEndian<T>(bytes + offset);
}

template <typename T>
void StoreAt(char* bytes, std::size_t offset, T value) {
  StoreLittleEndian(bytes + offset, value);
}

// The text of a zero-padded field: up to the first zero byte or the whole field.
inline std::string_view FixedText(const char* field, std::size_t size) {
  const void* zero = std::memchr(field, 0, size);
  return std::string_view(field, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size);
}
