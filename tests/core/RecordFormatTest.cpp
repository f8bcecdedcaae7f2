// The positional record format: field order, every field kind's bytes, string checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "RecordTestTypes.h"
#include "TestSupport.h"
#include "core/UFloat80.h"
#include "core/USerializer.h"

using namespace recordtest;
using testsupport::FromHex;
using testsupport::ToHex;

namespace {

// Writes one object with a fresh serializer and returns the bytes it wrote.
std::string ObjectBytes(const TPersistent& object) {
  TSerializerObj serializer;
  serializer.WriteObject(&object);
  return serializer.Stream().Bytes();
}

// Reads one record from the start of bytes and reports through consumed how many bytes it used. A
// failure shows up as a false result.
bool ReadRecord(TPersistent& object, const std::string& bytes, std::size_t& consumed) {
  TSerializerObj serializer;
  return serializer.ReadFromBuffer(&object, bytes.data(), bytes.size(), consumed);
}

// Returns the message of an EReadError thrown while reading, or an empty string when the read
// succeeds.
std::string ReadError(TPersistent& object, const std::string& bytes) {
  TSerializerObj serializer;
  serializer.Stream().Assign(bytes);
  try {
    serializer.ReadObject(&object);
  } catch (const EReadError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(RecordFormat, WorkedExampleOfSystemParameter) {
  TParamItem item;
  item.ParamId = "ABC";
  item.ParamValue = "1";
  item.State = 1;
  // The fields come in name order: length 3 and "ABC", then length 1 and "1", then State as 4
  // little-endian bytes, 16 bytes in all.
  const std::string expected = FromHex("03 00 00 00 41 42 43 01 00 00 00 31 01 00 00 00");
  EXPECT_EQ(ToHex(ObjectBytes(item)), ToHex(expected));

  char buffer[16];
  std::size_t length = 0;
  ASSERT_TRUE(item.WriteObjectToBuf(buffer, sizeof buffer, length));  // exactly the room left
  EXPECT_EQ(std::string(buffer, length), expected);
  // One byte short, the write is refused.
  EXPECT_FALSE(item.WriteObjectToBuf(buffer, sizeof buffer - 1, length));

  TParamItem back;
  std::size_t consumed = 0;
  // Reading uses exactly the 16 bytes of the record.
  ASSERT_TRUE(back.ReadObjectFromBuf(expected.data(), expected.size(), consumed));
  EXPECT_EQ(consumed, 16u);
  EXPECT_EQ(back.ParamId, "ABC");
  EXPECT_EQ(back.ParamValue, "1");
  EXPECT_EQ(back.State, 1);
}

TEST(RecordFormat, VisitingOrderClearsBit0x20AndPutsPrefixesFirst) {
  // Clearing bit 0x20 makes letter case irrelevant. "Currency" comes before "CurrImgIdx" because
  // 'e' becomes 'E', which is below 'I'.
  const std::vector<std::string> expected = {"Ask", "Bid", "CanTrade", "Comm", "Currency", "CurrImgIdx",
                                             "CurrRefSymbol", "DAmount", "DesCurency", "DesImgIdx", "Digit",
                                             "DSymbol", "dUnit"};
  for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
    EXPECT_TRUE(FieldNameLess(expected[i], expected[i + 1])) << expected[i];
    EXPECT_FALSE(FieldNameLess(expected[i + 1], expected[i])) << expected[i];
  }
  // Cleared of 0x20, '1' (0x31) becomes 0x11, which is below any letter, while '_' (0x5F) stays
  // above 'Z' (0x5A).
  EXPECT_TRUE(FieldNameLess("A1", "AB"));   // digits before letters
  EXPECT_TRUE(FieldNameLess("AZ", "A_"));   // underscore after letters
  EXPECT_TRUE(FieldNameLess("Bill", "BillId"));

  std::vector<std::string> visited;
  // ClassFields lists the fields in visiting order, the same order in which they are written
  // below.
  for (const TFieldInfo& field : TAllKindsItem::ClassFields()) visited.emplace_back(field.Name);
  EXPECT_EQ(visited, (std::vector<std::string>{"CompValue", "Dbl", "Ext", "Flag", "I16", "I32", "I64", "I8",
                                                "Letter", "Money", "Owned", "Side", "Single", "Text", "U16",
                                                "U32", "U8", "When", "Wide"}));
}

TEST(RecordFormat, EveryFieldKindHasItsEncoding) {
  TAllKindsItem item;
  item.CompValue = 2.5;  // ties to even: 2
  item.Dbl = 1.5;
  item.Ext = -2.0;
  item.Flag = true;
  item.I16 = -2;
  item.I32 = -3;
  item.I64 = -4;
  item.I8 = -1;
  item.Money = 1.23455;  // x 10000 = 12345.5, ties to even: 12346
  item.Side = TSide::Buy;
  item.Single = 0.5f;
  item.Text = "hi";
  item.U16 = 0xBEEF;
  item.U32 = 0xDEADBEEF;
  item.U8 = 0xAB;
  item.When = 1.0;
  item.Wide = u"\u4e2dA";
  // Letter and Owned have no bytes, so the record holds the other 17 fields, each little-endian.
  // Wide's length counts UTF-16 units, and each unit takes two bytes.
  const std::string expected = FromHex(
      "02 00 00 00 00 00 00 00"           // CompValue
      "00 00 00 00 00 00 f8 3f"           // Dbl 1.5
      "00 00 00 00 00 00 00 80 00 c0"     // Ext -2.0
      "01 00 00 00"                       // Flag
      "fe ff"                             // I16
      "fd ff ff ff"                       // I32
      "fc ff ff ff ff ff ff ff"           // I64
      "ff"                                // I8
      "3a 30 00 00 00 00 00 00"           // Money 12346
      "01 00 00 00"                       // Side
      "00 00 00 3f"                       // Single 0.5
      "02 00 00 00 68 69"                 // Text
      "ef be"                             // U16
      "ef be ad de"                       // U32
      "ab"                                // U8
      "00 00 00 00 00 00 f0 3f"           // When 1.0
      "02 00 00 00 2d 4e 41 00");         // Wide
  EXPECT_EQ(ToHex(ObjectBytes(item)), ToHex(expected));

  TAllKindsItem back;
  back.Letter = 'q';
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadRecord(back, expected, consumed));
  EXPECT_EQ(consumed, expected.size());
  EXPECT_EQ(back.CompValue, 2.0);
  EXPECT_EQ(back.Dbl, 1.5);
  EXPECT_EQ(back.Ext, -2.0);
  EXPECT_TRUE(back.Flag);
  EXPECT_EQ(back.I16, -2);
  EXPECT_EQ(back.I32, -3);
  EXPECT_EQ(back.I64, -4);
  EXPECT_EQ(back.I8, -1);
  // Money comes back with four decimal places, so 1.23455 returns as 1.2346.
  EXPECT_DOUBLE_EQ(back.Money, 1.2346);
  EXPECT_EQ(back.Side, TSide::Buy);
  EXPECT_EQ(back.Single, 0.5f);
  EXPECT_EQ(back.Text, "hi");
  EXPECT_EQ(back.U16, 0xBEEF);
  EXPECT_EQ(back.U32, 0xDEADBEEFu);
  EXPECT_EQ(back.U8, 0xAB);
  EXPECT_EQ(back.When, 1.0);
  EXPECT_EQ(back.Wide, u"\u4e2dA");
  EXPECT_EQ(back.Letter, 'q');  // kinds that do not travel keep their value
}

TEST(RecordFormat, EnumerationsTravelAsFourBytesAndReadOnlyTheLowByte) {
  TAllKindsItem item;
  // A default item gives the record, and its 4-byte Flag slot is then overwritten in place.
  const std::string bytes = ObjectBytes(item);
  // Flag sits after CompValue (8), Dbl (8) and Ext (10).
  std::string patched = bytes;
  patched.replace(26, 4, FromHex("02 ff ff ff"));
  TAllKindsItem back;
  std::size_t consumed = 0;
  ASSERT_TRUE(ReadRecord(back, patched, consumed));
  // A nonzero low byte reads as true even with the upper bytes set.
  EXPECT_TRUE(back.Flag);
  patched.replace(26, 4, FromHex("00 01 00 00"));
  ASSERT_TRUE(ReadRecord(back, patched, consumed));
  // A zero low byte reads as false even though another byte is nonzero.
  EXPECT_FALSE(back.Flag);
}

TEST(RecordFormat, Extended80ConvertsExactlyBothWays) {
  const double values[] = {0.0, -0.0, 1.0, -2.0, 3.141592653589793, 1e300, -1e-300,
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity()};
  // memcmp compares bits, so -0.0 must come back with its sign, and the smallest denormal, the
  // largest double and infinity must return exactly.
  for (double value : values) {
    unsigned char bytes[kExtended80Size];
    DoubleToExtended80(value, bytes);
    const double back = Extended80ToDouble(bytes);
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value;
  }
  unsigned char one[kExtended80Size];
  DoubleToExtended80(1.0, one);
  // The mantissa comes first, with its integer bit written out in the top byte. The sign and
  // exponent follow, and 1.0 has the bias 0x3fff.
  EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(one), sizeof one)), "00 00 00 00 00 00 00 80 ff 3f");

  struct Case {
    const char* hex;
    double expected;
  };
  // Narrowing rounds the 64-bit mantissa to 53 bits, with ties going to even. Exponents outside
  // the double range become infinity or zero.
  const Case cases[] = {
      // 1 + 2^-63: rounds down to 1.
      {"01 00 00 00 00 00 00 80 ff 3f", 1.0},
      // 1 + 2^-53 exactly half an ulp above 1: ties to even, 1.
      {"00 04 00 00 00 00 00 80 ff 3f", 1.0},
      // 1 + 3 * 2^-53: ties to even upwards.
      {"00 0c 00 00 00 00 00 80 ff 3f", 1.0 + 4 * std::ldexp(1.0, -53)},
      // Far beyond the double range.
      {"00 00 00 00 00 00 00 80 fe 7f", std::numeric_limits<double>::infinity()},
      {"00 00 00 00 00 00 00 80 01 00", 0.0},
      // An extended denormal is far below the double range too.
      {"ff ff ff ff ff ff ff 7f 00 00", 0.0},
  };
  for (const Case& c : cases) {
    const std::string bytes = FromHex(c.hex);
    EXPECT_EQ(Extended80ToDouble(reinterpret_cast<const unsigned char*>(bytes.data())), c.expected) << c.hex;
  }
  const std::string nan = FromHex("00 00 00 00 00 00 00 c0 ff 7f");
  // A NaN stays a NaN, though its payload is not compared.
  EXPECT_TRUE(std::isnan(Extended80ToDouble(reinterpret_cast<const unsigned char*>(nan.data()))));
}

