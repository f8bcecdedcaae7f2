#include "net/UIPServer.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/ToolsUtils.h"
#include "core/UByteOrder.h"
#include "core/USysDebugLog.h"
#include "net/UNestedWait.h"

namespace {

std::uint16_t PortNumber(std::int32_t port) {
  return port > 0 && port <= 0xFFFF ? static_cast<std::uint16_t>(port) : 0;
}

int RandomJitteredDelay(int delayMs) {
  return JitteredDelay(delayMs, QRandomGenerator::global()->generateDouble());
}

}  // namespace

int JitteredDelay(int delayMs, double unit) {
  const double factor = 1.0 + (std::clamp(unit, 0.0, 1.0) * 2.0 - 1.0) * kReconnectJitter;
  return std::max(1, static_cast<int>(std::lround(delayMs * factor)));
}

TIPClientBase::TIPClientBase() {
  socket_.OnConnected = [this] { HandleSocketConnected(); };
  socket_.OnDisconnected = [this] { HandleSocketDisconnected(); };
  socket_.OnDataIn = [this](std::string_view chunk, bool endOfLine) { HandleDataIn(chunk, endOfLine); };
  socket_.OnError = [this](int code, const std::string& description) {
    HandleSocketError(code, description);
  };
  QObject::connect(&keepAliveTimer_, &QTimer::timeout, &keepAliveTimer_, [this] { HandleKeepAlive(); });
  connectTimer_.setSingleShot(true);
  connectTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&connectTimer_, &QTimer::timeout, &connectTimer_, [this] {
    if (!connectPending_) return;
    socket_.Disconnect();
    EndConnectAttempt();
  });
}

TIPClientBase::~TIPClientBase() {
  *alive_ = false;
  keepAliveTimer_.stop();
  connectTimer_.stop();
  // Waits further out on the stack return once the loops unwind; they see the link is gone.
  for (TNestedWait* wait : connectWaits_) wait->Wake();
  socket_.OnDisconnected = nullptr;
  socket_.Disconnect();
}

bool TIPClientBase::Connected() const { return socket_.Connected(); }

void TIPClientBase::SetActive(bool active) {
  if (active) {
    if (!Connected()) Connect();
    return;
  }
  // A dropped link is not connected but still reconnecting: stopping that is not a no-op.
  if (!Connected() && !wasConnected_) return;
  // Cleared first: a disconnect asked for is no drop.
  wasConnected_ = false;
  closing_ = true;
  socket_.Disconnect();
  closing_ = false;
  keepAliveTimer_.stop();
}

void TIPClientBase::Connect() {
  const auto alive = alive_;
  const bool reconnect = wasConnected_;
  // A connect requested while another one is under way waits for that one.
  if (!connectPending_) {
    if (reconnect) {
      Raise(OnReconnecting);
      if (!*alive) return;
    }
    errorFlag_ = false;
    linkError_ = 0;
    ++connectionNumber_;
    receiveBuffer_.clear();
    socket_.Disconnect();
    connectAnnounced_ = false;
    connectPending_ = true;
    connectTimer_.start(ConnectTimeOut);
    socket_.Connect(TLinkEndpoint{RemoteHost, PortNumber(RemotePort), FirewallType, FirewallHost,
                                  PortNumber(FirewallPort), FirewallUser, FirewallPassword,
                                  kEndMarker});
  }
  TNestedWait wait;
  connectWaits_.push_back(&wait);
  wait.Run(ConnectTimeOut);
  if (!*alive) return;
  std::erase(connectWaits_, &wait);
  if (!Connected()) return;
  wasConnected_ = true;
  if (reconnect) {
    Raise(OnReconnected);
    if (!*alive || !Connected()) return;
  }
  RaiseConnected();
  // A link dropped by the handlers already has its retry scheduled.
  if (*alive && AutoReconnect && Connected()) keepAliveTimer_.start(KeepAliveInterval);
}

void TIPClientBase::EndConnectAttempt() {
  connectPending_ = false;
  connectTimer_.stop();
  for (TNestedWait* wait : connectWaits_) wait->Wake();
}

void TIPClientBase::RaiseConnected() {
  if (connectAnnounced_) return;
  connectAnnounced_ = true;
  Raise(OnConnected);
}

void TIPClientBase::HandleSocketConnected() {
  if (connectPending_) EndConnectAttempt();
  // A connect that completes after its waits gave up has nobody left to announce it.
  if (connectWaits_.empty()) RaiseConnected();
}

void TIPClientBase::Raise(const TLinkEvent& event) {
  if (event) event(this, socket_.Host(), socket_.Port());
}

