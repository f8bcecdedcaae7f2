#pragma once
// A minimal HTTP/1.1 server for the loopback web port: the news feeds, the dealer's pages and
// scenario control. One request per connection (answered with "Connection: close"); request
// heads and bodies are bounded, malformed requests get 400 and the connection is closed.
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ScenarioControl.h"

class QTcpSocket;
class TMarketPrices;

constexpr std::size_t kMaxHttpHeadSize = 16 * 1024;
constexpr std::size_t kMaxHttpBodySize = 64 * 1024;
// Connections served at once. When all are taken, the one that has waited longest without
// sending a whole request is closed to make room, so slow clients never lock out real requests.
constexpr int kMaxHttpConnections = 64;
// A connection that has not sent a whole request by then is closed.
constexpr int kHttpRequestTimeOutMs = 10000;

struct THttpRequest {
  std::string Method;
  std::string Path;   // percent-decoded, without the query
  std::string Query;  // as sent, after "?"
  std::string ContentType;
  std::string Body;
};

struct THttpResponse {
  int Status = 200;
  std::string ContentType = "text/plain; charset=utf-8";
  std::string Body;
  std::string Allow;  // for 405
};

// Reads one request from a byte stream, within the bounds above.
class THttpRequestParser {
 public:
  enum class TState { NeedMore, Done, Bad };
  TState Feed(std::string_view bytes);
  const THttpRequest& Request() const { return request_; }
  // For Bad: the status to answer (400, 413, 501, 505) and why.
  int ErrorStatus() const { return errorStatus_; }
  const std::string& ErrorText() const { return errorText_; }

 private:
  TState Fail(int status, std::string text);
  TState ParseHead(std::string_view head);

  std::string buffer_;
  bool headDone_ = false;
  std::size_t bodyLength_ = 0;
  THttpRequest request_;
  TState state_ = TState::NeedMore;
  int errorStatus_ = 0;
  std::string errorText_;
};

// The whole response as it travels.
std::string EncodeHttpResponse(const THttpResponse& response, bool withBody = true);
// "a=1&b=x+y" → pairs, "+" as blank and percent escapes decoded.
TScenarioParams ParseFormText(std::string_view text);

class THttpServer : public QObject {
 public:
  THttpServer(TMarketPrices& prices, TScenarioControl& scenario, QObject* parent = nullptr);
  ~THttpServer() override;

  bool Listen(const QHostAddress& address, quint16 port, std::string& error);
  quint16 Port() const { return server_.serverPort(); }

  // Routes one request.
  THttpResponse Handle(const THttpRequest& request) const;

 private:
  void HandleNewConnection();
  void SendReply(QTcpSocket* socket, const THttpRequestParser& parser);
  // Closes the connection that has waited longest for its request; false when none waits.
  bool DropOldestWaiting();

  TMarketPrices& prices_;
  TScenarioControl& scenario_;
  QTcpServer server_;
  int connections_ = 0;
  // Connections still sending their request, oldest first.
  std::vector<QTcpSocket*> waiting_;
};
