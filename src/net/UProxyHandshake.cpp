/*
 * Builds and parses the client side of HTTP CONNECT, SOCKS 4 and SOCKS 5 as a state machine
 * without I/O. Start produces the opening bytes and sets step_. Each Feed dispatches on step_,
 * consumes one complete proxy reply from the front of the buffer, may append the next request to
 * the outgoing string, and either moves step_ on or ends in Done or Failed through Fail, which
 * records a failure kind and a text. An incomplete reply leaves the buffer untouched and the state
 * Running, so Feed is simply called again with more bytes.
 */
#include "net/UProxyHandshake.h"

#include <QByteArray>
#include <QHostAddress>
#include <utility>

namespace {

// A proxy's reply header larger than this is not an HTTP proxy talking.
constexpr std::size_t kMaxHttpReplySize = 16 * 1024;

// Network byte order: port 8080 becomes the bytes 0x1F, 0x90.
void PutPort(std::string& out, std::uint16_t port) {
  out.push_back(static_cast<char>(port >> 8));
  out.push_back(static_cast<char>(port & 0xFF));
}

void PutAddress(std::string& out, const QHostAddress& address) {
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    const quint32 ip = address.toIPv4Address();
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((ip >> shift) & 0xFF));
  } else {
    const Q_IPV6ADDR ip = address.toIPv6Address();
    out.append(reinterpret_cast<const char*>(ip.c), 16);
  }
}

unsigned char Byte(const std::string& bytes, std::size_t index) {
  return static_cast<unsigned char>(bytes[index]);
}

const char* Socks5ReplyText(unsigned char code) {
  static const char* const kTexts[] = {"succeeded",
                                       "general SOCKS server failure",
                                       "connection not allowed by ruleset",
                                       "network unreachable",
                                       "host unreachable",
                                       "connection refused",
                                       "TTL expired",
                                       "command not supported",
                                       "address type not supported"};
  // The reply code indexes the table; a code past its end gets a generic text.
  return code < sizeof kTexts / sizeof kTexts[0] ? kTexts[code] : "unknown reply";
}

}  // namespace

TProxyHandshake::TProxyHandshake(TFirewallType type, std::string targetHost,
                                 std::uint16_t targetPort, std::string user, std::string password)
    : type_(type),
      targetHost_(std::move(targetHost)),
      targetPort_(targetPort),
      user_(std::move(user)),
      password_(std::move(password)) {}

TProxyHandshake::TState TProxyHandshake::Fail(TFailure failure, std::string text) {
  state_ = TState::Failed;
  failure_ = failure;
  errorText_ = std::move(text);
  return state_;
}

std::string TProxyHandshake::Start() {
  // A type value outside the enumerators fails as a protocol error before any byte is built.
  if (type_ > TFirewallType::Socks5) {
    Fail(TFailure::Protocol, "unknown proxy kind " + std::to_string(static_cast<int>(type_)));
    return {};
  }
  std::string out;
  switch (type_) {
    case TFirewallType::Tunnel: {
      const QHostAddress address(QString::fromStdString(targetHost_));
      const std::string authority =
          (address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + targetHost_ + "]" : targetHost_) +
          ":" + std::to_string(targetPort_);
      out = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
      if (!user_.empty()) {
        // An empty user sends no authorization header, even when a password is set.
        const std::string pair = user_ + ":" + password_;
        out += "Proxy-Authorization: Basic " +
               QByteArray(pair.data(), static_cast<qsizetype>(pair.size())).toBase64().toStdString() +
               "\r\n";
      }
      out += "\r\n";
      step_ = TStep::HttpReply;
      break;
    }
    case TFirewallType::Socks4: {
      const QHostAddress address(QString::fromStdString(targetHost_));
      if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        Fail(TFailure::Protocol, "SOCKS 4 needs an IPv4 address: " + targetHost_);
        return {};
      }
      out.push_back(4);
      out.push_back(1);  // connect
      PutPort(out, targetPort_);
      PutAddress(out, address);
      // The user name is followed by a zero byte, so the request is terminated even when the user
      // is empty.
      out += user_;
      out.push_back('\0');
      step_ = TStep::Socks4Reply;
      break;
    }
    case TFirewallType::Socks5:
      // These limits are needed because the user and password lengths travel as single bytes in
      // the authentication message.
      if (user_.size() > 255 || password_.size() > 255) {
        Fail(TFailure::Protocol, "SOCKS 5 user name or password longer than 255 bytes");
        return {};
      }
      // Offer user name/password only when there is one to give.
      out = user_.empty() ? std::string("\x05\x01\x00", 3) : std::string("\x05\x02\x00\x02", 4);
      step_ = TStep::Socks5Method;
      break;
    case TFirewallType::None:
      // With no proxy, the handshake is done at once and Start returns no bytes.
      state_ = TState::Done;
      break;
  }
  return out;
}

