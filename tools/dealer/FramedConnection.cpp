#include "FramedConnection.h"

#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"

namespace {

// Reads per readyRead are bounded so one busy client cannot starve the others.
constexpr qint64 kReadChunk = 256 * 1024;
constexpr std::string_view kKeepAlive = "\r";

}  // namespace

std::string FramePayload(std::string_view payload, bool compress) {
  std::string frame = compress && !payload.empty() ? CompressBytes(payload) : std::string(payload);
  frame += kFrameEndMarker;
  return frame;
}

bool TFrameSplitter::Feed(std::string_view bytes, const std::function<void(std::string_view frame)>& onFrame) {
  buffer_.append(bytes);
  for (;;) {
    const std::size_t from = head_ + scanned_;
    const std::size_t at = buffer_.find(kFrameEndMarker, from);
    if (at == std::string::npos) {
      // The tail may hold the start of a marker: rescan it next time.
      const std::size_t pending = buffer_.size() - head_;
      scanned_ = pending >= kFrameEndMarker.size() ? pending - (kFrameEndMarker.size() - 1) : 0;
      break;
    }
    const std::string_view frame(buffer_.data() + head_, at - head_);
    head_ = at + kFrameEndMarker.size();
    scanned_ = 0;
    onFrame(frame);
  }
  if (head_ > 0 && (head_ == buffer_.size() || head_ > buffer_.size() / 2)) {
    buffer_.erase(0, head_);
    head_ = 0;
  }
  return buffer_.size() - head_ <= maxFrameSize_;
}

TFramedConnection::TFramedConnection(QTcpSocket* socket, bool compress, QObject* parent)
    : QObject(parent), socket_(socket), compress_(compress) {
  socket_->setParent(this);
  connect(socket_, &QTcpSocket::readyRead, this, &TFramedConnection::HandleReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &TFramedConnection::HandleDisconnected);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (error != QAbstractSocket::RemoteHostClosedError) HandleDisconnected();
  });
}

TFramedConnection::~TFramedConnection() {
  OnClosed = nullptr;
  socket_->disconnect(this);
}

bool TFramedConnection::Connected() const {
  return !closed_ && socket_->state() == QAbstractSocket::ConnectedState;
}

qint64 TFramedConnection::Backlog() const { return socket_->bytesToWrite(); }

std::string TFramedConnection::PeerText() const {
  return socket_->peerAddress().toString().toStdString() + ":" + std::to_string(socket_->peerPort());
}

bool TFramedConnection::Send(std::string_view payload) { return SendFramed(FramePayload(payload, compress_)); }

bool TFramedConnection::SendFramed(std::string_view frame) {
  if (!Connected()) return false;
  return socket_->write(frame.data(), static_cast<qint64>(frame.size())) == static_cast<qint64>(frame.size());
}

void TFramedConnection::Close() {
  if (closed_) return;
  socket_->abort();
  HandleDisconnected();
}

void TFramedConnection::HandleReadyRead() {
  char chunk[16 * 1024];
  qint64 total = 0;
  while (!closed_ && total < kReadChunk) {
    const qint64 read = socket_->read(chunk, sizeof chunk);
    if (read <= 0) break;
    total += read;
    const bool fits = splitter_.Feed(std::string_view(chunk, static_cast<std::size_t>(read)),
                                     [this](std::string_view frame) {
      if (closed_ || frame == kKeepAlive) return;
      std::string payload;
      if (!compress_ || frame.empty()) {
        payload.assign(frame);
      } else if (!DecompressBytes(frame, payload)) {
        WriteLog("Dropped a message that does not inflate from " + PeerText());
        return;
      }
      if (OnMessage) OnMessage(this, payload);
    });
    if (!fits) {
      WriteLog("Dropped a client whose message exceeds the size limit: " + PeerText());
      Close();
    }
  }
  // Whatever is left is read on the next turn of the event loop.
  if (!closed_ && socket_->bytesAvailable() > 0) {
    QMetaObject::invokeMethod(this, &TFramedConnection::HandleReadyRead, Qt::QueuedConnection);
  }
}

void TFramedConnection::HandleDisconnected() {
  if (closed_) return;
  closed_ = true;
  if (OnClosed) OnClosed(this);
  deleteLater();
}
