#pragma once
// What travels on the dealer's ports, server side: frames closed by "SendOK" (each payload
// zlib-compressed with its length in front), the trading header (request id, code), trade
// results and lists of records. Codes and fixed records are the terminal's own (net/).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UCollectionEx.h"
#include "net/UIPServer.h"
#include "net/UTradingHeader.h"
#include "net/UTradeRecords.h"
#include "net/UTradingCodes.h"

// The frame marker and keep-alive payload are the terminal link's own (kEndMarker, kKeepAlivePayload).
inline constexpr std::string_view kFrameMarker = kEndMarker;
// Largest frame a client may send (requests carry a few kilobytes), before and after
// decompression; a client that goes past it is disconnected.
inline constexpr std::size_t kMaxClientFrameSize = 256 * 1024;
// Output a client that does not read may leave queued on any port before it is disconnected.
inline constexpr std::int64_t kMaxQueuedOutput = 8 * 1024 * 1024;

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

// Reads one record from the whole body; false when the bytes do not read as the record.
bool ReadRecord(std::string_view body, TCollectionItemEx& item);
