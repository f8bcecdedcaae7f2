// Proxy handshakes: the bytes of each protocol, and links through real proxy servers (dante
// for SOCKS 4 and SOCKS 5 with user name and password, tinyproxy for the HTTP tunnel) started
// by the test on loopback. A proxy that cannot be started fails the tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QRandomGenerator>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/UIPTrading.h"
#include "net/UProxyHandshake.h"

using nettest::PayloadCode;
using nettest::PayloadId;
using nettest::TLogCapture;
using nettest::TScriptedPeer;
using testsupport::FromHex;
using State = TProxyHandshake::TState;
using Failure = TProxyHandshake::TFailure;

namespace {

// Feeds the proxy's reply one byte at a time, as a slow proxy would deliver it.
State FeedSlowly(TProxyHandshake& handshake, const std::string& reply, std::string& outgoing,
                 std::string& leftover) {
  // Feed is called after every single byte, so each step of the handshake must cope with a partial
  // reply and wait for more.
  std::string incoming;
  State state = State::Running;
  for (char c : reply) {
    incoming.push_back(c);
    state = handshake.Feed(incoming, outgoing);
    // Bytes after the one that ended the handshake are never fed, so leftover holds only what Feed
    // itself left unconsumed.
    if (state != State::Running) break;
  }
  leftover = incoming;
  return state;
}

}  // namespace

// Only 1, 2 and 3 name a proxy; 0 and every number outside that range, negative ones included,
// mean no proxy.
TEST(ProxyHandshake, ConfiguredProxyNumbersMapToTheirTypes) {
  const std::pair<std::int32_t, TFirewallType> cases[] = {
      {0, TFirewallType::None},   {1, TFirewallType::Tunnel}, {2, TFirewallType::Socks4},
      {3, TFirewallType::Socks5}, {4, TFirewallType::None},   {-1, TFirewallType::None},
  };
  for (const auto& [proxyIs, type] : cases) EXPECT_EQ(FirewallTypeOf(proxyIs), type) << proxyIs;
}

TEST(ProxyHandshake, Socks4RequestAndGrant) {
  TProxyHandshake handshake(TFirewallType::Socks4, "127.0.0.1", 4791, "u", "");
  EXPECT_EQ(testsupport::ToHex(handshake.Start()), "04 01 12 b7 7f 00 00 01 75 00");
  std::string outgoing, leftover;
  // The "data" after the reply is never fed, because FeedSlowly stops at Done; leftover is
  // therefore empty, which shows that Feed consumed the whole reply.
  EXPECT_EQ(FeedSlowly(handshake, FromHex("00 5a 00 00 00 00 00 00") + "data", outgoing, leftover),
            State::Done);
  EXPECT_EQ(leftover, "");
  EXPECT_TRUE(outgoing.empty());
}

TEST(ProxyHandshake, Socks5WithUserNamePassword) {
  TProxyHandshake handshake(TFirewallType::Socks5, "127.0.0.1", 4791, "u", "pw");
  EXPECT_EQ(testsupport::ToHex(handshake.Start()), "05 02 00 02");
  // The handshake runs in steps: each Feed answers one reply and leaves the next request in
  // outgoing.
  std::string incoming = FromHex("05 02"), outgoing;
  EXPECT_EQ(handshake.Feed(incoming, outgoing), State::Running);
  EXPECT_EQ(testsupport::ToHex(outgoing), "01 01 75 02 70 77");
  incoming = FromHex("01 00");
  outgoing.clear();
  EXPECT_EQ(handshake.Feed(incoming, outgoing), State::Running);
  EXPECT_EQ(testsupport::ToHex(outgoing), "05 01 00 01 7f 00 00 01 12 b7");
  // The proxy's reply and the target's first bytes may arrive together.
  incoming = FromHex("05 00 00 01 7f 00 00 01 c3 50") + "target";
  // Feed consumes only the reply itself and leaves the target's bytes in incoming for the link.
  EXPECT_EQ(handshake.Feed(incoming, outgoing), State::Done);
  EXPECT_EQ(incoming, "target");
}

TEST(ProxyHandshake, Socks5WithoutUserSendsHostNames) {
  TProxyHandshake handshake(TFirewallType::Socks5, "quotes.example", 80, "", "");
  // With no user name, Start offers a single method, and the connect request carries the host name
  // itself rather than an address.
  EXPECT_EQ(testsupport::ToHex(handshake.Start()), "05 01 00");
  std::string outgoing, leftover;
  EXPECT_EQ(FeedSlowly(handshake, FromHex("05 00"), outgoing, leftover), State::Running);
  EXPECT_EQ(outgoing, FromHex("05 01 00 03 0e") + "quotes.example" + FromHex("00 50"));
  // A reply carrying a domain-name address has a variable length.
  outgoing.clear();
  // FeedSlowly reaches Done only once the whole variable-length reply has arrived, not after its
  // fixed part.
  EXPECT_EQ(FeedSlowly(handshake, FromHex("05 00 00 03 02") + "ab" + FromHex("00 50"), outgoing,
                       leftover),
            State::Done);
}

