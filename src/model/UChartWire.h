#pragma once
// The chart data connection's records: the history request (code 100 and a 148-byte request
// record), the reply (the same 148-byte record as header, then 44-byte bars), and the bar
// period rules shared by the chart server and the chart container.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::int32_t kHistoryRequestCode = 100;
constexpr std::size_t kHistoryRecordSize = 148;
constexpr std::size_t kHistoryRequestSize = 4 + kHistoryRecordSize;
constexpr std::size_t kChartBarSize = 44;
// Room for the history symbol, its terminating zero included.
constexpr std::size_t kHistorySymbolSize = 12;

// Periods in minutes; the chart offers exactly these nine.
constexpr std::int32_t kPeriodM1 = 1;
constexpr std::int32_t kPeriodM5 = 5;
constexpr std::int32_t kPeriodM15 = 15;
constexpr std::int32_t kPeriodM30 = 30;
constexpr std::int32_t kPeriodH1 = 60;
constexpr std::int32_t kPeriodH4 = 240;
constexpr std::int32_t kPeriodD1 = 1440;
constexpr std::int32_t kPeriodW1 = 10080;
constexpr std::int32_t kPeriodMN = 43200;
inline constexpr std::array<std::int32_t, 9> kChartPeriods = {
    kPeriodM1, kPeriodM5, kPeriodM15, kPeriodM30, kPeriodH1, kPeriodH4, kPeriodD1, kPeriodW1, kPeriodMN};

bool IsChartPeriod(std::int32_t period);
// Start of the bar that holds time t (seconds since 1970, calendar taken without any time
// zone). Weeks begin on Sunday; months on their first day. Any other period keeps t itself.
std::uint32_t ChartBarStart(std::int32_t period, std::uint32_t t);

// The request record, also the reply header. Bytes not named here travel as 0.
struct THistoryRecord {
  std::string Symbol;          // the product's data symbol, at most 11 characters
  std::int32_t Period = 0;     // minutes
  std::int32_t Digits = 0;     // price decimals of the product
  std::int32_t TimeZone = 0;   // server time zone in hours

  // Writes exactly kHistoryRecordSize bytes to `out`; the symbol is cut to 11 characters.
  void EncodeTo(char* out) const;
  std::string Encode() const;
  // Reads the first kHistoryRecordSize bytes; false (record untouched) when fewer are given.
  // The symbol ends at its first zero byte or after 11 characters.
  bool Decode(std::string_view bytes);
};

// The whole request payload: code 100, then the record.
std::string EncodeHistoryRequest(const THistoryRecord& record);
// False with a reason unless the payload is exactly one request with code 100.
bool DecodeHistoryRequest(std::string_view payload, THistoryRecord& record, std::string& error);

// One bar as it travels: time, open, low, high, close and an 8-byte value the client keeps
// without reading.
struct TChartBarRecord {
  std::uint32_t Time = 0;  // bar start, seconds since 1970
  double Open = 0.0;
  double Low = 0.0;
  double High = 0.0;
  double Close = 0.0;
  std::array<char, 8> Extra = {};

  void EncodeTo(char* out) const;
  // Reads the first kChartBarSize bytes; false (record untouched) when fewer are given.
  bool Decode(std::string_view bytes);
};
