/*
 * Runs a small HTTP/1.x server that answers exactly one request per connection and then closes it.
 * THttpRequestParser collects the head up to the blank line, checks the request line and headers,
 * and waits for a body of exactly Content-Length bytes. THttpServer limits open connections, puts
 * a timer on each one, and keeps the ones without a whole request in waiting_ so the oldest can be
 * dropped. A parsed request goes to Handle, which sends /scenario/ POSTs to the scenario control
 * and serves pages and news feeds on GET or HEAD.
 */
#include "HttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <charconv>
#include <memory>

#include "MarketPrices.h"
#include "MarketSite.h"
#include "DistributionWriter.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"

namespace {

constexpr std::string_view kScenarioPrefix = "/scenario/";

// Any status without its own phrase here goes out with "Error".
const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Content";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

// Decodes %XX escapes, and a '+' as a blank when plusIsBlank is set. For example, "a%2Fb+c"
// becomes "a/b c" in a form, and "a/b+c" in a path. A '%' without two hex digits after it is kept
// as it stands.
std::string PercentDecode(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += plusIsBlank && c == '+' ? ' ' : c;
    }
  }
  return out;
}

THttpResponse Answer(int status, std::string body, std::string contentType = "text/plain; charset=utf-8") {
  THttpResponse response;
  response.Status = status;
  response.Body = std::move(body);
  response.ContentType = std::move(contentType);
  return response;
}

THttpResponse Html(std::string body) { return Answer(200, std::move(body), "text/html; charset=utf-8"); }

// Returns the first pair with that name, or an empty string when the name is absent.
std::string Param(const TScenarioParams& params, std::string_view name) {
  for (const auto& [key, value] : params) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace

// ------------------------------------------------------------------ parser

THttpRequestParser::TState THttpRequestParser::Fail(int status, std::string text) {
  // Once the state is Bad, Feed returns it unchanged, so the first error is the one that is
  // answered.
  errorStatus_ = status;
  errorText_ = std::move(text);
  state_ = TState::Bad;
  return state_;
}

THttpRequestParser::TState THttpRequestParser::Feed(std::string_view bytes) {
  if (state_ != TState::NeedMore) return state_;
  buffer_.append(bytes);
  if (!headDone_) {
    const std::size_t end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos) {
      // The size limit is checked while the head is still incomplete, so a client cannot grow the
      // buffer without ever sending the blank line.
      return buffer_.size() > kMaxHttpHeadSize ? Fail(431, "request head too large") : state_;
    }
    // This second check catches a head that arrived whole in one chunk but is over the limit.
    if (end > kMaxHttpHeadSize) return Fail(431, "request head too large");
    if (ParseHead(std::string_view(buffer_).substr(0, end)) == TState::Bad) return state_;
    headDone_ = true;
    // Only the body bytes stay in the buffer once the head and its blank line are removed.
    buffer_.erase(0, end + 4);
  }
  // Without a Content-Length, bodyLength_ stays 0 and the request is done right after the head.
  // With Content-Length 5, three bytes give NeedMore and two more give Done. Bytes beyond the
  // length are ignored.
  if (buffer_.size() < bodyLength_) return state_;
  request_.Body = buffer_.substr(0, bodyLength_);
  state_ = TState::Done;
  return state_;
}

