#pragma once
// The TCP client under a framed link: connects directly or through a proxy, splits the
// incoming stream at an end marker and reports connected, disconnected, data-in and error
// events to its one owner. Every event is raised from the event loop and never from inside
// QTcpSocket's own signals, so handlers may wait in nested event loops (QTcpSocket does not
// emit readyRead again while a readyRead handler is still running).
#include <QTcpSocket>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/UProxyHandshake.h"

// Error codes of the error event, numbered like the classic socket error codes.
constexpr int kSocketErrorAccess = 10013;
constexpr int kSocketErrorNetworkDown = 10050;
constexpr int kSocketErrorConnectionReset = 10054;
constexpr int kSocketErrorNoBuffers = 10055;
constexpr int kSocketErrorNotConnected = 10057;
constexpr int kSocketErrorTimedOut = 10060;
constexpr int kSocketErrorConnectionRefused = 10061;
constexpr int kSocketErrorHostNotFound = 11001;

// Where a line without the end marker is handed on in pieces.
constexpr std::size_t kLineBufferSize = 64 * 1024;

struct TLinkEndpoint {
  std::string Host;
  std::uint16_t Port = 0;
  TFirewallType FirewallType = TFirewallType::None;
  std::string FirewallHost;
  std::uint16_t FirewallPort = 0;
  std::string FirewallUser;
  std::string FirewallPassword;
  std::string EndMarker;
};

class TLinkSocket {
 public:
  TLinkSocket();
  ~TLinkSocket();
  TLinkSocket(const TLinkSocket&) = delete;
  TLinkSocket& operator=(const TLinkSocket&) = delete;

  // Raised once the target is reachable (after the proxy handshake, if any).
  std::function<void()> OnConnected;
  // Raised when a connected socket stops being connected, for whatever reason.
  std::function<void()> OnDisconnected;
  // A piece of the stream. endOfLine: the end marker followed it (the marker is not part of
  // the chunk). The chunk is valid only until the handler returns or waits.
  std::function<void(std::string_view chunk, bool endOfLine)> OnDataIn;
  std::function<void(int code, const std::string& description)> OnError;

  // Starts connecting (asynchronously); any previous connection is dropped first.
  void Connect(const TLinkEndpoint& endpoint);
  // Drops the connection or the attempt at once; raises OnDisconnected when it was connected.
  void Disconnect();
  bool Connected() const;
  // Queues the bytes for sending; false (and error kSocketErrorNotConnected) when not connected.
  bool Send(std::string_view bytes);

  // The target as last given to Connect.
  const std::string& Host() const { return endpoint_.Host; }
  int Port() const { return endpoint_.Port; }

 private:
  void Post(std::function<void()> action);
  void StartConnecting(const std::string& targetHost);
  void HandleTcpConnected();
  void HandleTcpError(QAbstractSocket::SocketError error, const QString& text);
  void ReportConnected();
  void ReportError(int code, const std::string& description);
  void ProcessIncoming();
  bool RunHandshake();
  void SplitLines();

  QTcpSocket socket_;
  TLinkEndpoint endpoint_;
  std::unique_ptr<TProxyHandshake> handshake_;
  std::string pending_;        // received bytes not yet handed on, from head_
  std::size_t head_ = 0;
  std::size_t scanned_ = 0;    // bytes after head_ known to hold no complete marker
  bool connected_ = false;
  bool readScheduled_ = false;
  // Bumped whenever the connection is dropped, so events of an old connection are ignored.
  unsigned session_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
