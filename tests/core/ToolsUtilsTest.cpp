/*
 * Exercises the shared utility functions with GoogleTest, comparing each result against
 * hand-worked values. Compressed output is plain zlib after a four-byte length prefix, and it must
 * round-trip or else fail without touching the stream. Rounding is half-to-even, with ties
 * detected within a few ulps, and a brute-force reference checks the fast path over hundreds of
 * edge values. Other tests cover price and amount text, date and Unix time text, quantity lists,
 * token splitting, input checks, the debug log, process lookup and GBK conversion; the tests that
 * set the program folder or log name reset them to the default at the end.
 */
#include "core/ToolsUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <random>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/URounding.h"
#include "core/USysDebugLog.h"

namespace {

// An empty stream gives -1.0 as its ratio and is not rewritten; for data the ratio is packed size
// over original size, so 1000 bytes packed to 50 would give 0.05.
TEST(Compression, EmptyStreamIsLeftAloneAndRoundTripsRestoreTheBytes) {
  TMemoryStream empty;
  EXPECT_EQ(CompressStream(empty, 2), -1.0);
  EXPECT_EQ(empty.Size(), 0u);

  std::mt19937 random(7);
  for (std::size_t size : {1u, 45u, 1000u, 8187u, 100000u}) {
    std::string plain(size, '\0');
    for (char& c : plain) c = static_cast<char>(random() % 7);  // compressible but varied
    TMemoryStream stream(plain);
    const double ratio = CompressStream(stream, 2);
    EXPECT_GT(ratio, 0.0);
    EXPECT_DOUBLE_EQ(ratio, static_cast<double>(stream.Size()) / static_cast<double>(size));
    // Decompression rewinds the stream to position 0 and restores exactly the original bytes.
    ASSERT_TRUE(DecompressStream(stream)) << size;
    EXPECT_EQ(stream.Position(), 0u);
    EXPECT_EQ(stream.Bytes(), plain);
  }
}

TEST(Compression, OutputIsByteForByteThatOfPlainZlibAtEveryLevel) {
  // The packing state is reused between calls; it must not leak from one payload into the next.
  const std::string payloads[] = {std::string(5000, 'q'), "EURUSD 1.08345 1.08365", ""};
  // CompressBytes levels 0 to 3 are matched by index against zlib levels 0, 1, the default -1 and
  // 9.
  static constexpr int kZlibLevels[] = {0, 1, -1, 9};
  for (int round = 0; round < 2; ++round) {
    for (int level = 0; level < 4; ++level) {
      for (const std::string& plain : payloads) {
        // compressBound gives a buffer that zlib can always fill, and compress2 then shrinks size
        // to the bytes it wrote.
        uLongf size = compressBound(plain.size());
        std::string expected(size, '\0');
        compress2(reinterpret_cast<Bytef*>(expected.data()), &size,
                  reinterpret_cast<const Bytef*>(plain.data()), plain.size(), kZlibLevels[level]);
        expected.resize(size);
        const std::string packed = CompressBytes(plain, level);
        ASSERT_GE(packed.size(), 4u);
        // Past the four-byte prefix, the output must equal zlib's byte for byte, including for the
        // empty payload.
        EXPECT_EQ(packed.substr(4), expected) << "level " << level;
      }
    }
  }
}

TEST(Compression, RepeatedBytesShrinkAndCarryTheirLength) {
  TMemoryStream stream(std::string(1000, 'A'));
  CompressStream(stream, 2);
  EXPECT_LT(stream.Size(), 100u);
  // The first four bytes hold the original length, 1000, little-endian as e8 03 00 00, and the
  // zlib stream follows.
  EXPECT_EQ(testsupport::ToHex(stream.Bytes().substr(0, 6)), "e8 03 00 00 78 9c");
}

TEST(Compression, BadInputFailsAndLeavesTheStreamUnchanged) {
  // The 300-byte length sits in the prefix as 2c 01 00 00, so changing the first byte shifts the
  // claimed length by one.
  const std::string good = CompressBytes(std::string(300, 'x'));
  std::string lengthTooLarge = good;
  lengthTooLarge[0] = 0x2D;  // 301: the stream ends before that
  std::string hugeLength = good;
  hugeLength.replace(0, 4, std::string("\xff\xff\xff\x7f", 4));
  // Dropping the last three bytes cuts into the checksum at the end of the zlib stream.
  std::string truncated = good.substr(0, good.size() - 3);
  std::string corrupted = good;
  // Byte 8 lies inside the zlib data, four bytes past the prefix.
  corrupted[8] = static_cast<char>(corrupted[8] ^ 0x55);
  std::string lengthTooSmall = good;
  lengthTooSmall[0] = 0x2B;  // 299: one byte would be left over

  // The empty input and the two-byte input are shorter than the prefix; the last input claims 5
  // bytes, and the seven bytes after its prefix are not zlib data.
  for (const std::string& bad : {std::string(), std::string("\x01\x00", 2), lengthTooLarge,
                                 hugeLength, truncated, corrupted, lengthTooSmall,
                                 std::string("\x05\x00\x00\x00garbage", 11)}) {
    TMemoryStream stream(bad);
    EXPECT_FALSE(DecompressStream(stream)) << testsupport::ToHex(bad);
    // A failed decompression must leave the stream's bytes exactly as given.
    EXPECT_EQ(stream.Bytes(), bad);
  }
  std::string plain;
  // Packing nothing still yields a frame that unpacks to an empty string.
  EXPECT_TRUE(DecompressBytes(CompressBytes(""), plain));
  EXPECT_TRUE(plain.empty());
}

TEST(PasswordCredential, TrimsUpperCasesAndKeepsSixteenHexDigits) {
  // MD5("ABC") = 902fbdd2b1df0c4f70b4a5d23525e932
  EXPECT_EQ(PasswordCredential("abc"), "90dcf1446edca2eb");
  // Spaces and tabs around the text are trimmed and case is folded before hashing, so these two
  // match.
  EXPECT_EQ(PasswordCredential("  aBc \t"), PasswordCredential("ABC"));
  // Even an empty password gives sixteen hex digits.
  EXPECT_EQ(PasswordCredential("").size(), 16u);
}

TEST(Paths, JoinPathCollapsesSeparatorsIntoNativeOnes) {
  // Runs of slashes and backslashes collapse into one slash, and trailing ones on a part are
  // dropped before the next part is joined.
  EXPECT_EQ(JoinPath({"/opt/vorant\\\\", "user.cfg"}), "/opt/vorant/user.cfg");
  EXPECT_EQ(JoinPath({"C:/prog//x\\\\", "a.ini"}), "C:/prog/x/a.ini");
  EXPECT_EQ(JoinPath({"dir", "sub", "f"}), "dir/sub/f");
  EXPECT_EQ(JoinPath({"/a////b", "c"}), "/a/b/c");
  // SetProgramFolder overrides the folder; an empty string brings back the default, which is
  // non-empty and has no trailing slash.
  SetProgramFolder("/tmp/somewhere");
  EXPECT_EQ(ProgramFolder(), "/tmp/somewhere");
  SetProgramFolder("");
  EXPECT_FALSE(ProgramFolder().empty());
  EXPECT_NE(ProgramFolder().back(), '/');
}

TEST(Numbers, FormatAmountAndPrice) {
  struct Case { std::string got, want; };
  const Case cases[] = {
      {FormatPrice(4, false, "", 1.23456), "1.2346"},
      {FormatPrice(2, true, "", 0.0), ""},
      {FormatPrice(2, false, "", 0.0), "0.00"},
      {FormatPrice(0, false, "", 2.5), "2"},
      {FormatPrice(0, false, "", 3.5), "4"},
      {FormatPrice(2, false, "$", 2.675), "$2.68"},
      {FormatPrice(2, false, "", 2.665), "2.66"},
      {FormatAmount(2, false, "", 1234567.891), "1,234,567.89"},
      {FormatAmount(0, false, "", 1234567.5), "1,234,568"},
      {FormatAmount(2, false, "", -1234.5), "-1,234.50"},
      {FormatAmount(2, false, "", -0.001), "0.00"},
      {FormatAmount(2, true, "x", 0.0), ""},
      {FormatAmount(2, true, "USD ", 999.999), "USD 1,000.00"},
      {FormatAmount(7, false, "", 0.12345678), "0.1234568"},
      {FormatAmount(2, false, "", 123456789012345.0), "123,456,789,012,345.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Numbers, DigitsOfUnitAndRounding) {
  // DigitsOfUnit counts the decimals of a unit step; a step finer than 0.0001 still gives 4.
  EXPECT_EQ(DigitsOfUnit(0.0001), 4);
  EXPECT_EQ(DigitsOfUnit(0.001), 3);
  EXPECT_EQ(DigitsOfUnit(0.01), 2);
  EXPECT_EQ(DigitsOfUnit(0.1), 1);
  EXPECT_EQ(DigitsOfUnit(1), 0);
  EXPECT_EQ(DigitsOfUnit(0.00001), 4);
  // Halves go to the even whole number, negatives included: -2.5 gives -2, while -2.6 goes to -3.
  EXPECT_EQ(RoundHalfEven(0.5), 0.0);
  EXPECT_EQ(RoundHalfEven(1.5), 2.0);
  EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
  EXPECT_EQ(RoundHalfEven(-2.6), -3.0);
  // The two-argument form rounds to that many decimals: 1.00005 is a tie at four decimals and goes
  // to the even 1.0000, while 1.00015 goes to 1.0002.
  EXPECT_DOUBLE_EQ(RoundHalfEven(1.00005, 4), 1.0);
  EXPECT_DOUBLE_EQ(RoundHalfEven(1.00015, 4), 1.0002);
  // Conversion to int64 saturates at INT64_MAX for huge values and gives 0 for NaN.
  EXPECT_EQ(RoundHalfEvenToInt64(1e300), INT64_MAX);
  EXPECT_EQ(RoundHalfEvenToInt64(std::nan("")), 0);
}

TEST(Numbers, OnlyValuesWithinAFewUlpsOfAHalfRoundAsTies) {
  struct Case {
    double value;
    int exponent;
    double want;
  };
  const Case cases[] = {
      {2.675, -2, 2.68},                 // a decimal tie just below the half in binary
      {1.005, -2, 1.0},                  // a tie, and 100 is even
      {1.015, -2, 1.02},
      {5000000.01, -2, 5000000.01},      // large amounts keep their cents
      {5000000.015, -2, 5000000.02},
      {12345678.125, -2, 12345678.12},   // an exact half goes to the even cent
      {1700000001.0, 0, 1700000001.0},   // odd seconds stay odd
      {1700000001.4999, 0, 1700000001.0},
      {1700000001.5, 0, 1700000002.0},
      {1700000002.5, 0, 1700000002.0},
      {1700000002.5001, 0, 1700000003.0},
      {123456789012.49, 0, 123456789012.0},
      {4503599627370497.0, 0, 4503599627370497.0},  // 2^52 + 1: already whole
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTo(c.value, c.exponent), c.want) << c.value;
  EXPECT_EQ(RoundHalfEvenToInt64(1700000001.0), 1700000001);
  // 1e-12 is far more than a few ulps of 0.5, so this is not a tie and it rounds up to 1.
  EXPECT_EQ(RoundHalfEvenToInt64(0.5 + 1e-12), 1);
  EXPECT_EQ(FormatAmount(2, false, "", 5000000.01), "5,000,000.01");
}

// The rounding takes its floor by an integer conversion and skips the tie test far from a
// half; it must give exactly what the floor and the ulp rule give, sign of zero included.
TEST(Numbers, RoundingShortcutsAgreeWithTheFloorAndUlpRule) {
  // The reference takes the floor and the fraction, treats the value as a tie when the fraction is
  // within four ulps of the magnitude of 0.5 but never more than 1/1024, and otherwise rounds to
  // nearest.
  auto plain = [](double value) {
    if (!std::isfinite(value)) return value;
    const double lower = std::floor(value);
    const double fraction = value - lower;
    const double magnitude = std::fabs(value);
    const double ulp = std::nextafter(magnitude, INFINITY) - magnitude;
    // For 1700000001.5 an ulp is 2^-22, about 2.4e-7, so the window is about 9.5e-7; four ulps
    // reach the 1/1024 cap at 2^40, and the cap binds above that.
    if (std::fabs(fraction - 0.5) <= std::fmin(4.0 * ulp, 1.0 / 1024)) {
      // The floor-of-half test finds evenness for negatives too: for -2.5 the floor is -3,
      // floor(-1.5) * 2 is -4, so -3 is odd and the result is -2.
      return std::floor(lower / 2.0) * 2.0 == lower ? lower : lower + 1.0;
    }
    return fraction < 0.5 ? lower : lower + 1.0;
  };
  // Fixed edge values: signed zeros, 2^52 where every double is whole, 2^53 + 2, huge and tiny
  // magnitudes, infinities and NaN.
  std::vector<double> values = {0.0, -0.0, 0x1p52, -0x1p52, 0x1p53 + 2, 1e300, -1e300, INFINITY,
                                -INFINITY, NAN, 1e-300, -1e-300, 0x1p52 - 0.5, -0x1p52 + 0.5};
  for (double whole : {0.0, 1.0, -1.0, 2.0, -3.0, 1e6, -1e6, 1700000001.0, 0x1p51, -0x1p51}) {
    // Offsets just inside and just outside a 1/1024 window around the half, each with its
    // neighbouring doubles.
    for (double offset : {0.0, 0.1, 0.4999, 0.5 - 1.0 / 1024, 0.5 + 1.0 / 1024, 0.9999}) {
      const double near = whole + offset;
      values.insert(values.end(), {near, std::nextafter(near, INFINITY), std::nextafter(near, -INFINITY)});
    }
    // Up to six ulps either side of the half: inside and outside the tie window.
    double above = whole + 0.5, below = whole + 0.5;
    for (int step = 0; step < 6; ++step) {
      above = std::nextafter(above, INFINITY);
      below = std::nextafter(below, -INFINITY);
      values.insert(values.end(), {above, below});
    }
  }
  for (double value : values) {
    const double want = plain(value), got = RoundHalfEven(value);
    // NaN never compares equal, so it is checked with isnan instead.
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << value;
      continue;
    }
    EXPECT_EQ(got, want) << std::setprecision(17) << value;
    // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is compared separately.
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << std::setprecision(17) << value;
  }
}

TEST(Numbers, ShortestDecimalFormOfPrices) {
  const std::pair<double, std::string> cases[] = {
      {1.2, "1.2"},     {1.23450, "1.2345"}, {1500.0, "1500"},   {0.1 + 0.2, "0.3"},
      {1234567.89, "1234567.89"}, {0.0, "0"},  {-0.0, "0"},        {-2.5, "-2.5"},
      {1e-7, "0.0000001"},        {1e20, "100000000000000000000"},
  };
  // The expected texts use plain digits with no exponent even for 1e-7 and 1e20, and -0.0 prints
  // as 0.
  for (const auto& [value, want] : cases) EXPECT_EQ(FormatShortestDecimal(value), want) << value;
}

TEST(Numbers, PriceComparisons) {
  // Prices 4e-7 apart count as the same; prices 1e-6 apart do not.
  EXPECT_TRUE(SamePrice(1.2345670, 1.2345674));
  EXPECT_FALSE(SamePrice(1.234567, 1.234568));
  // 1.23451 and 1.23449 compare equal though they differ by 0.00002, while a full 0.0001 step
  // either way gives -1 or 1.
  EXPECT_EQ(CompareTicks(1.23451, 1.23449), 0);
  EXPECT_EQ(CompareTicks(1.2344, 1.2345), -1);
  EXPECT_EQ(CompareTicks(1.2346, 1.2345), 1);
}

TEST(Time, FormattingOfDateTimesAndUnixSeconds) {
  // Date-times are day counts from 1899-12-30 with the time as the fraction, so 1970-01-01 is day
  // 25569.
  const TDateTime t = EncodeDateTime(2026, 12, 13, 9, 5, 7);
  EXPECT_EQ(FormatDateTimeSep("yyyy/mm/dd hh:nn:ss", '.', t), "2026.12.13 09:05:07");
  EXPECT_EQ(FormatDateTimeSep("yyyy/mm/dd", '/', t), "2026/12/13");
  // A zero date-time gives an empty string, and a value with no whole days prints only its time:
  // 0.5 is noon.
  EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd", '/', 0.0), "");
  EXPECT_EQ(FormatDateTimeSep("yyyy-mm-dd", '/', 0.5), "12:00:00");
  // 0.75 of a day is 18:00, printed without seconds.
  EXPECT_EQ(FormatDateTimeShort("yyyy-mm-dd", '/', 0.75), "18:00");
  // mm right after hh prints the minutes, 05.
  EXPECT_EQ(FormatDateTime("hh:mm d/m/yy", t, '/'), "09:05 13/12/26");
  // 3661 seconds is 1 hour, 1 minute and 1 second.
  EXPECT_EQ(FormatUnixTime(3661), "01:01:01");
  // 365 days after the Unix epoch falls on 1971-01-01, because 1970 was not a leap year.
  EXPECT_EQ(FormatUnixDateTime(86400 * 365, "yyyy-mm-dd hh:nn", '-'), "1971-01-01 00:00");
  // Shifting 1.0 by 8 − 2 = 6 hours, a quarter of a day, gives 0.75.
  EXPECT_DOUBLE_EQ(ShiftHours(8, 2, 1.0), 0.75);
  EXPECT_EQ(EncodeDateTime(1970, 1, 1), 25569.0);
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
}

TEST(Time, UnixNowIsTheLocalClockToTheSecond) {
  // The local clock read as if it were universal time, odd seconds included.
  std::tm local{};
  bool sawOdd = false;
  // Up to 30 tries, 100 ms apart, must see an odd second.
  for (int i = 0; i < 30 && !sawOdd; ++i) {
    const std::time_t before = std::time(nullptr);
    const std::int64_t unix = UnixNow();
    const std::time_t after = std::time(nullptr);
    localtime_r(&before, &local);
    // tm_gmtoff is the local offset east of UTC in seconds, so the local clock as Unix seconds is
    // time plus offset; the ±1 allows for the second ticking between reads.
    const std::int64_t offset = local.tm_gmtoff;
    EXPECT_GE(unix, before + offset - 1);
    EXPECT_LE(unix, after + offset + 1);
    sawOdd = unix % 2 != 0;
    if (!sawOdd) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(sawOdd);
}

TEST(QuantityLists, SplittingBuildingScalingAndLookup) {
  TStringList list;
  // Empty pieces are dropped unless the last argument is true.
  SplitText("1,,2,", ",", list);
  EXPECT_EQ(list, (TStringList{"1", "2"}));
  SplitText("1,,2,3", ",", list, true);
  EXPECT_EQ(list, (TStringList{"1", "", "2", "3"}));

  // 8 is not among the values, so the expected list starts with it and is filled up to four
  // entries; 10 is in the list, so it is not repeated.
  QtyListFromText("1,2,5,10,20", ",", list, 8);
  EXPECT_EQ(list, (TStringList{"8", "1", "2", "5"}));
  QtyListFromText("1,2,5,10,20", ",", list, 10);
  EXPECT_EQ(list, (TStringList{"1", "2", "5", "10"}));
  // With 0 nothing is added and the whole list is kept.
  QtyListFromText("1,2,5", ",", list, 0);
  EXPECT_EQ(list, (TStringList{"1", "2", "5"}));
  // The expected list from the array ends at the entry equal to the given 5.
  QtyListFromArray({1, 2, 5, 10, 3}, list, 5);
  EXPECT_EQ(list, (TStringList{"1", "2", "5"}));

  list = {"1", "2", "50", "200"};
  // Each entry is multiplied and written in its shortest form, so 50 × 0.05 shows as 2.5 and 200 ×
  // 0.05 as 10.
  ScaleQtyList(list, 0.05);
  EXPECT_EQ(list, (TStringList{"0.05", "0.1", "2.5", "10"}));
  // Large lists read back as the numbers they show.
  list = {"100", "1000", "25000"};
  ScaleQtyList(list, 10);
  EXPECT_EQ(list, (TStringList{"1000", "10000", "250000"}));
  EXPECT_EQ(IndexOfValue(list, 10000), 1);

  // IndexOfValue gives -1 for an empty list and matches entries by number; a value that is absent
  // gives 0, the first entry.
  EXPECT_EQ(IndexOfValue({}, 1), -1);
  EXPECT_EQ(IndexOfValue({"1", "2.5", "10"}, 2.5), 1);
  EXPECT_EQ(IndexOfValue({"1", "2.5", "10"}, 7), 0);
}

TEST(TextTokens, TakeTokenBetweenAndBefore) {
  std::string text = " MA , 5, 10 ";
  std::string piece;
  // TakeToken trims both sides and leaves the text after the separator; with no separator it takes
  // the whole rest and empties the text.
  TakeToken(text, ',', piece);
  EXPECT_EQ(piece, "MA");
  EXPECT_EQ(text, "5, 10");
  TakeToken(text, ';', piece);
  EXPECT_EQ(piece, "5, 10");
  EXPECT_EQ(text, "");

  text = "name(  a , b ) rest";
  // TakeBetween drops everything up to the closing delimiter and trims both the piece and the
  // rest.
  TakeBetween(text, "(", ")", piece);
  EXPECT_EQ(piece, "a , b");
  EXPECT_EQ(text, "rest");

  text = "KEY = value";
  TakeBefore(text, "=", piece);
  EXPECT_EQ(piece, "KEY");
  EXPECT_EQ(text, "value");
  // With nothing before the separator, the piece becomes the part after it and the text is
  // emptied.
  text = "= value";
  TakeBefore(text, "=", piece);
  EXPECT_EQ(piece, "value");
  EXPECT_EQ(text, "");
}

TEST(InputChecks, IdentityAndPhoneNumbers) {
  // Eighteen characters with a final X in either case pass; seventeen characters, or a final Y,
  // fail.
  EXPECT_TRUE(IsIDCardNumber("12345678901234567X"));
  EXPECT_TRUE(IsIDCardNumber("12345678901234567x"));
  EXPECT_FALSE(IsIDCardNumber("12345678901234567"));
  EXPECT_FALSE(IsIDCardNumber("12345678901234567Y"));
  // A dash is accepted in a phone number, but six bare digits or a letter are not.
  EXPECT_TRUE(IsPhoneNumber("010-1234"));
  EXPECT_FALSE(IsPhoneNumber("123456"));
  EXPECT_FALSE(IsPhoneNumber("0101234a"));
  EXPECT_TRUE(IntInArray(3, {1, 3}));
  EXPECT_FALSE(IntInArray(2, {}));
  EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
  EXPECT_TRUE(SameText("EurUsd", "EURUSD"));
  EXPECT_FALSE(SameText("EURUSD", "EURUSE"));
  EXPECT_EQ(StrToIntDef("-12", 0), -12);
  EXPECT_EQ(StrToIntDef("12x", 7), 7);
  // A number out of int range falls back to the default, just as non-numeric text does.
  EXPECT_EQ(StrToIntDef("99999999999", 7), 7);
}

TEST(DebugLog, AppendsDatedLinesAndDropsThemWhenTheFileCannotBeOpened) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("vorant.log").toStdString();
  SetLogFileName(path);
  WriteLog("first");
  WriteLogFmt("%s  %d", "second", 42);
  const std::string text = testsupport::ReadFileBytes(path);
  // Two writes give exactly two lines, each ending in CR LF.
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_NE(text.find(";first\r\n"), std::string::npos);
  EXPECT_NE(text.find(";second  42\r\n"), std::string::npos);
  EXPECT_EQ(text.find(';'), 19u);  // "yyyy-mm-dd hh:nn:ss"

  // A folder that does not exist makes the file unopenable.
  SetLogFileName(dir.filePath("missing/dir/vorant.log").toStdString());
  WriteLog("dropped");  // must not raise
  // An empty name restores a default name that ends in .log.
  SetLogFileName("");
  EXPECT_NE(LogFileName().find(".log"), std::string::npos);
}

TEST(Processes, FindAndEndByExecutableName) {
  // The child runs sleep for 30 seconds so there is a live process to find; if exec fails, it
  // exits with 127.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The test expects the child to be found by "SLEEP.exe", so neither case nor the .exe suffix
  // stops the match.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return FindProcessByName("SLEEP.exe") != 0; }));
  EXPECT_EQ(FindProcessByName("no-such-program-here.exe"), 0);
  // A thread waits on the child so it is reaped once EndProcess ends it, and joining it makes sure
  // that has happened.
  std::thread reaper([child] { int status; ::waitpid(child, &status, 0); });
  EXPECT_TRUE(EndProcess(child));
  reaper.join();
}

}  // namespace

#include "core/UGbk.h"

namespace {

TEST(Gbk, ConvertsBothWaysAndKeepsAscii) {
  // "信息" in GBK is D0 C5 CF A2.
  EXPECT_EQ(testsupport::ToHex(Utf8ToGbk("信息")), "d0 c5 cf a2");
  EXPECT_EQ(GbkToQString(std::string("\xd0\xc5\xcf\xa2", 4)), QString::fromUtf8("信息"));
  // Converting to GBK and back must return the original mixed ASCII and Chinese text.
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk("EURUSD 欧元")), "EURUSD 欧元");
  // ASCII passes through unchanged.
  EXPECT_EQ(QStringToGbk(QStringLiteral("abc")), "abc");
}

}  // namespace
