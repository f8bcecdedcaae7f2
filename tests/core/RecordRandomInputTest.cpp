// Arbitrary and damaged bytes handed to the record readers: a clear result, never a crash, and
// no string longer than the input.
#include <gtest/gtest.h>

#include <random>

#include "RecordTestTypes.h"
#include "core/USerializer.h"

using namespace recordtest;

namespace {

// Encodes into a 64 KiB buffer and trims it to the written length; FillValidBills writes at most
// five short bills, so the buffer is always large enough.
std::string EncodeAll(TBillLikes& bills) {
  std::string bytes(1 << 16, '\0');
  std::size_t length = 0;
  EXPECT_TRUE(bills.WriteToBuf(bytes.data(), bytes.size(), length));
  bytes.resize(length);
  return bytes;
}

void FillValidBills(TBillLikes& bills, std::mt19937& random) {
  // One to five bills, with string lengths that vary so empty ids, empty stype values and
  // alternating Closed flags all occur.
  const int count = 1 + static_cast<int>(random() % 5);
  for (int i = 0; i < count; ++i) {
    TBillLikeItem* bill = bills.Add();
    bill->BillId = std::string(random() % 12, static_cast<char>('A' + i));
    bill->Symbol = "EURUSD";
    bill->stype = i % 2 ? "MO" : "";
    bill->Qty = static_cast<std::int32_t>(random());
    bill->OpenPrice = 1.0 + i;
    bill->dtOpen = 45000.5;
    bill->Closed = i % 2;
    // Remark is UTF-16 text of zero to two characters, two bytes each, which is why CheckBounded
    // counts it twice.
    bill->Remark = std::u16string(random() % 3, u'\u4e2d');
  }
}

// Damage: flipped bytes, a cut, or a length field replaced by something hostile.
std::string Damage(std::string bytes, std::mt19937& random) {
  switch (random() % 4) {
    case 0:
      // XOR with a value from 1 to 255 always changes the chosen byte, though one position may be
      // picked twice.
      for (int i = 0; i < 3 && !bytes.empty(); ++i) bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
      break;
    case 1: bytes.resize(random() % (bytes.size() + 1)); break;
    case 2:
      if (bytes.size() >= 4) {
        static const std::uint32_t kHostile[] = {0x7fffffff, 0x80000000, 0xffffffff, 0x00010000, 0x3fffffff};
        const std::uint32_t value = kHostile[random() % 5];
        // The offset ranges over every place where all four bytes fit, and the value is written
        // little-endian.
        const std::size_t at = random() % (bytes.size() - 3);
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
      }
      break;
    default:
      // Otherwise up to 199 random bytes replace the encoding entirely.
      bytes.resize(random() % 200);
      for (char& c : bytes) c = static_cast<char>(random());
  }
  return bytes;
}

// Counting one byte per char and two per UTF-16 unit, the strings of any one bill must not add up
// to more than the input size.
void CheckBounded(const TBillLikes& bills, std::size_t inputSize) {
  for (const TBillLikeItem& bill : bills) {
    ASSERT_LE(bill.BillId.size() + bill.Symbol.size() + bill.stype.size() + 2 * bill.Remark.size(), inputSize);
  }
}

}  // namespace

TEST(RecordRandomInput, DamagedBuffersGiveAClearResult) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 2000; ++round) {
    TBillLikes source;
    FillValidBills(source, random);
    const std::string bytes = Damage(EncodeAll(source), random);

    TBillLikes bills;
    // The last argument alternates between rounds, so both settings meet damaged input.
    const bool read = bills.ReadFromBuf(bytes.data(), bytes.size(), true, round % 2 == 0);
    CheckBounded(bills, bytes.size());
    if (read) {
      // What was accepted encodes to a stable form.
      const std::string again = EncodeAll(bills);
      TBillLikes reread;
      ASSERT_TRUE(reread.ReadFromBuf(again.data(), again.size(), true, false));
      ASSERT_EQ(EncodeAll(reread), again);
    } else {
      ASSERT_GT(bills.Count(), 0);  // the failed item stays
    }

    // The stream loader reads the same bytes; on failure it holds one item fewer than ReadFromBuf,
    // which keeps the partly read one.
    TMemoryStream stream(bytes);
    TBillLikes loaded;
    const bool loadedAll = loaded.LoadItemsFromStream(stream);
    CheckBounded(loaded, bytes.size());
    ASSERT_EQ(loadedAll, read);  // both read the same records when going forwards
    ASSERT_EQ(loaded.Count(), read ? bills.Count() : bills.Count() - 1);

    TBillLikeItem single;
    std::size_t consumed = 0;
    TSerializerObj serializer;
    // The single-record reader may succeed on a prefix, but it must never report consuming more
    // than it was given.
    if (serializer.ReadFromBuffer(&single, bytes.data(), bytes.size(), consumed)) {
      ASSERT_LE(consumed, bytes.size());
    }
  }
}
