/*
 * Requests and responses on the trading link. SendData connects if needed, takes a pool slot whose
 * id tags the request, and runs a nested event loop until DoClientRevData fills that slot,
 * DoLinkClosed fails it, or TimeOut passes. Incoming messages with a pending id wake their slot;
 * every other message goes to OnRecvPush, and all messages then reach the base OnRecvData. The
 * Alive() flag is checked after every wait or callback, since the link may be destroyed inside
 * them.
 */
#include "net/UIPTrading.h"

#include <QElapsedTimer>
#include <climits>

#include "core/USysDebugLog.h"
#include "net/UNestedWait.h"

TIPClientTrading::TIPClientTrading() = default;

TIPClientTrading::~TIPClientTrading() {
  // Requests waiting further out on the stack return false once the loops unwind.
  for (int i = 0; i < kMessagePoolSize; ++i)
    if (pool_[i].Wait) pool_[i].Wait->Wake();
}

bool TIPClientTrading::EnsureConnected() {
  // Taken before SetActive, whose connect wait runs the event loop; false afterwards means this
  // object is gone.
  const auto alive = Alive();
  if (!Connected()) SetActive(true);
  return *alive && Connected();
}

bool TIPClientTrading::SendRequest(std::uint32_t id, std::uint16_t code, const void* data,
                                   std::int32_t length) {
  // Rejected before the cast, where a negative length would become a huge size.
  if (length < 0) return false;
  return SendPayload(
      TradingPayload(id, code, std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(length))));
}

bool TIPClientTrading::SendData(std::uint16_t code, const void* data, std::int32_t length,
                                std::int16_t& resultCode, const char*& body,
                                std::int32_t& bodyLength) {
  resultCode = 0;
  bodyLength = 0;
  // Preset so a failed EnsureConnected reports no link.
  lastError_ = kSocketErrorNotConnected;
  const auto alive = Alive();
  if (!EnsureConnected()) return false;
  const int index = pool_.Allocate();
  if (index < 0) {
    lastError_ = kSocketErrorNoBuffers;
    return false;
  }
  TMessageSlot& slot = pool_[index];
  if (!SendRequest(slot.Id, code, data, length)) {
    WriteLog("Client.SetDataToSend Error");
    pool_.Release(index);
    return false;
  }
  TNestedWait wait;
  slot.Wait = &wait;
  // No wait when the answer or the link's end already came during the send; TimeOut is capped so
  // that, for example, 0xFFFFFFFF does not wrap to -1.
  if (!slot.Done && slot.LinkError == 0) wait.Run(TimeOut > INT_MAX ? INT_MAX : static_cast<int>(TimeOut));
  // The slot went with the pool, so nothing is released or read.
  if (!*alive) return false;
  const bool answered = slot.Done;
  if (answered) {
    lastError_ = 0;
    resultCode = static_cast<std::int16_t>(LoadTradingHeader(slot.Buffer.data()).Code);
    body = slot.Buffer.data() + kTradingHeaderSize;
    bodyLength = static_cast<std::int32_t>(slot.Buffer.size()) - kTradingHeaderSize;
  } else if (slot.LinkError != 0) {
    lastError_ = slot.LinkError;
    WriteLogFmt("TIPClientTrading.SendData link ended Code=%u Error=%d", static_cast<unsigned>(code), lastError_);
  } else {
    lastError_ = kSocketErrorTimedOut;
    WriteLog("TIPClientTrading.SendData TimeOut Code=" + std::to_string(code));
  }
  // After release, a late answer with this id finds no pending slot and is handled as a push.
  pool_.Release(index);
  if (!answered) WriteLogFmt("TIPClientTrading.SendData no rev %d", code);
  return answered;
}

bool TIPClientTrading::PostData(std::uint16_t code, const void* data, std::int32_t length) {
  // Id 0 is never looked up as pending, so any reply arrives through OnRecvPush.
  return EnsureConnected() && SendRequest(0, code, data, length);
}

bool TIPClientTrading::ProbeServer(const std::string& host, std::int32_t port,
                                   std::int32_t& elapsedMs) {
  if (host.empty() || port == 0) return false;
  const auto alive = Alive();
  const std::string savedHost = RemoteHost;
  const std::int32_t savedPort = RemotePort;
  // Disconnected first; otherwise SetActive(true) would see a live link and keep the old server.
  SetActive(false);
  RemoteHost = host;
  RemotePort = port;
  SetActive(true);
  if (!*alive) return false;
  bool answered = false;
  if (Connected()) {
    QElapsedTimer clock;
    clock.start();
    const std::string body(kProbeBodySize, '\0');
    std::int16_t result = 0;
    const char* reply = nullptr;
    std::int32_t replyLength = 0;
    answered = SendData(kProbeCode, body.data(), static_cast<std::int32_t>(body.size()), result,
                        reply, replyLength) &&
               static_cast<std::uint16_t>(result) == kProbeCode;
    if (!*alive) return false;
    elapsedMs = static_cast<std::int32_t>(clock.elapsed());
    SetActive(false);
  }
  // Restored also when the probe could not connect, so the configured server stays in place.
  RemoteHost = savedHost;
  RemotePort = savedPort;
  return answered;
}

// Ends every waiting request at once with the link's error instead of letting it run to TimeOut.
void TIPClientTrading::DoLinkClosed(int linkError) { pool_.FailPending(linkError); }

void TIPClientTrading::DoClientRevData(const char* data, std::int32_t length) {
  if (length < kTradingHeaderSize) return;
  const TTradingHeader header = LoadTradingHeader(data);
  TMessageSlot* slot = header.Id != 0 ? pool_.FindPending(header.Id) : nullptr;
  if (slot) {
    slot->Buffer.assign(data, static_cast<std::size_t>(length));
    slot->Done = true;
    if (slot->Wait) slot->Wait->Wake();
  } else if (OnRecvPush) {
    const auto alive = Alive();
    OnRecvPush(this, header.Code, length - kTradingHeaderSize, data + kTradingHeaderSize);
    // The push handler may have destroyed the link.
    if (!*alive) return;
  }
  TIPClientBase::DoClientRevData(data, length);
}
