#pragma once
// Client side of the proxy handshakes a link speaks before its own bytes: HTTP CONNECT (with
// Basic authentication when a user is set), SOCKS 4 and SOCKS 5 (no authentication, or user
// name and password). Pure byte logic; the socket feeds it what the proxy sends.
#include <cstdint>
#include <string>

// Proxy kinds, numbered as the configuration stores them.
enum class TFirewallType : std::uint8_t { None = 0, Tunnel = 1, Socks4 = 2, Socks5 = 3 };

// The proxy type of a configuration's ProxyIs (0 none, 1 HTTP tunnel, 2 SOCKS 4, 3 SOCKS 5);
// any other value means no proxy.
TFirewallType FirewallTypeOf(std::int32_t proxyIs);

class TProxyHandshake {
 public:
  enum class TState { Running, Done, Failed };
  enum class TFailure { None, Refused, AuthenticationFailed, Protocol };

  // targetHost is an IPv4 address for SOCKS 4; SOCKS 5 and HTTP also take names and IPv6.
  TProxyHandshake(TFirewallType type, std::string targetHost, std::uint16_t targetPort,
                  std::string user, std::string password);

  // The first bytes to send once the connection to the proxy is open. Fails the handshake
  // (state Failed) when the target or the credentials cannot be expressed in the protocol.
  std::string Start();
  // Consumes the proxy's bytes from the front of `incoming` (what follows a finished
  // handshake stays there: it belongs to the target) and appends any reply to `outgoing`.
  TState Feed(std::string& incoming, std::string& outgoing);

  TState State() const { return state_; }
  TFailure Failure() const { return failure_; }
  const std::string& ErrorText() const { return errorText_; }

 private:
  enum class TStep { Start, HttpReply, Socks4Reply, Socks5Method, Socks5Auth, Socks5Reply };

  TState Fail(TFailure failure, std::string text);
  std::string Socks5ConnectRequest();
  TState FeedHttp(std::string& incoming);
  TState FeedSocks4(std::string& incoming);
  TState FeedSocks5Method(std::string& incoming, std::string& outgoing);
  TState FeedSocks5Auth(std::string& incoming, std::string& outgoing);
  TState FeedSocks5Reply(std::string& incoming);

  TFirewallType type_;
  std::string targetHost_;
  std::uint16_t targetPort_;
  std::string user_;
  std::string password_;
  TStep step_ = TStep::Start;
  TState state_ = TState::Running;
  TFailure failure_ = TFailure::None;
  std::string errorText_;
};
