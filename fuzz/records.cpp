// Order lists read from arbitrary bytes, the way the trading connection hands them over.
// The first byte picks the flags; the rest is the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/USerializer.h"
#include "model/UCustBillItem.h"

namespace {

std::string Encode(TCustBills& bills, std::size_t capacity) {
  std::string bytes(capacity, '\0');
  std::size_t length = 0;
  if (!bills.WriteToBuf(bytes.data(), bytes.size(), length)) std::abort();
  bytes.resize(length);
  return bytes;
}

void CheckBounded(const TCustBills& bills, std::size_t size) {
  for (const TCustBillItem& bill : bills) {
    if (bill.BillId.size() > size || bill.CustName.size() > size || bill.AlertEmail.size() > size) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;

  TCustBills bills(TCustBillsKind::OpenPositions);
  const bool read = bills.ReadFromBuf(bytes, length, flags & 1, flags & 2);
  CheckBounded(bills, length);
  if (read && bills.Count() <= kMaxBufferItems) {
    // Accepted records encode to a form that reads back to itself.
    const std::string once = Encode(bills, length * 2 + 16);
    TCustBills again(TCustBillsKind::OpenPositions);
    if (!again.ReadFromBuf(once.data(), once.size(), true, false)) std::abort();
    if (Encode(again, once.size()) != once) std::abort();
  }

  TMemoryStream stream(std::string(bytes, length));
  TCustBills loaded(TCustBillsKind::PendingOrders);
  loaded.LoadItemsFromStream(stream);
  CheckBounded(loaded, length);
  return 0;
}
