/*
 * Checks the chart-history wire format. A request payload is a four-byte code followed by a
 * fixed-size THistoryRecord body, with the symbol and three integers at set offsets. A bar is a
 * time, four doubles and eight extra bytes. Each layout is encoded, inspected byte by byte and
 * decoded back, and malformed payloads must fail with an error. ChartBarStart must round a time
 * down to the opening of its bar for every chart period, with weeks starting on Sunday.
 */
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "model/UChartWire.h"

namespace {

// Seconds since 1970 of a calendar time, taken without a time zone.
std::uint32_t At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
  const std::chrono::sys_days date{std::chrono::year{year} / month / day};
  // The day count from sys_days is scaled to seconds before the clock time is added; for example
  // 2024-01-01 is day 19723, so At(2024, 1, 1) is 19723 * 86400 = 1704067200.
  return static_cast<std::uint32_t>(date.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second);
}

TEST(ChartWire, RequestRecordLayout) {
  THistoryRecord record;
  record.Symbol = "EURUSD";
  record.Period = 240;
  record.Digits = 4;
  record.TimeZone = -5;
  const std::string payload = EncodeHistoryRequest(record);
  // 152 bytes are the four-byte code plus a 148-byte body, and the body offsets below count from
  // byte 4.
  ASSERT_EQ(payload.size(), 152u);
  EXPECT_EQ(testsupport::ToHex(payload.substr(0, 4)), "64 00 00 00");
  const std::string body = payload.substr(4);
  EXPECT_EQ(body.substr(68, 7), std::string("EURUSD\0", 7));
  // Period 240, Digits 4 and TimeZone -5 follow as little-endian 32-bit integers at body offsets
  // 80, 84 and 88.
  EXPECT_EQ(testsupport::ToHex(body.substr(80, 12)), "f0 00 00 00 04 00 00 00 fb ff ff ff");
  // Every byte outside the named fields is zero.
  for (std::size_t i = 0; i < body.size(); ++i) {
    if ((i >= 68 && i < 74) || (i >= 80 && i < 92)) continue;
    EXPECT_EQ(body[i], '\0') << "offset " << i;
  }
  THistoryRecord back;
  std::string error;
  ASSERT_TRUE(DecodeHistoryRequest(payload, back, error)) << error;
  EXPECT_EQ(back.Symbol, "EURUSD");
  EXPECT_EQ(back.Period, 240);
  EXPECT_EQ(back.Digits, 4);
  EXPECT_EQ(back.TimeZone, -5);
}

TEST(ChartWire, SymbolIsCutToElevenCharactersAndEndsAtItsZero) {
  THistoryRecord record;
  record.Symbol = "ABCDEFGHIJKLMNOP";
  std::string bytes = record.Encode();
  // The symbol field spans body offsets 68 to 79, so sixteen input characters are cut to eleven
  // and the twelfth byte holds the terminator.
  EXPECT_EQ(bytes[68 + 11], '\0');
  THistoryRecord back;
  ASSERT_TRUE(back.Decode(bytes));
  EXPECT_EQ(back.Symbol, "ABCDEFGHIJK");
  // A header filled to the brim still yields at most eleven characters.
  std::fill(bytes.begin() + 68, bytes.begin() + 80, 'Z');
  ASSERT_TRUE(back.Decode(bytes));
  EXPECT_EQ(back.Symbol, std::string(11, 'Z'));
}

TEST(ChartWire, MalformedRequestsAreRefused) {
  THistoryRecord record;
  record.Symbol = "XAUUSD";
  const std::string good = EncodeHistoryRequest(record);
  std::string wrongCode = good;
  wrongCode[0] = 101;
  // The cases are empty, one byte short, one byte long, a wrong first code byte, and a bare
  // four-byte header with no body.
  const std::string cases[] = {"", good.substr(0, 151), good + "x", wrongCode, std::string(4, '\0')};
  for (const std::string& payload : cases) {
    THistoryRecord back;
    std::string error;
    EXPECT_FALSE(DecodeHistoryRequest(payload, back, error)) << payload.size();
    EXPECT_FALSE(error.empty());
  }
  THistoryRecord untouched;
  untouched.Symbol = "KEEP";
  // A 147-byte body is one byte short of a record, and a refused decode leaves the target record
  // as it was.
  EXPECT_FALSE(untouched.Decode(std::string(147, '\0')));
  EXPECT_EQ(untouched.Symbol, "KEEP");
}

TEST(ChartWire, BarRecordLayout) {
  TChartBarRecord bar{At(2024, 1, 5, 9, 30), 1.1, 1.0, 1.2, 1.15, {1, 2, 3, 4, 5, 6, 7, 8}};
  std::string bytes(kChartBarSize, '\0');
  bar.EncodeTo(bytes.data());
  double low = 0;
  // Time takes the first four bytes and Open the next eight, so the third value, Low, starts at
  // offset 12; Extra occupies offsets 36 to 43.
  std::memcpy(&low, bytes.data() + 12, 8);
  EXPECT_EQ(low, 1.0);
  EXPECT_EQ(bytes[36], 1);
  EXPECT_EQ(bytes[43], 8);
  TChartBarRecord back;
  ASSERT_TRUE(back.Decode(bytes));
  EXPECT_EQ(back.Time, bar.Time);
  EXPECT_EQ(back.Open, 1.1);
  EXPECT_EQ(back.High, 1.2);
  EXPECT_EQ(back.Close, 1.15);
  EXPECT_EQ(back.Extra, bar.Extra);
  // Cutting the last Extra byte makes the bar too short to decode.
  EXPECT_FALSE(back.Decode(bytes.substr(0, 43)));
}

TEST(ChartWire, BarStartOfEveryPeriod) {
  const std::uint32_t t = At(2024, 2, 29, 14, 47, 31);  // a Thursday
  const struct {
    std::int32_t Period;
    std::uint32_t Start;
  } cases[] = {
      {kPeriodM1, At(2024, 2, 29, 14, 47)},  {kPeriodM5, At(2024, 2, 29, 14, 45)},
      {kPeriodM15, At(2024, 2, 29, 14, 45)}, {kPeriodM30, At(2024, 2, 29, 14, 30)},
      {kPeriodH1, At(2024, 2, 29, 14)},      {kPeriodH4, At(2024, 2, 29, 12)},
      {kPeriodD1, At(2024, 2, 29)},          {kPeriodW1, At(2024, 2, 25)},
      {kPeriodMN, At(2024, 2, 1)},           {7, t},
  };
  // Period 7 is not a chart period, so its time comes back unchanged; H4 turns 14:47 into 12:00,
  // and the 03:59 case below turns into midnight.
  for (const auto& c : cases) EXPECT_EQ(ChartBarStart(c.Period, t), c.Start) << c.Period;
  // Weeks begin on Sunday, also at the origin and before it.
  EXPECT_EQ(ChartBarStart(kPeriodW1, At(2012, 3, 4, 0, 0, 1)), At(2012, 3, 4));
  EXPECT_EQ(ChartBarStart(kPeriodW1, At(2012, 3, 3, 23)), At(2012, 2, 26));
  EXPECT_EQ(ChartBarStart(kPeriodH4, At(2024, 1, 1, 3, 59)), At(2024, 1, 1));
  for (std::int32_t period : kChartPeriods) EXPECT_TRUE(IsChartPeriod(period));
  EXPECT_FALSE(IsChartPeriod(0));
  EXPECT_FALSE(IsChartPeriod(120));
}

}  // namespace