TEST(ProxyHandshake, HttpConnectWithBasicAuthentication) {
  TProxyHandshake handshake(TFirewallType::Tunnel, "127.0.0.1", 4791, "user", "pass");
  EXPECT_EQ(handshake.Start(),
            "CONNECT 127.0.0.1:4791 HTTP/1.1\r\nHost: 127.0.0.1:4791\r\n"
            "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n");
  std::string outgoing, leftover;
  EXPECT_EQ(FeedSlowly(handshake, "HTTP/1.0 200 Connection established\r\nVia: x\r\n\r\n",
                       outgoing, leftover),
            State::Done);
  // An IPv6 literal is written in brackets in both the CONNECT line and the Host header.
  TProxyHandshake anonymous(TFirewallType::Tunnel, "::1", 80, "", "");
  EXPECT_EQ(anonymous.Start(), "CONNECT [::1]:80 HTTP/1.1\r\nHost: [::1]:80\r\n\r\n");
}

TEST(ProxyHandshake, RefusalsAndNonsenseFail) {
  struct TCase {
    const char* name;
    TFirewallType type;
    const char* user;
    std::string reply;
    Failure failure;
  };
  const TCase cases[] = {
      {"socks4 rejected", TFirewallType::Socks4, "", FromHex("00 5b 00 00 00 00 00 00"), Failure::Refused},
      {"socks4 bad version", TFirewallType::Socks4, "", FromHex("05 5a 00 00 00 00 00 00"), Failure::Protocol},
      {"socks5 no method", TFirewallType::Socks5, "u", FromHex("05 ff"), Failure::AuthenticationFailed},
      {"socks5 wants a password we lack", TFirewallType::Socks5, "", FromHex("05 02"), Failure::AuthenticationFailed},
      {"socks5 bad password", TFirewallType::Socks5, "u", FromHex("05 02 01 01"), Failure::AuthenticationFailed},
      {"socks5 not allowed", TFirewallType::Socks5, "", FromHex("05 00 05 02 00 01 00 00 00 00 00 00"), Failure::Refused},
      {"socks5 address type", TFirewallType::Socks5, "", FromHex("05 00 05 00 00 07 00"), Failure::Protocol},
      {"http 407", TFirewallType::Tunnel, "u", "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", Failure::AuthenticationFailed},
      {"http 403", TFirewallType::Tunnel, "", "HTTP/1.1 403 Forbidden\r\n\r\n", Failure::Refused},
      {"not http", TFirewallType::Tunnel, "", "SSH-2.0-OpenSSH\r\n\r\n", Failure::Protocol},
      {"endless http header", TFirewallType::Tunnel, "", "HTTP/1.1 200 OK\r\n" + std::string(20000, 'x'), Failure::Protocol},
  };
  // Every case uses password "p" and port 1; only the reply decides the outcome.
  for (const TCase& c : cases) {
    TProxyHandshake handshake(c.type, "127.0.0.1", 1, c.user, "p");
    handshake.Start();
    std::string incoming = c.reply, outgoing;
    State state = handshake.Feed(incoming, outgoing);
    // A reply chunk may hold several steps at once, such as a method reply followed by a connect
    // reply, so Feed is called again while bytes remain, up to three more times.
    for (int i = 0; i < 3 && state == State::Running && !incoming.empty(); ++i)
      state = handshake.Feed(incoming, outgoing);
    EXPECT_EQ(state, State::Failed) << c.name;
    EXPECT_EQ(handshake.Failure(), c.failure) << c.name;
    EXPECT_FALSE(handshake.ErrorText().empty()) << c.name;
  }
  // A type outside the enumeration fails at Start, which returns no request bytes.
  TProxyHandshake unknown(static_cast<TFirewallType>(7), "127.0.0.1", 1, "", "");
  EXPECT_EQ(unknown.Start(), "");
  EXPECT_EQ(unknown.State(), State::Failed);
  // A SOCKS 4 handshake with a host name fails before anything is sent, so a link must resolve
  // names itself before it can use SOCKS 4.
  TProxyHandshake named(TFirewallType::Socks4, "quotes.example", 1, "", "");
  EXPECT_EQ(named.Start(), "");
  EXPECT_EQ(named.State(), State::Failed) << "SOCKS 4 carries only IPv4 addresses";
}

