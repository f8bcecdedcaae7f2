/*
 * Wraps one terminal socket, which it owns as a Qt child, cutting the incoming bytes into frames
 * and handing each request to OnRequest. Close is a graceful close that flushes queued output.
 * Drop aborts and runs the close handling at once. The closed_ flag makes OnClosed fire once, and
 * deleteLater defers deletion, so callers up the stack may still touch the session.
 */
#include "TradeSession.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "core/USysDebugLog.h"

TTradeSession::TTradeSession(QTcpSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
  socket_->setParent(this);
  socket_->setReadBufferSize(64 * 1024);
  connect(socket_, &QTcpSocket::readyRead, this, [this] { ReadAvailable(); });
  connect(socket_, &QTcpSocket::disconnected, this, [this] { HandleDisconnected(); });
}

TTradeSession::~TTradeSession() { socket_->disconnect(this); }

std::string TTradeSession::PeerAddress() const { return socket_->peerAddress().toString().toStdString(); }

void TTradeSession::SendResponse(std::uint32_t id, std::uint16_t code, std::string_view body) {
  if (closing_) return;
  // A peer whose unsent output passes kMaxQueuedOutput is dropped instead of queuing more.
  if (socket_->bytesToWrite() > kMaxQueuedOutput) {
    Drop("does not read what is sent to it");
    return;
  }
  const std::string frame = EncodeFrame(TradingPayload(id, code, body));
  socket_->write(frame.data(), static_cast<qint64>(frame.size()));
}

void TTradeSession::Close() {
  if (closing_) return;
  closing_ = true;
  socket_->disconnectFromHost();  // sends what is queued first
}

void TTradeSession::Drop(const std::string& reason) {
  WriteLog("Trade client " + PeerAddress() + " dropped: " + reason);
  closing_ = true;
  // Drop calls the close handling itself after abort, so the server forgets the session right
  // away; closed_ makes a later disconnected signal a no-op.
  socket_->abort();
  HandleDisconnected();
}

void TTradeSession::HandleDisconnected() {
  if (closed_) return;
  closed_ = true;
  closing_ = true;
  if (OnClosed) OnClosed(*this);
  deleteLater();
}

void TTradeSession::ReadAvailable() {
  while (!closing_ && socket_->bytesAvailable() > 0) {
    char chunk[16 * 1024];
    const qint64 got = socket_->read(chunk, sizeof chunk);
    if (got <= 0) break;
    reader_.Append(std::string_view(chunk, static_cast<std::size_t>(got)));
    std::string payload;
    for (;;) {
      const TFrameReader::TStatus status = reader_.Next(payload);
      if (status == TFrameReader::TStatus::NeedMore) break;
      if (status == TFrameReader::TStatus::Overflow) {
        Drop("message too long");
        return;
      }
      if (status == TFrameReader::TStatus::Malformed) {
        WriteLog("Trade client " + PeerAddress() + ": dropped a message that does not decompress");
        // A frame that fails to decompress is skipped, and reading carries on with the next one.
        continue;
      }
      if (status == TFrameReader::TStatus::Skipped) continue;
      if (payload.size() < static_cast<std::size_t>(kTradingHeaderSize)) {
        WriteLog("Trade client " + PeerAddress() + ": dropped a message without a header");
        continue;
      }
      if (OnRequest) {
        const TTradingHeader header = LoadTradingHeader(payload.data());
        OnRequest(*this, header.Id, header.Code, std::string_view(payload).substr(kTradingHeaderSize));
      }
      // A handler may close or drop this session, so reading stops at once; the object stays valid
      // until deleteLater runs.
      if (closing_) return;
    }
  }
}
