#pragma once
// The server side of the framed link: one accepted client connection that splits what it
// receives at "SendOK", inflates each message and hands it on, and frames what it sends.
// Shared by every port of the dealer that speaks the link (chart data, quotes). What a client
// can make the dealer hold is bounded both ways: input is taken from the kernel only about
// kReadAhead ahead of what has been handled, so a flood waits in TCP's window, and a client
// that leaves more than kMaxQueuedOutput unread is dropped.
#include <QObject>
#include <QTcpSocket>
#include <functional>
#include <string>
#include <string_view>

#include "TradeWire.h"

// Received bytes held at most beyond the message being assembled.
inline constexpr qint64 kReadAhead = 256 * 1024;

class TFramedConnection : public QObject {
 public:
  // Takes ownership of the connected socket.
  TFramedConnection(QTcpSocket* socket, bool compress, QObject* parent = nullptr);
  ~TFramedConnection() override;

  // One message, inflated; keep-alives (a lone carriage return) are not passed on. Messages
  // that do not inflate are dropped with a log line; a client that sends more than
  // kMaxClientFrameSize without an end marker is dropped.
  std::function<void(TFramedConnection* sender, const std::string& payload)> OnMessage;
  // The peer went away or was dropped; the connection deletes itself later.
  std::function<void(TFramedConnection* sender)> OnClosed;

  bool Compress() const { return compress_; }
  // Frames and queues one payload; false when not connected, or when the client already has
  // more than kMaxQueuedOutput unread: it is then dropped (OnClosed follows).
  bool Send(std::string_view payload);
  // Queues bytes already framed (one frame built once for many clients), as Send does.
  bool SendFramed(std::string_view frame);
  // Bytes queued and not yet written: lets senders skip a client that does not keep up.
  qint64 Backlog() const;
  // Bytes received and not handled yet: read from the kernel or part of an unfinished message.
  qint64 BufferedInput() const;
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
  TFrameReader reader_;
};
