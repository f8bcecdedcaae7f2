#pragma once
// The server side of the framed link: one accepted client connection that splits what it
// receives at "SendOK", inflates each message and hands it on, and frames what it sends.
// Shared by every port of the dealer that speaks the link (trading, quotes, chart data).
#include <QObject>
#include <QTcpSocket>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The message terminator and the largest message accepted before its terminator arrives.
inline constexpr std::string_view kFrameEndMarker = "SendOK";
constexpr std::size_t kMaxFrameSize = 16u * 1024u * 1024u;

// A payload as it travels: compressed when asked (an empty payload never is), then the marker.
std::string FramePayload(std::string_view payload, bool compress);

// Cuts a byte stream into messages at the marker; bounded.
class TFrameSplitter {
 public:
  explicit TFrameSplitter(std::size_t maxFrameSize = kMaxFrameSize) : maxFrameSize_(maxFrameSize) {}
  // Appends the bytes and calls onFrame for every complete message, marker removed. False
  // when the unfinished message has grown past the bound (the stream is then unusable).
  bool Feed(std::string_view bytes, const std::function<void(std::string_view frame)>& onFrame);
  std::size_t Buffered() const { return buffer_.size() - head_; }

 private:
  std::size_t maxFrameSize_;
  std::string buffer_;
  std::size_t head_ = 0;     // start of the unfinished message
  std::size_t scanned_ = 0;  // bytes after head_ known to hold no complete marker
};

class TFramedConnection : public QObject {
 public:
  // Takes ownership of the connected socket.
  TFramedConnection(QTcpSocket* socket, bool compress, QObject* parent = nullptr);
  ~TFramedConnection() override;

  // One message, inflated; keep-alives (a lone carriage return) are not passed on. Messages
  // that do not inflate are dropped with a log line.
  std::function<void(TFramedConnection* sender, const std::string& payload)> OnMessage;
  // The peer went away or was dropped; the connection deletes itself later.
  std::function<void(TFramedConnection* sender)> OnClosed;

  bool Compress() const { return compress_; }
  // Frames and queues one payload; false when not connected.
  bool Send(std::string_view payload);
  // Queues bytes already framed (one frame built once for many clients).
  bool SendFramed(std::string_view frame);
  // Bytes queued and not yet written: lets senders skip a client that does not keep up.
  qint64 Backlog() const;
  bool Connected() const;
  std::string PeerText() const;
  // Drops the connection; OnClosed follows.
  void Close();

 private:
  void HandleReadyRead();
  void HandleDisconnected();

  QTcpSocket* socket_;
  bool compress_;
  bool closed_ = false;
  TFrameSplitter splitter_;
};
