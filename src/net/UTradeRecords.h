#pragma once
// The fixed-size records of the trading connection that are not field-table records: the
// 24-byte trade (order) result and the 41-byte password change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t kOrderResultSize = 24;
constexpr std::size_t kOrderResultBillIdSize = 12;
// The status of a trade result that succeeded.
constexpr std::uint16_t kOrderStatusDone = 5001;

// The result of an order: ticket 12 (text ending at a zero byte), price 8 (double), status 2,
// error code 2.
struct TOrderResult {
  std::string BillId;
  double Price = 0.0;
  std::uint16_t Status = 0;
  std::uint16_t ErrorCode = 0;  // meaningful when the status is not done

  bool Done() const { return Status == kOrderStatusDone; }
  // Reads exactly 24 bytes; any other length gives false and leaves the record untouched.
  bool Decode(std::string_view bytes);
  // 24 bytes; a ticket longer than 11 characters is cut so that its terminator fits.
  std::string Encode() const;
};

constexpr std::size_t kChangePasswordRecordSize = 41;
constexpr std::size_t kChangePasswordIdSize = 20;
constexpr std::size_t kChangePasswordCredentialSize = 20;
// The account kind of a customer.
constexpr std::uint8_t kAccountKindCustomer = 0;

// Customer id 20 (text and terminator), account kind 1, credential 20 (text and terminator);
// unused bytes are zero.
struct TChangePasswordRecord {
  std::string CustId;
  std::uint8_t Kind = kAccountKindCustomer;
  std::string Credential;

  // False when the id or the credential does not fit with its terminator: cutting either
  // would change another account or set a password nobody typed.
  bool Encode(std::string& bytes) const;
  // Reads exactly 41 bytes (the server side and tests); false on any other length.
  bool Decode(std::string_view bytes);
};
