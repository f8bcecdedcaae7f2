// Malformed frames, records and requests on raw sockets: the server answers with an error or
// drops them, never crashes, keeps other clients unaffected and serves many clients at once.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>
#include <vector>

#include "DealerTestSupport.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"

using namespace dealertest;

namespace {

// Each test starts a fresh dealer and two raw terminals: the victim receives the malformed
// traffic, and the bystander, logged in as 800002, shows that other sessions keep working.
class RobustnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(victim.Connect(dealer.Server->Port()));
    ASSERT_TRUE(bystander.Connect(dealer.Server->Port()));
    ASSERT_EQ(bystander.Login("800002", "demo456", 0), 103);
  }
  // The bystander still gets answers.
  void ExpectBystanderServed() {
    std::uint16_t code = 0;
    std::string body;
    ASSERT_TRUE(bystander.Request(2041, {}, code, body));
    EXPECT_EQ(code, 2041);
  }
  // Sends the probe code with an empty body and waits up to 2000 ms; the result is true only when
  // the reply comes back under 65535.
  bool Probe(TTestTerminal& terminal) {
    std::uint16_t code = 0;
    std::string body;
    return terminal.Request(65535, {}, code, body, 2000) && code == 65535;
  }

  TDealer dealer;
  TTestTerminal victim;
  TTestTerminal bystander;
};

TEST_F(RobustnessTest, BadFramesAreDroppedAndTheConnectionGoesOn) {
  // The five frames go out back to back on one connection, and the probe afterwards shows that the
  // connection was neither closed nor left stuck partway through a frame.
  const std::string kBadFrames[] = {
      "not zlib at all" "SendOK",
      std::string("\xff\xff\xff\x7f", 4) + "xxxxxxxx" "SendOK",  // declares 2 GB
      CompressBytes("abc") + "SendOK",                             // shorter than the header
      "\rSendOK",                                                   // keep-alive
      "SendOK",                                                     // empty
  };
  for (const std::string& frame : kBadFrames) victim.SendRaw(frame);
  EXPECT_TRUE(Probe(victim));
  ExpectBystanderServed();
}

TEST_F(RobustnessTest, MalformedRecordsAndUnknownCodesGetAnError) {
  std::uint16_t code = 0;
  std::string body;
  // A TCustomerItem record cut to its first 30 bytes and sent as login 306 must be refused with
  // 102 and error 40001.
  const std::string truncated = RecordBytes(TCustomerItem()).substr(0, 30);
  ASSERT_TRUE(victim.Request(306, truncated, code, body));
  EXPECT_EQ(code, 102);
  EXPECT_EQ(ErrorCodeOf(body), 40001);
  ASSERT_TRUE(victim.Request(306, std::string("\xff\xff\xff\x7f", 4), code, body));  // huge string length
  EXPECT_EQ(code, 102);
  // An unknown code is refused with 102 even when it carries a body.
  ASSERT_TRUE(victim.Request(9999, "x", code, body));
  EXPECT_EQ(code, 102);

  ASSERT_EQ(victim.Login("800001", "demo123", 0), 103);
  // A posted order gets no reply; its result arrives as push 5303, so the test waits for that push
  // and decodes the error from it.
  victim.Post(5301, "garbage");
  ASSERT_TRUE(victim.WaitPush(5303, body));
  TOrderResult result;
  ASSERT_TRUE(DecodeTradeResult(body, result));
  EXPECT_EQ(result.ErrorCode, 40001);
  // The same garbage sent as request 5205 is answered with a trade result whose status is 5002.
  ASSERT_TRUE(victim.Request(5205, "garbage", code, body));
  ASSERT_TRUE(DecodeTradeResult(body, result));
  EXPECT_EQ(result.Status, 5002);
  // Request 20 with a short body reports error 20006 in its body.
  ASSERT_TRUE(victim.Request(20, "short", code, body));
  EXPECT_EQ(ErrorCodeOf(body), 20006);
  ExpectBystanderServed();
}

