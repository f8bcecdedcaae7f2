#include "model/UQuoteRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "quote records are copied as little-endian values");

namespace {

constexpr std::size_t kBidOffset = 8;
constexpr std::size_t kAskOffset = 16;
constexpr std::size_t kHighOffset = 24;
constexpr std::size_t kLowOffset = 32;
constexpr std::size_t kTimeOffset = 40;
constexpr std::size_t kDirectionOffset = 44;

template <typename T>
T Load(const char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <typename T>
void Store(char* bytes, std::size_t offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

}  // namespace

std::string_view TQuoteRecord::SymbolText() const {
  const void* zero = std::memchr(Symbol, 0, kQuoteSymbolSize);
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - Symbol) : kQuoteSymbolSize;
  return std::string_view(Symbol, length);
}

void TQuoteRecord::SetSymbol(std::string_view symbol) {
  std::memset(Symbol, 0, kQuoteSymbolSize);
  std::memcpy(Symbol, symbol.data(), std::min(symbol.size(), kQuoteSymbolSize));
}

bool TQuoteRecord::Decode(std::string_view bytes) {
  if (bytes.size() < kQuoteRecordSize) return false;
  const char* data = bytes.data();
  std::memcpy(Symbol, data, kQuoteSymbolSize);
  Bid = Load<double>(data, kBidOffset);
  Ask = Load<double>(data, kAskOffset);
  High = Load<double>(data, kHighOffset);
  Low = Load<double>(data, kLowOffset);
  Time = Load<std::uint32_t>(data, kTimeOffset);
  Direction = Load<std::int8_t>(data, kDirectionOffset);
  return true;
}

void TQuoteRecord::EncodeTo(char* out) const {
  std::memcpy(out, Symbol, kQuoteSymbolSize);
  Store(out, kBidOffset, Bid);
  Store(out, kAskOffset, Ask);
  Store(out, kHighOffset, High);
  Store(out, kLowOffset, Low);
  Store(out, kTimeOffset, Time);
  Store(out, kDirectionOffset, Direction);
}

std::string TQuoteRecord::Encode() const {
  std::string bytes(kQuoteRecordSize, '\0');
  EncodeTo(bytes.data());
  return bytes;
}
