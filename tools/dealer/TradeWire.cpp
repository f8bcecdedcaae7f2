/*
 * Turns the byte stream of a port into payloads and builds the frames sent back, and fills trade
 * results and records for the session code. TFrameReader::Next keeps unread bytes between head_
 * and the end of buffer_. It remembers through scanned_ how far the search for a marker has got,
 * so each call resumes rather than rescans.
 */
#include "TradeWire.h"

#include "core/ToolsUtils.h"

TFrameReader::TStatus TFrameReader::Next(std::string& payload) {
  const std::string_view unread = std::string_view(buffer_).substr(head_);
  // Steps back one byte less than the marker, so a marker split across two appends is still found:
  // with a 6-byte marker and scanned_ 100 the search starts at 95.
  const std::size_t from = scanned_ > kFrameMarker.size() ? scanned_ - kFrameMarker.size() + 1 : 0;
  const std::size_t end = unread.find(kFrameMarker, from);
  if (end == std::string_view::npos) {
    scanned_ = unread.size();
    // Compacts only once the consumed prefix is at least half the buffer, so erasing stays cheap
    // across many small appends.
    if (head_ > 0 && head_ >= buffer_.size() / 2) {  // keep the buffer from creeping
      buffer_.erase(0, head_);
      head_ = 0;
    }
    // Unread bytes past the limit with no marker yet, for example 256 KiB plus one, count as
    // overflow without waiting for more.
    return unread.size() > kMaxClientFrameSize ? TStatus::Overflow : TStatus::NeedMore;
  }
  const std::string frame(unread.substr(0, end));
  head_ += end + kFrameMarker.size();
  scanned_ = 0;
  if (head_ == buffer_.size()) {
    buffer_.clear();
    head_ = 0;
  }
  if (frame.size() > kMaxClientFrameSize) return TStatus::Overflow;
  // Two markers in a row give an empty frame.
  if (frame.empty() || frame == std::string_view(kKeepAlivePayload)) return TStatus::Skipped;
  if (!compressed_) {
    payload = frame;
    return TStatus::Message;
  }
  // The declared length is checked before anything is inflated.
  if (frame.size() < 4 || LoadLittleEndian<std::uint32_t>(frame.data()) > kMaxClientFrameSize) return TStatus::Malformed;
  return DecompressBytes(frame, payload) ? TStatus::Message : TStatus::Malformed;
}

std::string EncodeFrame(std::string_view payload, bool compress) {
  // An empty payload stays uncompressed, so its frame is the bare marker, which a reader reports
  // as Skipped.
  std::string frame = compress && !payload.empty() ? CompressBytes(payload) : std::string(payload);
  frame += kFrameMarker;
  return frame;
}

TOrderResult TradeDone(const std::string& billId, double price) {
  TOrderResult result;
  result.BillId = billId;
  result.Price = price;
  result.Status = kOrderStatusDone;
  return result;
}

TOrderResult TradeRefused(std::int32_t errorCode) {
  TOrderResult result;
  result.Status = kTradeStatusRefused;
  result.ErrorCode = static_cast<std::uint16_t>(errorCode);
  return result;
}

bool ReadRecord(std::string_view body, TCollectionItemEx& item) {
  std::size_t consumed = 0;
  return item.ReadObjectFromBuf(body.data(), body.size(), consumed);
}