std::string TProxyHandshake::Socks5ConnectRequest() {
  std::string out("\x05\x01\x00", 3);
  const QHostAddress address(QString::fromStdString(targetHost_));
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    out.push_back(1);
    PutAddress(out, address);
  } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
    out.push_back(4);
    PutAddress(out, address);
  } else {
    // A name travels with a one-byte length, so an empty name or one over 255 bytes cannot be
    // sent; the empty result makes the caller fail.
    if (targetHost_.empty() || targetHost_.size() > 255) return {};
    out.push_back(3);
    out.push_back(static_cast<char>(targetHost_.size()));
    out += targetHost_;
  }
  PutPort(out, targetPort_);
  return out;
}

TProxyHandshake::TState TProxyHandshake::Feed(std::string& incoming, std::string& outgoing) {
  // Once Done or Failed, further bytes are left untouched and the final state is returned again.
  if (state_ != TState::Running) return state_;
  switch (step_) {
    case TStep::HttpReply: return FeedHttp(incoming);
    case TStep::Socks4Reply: return FeedSocks4(incoming);
    case TStep::Socks5Method: return FeedSocks5Method(incoming, outgoing);
    case TStep::Socks5Auth: return FeedSocks5Auth(incoming, outgoing);
    case TStep::Socks5Reply: return FeedSocks5Reply(incoming);
    case TStep::Start: break;
  }
  return Fail(TFailure::Protocol, "proxy spoke before the handshake started");
}

TProxyHandshake::TState TProxyHandshake::FeedHttp(std::string& incoming) {
  // Only the status line is judged; the headers up to the blank line are discarded along with it.
  const std::size_t end = incoming.find("\r\n\r\n");
  if (end == std::string::npos) {
    // Without the blank line the reply waits for more bytes, but a buffer larger than
    // kMaxHttpReplySize fails instead of growing without end.
    if (incoming.size() > kMaxHttpReplySize) return Fail(TFailure::Protocol, "proxy reply too long");
    return state_;
  }
  const std::string statusLine = incoming.substr(0, incoming.find("\r\n"));
  incoming.erase(0, end + 4);
  // "HTTP/1.x NNN reason"
  if (statusLine.size() < 12 || statusLine.compare(0, 5, "HTTP/") != 0 || statusLine[8] != ' ')
    return Fail(TFailure::Protocol, "not an HTTP proxy reply: " + statusLine);
  const std::string status = statusLine.substr(9, 3);
  if (status[0] == '2') {
    state_ = TState::Done;
    return state_;
  }
  // Some proxies answer 401 instead of 407.
  return Fail(status == "407" || status == "401" ? TFailure::AuthenticationFailed : TFailure::Refused,
              "proxy refused the tunnel: " + statusLine);
}

