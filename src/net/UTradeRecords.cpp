/*
 * Packs and unpacks the trading connection's fixed-size order result and password change records
 * at fixed byte offsets, rejecting wrong lengths.
 */
#include "net/UTradeRecords.h"

#include <algorithm>
#include <cstring>

#include "model/UFixedLayout.h"

namespace {

constexpr std::size_t kPriceOffset = 12;
constexpr std::size_t kStatusOffset = 20;
constexpr std::size_t kErrorCodeOffset = 22;
// Kind and credential follow the 20-byte customer id at 20 and 21, so 21 + 20 = 41 bytes in all.
constexpr std::size_t kKindOffset = 20;
constexpr std::size_t kCredentialOffset = 21;

}  // namespace

bool TOrderResult::Decode(std::string_view bytes) {
  if (bytes.size() != kOrderResultSize) return false;
  const char* data = bytes.data();
  BillId = std::string(FixedText(data, kOrderResultBillIdSize));
  // Price sits after the 12-byte ticket, status at 20 and error code at 22, filling 24 bytes.
  Price = LoadAt<double>(data, kPriceOffset);
  Status = LoadAt<std::uint16_t>(data, kStatusOffset);
  ErrorCode = LoadAt<std::uint16_t>(data, kErrorCodeOffset);
  return true;
}

std::string TOrderResult::Encode() const {
  std::string bytes(kOrderResultSize, '\0');
  // At most 11 bytes are copied: a 15-character ticket keeps its first 11 and byte 11 stays zero.
  std::memcpy(bytes.data(), BillId.data(), std::min(BillId.size(), kOrderResultBillIdSize - 1));
  StoreAt(bytes.data(), kPriceOffset, Price);
  StoreAt(bytes.data(), kStatusOffset, Status);
  StoreAt(bytes.data(), kErrorCodeOffset, ErrorCode);
  return bytes;
}

bool TChangePasswordRecord::Encode(std::string& bytes) const {
  // Checked before the buffer is touched, so a refused record leaves bytes as it was.
  if (CustId.size() >= kChangePasswordIdSize || Credential.size() >= kChangePasswordCredentialSize) {
    return false;
  }
  bytes.assign(kChangePasswordRecordSize, '\0');
  std::memcpy(bytes.data(), CustId.data(), CustId.size());
  bytes[kKindOffset] = static_cast<char>(Kind);
  std::memcpy(bytes.data() + kCredentialOffset, Credential.data(), Credential.size());
  return true;
}

bool TChangePasswordRecord::Decode(std::string_view bytes) {
  if (bytes.size() != kChangePasswordRecordSize) return false;
  CustId = std::string(FixedText(bytes.data(), kChangePasswordIdSize));
  Kind = static_cast<std::uint8_t>(bytes[kKindOffset]);
  Credential = std::string(FixedText(bytes.data() + kCredentialOffset, kChangePasswordCredentialSize));
  return true;
}