namespace {

// This must be an existing system account; the suite sets its password at start and locks it again
// at teardown.
constexpr char kSocksUser[] = "vorant-proxy-test";  // created by scripts/install-deps.sh
constexpr char kTunnelUser[] = "vorant";

// Picks 20 characters uniformly from kLetters; subtracting 1 from sizeof keeps the terminating NUL
// out of the range.
std::string RandomSecret() {
  static const char kLetters[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string secret;
  for (int i = 0; i < 20; ++i)
    secret.push_back(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
  return secret;
}

// Runs a system tool with optional input; true when it exits with 0.
bool RunTool(const QString& program, const QStringList& arguments, const std::string& input,
             std::string& error) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(5000)) {
    error = program.toStdString() + " could not be started";
    return false;
  }
  // Closing the write channel after the input signals end of input to tools that read stdin.
  process.write(input.data(), static_cast<qint64>(input.size()));
  process.closeWriteChannel();
  process.waitForFinished(10000);
  // Only a normal exit with code 0 counts; a crash or a timeout reports the merged output as the
  // error.
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
  error = program.toStdString() + " failed: " + process.readAll().toStdString();
  return false;
}

// dante for SOCKS 4 (no authentication) and SOCKS 5 (user name and password checked against
// the system's accounts) and tinyproxy for the HTTP tunnel, both started once for the suite.
class RealProxy : public testing::Test {
 protected:
  // The fixtures are suite-wide statics allocated here, so both proxies start once for all tests;
  // ready_ is set only when both are listening.
  static void SetUpTestSuite() {
    error_ = new std::string;
    dir_ = new QTemporaryDir;
    dante_ = new nettest::TProxyProcess;
    tinyproxy_ = new nettest::TProxyProcess;
    // If the first proxy fails, the second is not started, and error_ keeps the first reason.
    if (!StartDante() || !StartTinyproxy()) return;
    ready_ = true;
  }

  // Deleting each TProxyProcess stops its program; the account password is locked again only if
  // this suite set it.
  static void TearDownTestSuite() {
    delete dante_;
    delete tinyproxy_;
    if (passwordSet_) {
      std::string ignored;
      RunTool("usermod", {"-p", "!", kSocksUser}, "", ignored);  // locked again
    }
    delete dir_;
    delete error_;
  }

  // Each test then fails with the recorded reason instead of running against a missing proxy.
  void SetUp() override { ASSERT_TRUE(ready_) << "proxy server not available: " << *error_; }

  static bool StartDante() {
    // The SOCKS 5 passwords are checked against system accounts, and changing that account's
    // password requires root.
    if (geteuid() != 0) {
      *error_ = "dante checks SOCKS 5 passwords against the system accounts: run as root";
      return false;
    }
    socksPassword_ = RandomSecret();
    // The tool reads "user:password" lines from stdin.
    if (!RunTool("chpasswd", {}, std::string(kSocksUser) + ":" + socksPassword_ + "\n", *error_)) {
      *error_ += " (is the test account there? scripts/install-deps.sh creates it)";
      return false;
    }
    // Recorded before the proxy starts, so teardown relocks the account even when the start fails.
    passwordSet_ = true;
    // The port is chosen first because both the config file and the readiness probe need it.
    danteport_ = nettest::UnusedPort();
    const std::string config = dir_->filePath("danted.conf").toStdString();
    testsupport::WriteFileBytes(
        config,
        "logoutput: stderr\n"
        "internal: 127.0.0.1 port = " + std::to_string(danteport_) + "\n"
        "external: 127.0.0.1\n"
        "clientmethod: none\n"
        "socksmethod: username none\n"
        "user.privileged: root\n"
        "user.unprivileged: nobody\n"
        "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
        "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  socksmethod: username\n}\n"
        "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  socksmethod: none\n"
        "  proxyprotocol: socks_v4\n}\n");
    return dante_->Start("danted",
                         {"-f", QString::fromStdString(config), "-p", dir_->filePath("danted.pid")},
                         danteport_, *error_);
  }

  static bool StartTinyproxy() {
    tunnelPassword_ = RandomSecret();
    tinyproxyPort_ = nettest::UnusedPort();
    const std::string config = dir_->filePath("tinyproxy.conf").toStdString();
    testsupport::WriteFileBytes(
        config, std::string(geteuid() == 0 ? "User nobody\nGroup nogroup\n" : "") +
                    "Port " + std::to_string(tinyproxyPort_) + "\n"
                    "Listen 127.0.0.1\n"
                    "Timeout 60\n"
                    "MaxClients 20\n"
                    "Allow 127.0.0.1\n"
                    "BasicAuth " + kTunnelUser + " " + tunnelPassword_ + "\n");
    return tinyproxy_->Start("tinyproxy", {"-d", "-c", QString::fromStdString(config)},
                             tinyproxyPort_, *error_);
  }

