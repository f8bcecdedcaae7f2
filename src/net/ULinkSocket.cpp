/*
 * Drives one QTcpSocket for a framed link. Connect resolves the name first when SOCKS 4 needs an
 * IPv4 address, then opens TCP to the target or to the proxy; when a TProxyHandshake is present,
 * it consumes the proxy's bytes before ReportConnected fires. Every socket signal becomes a queued
 * action through Post, tagged with session_, so the increment in Disconnect silences whatever the
 * old connection still had queued. Received bytes collect in pending_, and SplitLines hands them
 * to OnDataIn at each end marker or in pieces.
 */
#include "net/ULinkSocket.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <algorithm>
#include <utility>

namespace {

// Proxy-side variants share the code of their direct counterpart; any error not listed becomes
// kSocketErrorNetworkDown.
int ErrorCode(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError: return kSocketErrorConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::ProxyConnectionClosedError: return kSocketErrorConnectionReset;
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError: return kSocketErrorHostNotFound;
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::ProxyAuthenticationRequiredError: return kSocketErrorAccess;
    case QAbstractSocket::SocketResourceError: return kSocketErrorNoBuffers;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError: return kSocketErrorTimedOut;
    default: return kSocketErrorNetworkDown;
  }
}

int ErrorCode(TProxyHandshake::TFailure failure) {
  return failure == TProxyHandshake::TFailure::AuthenticationFailed ? kSocketErrorAccess
                                                                      : kSocketErrorConnectionRefused;
}

}  // namespace

TLinkSocket::TLinkSocket() {
  // Proxies are spoken by us; the system's proxy settings must not interfere.
  socket_.setProxy(QNetworkProxy::NoProxy);
  QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { HandleTcpConnected(); });
  QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
    if (readScheduled_) return;
    readScheduled_ = true;
    Post([this] { ProcessIncoming(); });
  });
  QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] {
    Post([this] {
      // Both are copied before ProcessIncoming because a data handler may destroy this object or
      // reconnect it; Disconnect runs only if neither happened.
      const auto alive = alive_;
      const unsigned session = session_;
      ProcessIncoming();  // what arrived before the close still counts
      if (*alive && session == session_) Disconnect();
    });
  });
  QObject::connect(&socket_, &QAbstractSocket::errorOccurred, &socket_,
                   [this](QAbstractSocket::SocketError error) {
                     HandleTcpError(error, socket_.errorString());
                   });
}

TLinkSocket::~TLinkSocket() {
  *alive_ = false;
  OnConnected = nullptr;
  OnDisconnected = nullptr;
  OnDataIn = nullptr;
  OnError = nullptr;
  socket_.abort();
}

// The action runs later from the event loop and is dropped if session_ changed meanwhile: an error
// posted under session 3 is ignored once Disconnect moved to session 4.
void TLinkSocket::Post(std::function<void()> action) {
  QMetaObject::invokeMethod(
      &socket_,
      [this, session = session_, action = std::move(action)] {
        if (session == session_) action();
      },
      Qt::QueuedConnection);
}

void TLinkSocket::Connect(const TLinkEndpoint& endpoint) {
  Disconnect();
  endpoint_ = endpoint;
  const QString host = QString::fromStdString(endpoint_.Host);
  if (endpoint_.FirewallType != TFirewallType::Socks4 ||
      QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol) {
    StartConnecting(endpoint_.Host);
    return;
  }
  // SOCKS 4 carries only IPv4 addresses: the name is resolved here.
  const unsigned session = session_;
  // A result arriving after another Connect or Disconnect is ignored. The first IPv4 address is
  // used, and a name with only IPv6 addresses ends in kSocketErrorHostNotFound.
  QHostInfo::lookupHost(host, &socket_, [this, session](const QHostInfo& info) {
    if (session != session_) return;
    for (const QHostAddress& address : info.addresses()) {
      if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        StartConnecting(address.toString().toStdString());
        return;
      }
    }
    ReportError(kSocketErrorHostNotFound, "Host not found: " + endpoint_.Host);
  });
}

void TLinkSocket::StartConnecting(const std::string& targetHost) {
  if (endpoint_.FirewallType == TFirewallType::None) {
    socket_.connectToHost(QString::fromStdString(targetHost), endpoint_.Port);
    return;
  }
  // The TCP connection goes to the proxy, while the handshake carries the real target (possibly
  // the address resolved above) and its port.
  handshake_ = std::make_unique<TProxyHandshake>(endpoint_.FirewallType, targetHost, endpoint_.Port,
                                                 endpoint_.FirewallUser, endpoint_.FirewallPassword);
  socket_.connectToHost(QString::fromStdString(endpoint_.FirewallHost), endpoint_.FirewallPort);
}

void TLinkSocket::HandleTcpConnected() {
  // Requests and answers are small and wait on each other: no Nagle delay behind an unacknowledged push.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  if (!handshake_) {
    Post([this] { ReportConnected(); });
    return;
  }
  // Start can fail before any byte is exchanged; the queued RunHandshake then sees Failed,
  // disconnects and raises the error outside the signal.
  const std::string greeting = handshake_->Start();
  if (handshake_->State() == TProxyHandshake::TState::Failed) {
    Post([this] { RunHandshake(); });
    return;
  }
  socket_.write(greeting.data(), static_cast<qint64>(greeting.size()));
}

