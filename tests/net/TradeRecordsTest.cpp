// The fixed-size records of the trading connection, byte for byte.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "net/UTradeRecords.h"

using testsupport::FromHex;
using testsupport::ToHex;

TEST(OrderResult, EncodesAndDecodesTheTwentyFourBytes) {
  // The fields are given in the order BillId, Price, Status, ErrorCode. The bytes are compared as
  // hex, so a mismatch prints readably.
  const TOrderResult result{"B12345", 1.5, kOrderStatusDone, 0};
  const std::string bytes = result.Encode();
  EXPECT_EQ(ToHex(bytes), ToHex(FromHex("42 31 32 33 34 35 00 00 00 00 00 00"
                                        "00 00 00 00 00 00 f8 3f"
                                        "89 13 00 00")));
  TOrderResult read;
  ASSERT_TRUE(read.Decode(bytes));
  EXPECT_EQ(read.BillId, "B12345");
  EXPECT_EQ(read.Price, 1.5);
  EXPECT_TRUE(read.Done());

  TOrderResult refused;
  // Bytes after the ticket's zero byte are ignored when decoding.
  ASSERT_TRUE(refused.Decode(FromHex("41 00 ff ff ff ff ff ff ff ff ff ff"
                                     "00 00 00 00 00 00 00 00"
                                     "8a 13 38 75")));
  EXPECT_EQ(refused.BillId, "A") << "the text ends at its zero byte";
  EXPECT_EQ(refused.Status, 5002);
  EXPECT_EQ(refused.ErrorCode, 30008);
  EXPECT_FALSE(refused.Done());
}

TEST(OrderResult, OnlyExactlyTwentyFourBytesRead) {
  TOrderResult read{"KEEP", 2.0, 1, 2};
  // A record of 23 or 25 bytes is refused, and the failed decodes leave the earlier contents in
  // place.
  EXPECT_FALSE(read.Decode(std::string(23, '\0')));
  EXPECT_FALSE(read.Decode(std::string(25, '\0')));
  EXPECT_EQ(read.BillId, "KEEP");
  // A ticket filling all twelve bytes has no terminator and is taken whole.
  ASSERT_TRUE(read.Decode(std::string(12, 'T') + std::string(12, '\0')));
  EXPECT_EQ(read.BillId, std::string(12, 'T'));
  // Encoding a longer ticket keeps 11 characters plus a zero byte, so encode never fills all
  // twelve bytes as decode accepts.
  EXPECT_EQ(TOrderResult{std::string(15, 'T')}.Encode().substr(0, 12), std::string(11, 'T') + '\0');
}

TEST(ChangePasswordRecord, EncodesTheFortyOneBytes) {
  const TChangePasswordRecord change{"C001", kAccountKindCustomer, PasswordCredential("abc")};
  std::string bytes;
  ASSERT_TRUE(change.Encode(bytes));
  ASSERT_EQ(bytes.size(), kChangePasswordRecordSize);
  // The layout is a 20-byte customer id, a kind byte (zero for a customer), the 16-byte credential
  // and four zero bytes: 20 + 1 + 16 + 4 = 41.
  std::string expected = "C001" + std::string(16, '\0') + '\0' + PasswordCredential("abc") + std::string(4, '\0');
  EXPECT_EQ(ToHex(bytes), ToHex(expected));
  EXPECT_EQ(PasswordCredential("abc").size(), 16u);
  TChangePasswordRecord read;
  ASSERT_TRUE(read.Decode(bytes));
  EXPECT_EQ(read.CustId, "C001");
  EXPECT_EQ(read.Credential, change.Credential);
}

TEST(ChangePasswordRecord, RefusesFieldsThatWouldBeCut) {
  std::string bytes = "unchanged";
  // Nineteen characters leave room for the terminator in the 20-byte field; twenty are refused, as
  // is a 20-byte credential.
  EXPECT_TRUE((TChangePasswordRecord{std::string(19, 'C'), 0, "x"}.Encode(bytes)));
  EXPECT_FALSE((TChangePasswordRecord{std::string(20, 'C'), 0, "x"}.Encode(bytes)));
  EXPECT_FALSE((TChangePasswordRecord{"C", 0, std::string(20, 'x')}.Encode(bytes)));
  // Forty bytes, one short of the record, do not decode.
  EXPECT_FALSE(TChangePasswordRecord{}.Decode(std::string(40, '\0')));
}
