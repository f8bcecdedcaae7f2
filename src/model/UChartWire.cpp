/*
 * Encodes and decodes the chart wire records at fixed byte offsets and rounds bar times down to
 * the start of their period. The offset constants place each field inside the 148-byte history
 * record and the 44-byte bar, and StoreAt and LoadAt put each value at its offset.
 * EncodeHistoryRequest puts the 4-byte request code in front of the record. DecodeHistoryRequest
 * checks the size and the code before handing the rest to THistoryRecord::Decode.
 */
#include "model/UChartWire.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "model/UFixedLayout.h"

namespace {

constexpr std::size_t kSymbolOffset = 68;
constexpr std::size_t kPeriodOffset = 80;
constexpr std::size_t kDigitsOffset = 84;
constexpr std::size_t kTimeZoneOffset = 88;

constexpr std::size_t kBarOpenOffset = 4;
constexpr std::size_t kBarLowOffset = 12;
constexpr std::size_t kBarHighOffset = 20;
constexpr std::size_t kBarCloseOffset = 28;
constexpr std::size_t kBarExtraOffset = 36;

constexpr std::int64_t kSecondsPerDay = 86400;
// Weeks are counted from this Sunday.
constexpr std::chrono::sys_days kWeekOrigin{std::chrono::year{2012} / 3 / 4};

// Rounds the quotient toward minus infinity, where C++ division truncates: FloorDiv(-1, 7) gives 0
// minus 1 = -1, but -1 / 7 gives 0. This keeps days before the week origin in the week that holds
// them.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Midnight of the day in seconds plus secondsOfDay, cut to 32 bits.
std::uint32_t ToSeconds(std::chrono::sys_days day, std::int64_t secondsOfDay = 0) {
  return static_cast<std::uint32_t>(day.time_since_epoch().count() * kSecondsPerDay + secondsOfDay);
}

}  // namespace

bool IsChartPeriod(std::int32_t period) {
  return std::find(kChartPeriods.begin(), kChartPeriods.end(), period) != kChartPeriods.end();
}

std::uint32_t ChartBarStart(std::int32_t period, std::uint32_t t) {
  // Splits t into a calendar day and the seconds within it; t / 86400 counts whole days since
  // 1970.
  const std::chrono::sys_days day{std::chrono::days{t / kSecondsPerDay}};
  const std::int64_t secondsOfDay = t % kSecondsPerDay;
  const std::int64_t hour = secondsOfDay / 3600;
  const std::int64_t minute = secondsOfDay / 60 % 60;
  switch (period) {
    case kPeriodM1:
    case kPeriodM5:
    case kPeriodM15:
    case kPeriodM30:
      // Minutes round down to a multiple of the period within the hour: for M15 at 10:37, 37 / 15
      // * 15 = 30, so the bar starts at 10:30.
      return ToSeconds(day, hour * 3600 + minute / period * period * 60);
    case kPeriodH1:
    case kPeriodH4:
      // Works in minutes: for H4 at 10:37, 10 * 60 = 600, 600 / 240 * 240 = 480, 480 / 60 = 8, so
      // the bar starts at 08:00.
      return ToSeconds(day, hour * 60 / period * period / 60 * 3600);
    case kPeriodD1:
      return ToSeconds(day);
    case kPeriodW1: {
      const std::int64_t days = (day - kWeekOrigin).count();
      // Days since the origin Sunday, negative before it; for example, 6 days after the origin
      // floors to week 0, the origin itself.
      return ToSeconds(kWeekOrigin + std::chrono::days{FloorDiv(days, 7) * 7});
    }
    case kPeriodMN: {
      const std::chrono::year_month_day date{day};
      return ToSeconds(std::chrono::sys_days{date.year() / date.month() / 1});
    }
    default:
      return t;
  }
}

void THistoryRecord::EncodeTo(char* out) const {
  // Zeroes the whole record first, so the unnamed bytes and the tail of the symbol travel as 0.
  std::memset(out, 0, kHistoryRecordSize);
  // Copies at most 11 bytes, so the 12th byte of the symbol field stays zero.
  std::memcpy(out + kSymbolOffset, Symbol.data(), std::min(Symbol.size(), kHistorySymbolSize - 1));
  StoreAt(out, kPeriodOffset, Period);
  StoreAt(out, kDigitsOffset, Digits);
  StoreAt(out, kTimeZoneOffset, TimeZone);
}

std::string THistoryRecord::Encode() const {
  std::string bytes(kHistoryRecordSize, '\0');
  EncodeTo(bytes.data());
  return bytes;
}

bool THistoryRecord::Decode(std::string_view bytes) {
  if (bytes.size() < kHistoryRecordSize) return false;
  const char* data = bytes.data();
  const char* symbol = data + kSymbolOffset;
  // Looks for a zero only within the first 11 bytes; a symbol without one is taken as 11
  // characters.
  const void* zero = std::memchr(symbol, 0, kHistorySymbolSize - 1);
  Symbol.assign(symbol, zero ? static_cast<const char*>(zero) - symbol : kHistorySymbolSize - 1);
  Period = LoadAt<std::int32_t>(data, kPeriodOffset);
  Digits = LoadAt<std::int32_t>(data, kDigitsOffset);
  TimeZone = LoadAt<std::int32_t>(data, kTimeZoneOffset);
  return true;
}

std::string EncodeHistoryRequest(const THistoryRecord& record) {
  std::string bytes(kHistoryRequestSize, '\0');
  StoreAt(bytes.data(), 0, kHistoryRequestCode);
  // The record follows the 4-byte code.
  record.EncodeTo(bytes.data() + 4);
  return bytes;
}

bool DecodeHistoryRequest(std::string_view payload, THistoryRecord& record, std::string& error) {
  if (payload.size() != kHistoryRequestSize) {
    error = "history request of " + std::to_string(payload.size()) + " bytes";
    return false;
  }
  const auto code = LoadAt<std::int32_t>(payload.data(), 0);
  if (code != kHistoryRequestCode) {
    error = "history request code " + std::to_string(code);
    return false;
  }
  // The remainder is exactly kHistoryRecordSize bytes here, so Decode's length check passes.
  return record.Decode(payload.substr(4));
}

void TChartBarRecord::EncodeTo(char* out) const {
  StoreAt(out, 0, Time);
  StoreAt(out, kBarOpenOffset, Open);
  StoreAt(out, kBarLowOffset, Low);
  StoreAt(out, kBarHighOffset, High);
  StoreAt(out, kBarCloseOffset, Close);
  // The extra bytes are copied as they are and never interpreted.
  std::memcpy(out + kBarExtraOffset, Extra.data(), Extra.size());
}

bool TChartBarRecord::Decode(std::string_view bytes) {
  // The length is checked before any field is read, so a short input leaves the record untouched.
  if (bytes.size() < kChartBarSize) return false;
  const char* data = bytes.data();
  Time = LoadAt<std::uint32_t>(data, 0);
  Open = LoadAt<double>(data, kBarOpenOffset);
  Low = LoadAt<double>(data, kBarLowOffset);
  High = LoadAt<double>(data, kBarHighOffset);
  Close = LoadAt<double>(data, kBarCloseOffset);
  std::memcpy(Extra.data(), data + kBarExtraOffset, Extra.size());
  return true;
}
