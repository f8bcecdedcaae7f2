// The framed link: framing, compression, connecting, keep-alive and reconnect, the 5-byte
// header of TIPClientX, and the bounds on what a peer can make it hold.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "net/UIPServer.h"

using nettest::TLogCapture;
using nettest::TScriptedPeer;
using testsupport::WaitUntil;

namespace {

// A link wired to a peer that records what the link raises.
struct TLinkFixture {
  // The peer gets the same compress flag as the link, so both sides agree on whether message
  // bodies travel zlib-packed. Each handler only records what it sees into the fields below, which
  // the tests then inspect.
  explicit TLinkFixture(bool compress) : peer(compress) {
    link.Compress = compress;
    link.RemoteHost = "127.0.0.1";
    link.RemotePort = peer.Port();
    // Besides counting, OnConnected checks that the sender, host and port it is given are the link
    // itself and the address it was configured with.
    link.OnConnected = [this](TIPClientBase* sender, const std::string& host, int port) {
      EXPECT_EQ(sender, &link);
      EXPECT_EQ(host, "127.0.0.1");
      EXPECT_EQ(port, peer.Port());
      ++connectedEvents;
    };
    link.OnDisconnected = [this](TIPClientBase*, const std::string&, int) { ++disconnectedEvents; };
    // The three state handlers push names into states, so a test can compare the exact order of
    // dropped, reconnecting and reconnected.
    link.OnLinkDropped = [this](TIPClientBase*, const std::string&, int) { states.push_back("dropped"); };
    link.OnReconnecting = [this](TIPClientBase*, const std::string&, int) { states.push_back("reconnecting"); };
    link.OnReconnected = [this](TIPClientBase*, const std::string&, int) { states.push_back("reconnected"); };
    link.OnRecvData = [this](TIPClientBase*, const std::string&, int, const char* data,
                             std::int32_t length) { messages.emplace_back(data, length); };
  }

  // SetActive(true) is expected to return with the link already connected. The peer learns of the
  // accept on its own side, so Connect also waits for that before a test starts sending.
  void Connect() {
    link.SetActive(true);
    ASSERT_TRUE(link.Connected());
    ASSERT_TRUE(WaitUntil([&] { return peer.HasClient(); }));
  }

  // Members are destroyed in reverse order, so the capture is built before and torn down after
  // peer and link, and it still records anything they log while closing.
  TLogCapture log;
  TScriptedPeer peer;
  TIPClientBase link;
  std::vector<std::string> messages;
  int connectedEvents = 0;
  int disconnectedEvents = 0;
  std::vector<std::string> states;  // the connection-state notifications in order
};

// Lets the bytes written so far travel and be handled.
void Settle() { WaitUntil([] { return false; }, 50); }

}  // namespace

// The marker SendOK is split across the reads loSe, nd and OK. After nd the buffered text is
// helloSend, which still lacks a whole marker, so the link must hold the partial marker bytes
// rather than deliver.
TEST(FramedLink, MessageInChunksIsDeliveredOnceWhole) {
  TLinkFixture f(false);
  f.Connect();
  for (const char* piece : {"hel", "loSe", "nd"}) {
    f.peer.SendRaw(piece);
    Settle();
    EXPECT_TRUE(f.messages.empty()) << "delivered before the marker was complete";
  }
  // OK completes helloSendOK. The Settle after the first delivery gives a duplicate delivery time
  // to appear before the check.
  f.peer.SendRaw("OK");
  ASSERT_TRUE(WaitUntil([&] { return !f.messages.empty(); }));
  Settle();
  EXPECT_EQ(f.messages, std::vector<std::string>{"hello"});
}

TEST(FramedLink, SeveralMessagesInOneReadArriveInOrder) {
  TLinkFixture f(false);
  f.Connect();
  // The stream splits as a, bb and then an empty message, because two markers back to back frame
  // nothing. The trailing ccc stays buffered until the SendOK sent below completes it.
  f.peer.SendRaw("aSendOKbbSendOKSendOKccc");
  ASSERT_TRUE(WaitUntil([&] { return f.messages.size() == 3; }));
  EXPECT_EQ(f.messages, (std::vector<std::string>{"a", "bb", ""}));
  f.peer.SendRaw("SendOK");
  ASSERT_TRUE(WaitUntil([&] { return f.messages.size() == 4; }));
  EXPECT_EQ(f.messages.back(), "ccc");
}

