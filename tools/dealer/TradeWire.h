#pragma once
// What travels on the dealer's ports, server side: frames closed by "SendOK" (each payload
// zlib-compressed with its length in front), the trading header (request id, code), trade
// results and lists of records. Codes and fixed records are the terminal's own (net/).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UCollectionEx.h"
#include "net/UClientTrading.h"
#include "net/UIPTrading.h"
#include "net/UTradingHeader.h"
#include "net/UTradeRecords.h"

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

// Result code of a refused request (the terminal's codes are in net/UClientTrading.h); the body
// holds the 4-byte server error code.
inline constexpr std::uint16_t kResultRefused = 102;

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

// Trade results as the dealer sends them (status 5002 for every refusal).
inline constexpr std::uint16_t kTradeStatusRefused = 5002;
TOrderResult TradeDone(const std::string& billId, double price);
TOrderResult TradeRefused(std::int32_t errorCode);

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