void TIPClientBase::HandleSocketDisconnected() {
  const auto alive = alive_;
  DoLinkClosed(closing_ ? kSocketErrorNotConnected : linkError_ != 0 ? linkError_ : kSocketErrorConnectionReset);
  Raise(OnDisconnected);
  if (!*alive || !wasConnected_) return;
  Raise(OnLinkDropped);
  // The first retry comes soon; a reconnect under way restarts the timer when it ends.
  reconnectDelay_ = std::max(std::min(ReconnectInterval, KeepAliveInterval), 1);
  if (*alive && AutoReconnect && wasConnected_) keepAliveTimer_.start(RandomJitteredDelay(reconnectDelay_));
}

void TIPClientBase::DoLinkClosed(int) {}

void TIPClientBase::DropLink(int linkError) {
  if (!Connected()) return;
  linkError_ = linkError;
  socket_.Disconnect();
}

void TIPClientBase::HandleSocketError(int code, const std::string& description) {
  errorFlag_ = true;
  // A send on a link that is not connected (yet) must not end a connect under way.
  if (code == kSocketErrorNotConnected) return;
  linkError_ = code;
  if (connectPending_) {
    socket_.Disconnect();
    EndConnectAttempt();
  }
  WriteLog("!!Error: " + std::to_string(code) + description);
}

void TIPClientBase::HandleDataIn(std::string_view chunk, bool endOfLine) {
  if (receiveBuffer_.size() + chunk.size() > kMaxReceiveBufferSize) {
    receiveBuffer_.clear();
    WriteLog("TIPClientBase message exceeds the receive buffer, link dropped");
    socket_.Disconnect();
    return;
  }
  // A compressed message that arrived in one piece is inflated straight from the stream:
  // the plain copy is ours, so the chunk is no longer needed when the handlers run.
  if (endOfLine && receiveBuffer_.empty() && Compress && !chunk.empty()) {
    DeliverCompressed(chunk);
    return;
  }
  receiveBuffer_.append(chunk);
  if (!endOfLine) return;
  // Taken out of the buffer first: handlers may wait, and the next message then arrives.
  std::string message = std::move(receiveBuffer_);
  receiveBuffer_.clear();
  if (Compress && !message.empty()) {
    DeliverCompressed(message);
    return;
  }
  DoClientRevData(message.data(), static_cast<std::int32_t>(message.size()));
}

void TIPClientBase::DeliverCompressed(std::string_view packed) {
  if (packed == kKeepAlivePayload) return;  // the peer's keep-alive is never compressed
  std::string plain;
  if (!DecompressBytes(packed, plain)) {
    WriteLog("TIPClientBase dropped a message that does not decompress");
    return;
  }
  DoClientRevData(plain.data(), static_cast<std::int32_t>(plain.size()));
}

void TIPClientBase::HandleKeepAlive() {
  keepAliveTimer_.stop();
  const auto alive = alive_;
  if (AutoReconnect && wasConnected_) {
    if (!Connected()) {
      Connect();
      if (!*alive) return;
    } else {
      socket_.Send(std::string(kKeepAlivePayload) + kEndMarker);
    }
  }
  // A link still down retries, a little later each time; a live one gets its keep-alive.
  if (AutoReconnect && wasConnected_ && !Connected()) {
    reconnectDelay_ = reconnectDelay_ >= KeepAliveInterval / 2 ? KeepAliveInterval : reconnectDelay_ * 2;
    keepAliveTimer_.start(RandomJitteredDelay(reconnectDelay_));
    return;
  }
  keepAliveTimer_.start(KeepAliveInterval);
}

bool TIPClientBase::SendPayload(std::string payload) {
  if (Compress && !payload.empty()) {
    payload = CompressBytes(payload);
    if (payload.empty()) return false;
  }
  payload += kEndMarker;
  return socket_.Send(payload);
}

bool TIPClientBase::SendData(const void* data, std::int32_t length) {
  const bool sent = length >= 0 && SendPayload(std::string(static_cast<const char*>(data),
                                                             static_cast<std::size_t>(length)));
  if (!sent) WriteLog("Send Data failed");
  return sent;
}

void TIPClientBase::DoClientRevData(const char* data, std::int32_t length) {
  if (OnRecvData) OnRecvData(this, socket_.Host(), socket_.Port(), data, length);
}

void TIPClientX::DoClientRevData(const char* data, std::int32_t length) {
  if (length < kHeaderSize || !OnRecvDataX) return;
  const auto code = LoadLittleEndian<std::uint16_t>(data);
  try {
    OnRecvDataX(this, SocketHost(), SocketPort(), code, data + kHeaderSize, length - kHeaderSize);
  } catch (...) {
    WriteLog("TIPClientX.DoClientRevData Failed");
  }
}