TEST(FramedLink, LongMessageWithoutMarkerIsHandedOnInPiecesAndStaysWhole) {
  TLinkFixture f(false);
  f.Connect();
  // At over three line buffers the message spans several reads. A letter in every seventh byte
  // makes a lost, repeated or reordered piece show up in the comparison.
  std::string big(3 * kLineBufferSize + 17, 'x');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  f.peer.SendRaw(big + "SendOK");
  ASSERT_TRUE(WaitUntil([&] { return !f.messages.empty(); }));
  EXPECT_EQ(f.messages.size(), 1u);
  // Comparing with == inside EXPECT_TRUE keeps a failure from printing both multi-kilobyte
  // strings.
  EXPECT_TRUE(f.messages[0] == big);
}

TEST(FramedLink, CompressedPayloadTravelsAsLengthZlibAndMarker) {
  TLinkFixture f(true);
  f.Connect();
  const std::string payload(300, 'q');
  ASSERT_TRUE(f.link.SendData(payload.data(), static_cast<std::int32_t>(payload.size())));
  ASSERT_TRUE(WaitUntil([&] { return f.peer.Received.size() == 1; }));
  const std::string& raw = f.peer.RawReceived;
  // CompressBytes yields the 4-byte length prefix followed by the zlib stream, so the frame on the
  // wire is that plus the 6-byte marker. The length is the uncompressed size: 300 is 0x012c,
  // stored little-endian as 2c 01 00 00.
  const std::string packed = CompressBytes(payload);
  EXPECT_EQ(raw.size(), packed.size() + 6);
  EXPECT_EQ(testsupport::ToHex(raw.substr(0, 4)), "2c 01 00 00");
  EXPECT_EQ(static_cast<unsigned char>(raw[4]), 0x78) << "zlib header expected";
  EXPECT_EQ(raw.substr(raw.size() - 6), "SendOK");
  EXPECT_EQ(f.peer.Received[0], payload);

  // An empty payload goes out uncompressed: just the marker.
  f.peer.RawReceived.clear();
  // With nothing to compress, the frame is the bare 6-byte marker.
  ASSERT_TRUE(f.link.SendData("", 0));
  ASSERT_TRUE(WaitUntil([&] { return f.peer.RawReceived.size() == 6; }));
  EXPECT_EQ(f.peer.RawReceived, "SendOK");

  // Incoming compressed messages are inflated before delivery.
  f.peer.SendMessage("quote body");
  ASSERT_TRUE(WaitUntil([&] { return f.messages.size() == 1; }));
  EXPECT_EQ(f.messages[0], "quote body");
}

// Messages inflate alike whether a read holds several whole ones or only a piece of one.
TEST(FramedLink, CompressedMessagesInflateWholeOrInPieces) {
  TLinkFixture f(true);
  f.Connect();
  // The first read carries only 7 bytes, the length prefix and 3 zlib bytes. The next read
  // completes the first frame, carries the whole second frame, and opens a keep-alive with a
  // carriage return and half a marker. ndOK then closes that keep-alive, and the third frame
  // arrives split 3 bytes before its end.
  const std::string first = CompressBytes(std::string(500, 'a')) + "SendOK";
  const std::string second = CompressBytes("second") + "SendOK";
  const std::string third = CompressBytes("third") + "SendOK";
  f.peer.SendRaw(first.substr(0, 7));
  Settle();
  f.peer.SendRaw(first.substr(7) + second + "\rSe");
  Settle();
  f.peer.SendRaw("ndOK" + third.substr(0, third.size() - 3));
  Settle();
  f.peer.SendRaw(third.substr(third.size() - 3));
  ASSERT_TRUE(WaitUntil([&] { return f.messages.size() == 3; }));
  EXPECT_EQ(f.messages, (std::vector<std::string>{std::string(500, 'a'), "second", "third"}));
  // The keep-alive frame inside the stream must be skipped silently, not counted as a payload that
  // fails to inflate.
  EXPECT_EQ(f.log.Count("TIPClientBase dropped a message that does not decompress"), 0);
}

