/*
 * Checks the fixed 45-byte binary form of a quote record. Encode writes an eight-byte zero-padded
 * symbol, four little-endian doubles, a four-byte time and one signed direction byte. Decode reads
 * that form back only from full-length input. The symbol text ends at the first zero byte or after
 * eight characters.
 */
#include "model/UQuoteRecord.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using testsupport::FromHex;
using testsupport::ToHex;

TEST(QuoteRecord, EncodesThePackedLittleEndianLayoutAndDecodesItBack) {
  TQuoteRecord quote;
  quote.SetSymbol("EURUSD");
  quote.Bid = 1.5;
  quote.Ask = -2.0;
  quote.High = 0.0;
  quote.Low = 1.0;
  quote.Time = 0x01020304;
  quote.Direction = -1;
  const std::string bytes = quote.Encode();
  // The time 0x01020304 must appear as 04 03 02 01, and Direction -1 as the single byte ff.
  EXPECT_EQ(ToHex(bytes),
            "45 55 52 55 53 44 00 00 "   // symbol, zero-padded
            "00 00 00 00 00 00 f8 3f "   // 1.5
            "00 00 00 00 00 00 00 c0 "   // -2.0
            "00 00 00 00 00 00 00 00 "   // 0.0
            "00 00 00 00 00 00 f0 3f "   // 1.0
            "04 03 02 01 ff");

  TQuoteRecord back;
  ASSERT_TRUE(back.Decode(bytes));
  EXPECT_EQ(back.SymbolText(), "EURUSD");
  EXPECT_EQ(back.Bid, 1.5);
  EXPECT_EQ(back.Ask, -2.0);
  EXPECT_EQ(back.Low, 1.0);
  EXPECT_EQ(back.Time, 0x01020304u);
  EXPECT_EQ(back.Direction, -1);
  EXPECT_EQ(back.Encode(), bytes);
}

TEST(QuoteRecord, SymbolEndsAtTheFirstZeroOrAfterEightCharacters) {
  TQuoteRecord quote;
  quote.SetSymbol("XAUUSDXYZ");  // longer than the field: cut to 8
  EXPECT_EQ(quote.SymbolText(), "XAUUSDXY");
  quote.SetSymbol("AB");
  EXPECT_EQ(quote.SymbolText(), "AB");

  // Eight symbol bytes plus 37 zero bytes make the full 45-byte record. The 'C' after the first
  // zero is not part of the text.
  std::string bytes = FromHex("41 00 43 00 00 00 00 00") + std::string(37, '\0');
  ASSERT_TRUE(quote.Decode(bytes));
  EXPECT_EQ(quote.SymbolText(), "A");
}

TEST(QuoteRecord, ShortInputIsRefusedAndLeavesTheRecordAlone) {
  TQuoteRecord quote;
  quote.SetSymbol("GBPUSD");
  quote.Bid = 1.25;
  // This input is one byte short of the 45-byte record, so Decode fails and leaves both the symbol
  // and Bid as they were.
  EXPECT_FALSE(quote.Decode(std::string(44, '\x7f')));
  EXPECT_EQ(quote.SymbolText(), "GBPUSD");
  EXPECT_EQ(quote.Bid, 1.25);
}

}  // namespace