TEST(RecordFormat, StringLengthRules) {
  TParamItem item;
  std::size_t consumed = 0;

  // Empty string: the length alone.
  item.ParamId = "";
  item.ParamValue = "";
  // Two empty strings of 4 length bytes each, then State as 0, make 12 zero bytes.
  EXPECT_EQ(ToHex(ObjectBytes(item)), "00 00 00 00 00 00 00 00 00 00 00 00");

  // A negative length is an empty string; the next field follows the 4 length bytes.
  ASSERT_TRUE(ReadRecord(item, FromHex("ff ff ff ff 01 00 00 00 41 07 00 00 00"), consumed));
  EXPECT_EQ(item.ParamId, "");
  EXPECT_EQ(item.ParamValue, "A");
  EXPECT_EQ(item.State, 7);
  // 13 bytes is 4 for the negative length, 5 for length and "A", and 4 for State.
  EXPECT_EQ(consumed, 13u);

  // A length beyond the whole input fails with the number in the message.
  EXPECT_EQ(ReadError(item, FromHex("e8 03 00 00 41")), "Stream read error: Invalid string length \"1000");
  // The largest positive 32-bit length is reported the same way, as its full decimal value.
  EXPECT_EQ(ReadError(item, FromHex("ff ff ff 7f")), "Stream read error: Invalid string length \"2147483647");
  // Within the input but past its end: a plain read error.
  EXPECT_EQ(ReadError(item, FromHex("00 00 00 00 03 00 00 00 41")), "Stream read error");
  // Truncated integer.
  EXPECT_EQ(ReadError(item, FromHex("00 00 00 00 00 00 00 00 01 00")), "Stream read error");
  // ReadFromBuffer turns the same failure into a false result instead of an exception.
  EXPECT_FALSE(ReadRecord(item, FromHex("00 00 00 00 00 00 00 00 01 00"), consumed));
}