TEST(FramedLink, PayloadThatDoesNotDecompressIsDroppedAndLoggedOnce) {
  TLinkFixture f(true);
  f.Connect();
  // Garbage, a length claim far beyond the bound, a peer keep-alive, then a good message.
  f.peer.SendRaw("not zlib at allSendOK");
  // The length prefix is swapped for 0x7fffffff, the largest positive 32-bit value, over a valid
  // zlib body. The link rejects that claim as undecompressible, so the expected count of 2 covers
  // the garbage and this frame, while the keep-alive adds none.
  f.peer.SendRaw(std::string("\xff\xff\xff\x7f", 4) + CompressBytes("x").substr(4) + "SendOK");
  f.peer.SendRaw("\rSendOK");
  f.peer.SendMessage("good");
  ASSERT_TRUE(WaitUntil([&] { return !f.messages.empty(); }));
  EXPECT_EQ(f.messages, std::vector<std::string>{"good"});
  EXPECT_EQ(f.log.Count("TIPClientBase dropped a message that does not decompress"), 2);
  // A bad payload costs only that message: the link stays up and the good message after it still
  // arrives.
  EXPECT_TRUE(f.link.Connected());
}

TEST(FramedLink, PeerThatNeverSendsTheMarkerIsCutOffAtTheBound) {
  TLinkFixture f(false);
  f.Connect();
  // The socket holds up to one line buffer of its own before handing bytes on.
  f.peer.SendRaw(std::string(kMaxReceiveBufferSize + 2 * kLineBufferSize, 'z'));
  ASSERT_TRUE(WaitUntil([&] { return !f.link.Connected(); }, 20000));
  EXPECT_EQ(f.log.Count("TIPClientBase message exceeds the receive buffer, link dropped"), 1);
  EXPECT_TRUE(f.messages.empty());
  EXPECT_EQ(f.disconnectedEvents, 1);
  // After a drop WasConnected stays true, unlike after SetActive(false), as checked further down.
  EXPECT_TRUE(f.link.WasConnected()) << "a drop, not an explicit disconnect";
}

TEST(FramedLink, RefusedConnectEndsEarlyWithoutNotification) {
  TLinkFixture f(false);
  f.link.AutoReconnect = true;
  // Nothing listens on this port, so the connect is refused and fails with socket error 10061, the
  // Winsock connection-refused code.
  f.link.RemotePort = nettest::UnusedPort();
  QElapsedTimer clock;
  clock.start();
  f.link.SetActive(true);
  // The refusal ends SetActive well before the default 5 s connect time-out. Even with
  // AutoReconnect set, no keep-alive timer starts for a link that never connected.
  EXPECT_LT(clock.elapsed(), 2000) << "the error should end the wait";
  EXPECT_FALSE(f.link.Connected());
  EXPECT_TRUE(f.link.ErrorFlag());
  EXPECT_FALSE(f.link.WasConnected());
  EXPECT_FALSE(f.link.KeepAliveRunning());
  EXPECT_EQ(f.connectedEvents, 0);
  EXPECT_TRUE(f.log.AnyStartsWith("!!Error: 10061")) << "the socket error is logged";
}

TEST(FramedLink, ConnectThatNeverCompletesGivesUpAfterTheTimeOut) {
  EXPECT_EQ(TIPClientBase().ConnectTimeOut, 5000);
  EXPECT_EQ(TIPClientBase().KeepAliveInterval, 5000);
  // A "proxy" that accepts and never answers the handshake.
  TScriptedPeer silent;
  silent.Silent = true;
  TLinkFixture f(false);
  f.link.AutoReconnect = true;
  // The TCP connect to the silent peer succeeds, but the SOCKS5 handshake is never answered, so
  // only the 300 ms ConnectTimeOut ends the attempt. The bounds of 250 ms and 3 s bracket that
  // time-out, and a time-out leaves ErrorFlag clear.
  f.link.FirewallType = TFirewallType::Socks5;
  f.link.FirewallHost = "127.0.0.1";
  f.link.FirewallPort = silent.Port();
  f.link.ConnectTimeOut = 300;
  QElapsedTimer clock;
  clock.start();
  f.link.SetActive(true);
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_FALSE(f.link.Connected());
  EXPECT_FALSE(f.link.ErrorFlag());
  EXPECT_FALSE(f.link.KeepAliveRunning());
  EXPECT_EQ(f.connectedEvents, 0);
  // The abandoned attempt is closed, so it cannot connect later behind the owner's back.
  EXPECT_TRUE(WaitUntil([&] { return !silent.HasClient(); }));
}