TEST_F(RobustnessTest, AnEndlessFrameDisconnectsOnlyItsSender) {
  // Up to six 64 KiB chunks that never complete a frame, 20 ms apart; the loop stops early once
  // the server drops the victim.
  const std::string chunk(64 * 1024, 'x');
  for (int i = 0; i < 6 && victim.Connected(); ++i) {
    victim.SendRaw(chunk);
    // A predicate that never holds turns WaitUntil into a fixed 20 ms pause.
    testsupport::WaitUntil([] { return false; }, 20);
  }
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !victim.Connected(); }));
  ExpectBystanderServed();
}

TEST_F(RobustnessTest, ServesAHundredClientsAtOnce) {
  // The 120 clients plus the victim and the bystander make the 122 sessions that the wait below
  // expects.
  constexpr int kClients = 120;
  std::vector<std::unique_ptr<TTestTerminal>> terminals;
  for (int i = 0; i < kClients; ++i) {
    terminals.push_back(std::make_unique<TTestTerminal>());
    ASSERT_TRUE(terminals.back()->Connect(dealer.Server->Port())) << i;
  }
  EXPECT_TRUE(testsupport::WaitUntil([&] { return dealer.Server->SessionCount() == kClients + 2; }));
  // All parameter requests are posted without waiting for replies, and every client must then
  // still answer its probe; served counts the ones that do.
  for (auto& terminal : terminals) terminal->Post(2041, {});  // all in flight together
  int served = 0;
  for (auto& terminal : terminals) served += Probe(*terminal) ? 1 : 0;
  EXPECT_EQ(served, kClients);
  ExpectBystanderServed();
}

// Idle connections that never log in, more than the session table holds.
TEST_F(RobustnessTest, IdleConnectionsNeverLockOutTerminals) {
  // The session table shrinks to 12, and sessions that never log in are closed after 1500 ms,
  // which keeps the final count within its 5000 ms wait.
  dealer.Server->MaxSessions = 12;
  dealer.Server->AnonymousTimeOutMs = 1500;
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  // Opens count plain sockets that connect but never send anything, then pauses 50 ms so that the
  // server sees them.
  const auto openIdle = [&](int count) {
    for (int i = 0; i < count; ++i) {
      idle.push_back(std::make_unique<QTcpSocket>());
      idle.back()->connectToHost(QHostAddress::LocalHost, dealer.Server->Port());
      testsupport::WaitUntil([&] { return idle.back()->state() == QAbstractSocket::ConnectedState; });
    }
    testsupport::WaitUntil([] { return false; }, 50);
  };
  openIdle(20);
  // Twenty idle sockets against a table of 12 must not push the session count past 12.
  EXPECT_LE(dealer.Server->SessionCount(), 12);
  // A real terminal still gets in and logs in; logged-in ones are never pushed out.
  const struct {
    const char* CustId;
    const char* Password;
    std::int32_t Type;
  } accounts[] = {{"800001", "demo123", 0}, {"900001", "live123", 1}};
  std::vector<std::unique_ptr<TTestTerminal>> terminals;
  for (const auto& account : accounts) {
    terminals.push_back(std::make_unique<TTestTerminal>());
    ASSERT_TRUE(terminals.back()->Connect(dealer.Server->Port()));
    ASSERT_EQ(terminals.back()->Login(account.CustId, account.Password, account.Type), 103) << account.CustId;
    // Another twenty idle sockets follow each login, so each logged-in session must survive the
    // crowding.
    openIdle(20);
  }
  for (auto& terminal : terminals) EXPECT_TRUE(Probe(*terminal));
  ExpectBystanderServed();
  // Connections that never log in are closed after the time-out.
  const int loggedIn = static_cast<int>(terminals.size()) + 1;
  // Two logged-in terminals plus the bystander make 3, so the count reaches loggedIn only after
  // every idle socket has timed out.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return dealer.Server->SessionCount() == loggedIn; }, 5000))
      << dealer.Server->SessionCount();
}

}  // namespace
