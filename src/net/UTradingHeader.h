#pragma once
// The header in front of every payload on the trading connection, the same both ways: request
// id (4 bytes; 0 for a push and for a request that waits for nothing), then the request,
// result or push code (2 bytes). Terminal and dealer encode and read it only here.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UByteOrder.h"

constexpr std::int32_t kTradingHeaderSize = 6;

struct TTradingHeader {
  std::uint32_t Id = 0;
  std::uint16_t Code = 0;
};

// Header and body as one payload.
inline std::string TradingPayload(std::uint32_t id, std::uint16_t code, std::string_view body) {
  std::string payload;
  payload.reserve(static_cast<std::size_t>(kTradingHeaderSize) + body.size());
  AppendLittleEndian(payload, id);
  AppendLittleEndian(payload, code);
  payload += body;
  return payload;
}

// The header at the front of a payload of at least kTradingHeaderSize bytes.
inline TTradingHeader LoadTradingHeader(const char* payload) {
  return {LoadLittleEndian<std::uint32_t>(payload), LoadLittleEndian<std::uint16_t>(payload + 4)};
}