THttpRequestParser::TState THttpRequestParser::ParseHead(std::string_view head) {
  const std::size_t lineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, lineEnd);
  const std::size_t firstBlank = requestLine.find(' ');
  const std::size_t lastBlank = requestLine.rfind(' ');
  // The request line is split at its first and last blank, e.g. "GET /a?b HTTP/1.1" gives the
  // method, the target and the version. A line with a single blank fails here.
  if (firstBlank == std::string_view::npos || lastBlank == firstBlank) return Fail(400, "malformed request line");
  request_.Method = std::string(requestLine.substr(0, firstBlank));
  const std::string_view target = requestLine.substr(firstBlank + 1, lastBlank - firstBlank - 1);
  const std::string_view version = requestLine.substr(lastBlank + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return Fail(505, "unsupported HTTP version");
  // A blank between the first and last blank would mean extra words in the target, so it is
  // rejected.
  if (request_.Method.empty() || target.empty() || target[0] != '/' || target.find(' ') != std::string_view::npos) {
    return Fail(400, "malformed request target");
  }
  const std::size_t question = target.find('?');
  request_.Path = PercentDecode(target.substr(0, question), false);
  // The query is kept raw and decoded later by ParseFormText, pair by pair.
  if (question != std::string_view::npos) request_.Query = std::string(target.substr(question + 1));

  std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
  bool haveLength = false;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return Fail(400, "malformed header line");
    const std::string name(line.substr(0, colon));
    const std::string value = Trim(std::string(line.substr(colon + 1)));
    if (SameText(name, "Content-Length")) {
      std::size_t length = 0;
      // from_chars must consume the whole value, so a sign, trailing text or an empty value is
      // refused.
      const auto [ptr, status] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (value.empty() || status != std::errc() || ptr != value.data() + value.size()) {
        return Fail(400, "malformed Content-Length");
      }
      // Repeated Content-Length headers are accepted only when they agree.
      if (haveLength && length != bodyLength_) return Fail(400, "conflicting Content-Length");
      if (length > kMaxHttpBodySize) return Fail(413, "request body too large");
      bodyLength_ = length;
      haveLength = true;
    } else if (SameText(name, "Transfer-Encoding")) {
      // Only bodies sized by Content-Length can be read, so any transfer encoding is refused
      // outright.
      return Fail(501, "transfer encodings are not supported");
    } else if (SameText(name, "Content-Type")) {
      request_.ContentType = value;
    }
  }
  return state_;
}

std::string EncodeHttpResponse(const THttpResponse& response, bool withBody) {
  std::string text = "HTTP/1.1 " + std::to_string(response.Status) + " " + ReasonPhrase(response.Status) + "\r\n";
  text += "Content-Type: " + response.ContentType + "\r\n";
  // Content-Length gives the full body size even when withBody is false, as a HEAD answer
  // requires.
  text += "Content-Length: " + std::to_string(response.Body.size()) + "\r\n";
  if (!response.Allow.empty()) text += "Allow: " + response.Allow + "\r\n";
  // Every reply closes the connection, which matches the one-request-per-connection handling
  // below.
  text += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  if (withBody) text += response.Body;
  return text;
}

TScenarioParams ParseFormText(std::string_view text) {
  TScenarioParams params;
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    // Empty pairs, as in "a=1&&b", are skipped. A pair without '=' gets an empty value, so this
    // example yields ("a", "1") and ("b", "").
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    params.emplace_back(PercentDecode(pair.substr(0, equals), true),
                        equals == std::string_view::npos ? std::string() : PercentDecode(pair.substr(equals + 1), true));
  }
  return params;
}

// ------------------------------------------------------------------ server

THttpServer::THttpServer(TMarketPrices& prices, TScenarioControl& scenario, QObject* parent)
    : QObject(parent), prices_(prices), scenario_(scenario) {
  connect(&server_, &QTcpServer::newConnection, this, &THttpServer::HandleNewConnection);
}

THttpServer::~THttpServer() {
  // Child sockets outlive this body. Disconnecting them keeps their signals from reaching this
  // server's members while it is being destroyed.
  for (QTcpSocket* socket : findChildren<QTcpSocket*>()) socket->disconnect(this);
}

bool THttpServer::Listen(const QHostAddress& address, quint16 port, std::string& error) {
  if (server_.listen(address, port)) return true;
  error = server_.errorString().toStdString();
  return false;
}