  struct TRoute {
    TFirewallType type;
    std::uint16_t port;
    std::string user;
    std::string password;
  };

  // A compressed request through the proxy to a scripted server; true when answered.
  static bool RoundTrip(const TRoute& route, const std::string& targetHost, bool& errorFlag) {
    // Compression is on for both the peer and the link, so the proxy only relays the framed bytes.
    TScriptedPeer server(true);
    server.OnMessage = [&](const std::string& request) {
      server.SendMessage(TradingPayload(PayloadId(request), PayloadCode(request) + 1, "pong"));
    };
    TIPClientTrading link;
    link.Compress = true;
    link.TimeOut = 5000;
    link.RemoteHost = targetHost;
    link.RemotePort = server.Port();
    link.FirewallType = route.type;
    link.FirewallHost = "127.0.0.1";
    link.FirewallPort = route.port;
    link.FirewallUser = route.user;
    link.FirewallPassword = route.password;
    std::int16_t code = 0;
    const char* body = nullptr;
    std::int32_t length = 0;
    // body and length point into the link's reply and are read before link goes out of scope.
    const bool ok = link.SendData(7, "ping", 4, code, body, length);
    // The link's error flag is handed out so callers can check it separately from the boolean
    // result.
    errorFlag = link.ErrorFlag();
    return ok && code == 8 && std::string(body, length) == "pong";
  }

  // Inline statics are used so the suite-level setup and teardown can share them without
  // definitions elsewhere.
  static inline std::string* error_ = nullptr;
  static inline QTemporaryDir* dir_ = nullptr;
  static inline nettest::TProxyProcess* dante_ = nullptr;
  static inline nettest::TProxyProcess* tinyproxy_ = nullptr;
  static inline bool ready_ = false;
  static inline bool passwordSet_ = false;
  static inline std::uint16_t danteport_ = 0;
  static inline std::uint16_t tinyproxyPort_ = 0;
  static inline std::string socksPassword_;
  static inline std::string tunnelPassword_;
};

}  // namespace

TEST_F(RealProxy, RequestsTravelThroughEachProxyKind) {
  const struct {
    const char* name;
    TRoute route;
    const char* target;
  } cases[] = {
      {"SOCKS 4", {TFirewallType::Socks4, danteport_, "", ""}, "127.0.0.1"},
      {"SOCKS 4, name resolved here", {TFirewallType::Socks4, danteport_, "", ""}, "localhost"},
      {"SOCKS 5", {TFirewallType::Socks5, danteport_, kSocksUser, socksPassword_}, "127.0.0.1"},
      {"HTTP tunnel", {TFirewallType::Tunnel, tinyproxyPort_, kTunnelUser, tunnelPassword_}, "127.0.0.1"},
  };
  for (const auto& c : cases) {
    // Each case gets its own log file, so messages from earlier cases do not mix in.
    TLogCapture log;
    // The flag starts true, so the test proves that RoundTrip cleared it.
    bool errorFlag = true;
    EXPECT_TRUE(RoundTrip(c.route, c.target, errorFlag)) << c.name;
    EXPECT_FALSE(errorFlag) << c.name;
  }
}

TEST_F(RealProxy, WrongCredentialsAreRefused) {
  const struct {
    const char* name;
    TRoute route;
    const char* logged;
  } cases[] = {
      {"SOCKS 5 wrong password", {TFirewallType::Socks5, danteport_, kSocksUser, "wrong"},
       "!!Error: 10013Proxy: SOCKS 5 user name or password rejected"},
      {"SOCKS 5 without user", {TFirewallType::Socks5, danteport_, "", ""},
       "!!Error: 10061Proxy: SOCKS 5 request failed"},
      {"HTTP wrong password", {TFirewallType::Tunnel, tinyproxyPort_, kTunnelUser, "wrong"},
       "!!Error: 10013Proxy: proxy refused the tunnel: HTTP/1.0 401"},
  };
  for (const auto& c : cases) {
    TLogCapture log;
    // The flag starts false, so the test proves that the failure set it.
    bool errorFlag = false;
    EXPECT_FALSE(RoundTrip(c.route, "127.0.0.1", errorFlag)) << c.name;
    EXPECT_TRUE(errorFlag) << c.name;
    // Matches on a prefix because the logged text may go on after the part given in the case; the
    // first message is printed to help diagnose a miss.
    EXPECT_TRUE(log.AnyStartsWith(c.logged)) << c.name << ": " << log.Messages().front();
  }
}
