/*
 * Converts the quote record to and from its packed 45-byte wire form through offset load and store
 * helpers, and reads the fixed symbol field as text.
 */
#include "model/UQuoteRecord.h"

#include <algorithm>
#include <cstring>

#include "model/UFixedLayout.h"

namespace {

// The symbol fills bytes 0 to 7, each double 8 bytes and the time 4, ending at 44, so the
// direction is the 45th and last byte.
constexpr std::size_t kBidOffset = 8;
constexpr std::size_t kAskOffset = 16;
constexpr std::size_t kHighOffset = 24;
constexpr std::size_t kLowOffset = 32;
constexpr std::size_t kTimeOffset = 40;
constexpr std::size_t kDirectionOffset = 44;

}  // namespace

std::string_view TQuoteRecord::SymbolText() const { return FixedText(Symbol, kQuoteSymbolSize); }

void TQuoteRecord::SetSymbol(std::string_view symbol) {
  // Clearing first zero-pads a short symbol: "EURUSD" leaves bytes 6 and 7 zero, so SymbolText
  // stops there.
  std::memset(Symbol, 0, kQuoteSymbolSize);
  std::memcpy(Symbol, symbol.data(), std::min(symbol.size(), kQuoteSymbolSize));
}

bool TQuoteRecord::Decode(std::string_view bytes) {
  if (bytes.size() < kQuoteRecordSize) return false;
  const char* data = bytes.data();
  std::memcpy(Symbol, data, kQuoteSymbolSize);
  Bid = LoadAt<double>(data, kBidOffset);
  Ask = LoadAt<double>(data, kAskOffset);
  High = LoadAt<double>(data, kHighOffset);
  Low = LoadAt<double>(data, kLowOffset);
  Time = LoadAt<std::uint32_t>(data, kTimeOffset);
  Direction = LoadAt<std::int8_t>(data, kDirectionOffset);
  return true;
}

void TQuoteRecord::EncodeTo(char* out) const {
  std::memcpy(out, Symbol, kQuoteSymbolSize);
  StoreAt(out, kBidOffset, Bid);
  StoreAt(out, kAskOffset, Ask);
  StoreAt(out, kHighOffset, High);
  StoreAt(out, kLowOffset, Low);
  StoreAt(out, kTimeOffset, Time);
  StoreAt(out, kDirectionOffset, Direction);
}

std::string TQuoteRecord::Encode() const {
  // The string is sized first because EncodeTo writes through the pointer without growing it.
  std::string bytes(kQuoteRecordSize, '\0');
  EncodeTo(bytes.data());
  return bytes;
}