TProxyHandshake::TState TProxyHandshake::FeedSocks4(std::string& incoming) {
  // Nothing is consumed until all 8 reply bytes have arrived.
  if (incoming.size() < 8) return state_;
  const unsigned char version = Byte(incoming, 0);
  const unsigned char code = Byte(incoming, 1);
  incoming.erase(0, 8);
  if (version != 0) return Fail(TFailure::Protocol, "not a SOCKS 4 reply");
  if (code != 90) return Fail(TFailure::Refused, "SOCKS 4 request rejected, code " + std::to_string(code));
  state_ = TState::Done;
  return state_;
}

TProxyHandshake::TState TProxyHandshake::FeedSocks5Method(std::string& incoming,
                                                          std::string& outgoing) {
  if (incoming.size() < 2) return state_;
  const unsigned char version = Byte(incoming, 0);
  const unsigned char method = Byte(incoming, 1);
  incoming.erase(0, 2);
  if (version != 5) return Fail(TFailure::Protocol, "not a SOCKS 5 reply");
  // With no authentication the connect request follows directly; with user name and password, the
  // credentials go first and the request is sent only once FeedSocks5Auth sees status 0.
  if (method == 0) {
    step_ = TStep::Socks5Reply;
  } else if (method == 2 && !user_.empty()) {
    outgoing.push_back(1);
    outgoing.push_back(static_cast<char>(user_.size()));
    outgoing += user_;
    outgoing.push_back(static_cast<char>(password_.size()));
    outgoing += password_;
    step_ = TStep::Socks5Auth;
    return state_;
  } else {
    return Fail(TFailure::AuthenticationFailed, "SOCKS 5 proxy accepts none of the offered methods");
  }
  const std::string request = Socks5ConnectRequest();
  if (request.empty()) return Fail(TFailure::Protocol, "target host cannot be sent to SOCKS 5");
  outgoing += request;
  return state_;
}

TProxyHandshake::TState TProxyHandshake::FeedSocks5Auth(std::string& incoming,
                                                        std::string& outgoing) {
  if (incoming.size() < 2) return state_;
  const unsigned char status = Byte(incoming, 1);
  incoming.erase(0, 2);
  if (status != 0) return Fail(TFailure::AuthenticationFailed, "SOCKS 5 user name or password rejected");
  const std::string request = Socks5ConnectRequest();
  if (request.empty()) return Fail(TFailure::Protocol, "target host cannot be sent to SOCKS 5");
  outgoing += request;
  step_ = TStep::Socks5Reply;
  return state_;
}

TProxyHandshake::TState TProxyHandshake::FeedSocks5Reply(std::string& incoming) {
  // Five bytes are needed before the full length is known, because the fifth holds the length of a
  // bound address given as a name.
  if (incoming.size() < 5) return state_;
  if (Byte(incoming, 0) != 5) return Fail(TFailure::Protocol, "not a SOCKS 5 reply");
  std::size_t size = 0;
  switch (Byte(incoming, 3)) {
    // Example: an IPv4 bound address makes the reply 4 header bytes + 4 address bytes + 2 port
    // bytes = 10.
    case 1: size = 4 + 4 + 2; break;
    case 4: size = 4 + 16 + 2; break;
    case 3: size = 4 + 1 + Byte(incoming, 4) + 2; break;
    default: return Fail(TFailure::Protocol, "SOCKS 5 reply with an unknown address type");
  }
  // The reply stays whole in the buffer until every byte has arrived, so a reply split across
  // reads is parsed on a later Feed.
  if (incoming.size() < size) return state_;
  const unsigned char code = Byte(incoming, 1);
  incoming.erase(0, size);
  if (code != 0) return Fail(TFailure::Refused, std::string("SOCKS 5 request failed: ") + Socks5ReplyText(code));
  state_ = TState::Done;
  return state_;
}

TFirewallType FirewallTypeOf(std::int32_t proxyIs) {
  // Values outside 0 to 3 fall back to no proxy instead of becoming an invalid enumerator.
  return proxyIs >= 0 && proxyIs <= static_cast<std::int32_t>(TFirewallType::Socks5)
             ? static_cast<TFirewallType>(proxyIs)
             : TFirewallType::None;
}
