#pragma once
// The framed TCP link every server connection uses: messages closed by "SendOK", each payload
// optionally zlib-compressed, a connect that waits up to 5 s while the event loop runs, and a
// keep-alive timer that also reconnects a dropped link. TIPClientX adds a 5-byte header with a
// message code. Everything runs on the GUI thread.
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/ULinkSocket.h"
#include "net/UProxyHandshake.h"

class TNestedWait;

// The message terminator.
inline constexpr char kEndMarker[] = "SendOK";
// How long a connect may take, and the keep-alive period.
constexpr int kConnectTimeOutMs = 5000;
constexpr int kKeepAliveIntervalMs = 5000;
// How soon a dropped link first tries again, so a restarted server is found at once rather
// than at the next keep-alive tick; each failed try doubles the wait up to the keep-alive
// period, so a server that stays away is not hammered.
constexpr int kReconnectIntervalMs = 500;
// Each retry wait is drawn within this fraction either side of its nominal value, so many
// terminals dropped at once by a restarting server do not all come back in the same instant.
constexpr double kReconnectJitter = 0.25;

// The wait before a retry: delayMs moved by (unit * 2 - 1) * kReconnectJitter of itself,
// unit in [0, 1); at least 1 ms.
int JitteredDelay(int delayMs, double unit);
// Largest message (as it travels, before decompression) the link accepts; a peer that goes
// past it without an end marker is disconnected.
constexpr std::size_t kMaxReceiveBufferSize = 16u * 1024u * 1024u;
// The keep-alive payload: one carriage return.
inline constexpr char kKeepAlivePayload[] = "\r";

class TIPClientBase {
 public:
  using TLinkEvent = std::function<void(TIPClientBase* sender, const std::string& host, int port)>;
  using TRecvDataEvent = std::function<void(TIPClientBase* sender, const std::string& host, int port,
                                            const char* data, std::int32_t length)>;

  TIPClientBase();
  virtual ~TIPClientBase();
  TIPClientBase(const TIPClientBase&) = delete;
  TIPClientBase& operator=(const TIPClientBase&) = delete;

  // Set by the owner before connecting.
  bool Compress = false;
  bool AutoReconnect = false;
  TFirewallType FirewallType = TFirewallType::None;
  std::int32_t FirewallPort = 0;
  std::string FirewallUser;
  std::string FirewallPassword;
  std::string FirewallHost;
  std::int32_t RemotePort = 0;
  std::string RemoteHost;
  // The connect wait and the keep-alive period; the defaults are the link's, tests shorten them.
  int ConnectTimeOut = kConnectTimeOutMs;
  int KeepAliveInterval = kKeepAliveIntervalMs;
  int ReconnectInterval = kReconnectIntervalMs;

  // Raised once per successful connect or reconnect, after OnReconnected.
  TLinkEvent OnConnected;
  TLinkEvent OnDisconnected;
  // The state of a link that was connected, for the terminal's connection display: dropped by
  // the peer or the network (never by SetActive(false)), a reconnect attempt starting (the
  // keep-alive timer or a request), and that attempt succeeding (raised before OnConnected).
  TLinkEvent OnLinkDropped;
  TLinkEvent OnReconnecting;
  TLinkEvent OnReconnected;
  // One complete message, after decompression. The data is valid only during the call.
  TRecvDataEvent OnRecvData;

  bool Connected() const;
  // Set by a successful connect, cleared by SetActive(false); a drop leaves it set.
  bool WasConnected() const { return wasConnected_; }
  // Counts the connect attempts: a handler that waited can tell whether the link is still on
  // the connection it started with.
  unsigned ConnectionNumber() const { return connectionNumber_; }
  // Set by a socket error, cleared at the start of each connect.
  bool ErrorFlag() const { return errorFlag_; }
  // The code of that error (kSocketError...), 0 when none.
  int LinkError() const { return linkError_; }
  bool KeepAliveRunning() const { return keepAliveTimer_.isActive(); }

  // Connects (waiting up to ConnectTimeOut with the event loop running) or disconnects;
  // nothing happens when the link is already in the requested state.
  void SetActive(bool active);
  // Frames and sends one payload; false (and a log line) when the socket refuses it.
  bool SendData(const void* data, std::int32_t length);
  // Ends the connection as a peer's drop would, with that error for whatever waits on it:
  // OnLinkDropped follows and, with AutoReconnect, a retry on a fresh connection. Nothing
  // happens when not connected.
  void DropLink(int linkError);

 protected:
  // One complete message; raises OnRecvData.
  virtual void DoClientRevData(const char* data, std::int32_t length);
  // The connection ended (dropped, closed or replaced) before OnDisconnected is raised; nothing
  // more will arrive on it. linkError: kSocketErrorNotConnected when closed by SetActive(false),
  // else the socket's error, kSocketErrorConnectionReset when the socket reported none.
  virtual void DoLinkClosed(int linkError);
  // Compresses when Compress is set, appends the end marker and hands the frame to the socket.
  bool SendPayload(std::string payload);
  // The target the socket was last connected to.
  const std::string& SocketHost() const { return socket_.Host(); }
  int SocketPort() const { return socket_.Port(); }
  // Cleared when the link is destroyed; waits check it before touching the link again.
  std::shared_ptr<bool> Alive() const { return alive_; }

 private:
  void Connect();
  void EndConnectAttempt();
  void RaiseConnected();
  void Raise(const TLinkEvent& event);
  void HandleSocketConnected();
  void HandleSocketDisconnected();
  void HandleSocketError(int code, const std::string& description);
  void HandleDataIn(std::string_view chunk, bool endOfLine);
  // Inflates one message and raises it; a keep-alive or a message that does not inflate is
  // dropped.
  void DeliverCompressed(std::string_view packed);
  void HandleKeepAlive();

  TLinkSocket socket_;
  std::string receiveBuffer_;
  QTimer keepAliveTimer_;
  QTimer connectTimer_;
  bool connectPending_ = false;
  std::vector<TNestedWait*> connectWaits_;
  bool wasConnected_ = false;
  unsigned connectionNumber_ = 0;
  // Set when OnConnected was raised for the current socket connection: the socket's
  // notification and the end of every wait on the connect may each want to raise it.
  bool connectAnnounced_ = false;
  // The wait before the next retry of a dropped link.
  int reconnectDelay_ = kReconnectIntervalMs;
  bool errorFlag_ = false;
  int linkError_ = 0;
  bool closing_ = false;  // within SetActive(false)
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The quote connection's link: every message starts with a code (2 bytes), two bytes and one
// byte the client does not interpret, then the body.
class TIPClientX : public TIPClientBase {
 public:
  using TRecvDataXEvent = std::function<void(TIPClientX* sender, const std::string& host, int port,
                                             std::uint16_t code, const char* body, std::int32_t length)>;
  static constexpr std::int32_t kHeaderSize = 5;

  TRecvDataXEvent OnRecvDataX;

 protected:
  void DoClientRevData(const char* data, std::int32_t length) override;
};