TEST(FramedLink, ConnectRaisesOnConnectedOnceAndSetActiveIsIdempotent) {
  TLinkFixture f(false);
  f.Connect();
  Settle();
  EXPECT_EQ(f.connectedEvents, 1);
  EXPECT_TRUE(f.link.WasConnected());
  EXPECT_FALSE(f.link.KeepAliveRunning()) << "AutoReconnect is off";
  // A second SetActive(true) on a live link opens no new connection and raises no event. The same
  // holds for a second SetActive(false) below.
  f.link.SetActive(true);
  EXPECT_EQ(f.connectedEvents, 1);
  EXPECT_EQ(f.peer.Connections(), 1);

  f.link.SetActive(false);
  EXPECT_FALSE(f.link.Connected());
  EXPECT_FALSE(f.link.WasConnected());
  EXPECT_EQ(f.disconnectedEvents, 1);
  f.link.SetActive(false);
  EXPECT_EQ(f.disconnectedEvents, 1);
}

TEST(FramedLink, KeepAliveSendsCarriageReturnAndReconnectsADroppedLink) {
  TLinkFixture f(true);
  f.link.AutoReconnect = true;
  // Only with AutoReconnect set does a keep-alive timer run, here every 100 ms. Its carriage
  // return plus marker goes out uncompressed, 7 bytes, even on a compressing link.
  f.link.KeepAliveInterval = 100;
  f.Connect();
  EXPECT_TRUE(f.link.KeepAliveRunning());
  ASSERT_TRUE(WaitUntil([&] { return f.peer.KeepAlives >= 1; }));
  EXPECT_EQ(f.peer.RawReceived.substr(0, 7), "\rSendOK") << "sent uncompressed";

  f.peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return f.disconnectedEvents == 1; }));
  EXPECT_TRUE(f.link.WasConnected());
  ASSERT_TRUE(WaitUntil([&] { return f.peer.Connections() == 2 && f.link.Connected(); }));
  EXPECT_TRUE(WaitUntil([&] { return f.connectedEvents == 2; }));

  // While the server is gone the reconnects fail and keep being retried.
  f.peer.Close();
  f.peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return f.disconnectedEvents == 2; }));
  Settle();
  Settle();
  Settle();
  EXPECT_FALSE(f.link.Connected());
  EXPECT_TRUE(f.link.WasConnected());
  EXPECT_TRUE(f.link.KeepAliveRunning());

  // An explicit disconnect clears WasConnected and stops the timer, which ends the retries.
  f.link.SetActive(false);
  EXPECT_FALSE(f.link.WasConnected());
  EXPECT_FALSE(f.link.KeepAliveRunning()) << "an explicit disconnect ends the retries";
  EXPECT_EQ(f.connectedEvents, 2);
}

TEST(FramedLink, DroppedLinkRetriesSoonAndFindsARestartedServerBeforeTheKeepAliveTick) {
  TLinkFixture f(false);
  f.link.AutoReconnect = true;
  // ReconnectInterval sets the first retry wait. The keep-alive interval keeps its 5 s default, so
  // any reconnect seen within the 2 s windows below comes from the retry path.
  f.link.ReconnectInterval = 50;
  f.Connect();
  ASSERT_EQ(f.connectedEvents, 1);

  // The server goes away and comes back while the link is down; the retries find it long
  // before the 5 s keep-alive period is up, and the keep-alive pace resumes after.
  f.peer.Close();
  f.peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return f.disconnectedEvents == 1; }));
  const auto attempts = [&] { return std::count(f.states.begin(), f.states.end(), "reconnecting"); };
  EXPECT_TRUE(WaitUntil([&] { return attempts() >= 3; }, 2000)) << "retried while down";
  EXPECT_FALSE(f.link.Connected());
  // Each failed try waits twice as long: a server that stays away is not hammered.
  const auto before = attempts();
  WaitUntil([] { return false; }, 600);
  EXPECT_LE(attempts() - before, 2);
  ASSERT_TRUE(f.peer.Reopen());
  // Well inside the 5 s keep-alive period.
  ASSERT_TRUE(WaitUntil([&] { return f.link.Connected(); }, 2000));
  Settle();
  EXPECT_EQ(f.connectedEvents, 2) << "one notification per connect";
  EXPECT_EQ(f.peer.Connections(), 2);
  EXPECT_TRUE(f.link.KeepAliveRunning());
  const auto reconnects = attempts();
  Settle();
  Settle();
  EXPECT_EQ(attempts(), reconnects) << "a live link is not reconnected again";
  // No keep-alive carriage return arrives in the short span after the reconnect, which shows the 5
  // s keep-alive period was not replaced by the 50 ms retry pace.
  EXPECT_EQ(f.peer.KeepAlives, 0) << "the keep-alive keeps its own period";
}

