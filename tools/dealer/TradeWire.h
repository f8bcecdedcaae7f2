#pragma once
// What travels on the dealer's ports, server side: frames closed by "SendOK" (each payload
// zlib-compressed with its length in front), the trading header (request id, code), the 24-byte
// trade result, the 41-byte password change and lists of records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UCollectionEx.h"
#include "net/UIPTrading.h"

// The frame marker and keep-alive payload are the terminal link's own (kEndMarker, kKeepAlivePayload).
inline constexpr std::string_view kFrameMarker = kEndMarker;
// Largest frame a client may send (requests carry a few kilobytes), before and after
// decompression; a client that goes past it is disconnected.
inline constexpr std::size_t kMaxClientFrameSize = 256 * 1024;

// Splits a byte stream into payloads at the marker and decompresses them.
class TFrameReader {
 public:
  enum class TStatus { Message, NeedMore, Skipped, Malformed, Overflow };

  explicit TFrameReader(bool compressed = true) : compressed_(compressed) {}

  void Append(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete payload. Skipped: an empty frame or a keep-alive; Malformed: a frame that
  // does not decompress (dropped); Overflow: more than kMaxClientFrameSize without a marker.
  TStatus Next(std::string& payload);
  std::size_t Buffered() const { return buffer_.size() - head_; }

 private:
  bool compressed_;
  std::string buffer_;
  std::size_t head_ = 0;     // start of the unread bytes
  std::size_t scanned_ = 0;  // bytes after head_ known to hold no complete marker
};

// A whole frame: the payload, compressed when asked (an empty payload never is), and the marker.
std::string EncodeFrame(std::string_view payload, bool compress = true);

// The trading header (kTradingHeaderSize bytes): request id (4 bytes), code (2 bytes).
std::string TradingPayload(std::uint32_t id, std::uint16_t code, std::string_view body);

// Request codes of the trading port.
namespace tradecode {
inline constexpr std::uint16_t kChangePassword = 20;
inline constexpr std::uint16_t kGetCustomer = 301;
inline constexpr std::uint16_t kRegisterCustomer = 303;
inline constexpr std::uint16_t kLogin = 306;
inline constexpr std::uint16_t kReLogin = 307;
inline constexpr std::uint16_t kRefreshAccount = 323;
inline constexpr std::uint16_t kGetCompany = 2001;
inline constexpr std::uint16_t kGetProducts = 2012;
inline constexpr std::uint16_t kGetSysParams = 2041;
inline constexpr std::uint16_t kGetCompParams = 2501;
inline constexpr std::uint16_t kDeletePendOrder = 5203;
inline constexpr std::uint16_t kModifyOrder = 5205;
inline constexpr std::uint16_t kNewOrder = 5301;
inline constexpr std::uint16_t kCloseOrder = 5304;
inline constexpr std::uint16_t kCloseAll = 5307;
inline constexpr std::uint16_t kQueryFundSumms = 6001;
inline constexpr std::uint16_t kQueryFunds = 6003;
inline constexpr std::uint16_t kQueryBills = 6021;
inline constexpr std::uint16_t kQueryHistorys = 6022;
inline constexpr std::uint16_t kClientReady = 6501;
inline constexpr std::uint16_t kProbe = kProbeCode;

// Result codes other than the request's own.
inline constexpr std::uint16_t kResultOK = 101;
inline constexpr std::uint16_t kResultRefused = 102;  // body: the error code, 4 bytes
inline constexpr std::uint16_t kResultLoggedIn = 103;
inline constexpr std::uint16_t kResultEmpty = 106;

// Pushes (request id 0).
inline constexpr std::uint16_t kPushLoginEnded = 108;
inline constexpr std::uint16_t kPushCustomer = 301;
inline constexpr std::uint16_t kPushCompany = 2001;
inline constexpr std::uint16_t kPushProducts = 2012;
inline constexpr std::uint16_t kPushSysParams = 2041;
inline constexpr std::uint16_t kPushOpenChanged = 5105;
inline constexpr std::uint16_t kPushPendingChanged = 5106;
inline constexpr std::uint16_t kPushHistoryAdded = 5108;
inline constexpr std::uint16_t kPushOrderDone = 5302;
inline constexpr std::uint16_t kPushOrderRefused = 5303;
inline constexpr std::uint16_t kPushCloseDone = 5305;
inline constexpr std::uint16_t kPushCloseRefused = 5306;
inline constexpr std::uint16_t kPushOpenList = 6030;
inline constexpr std::uint16_t kPushPendingList = 6031;
inline constexpr std::uint16_t kPushMails = 6514;
}  // namespace tradecode

// Server error codes; the terminal shows the text its resource table holds for each.
namespace tradeerror {
inline constexpr std::int32_t kUnknownAccount = 20003;
inline constexpr std::int32_t kAccountDisabled = 20004;
inline constexpr std::int32_t kWrongPassword = 20005;
inline constexpr std::int32_t kPasswordNotChanged = 20006;
inline constexpr std::int32_t kRegistrationFailed = 20100;
inline constexpr std::int32_t kNameMissing = 20101;
inline constexpr std::int32_t kRegistrationClosed = 20103;
inline constexpr std::int32_t kTradeUnknownType = 30002;
inline constexpr std::int32_t kTradeFailed = 30003;
inline constexpr std::int32_t kInvalidProduct = 30005;
inline constexpr std::int32_t kInvalidAccount = 30006;
inline constexpr std::int32_t kInvalidQuantity = 30007;
inline constexpr std::int32_t kNoMargin = 30008;
inline constexpr std::int32_t kInvalidOrder = 30009;
inline constexpr std::int32_t kOrderClosed = 30010;
inline constexpr std::int32_t kOrderNotPending = 30011;
inline constexpr std::int32_t kSystemError = 40001;
inline constexpr std::int32_t kRefused = 50001;
}  // namespace tradeerror

// Little-endian integers.
void AppendUInt16(std::string& out, std::uint16_t value);
void AppendInt32(std::string& out, std::int32_t value);
std::uint16_t ReadUInt16(const char* data);
std::uint32_t ReadUInt32(const char* data);

// The result of a trade operation.
inline constexpr std::uint16_t kTradeDone = 5001;
inline constexpr std::uint16_t kTradeRefused = 5002;
inline constexpr std::size_t kTradeResultSize = 24;
inline constexpr std::size_t kTicketSize = 12;

struct TTradeResult {
  std::string Ticket;  // at most 11 bytes travel
  double Price = 0.0;
  std::uint16_t Status = kTradeRefused;
  std::uint16_t ErrorCode = 0;

  static TTradeResult Done(const std::string& ticket, double price) { return {ticket, price, kTradeDone, 0}; }
  static TTradeResult Refused(std::uint16_t errorCode) { return {{}, 0.0, kTradeRefused, errorCode}; }
  bool IsDone() const { return Status == kTradeDone; }
  std::string Encode() const;
};

// The password change: customer id (20 bytes), account kind (1), credential (20).
inline constexpr std::size_t kPasswordChangeSize = 41;
struct TPasswordChange {
  std::string CustId;
  std::uint8_t Kind = 0;
  std::string Credential;

  // False unless the body is exactly 41 bytes.
  bool Decode(std::string_view body);
};

// The records of a list, concatenated; at most kMaxBufferItems of them.
template <class Items>
std::string ListBytes(const Items& items) {
  TMemoryStream stream;
  int count = 0;
  for (const auto& item : items) {
    if (++count > kMaxBufferItems) break;
    item.WriteToStream(stream);
  }
  return stream.Take();
}

// One record's bytes.
std::string RecordBytes(const TCollectionItemEx& item);
// Reads one record from the whole body; false when the bytes do not read as the record.
bool ReadRecord(std::string_view body, TCollectionItemEx& item);