void TLinkSocket::HandleTcpError(QAbstractSocket::SocketError error, const QString& text) {
  Post([this, code = ErrorCode(error), description = text.toStdString()] {
    ReportError(code, description);
  });
}

void TLinkSocket::ReportConnected() {
  connected_ = true;
  if (OnConnected) OnConnected();
}

void TLinkSocket::ReportError(int code, const std::string& description) {
  if (OnError) OnError(code, description);
}

void TLinkSocket::Disconnect() {
  const bool wasConnected = connected_;
  socket_.abort();  // signals raised in here are posted under the old session and dropped
  ++session_;
  handshake_.reset();
  pending_.clear();
  head_ = 0;
  scanned_ = 0;
  connected_ = false;
  readScheduled_ = false;
  // This is raised last, after all state is reset, so a handler may call Connect again at once.
  if (wasConnected && OnDisconnected) OnDisconnected();
}

bool TLinkSocket::Connected() const {
  // connected_ turns true only after the handshake, and the socket state catches a close whose
  // queued handling has not run yet.
  return connected_ && socket_.state() == QAbstractSocket::ConnectedState;
}

bool TLinkSocket::Send(std::string_view bytes) {
  if (!Connected()) {
    ReportError(kSocketErrorNotConnected, "Socket is not connected");
    return false;
  }
  return socket_.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

void TLinkSocket::ProcessIncoming() {
  readScheduled_ = false;
  // Read straight behind what is pending, without an intermediate buffer.
  const qint64 available = socket_.bytesAvailable();
  if (available > 0) {
    const std::size_t held = pending_.size();
    // Example: 10 bytes held and 6 available grow pending_ to 16; a read of 4 trims it to 14, and
    // a failed read (-1) trims it back to 10.
    pending_.resize(held + static_cast<std::size_t>(available));
    const qint64 read = socket_.read(pending_.data() + held, available);
    pending_.resize(held + static_cast<std::size_t>(std::max<qint64>(read, 0)));
  }
  // While a handshake runs the bytes belong to the proxy; whatever follows a finished handshake
  // stays in pending_ and is split in this same round.
  if (handshake_ && !RunHandshake()) return;
  SplitLines();
}

// Returns true when the stream is free for the target's bytes.
bool TLinkSocket::RunHandshake() {
  std::string reply;
  const TProxyHandshake::TState state = handshake_->Feed(pending_, reply);
  if (!reply.empty()) socket_.write(reply.data(), static_cast<qint64>(reply.size()));
  if (state == TProxyHandshake::TState::Running) return false;
  if (state == TProxyHandshake::TState::Failed) {
    const int code = ErrorCode(handshake_->Failure());
    const std::string description = "Proxy: " + handshake_->ErrorText();
    Disconnect();
    ReportError(code, description);
    return false;
  }
  handshake_.reset();
  const auto alive = alive_;
  const unsigned session = session_;
  ReportConnected();
  // ReportConnected may destroy or reconnect the socket; false then keeps ProcessIncoming from
  // splitting lines for a session that is gone.
  return *alive && session == session_;
}

void TLinkSocket::SplitLines() {
  const auto alive = alive_;
  const unsigned session = session_;
  const std::string marker = endpoint_.EndMarker;
  // keep is the count of tail bytes that could begin a marker without completing it: with the
  // marker "\r\n", one byte is held back.
  const std::size_t keep = marker.empty() ? 0 : marker.size() - 1;
  // Handlers may wait in nested loops that read more: positions are re-read every round.
  while (*alive && session == session_ && head_ < pending_.size()) {
    const std::size_t available = pending_.size() - head_;
    const std::size_t found =
        marker.empty() ? std::string::npos : pending_.find(marker, head_ + scanned_);
    if (found != std::string::npos) {
      const std::string_view chunk(pending_.data() + head_, found - head_);
      head_ = found + marker.size();
      scanned_ = 0;
      if (OnDataIn) OnDataIn(chunk, true);
      continue;
    }
    // Up to kLineBufferSize bytes wait for more data; beyond that the line goes out in pieces with
    // endOfLine false. Without a marker, everything is handed on at once because keep is 0.
    if (!marker.empty() && available <= kLineBufferSize) {
      // The tail may hold the start of a marker.
      scanned_ = available > keep ? available - keep : 0;
      break;
    }
    const std::string_view chunk(pending_.data() + head_, available - keep);
    head_ += chunk.size();
    scanned_ = 0;
    if (OnDataIn) OnDataIn(chunk, false);
  }
  // Consumed bytes are erased once, after the loop, because the chunks given to OnDataIn point
  // into pending_; if the object is gone, nothing is touched.
  if (!*alive || head_ == 0) return;
  pending_.erase(0, head_);
  head_ = 0;
}
