#pragma once
// The fixed-size quote record of the quote feed. It lives in the model so that prices can be
// applied to products and bills without the network layer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t kQuoteRecordSize = 45;
constexpr std::size_t kQuoteSymbolSize = 8;

// In memory the fields are naturally aligned; Decode and Encode translate to and from the packed
// little-endian wire layout: symbol 8, bid 8, ask 8, high 8, low 8, time 4, direction 1.
struct TQuoteRecord {
  char Symbol[kQuoteSymbolSize] = {};  // zero-padded, not terminated when 8 characters long
  double Bid = 0.0;
  double Ask = 0.0;
  double High = 0.0;
  double Low = 0.0;
  std::uint32_t Time = 0;     // seconds since 1970-01-01 00:00
  std::int8_t Direction = 0;  // 1 rising, -1 falling, 0 unchanged

  // The symbol text: up to the first zero byte or all 8 characters. No allocation.
  std::string_view SymbolText() const;
  // Stores the first 8 characters of the text, zero-padded.
  void SetSymbol(std::string_view symbol);

  // Reads the first 45 bytes; false (record untouched) when fewer are given.
  bool Decode(std::string_view bytes);
  // Writes exactly 45 bytes to `out`.
  void EncodeTo(char* out) const;
  std::string Encode() const;
};
