/*
 * Wraps one accepted TCP socket as a message connection. Incoming bytes are read in bounded turns
 * into a TFrameReader, and each complete message is passed to OnMessage. Outgoing payloads are
 * framed and written unless the client's unread backlog is too large. Every way of ending the
 * connection (peer close, socket error, oversize input, slow reader or Close) goes through
 * HandleDisconnected. The closed_ flag makes that run once: it fires OnClosed and schedules
 * deletion.
 */
#include "FramedConnection.h"

#include "core/USysDebugLog.h"

TFramedConnection::TFramedConnection(QTcpSocket* socket, bool compress, QObject* parent)
    : QObject(parent), socket_(socket), compress_(compress), reader_(compress) {
  // Making the socket a child of this object means it is deleted together with the connection.
  socket_->setParent(this);
  // Capping Qt's read buffer leaves any surplus in the kernel, which is what keeps input bounded
  // to about kReadAhead.
  socket_->setReadBufferSize(kReadAhead);
  // Answers and pushes go out at once, not held back by Nagle until the terminal's delayed ACK.
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connect(socket_, &QTcpSocket::readyRead, this, &TFramedConnection::HandleReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &TFramedConnection::HandleDisconnected);
  // A remote close is left to the disconnected signal. Any other error ends the connection here,
  // and the closed_ guard makes a second call harmless.
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (error != QAbstractSocket::RemoteHostClosedError) HandleDisconnected();
  });
}

TFramedConnection::~TFramedConnection() {
  // Clearing the callback and the signal links stops a late signal or close from reaching an owner
  // while this object is being destroyed.
  OnClosed = nullptr;
  socket_->disconnect(this);
}

bool TFramedConnection::Connected() const {
  return !closed_ && socket_->state() == QAbstractSocket::ConnectedState;
}

qint64 TFramedConnection::Backlog() const { return socket_->bytesToWrite(); }

qint64 TFramedConnection::BufferedInput() const {
  return socket_->bytesAvailable() + static_cast<qint64>(reader_.Buffered());
}

std::string TFramedConnection::PeerText() const {
  return socket_->peerAddress().toString().toStdString() + ":" + std::to_string(socket_->peerPort());
}

bool TFramedConnection::Send(std::string_view payload) { return SendFramed(EncodeFrame(payload, compress_)); }

bool TFramedConnection::SendFramed(std::string_view frame) {
  if (!Connected()) return false;
  // The backlog is checked before writing, so a client that has stopped reading is dropped instead
  // of growing the queue without limit.
  if (Backlog() > kMaxQueuedOutput) {
    WriteLog("Dropped a client that does not read what is sent to it: " + PeerText());
    Close();
    return false;
  }
  return socket_->write(frame.data(), static_cast<qint64>(frame.size())) == static_cast<qint64>(frame.size());
}

void TFramedConnection::Close() {
  if (closed_) return;
  // abort may itself emit disconnected. Whichever call of HandleDisconnected comes first does the
  // work, and the other returns at once.
  socket_->abort();
  HandleDisconnected();
}

void TFramedConnection::HandleReadyRead() {
  char chunk[16 * 1024];
  qint64 total = 0;
  // One turn handles at most the read-ahead, so one busy client cannot starve the others.
  while (!closed_ && total < kReadAhead) {
    const qint64 read = socket_->read(chunk, sizeof chunk);
    if (read <= 0) break;
    total += read;
    reader_.Append(std::string_view(chunk, static_cast<std::size_t>(read)));
    std::string payload;
    for (;;) {
      const TFrameReader::TStatus status = reader_.Next(payload);
      if (status == TFrameReader::TStatus::NeedMore) break;
      // After Close, closed_ is set, so both this loop and the outer loop stop reading.
      if (status == TFrameReader::TStatus::Overflow) {
        WriteLog("Dropped a client whose message exceeds the size limit: " + PeerText());
        Close();
        break;
      }
      // A malformed message is only skipped. The loop goes on to the next frame of the same
      // client.
      if (status == TFrameReader::TStatus::Malformed) WriteLog("Dropped a message that does not inflate from " + PeerText());
      if (status == TFrameReader::TStatus::Message && OnMessage) OnMessage(this, payload);
      // OnMessage can close this connection, for example when its reply pushes the backlog over
      // the limit, so the loop checks again before handling more.
      if (closed_) break;
    }
  }
  // Whatever is left is read on the next turn of the event loop.
  if (!closed_ && socket_->bytesAvailable() > 0) {
    // readyRead is not emitted again for data that is already buffered. Posting another turn makes
    // sure the rest is handled without waiting for new bytes.
    QMetaObject::invokeMethod(this, &TFramedConnection::HandleReadyRead, Qt::QueuedConnection);
  }
}

void TFramedConnection::HandleDisconnected() {
  if (closed_) return;
  closed_ = true;
  if (OnClosed) OnClosed(this);
  // Deletion is deferred because this often runs inside a signal or callback of this object.
  deleteLater();
}