TEST(FramedLink, RetryWaitsStayWithinAQuarterOfTheirNominalValue) {
  // The table expects delayMs times (0.75 + unit / 2), rounded to nearest, with unit held to the
  // range 0 to 1. For example, 500 at 0.999999 gives 624.9998, which becomes 625, and 2 at 0 gives
  // 1.5, which becomes 2. The units -1 and 7 fall back to the ends, 375 and 625.
  const struct {
    int delayMs;
    double unit;
    int expected;
  } cases[] = {{500, 0.0, 375}, {500, 0.5, 500}, {500, 0.999999, 625}, {4000, 0.25, 3500},
               {1, 0.0, 1}, {2, 0.0, 2}, {500, -1.0, 375}, {500, 7.0, 625}};
  for (const auto& c : cases) EXPECT_EQ(JitteredDelay(c.delayMs, c.unit), c.expected) << c.delayMs << " " << c.unit;
}

TEST(FramedLink, LinksDroppedTogetherDoNotRetryInLockstep) {
  constexpr int kLinks = 8;
  constexpr int kIntervalMs = 200;
  std::vector<std::unique_ptr<TLinkFixture>> fixtures;
  for (int i = 0; i < kLinks; ++i) {
    fixtures.push_back(std::make_unique<TLinkFixture>(false));
    fixtures.back()->link.AutoReconnect = true;
    fixtures.back()->link.ReconnectInterval = kIntervalMs;
    fixtures.back()->Connect();
  }
  QElapsedTimer clock;
  std::vector<qint64> firstRetry(kLinks, -1);
  for (int i = 0; i < kLinks; ++i) {
    // The handlers are replaced only after every link has connected, and each keeps just its
    // link's first retry time, measured from the moment all peers are dropped.
    fixtures[i]->link.OnReconnecting = [&, i](TIPClientBase*, const std::string&, int) {
      if (firstRetry[i] < 0) firstRetry[i] = clock.elapsed();
    };
  }
  clock.start();
  for (auto& f : fixtures) {
    f->peer.Close();
    f->peer.DropClient();
  }
  ASSERT_TRUE(WaitUntil([&] { return std::count(firstRetry.begin(), firstRetry.end(), -1) == 0; }));
  const auto [earliest, latest] = std::minmax_element(firstRetry.begin(), firstRetry.end());
  // No retry before three quarters of the interval (less the coarse timer's 5 %), and the
  // retries spread out instead of all coming at once.
  EXPECT_GE(*earliest, kIntervalMs * 3 / 4 * 95 / 100);
  EXPECT_GE(*latest - *earliest, 10);
}

TEST(FramedLink, ConnectionStateNotificationsFollowDropsAndReconnects) {
  TLinkFixture f(false);
  f.link.AutoReconnect = true;
  f.link.KeepAliveInterval = 100;
  f.Connect();
  EXPECT_TRUE(f.states.empty()) << "a first connect is no reconnect";

  f.peer.DropClient();
  // A drop with the server still up yields exactly dropped, reconnecting and reconnected, in that
  // order.
  ASSERT_TRUE(WaitUntil([&] { return f.states.size() == 3; }));
  EXPECT_EQ(f.states, (std::vector<std::string>{"dropped", "reconnecting", "reconnected"}));
  EXPECT_TRUE(f.link.Connected());

  // While the server is gone every attempt reports reconnecting and none reconnected.
  f.states.clear();
  f.peer.Close();
  f.peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return f.states.size() >= 2; }));
  EXPECT_EQ(f.states[0], "dropped");
  EXPECT_EQ(f.states[1], "reconnecting");
  Settle();
  EXPECT_EQ(std::count(f.states.begin(), f.states.end(), "reconnected"), 0);

  // A disconnect asked for is no drop.
  f.states.clear();
  f.link.SetActive(false);
  // The fresh fixture g shows that an asked-for disconnect raises OnDisconnected but no state
  // notification. f, whose retries were just ended by SetActive(false), must also report nothing
  // further.
  TLinkFixture g(false);
  g.Connect();
  g.link.SetActive(false);
  EXPECT_EQ(g.disconnectedEvents, 1);
  EXPECT_TRUE(g.states.empty());
  EXPECT_TRUE(f.states.empty());
}

