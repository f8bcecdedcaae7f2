#include "net/UTradeRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "trade records are copied as little-endian values");

namespace {

constexpr std::size_t kPriceOffset = 12;
constexpr std::size_t kStatusOffset = 20;
constexpr std::size_t kErrorCodeOffset = 22;
constexpr std::size_t kKindOffset = 20;
constexpr std::size_t kCredentialOffset = 21;

// Text of a fixed field: up to the first zero byte or the whole field.
std::string FieldText(const char* field, std::size_t size) {
  const void* zero = std::memchr(field, 0, size);
  return std::string(field, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size);
}

template <typename T>
T Load(const char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <typename T>
void Store(char* bytes, std::size_t offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

}  // namespace

bool TOrderResult::Decode(std::string_view bytes) {
  if (bytes.size() != kOrderResultSize) return false;
  const char* data = bytes.data();
  BillId = FieldText(data, kOrderResultBillIdSize);
  Price = Load<double>(data, kPriceOffset);
  Status = Load<std::uint16_t>(data, kStatusOffset);
  ErrorCode = Load<std::uint16_t>(data, kErrorCodeOffset);
  return true;
}

std::string TOrderResult::Encode() const {
  std::string bytes(kOrderResultSize, '\0');
  std::memcpy(bytes.data(), BillId.data(), std::min(BillId.size(), kOrderResultBillIdSize - 1));
  Store(bytes.data(), kPriceOffset, Price);
  Store(bytes.data(), kStatusOffset, Status);
  Store(bytes.data(), kErrorCodeOffset, ErrorCode);
  return bytes;
}

bool TChangePasswordRecord::Encode(std::string& bytes) const {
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
  CustId = FieldText(bytes.data(), kChangePasswordIdSize);
  Kind = static_cast<std::uint8_t>(bytes[kKindOffset]);
  Credential = FieldText(bytes.data() + kCredentialOffset, kChangePasswordCredentialSize);
  return true;
}