THttpResponse THttpServer::Handle(const THttpRequest& request) const {
  const std::string& path = request.Path;
  if (path.starts_with(kScenarioPrefix)) {
    if (request.Method != "POST") {
      THttpResponse refused = Answer(405, "scenario commands are sent with POST\n");
      refused.Allow = "POST";
      return refused;
    }
    // Query parameters come first and form fields from the body follow. The body is read only when
    // its type is form-encoded or not given.
    TScenarioParams params = ParseFormText(request.Query);
    if (request.ContentType.empty() || request.ContentType.starts_with("application/x-www-form-urlencoded")) {
      const TScenarioParams form = ParseFormText(request.Body);
      params.insert(params.end(), form.begin(), form.end());
    }
    std::string answer;
    const bool done = scenario_.Run(path.substr(kScenarioPrefix.size()), params, answer);
    // A command that ran gives 200, an answer starting with "unknown command" gives 404, and any
    // other failure gives 422.
    return Answer(done ? 200 : (answer.starts_with("unknown command") ? 404 : 422), answer + "\n");
  }
  if (request.Method != "GET" && request.Method != "HEAD") {
    THttpResponse refused = Answer(405, "pages are read with GET\n");
    refused.Allow = "GET, HEAD";
    return refused;
  }
  const bool chinese = path == kChineseNewsPath;
  if (chinese || path == kEnglishNewsPath) {
    const std::int64_t now = prices_.Clock();
    const std::string title = chinese ? "Vorant 市场新闻" : "Vorant market news";
    // The feed's home link is built from the address and port this server actually listens on.
    const std::string home = "http://" + server_.serverAddress().toString().toStdString() + ":" +
                             std::to_string(server_.serverPort()) + "/";
    return Answer(200, RssFeed(title, home, MarketNews(prices_, chinese, now)),
                  "application/rss+xml; charset=utf-8");
  }
  if (path == "/" || path == "/index.html") return Html(HomePage());
  if (path == kHelpPagePath) return Html(HelpPage());
  if (path == kRegisterPagePath) return Html(RegisterPage());
  if (path == kPaymentPagePath) return Html(PaymentPage(Param(ParseFormText(request.Query), "cust")));
  return Answer(404, "not found: " + path + "\n");
}

void THttpServer::HandleNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // At the limit, room is made by dropping the oldest connection that has no whole request yet.
    // Only when none is waiting is the newcomer refused with 503.
    if (connections_ >= kMaxHttpConnections && !DropOldestWaiting()) {
      WriteLog("Refused an HTTP connection: too many open");
      socket->write(EncodeHttpResponse(Answer(503, "busy\n")).c_str());
      socket->disconnectFromHost();
      // A refused socket is never counted or given a parent, so it deletes itself once the close
      // completes.
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      continue;
    }
    ++connections_;
    waiting_.push_back(socket);
    socket->setParent(this);
    // Qt never buffers more than the largest request the parser would accept.
    socket->setReadBufferSize(static_cast<qint64>(kMaxHttpHeadSize + kMaxHttpBodySize));
    auto parser = std::make_shared<THttpRequestParser>();
    // The timer is a child of the socket and dies with it. Firing aborts a client that has not
    // sent a whole request in time.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    timer->start(kHttpRequestTimeOutMs);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
    // Every counted connection ends here, whatever closed it, which keeps connections_ and
    // waiting_ in step.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      --connections_;
      std::erase(waiting_, socket);
      socket->deleteLater();
    });
    // The lambda keeps the parser alive through its shared pointer for as long as the connection.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, parser, timer] {
      auto state = THttpRequestParser::TState::NeedMore;
      while (state == THttpRequestParser::TState::NeedMore && socket->bytesAvailable() > 0) {
        const QByteArray bytes = socket->read(16 * 1024);
        state = parser->Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      }
      if (state == THttpRequestParser::TState::NeedMore) return;
      timer->stop();
      // After the request is complete or rejected, further input is ignored. Leaving waiting_
      // means a connection that is being answered is never dropped to make room.
      socket->disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
      std::erase(waiting_, socket);
      SendReply(socket, *parser);
    });
  }
}

void THttpServer::SendReply(QTcpSocket* socket, const THttpRequestParser& parser) {
  std::string reply;
  // A nonzero error status from the parser is answered with that status and its text instead of
  // routing the request.
  if (parser.ErrorStatus() != 0) {
    reply = EncodeHttpResponse(Answer(parser.ErrorStatus(), parser.ErrorText() + "\n"));
  } else {
    const THttpRequest& request = parser.Request();
    reply = EncodeHttpResponse(Handle(request), request.Method != "HEAD");
  }
  socket->write(reply.data(), static_cast<qint64>(reply.size()));
  // disconnectFromHost waits until the queued reply has been written, then closes.
  socket->disconnectFromHost();
}

bool THttpServer::DropOldestWaiting() {
  // Only connections still waiting for a whole request can be dropped. With none, the caller
  // refuses the new one.
  if (waiting_.empty()) return false;
  QTcpSocket* oldest = waiting_.front();
  waiting_.erase(waiting_.begin());
  WriteLog("HTTP connection closed to make room: no whole request yet");
  oldest->abort();
  return true;
}