TEST(FramedLink, SendOnUnconnectedLinkDoesNotEndAConnectUnderWay) {
  // A "proxy" that never answers keeps the connect pending for the whole time-out.
  TScriptedPeer silent;
  silent.Silent = true;
  TLinkFixture f(false);
  f.link.FirewallType = TFirewallType::Socks5;
  f.link.FirewallHost = "127.0.0.1";
  f.link.FirewallPort = silent.Port();
  f.link.ConnectTimeOut = 400;
  bool sendFailed = false;
  // The single-shot timer fires 50 ms into SetActive's wait, so the send is tried while the
  // connect is still pending. The elapsed time of at least 350 ms shows that the failed send left
  // the wait running until the 400 ms time-out.
  QTimer::singleShot(50, [&] { sendFailed = !f.link.SendData("x", 1); });
  QElapsedTimer clock;
  clock.start();
  f.link.SetActive(true);
  EXPECT_TRUE(sendFailed);
  EXPECT_GE(clock.elapsed(), 350) << "the send's 10057 ended the connect";
}

TEST(FramedLink, SendOnUnconnectedLinkFailsWithoutLoggingTheSocketError) {
  TLogCapture log;
  TIPClientBase link;
  EXPECT_FALSE(link.ErrorFlag());
  // On a link that never connected, SendData returns false and sets ErrorFlag. The only log line
  // is the generic failure, with no !!Error socket line.
  EXPECT_FALSE(link.SendData("x", 1));
  EXPECT_TRUE(link.ErrorFlag()) << "error 10057 sets the flag";
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"Send Data failed"});
}

TEST(FramedLinkX, HeaderCodeAndBodyAreHandedOver) {
  TLogCapture log;
  TScriptedPeer peer(true);
  TIPClientX link;
  link.Compress = true;
  link.RemoteHost = "127.0.0.1";
  link.RemotePort = peer.Port();
  struct TReceived {
    std::uint16_t code;
    std::string body;
  };
  std::vector<TReceived> received;
  bool plainRaised = false;
  // OnRecvData only raises a flag, to show that TIPClientX hands messages to OnRecvDataX instead.
  link.OnRecvData = [&](TIPClientBase*, const std::string&, int, const char*, std::int32_t) {
    plainRaised = true;
  };
  link.OnRecvDataX = [&](TIPClientX* sender, const std::string& host, int port, std::uint16_t code,
                         const char* body, std::int32_t length) {
    EXPECT_EQ(sender, &link);
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, peer.Port());
    received.push_back({code, std::string(body, length)});
    // The exception is caught inside the link and logged once, and the next message is still
    // delivered.
    if (code == 999) throw std::runtime_error("handler failure");
  };
  link.SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return peer.HasClient(); }));
  // The header is 5 bytes: a 2-byte little-endian code, 0x03e7 for 999 and 0x0191 for 401, then
  // three bytes that are not passed on. A message shorter than the header raises nothing, and a
  // message of exactly 5 bytes gives an empty body.
  peer.SendMessage(std::string("\x91\x01\x00\x00", 4));         // 4 bytes: ignored
  peer.SendMessage(std::string("\xe7\x03\x01\x02\x03", 5));     // code 999, empty body, throws
  peer.SendMessage(std::string("\x91\x01\xaa\xbb\xcc", 5) + "EURUSD");  // code 401
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received[0].code, 999);
  EXPECT_EQ(received[0].body, "");
  EXPECT_EQ(received[1].code, 401);
  EXPECT_EQ(received[1].body, "EURUSD");
  EXPECT_FALSE(plainRaised);
  EXPECT_EQ(log.Count("TIPClientX.DoClientRevData Failed"), 1);
}