TEST(RecordFormat, WideStringLengthCountsCodeUnits) {
  TAllKindsItem item;
  item.Wide = u"ab";
  std::string bytes = ObjectBytes(item);
  ASSERT_EQ(ToHex(bytes.substr(bytes.size() - 8)), "02 00 00 00 61 00 62 00");
  // A count of units whose bytes exceed the input fails even when the count alone would not.
  bytes.replace(bytes.size() - 8, 4, FromHex("40 00 00 00"));
  TAllKindsItem back;
  std::size_t consumed = 0;
  EXPECT_FALSE(ReadRecord(back, bytes, consumed));
}

TEST(RecordFormat, SameFieldsInAnotherDeclarationOrderGiveTheSameBytes) {
  struct TReordered : TCollectionItemEx {
    std::int32_t State = 0;
    std::string ParamValue;
    std::string ParamId;
    static const TFieldTable& ClassFields() {
      // The table names the members as TParamItem does. Only the order in which the members are
      // declared differs.
      static const TFieldTable table{
          Field<&TReordered::ParamId>("ParamId"),
          Field<&TReordered::ParamValue>("ParamValue"),
          Field<&TReordered::State>("State"),
      };
      return table;
    }
    const TFieldTable* FieldTable() const override { return &ClassFields(); }
  };
  TReordered a;
  a.ParamId = "X";
  a.ParamValue = "Y";
  a.State = 3;
  TParamItem b;
  b.ParamId = "X";
  b.ParamValue = "Y";
  b.State = 3;
  // Bytes follow the field table's name order, not the order of the member declarations, so both
  // records are identical.
  EXPECT_EQ(ObjectBytes(a), ObjectBytes(b));
}

TEST(RecordFormat, ObjectsWithoutFieldsWriteNothing) {
  TCollectionItemEx bare;
  // A type with no fields writes zero bytes, and writing null writes nothing instead of failing.
  EXPECT_EQ(ObjectBytes(bare), "");
  TSerializerObj serializer;
  serializer.WriteObject(nullptr);
  EXPECT_EQ(serializer.Stream().Size(), 0u);
  char buffer[4];
  std::size_t length = 99;
  // A zero-size buffer is enough for an empty record, and length is reset to 0.
  EXPECT_TRUE(bare.WriteObjectToBuf(buffer, 0, length));
  EXPECT_EQ(length, 0u);
}

TEST(RecordFormat, ZeroLengthBufferIsRefusedByTheItem) {
  TParamItem item;
  std::size_t consumed = 0;
  // ReadObjectFromBuf answers a zero-length buffer with false instead of throwing.
  EXPECT_FALSE(item.ReadObjectFromBuf("", 0, consumed));
}
