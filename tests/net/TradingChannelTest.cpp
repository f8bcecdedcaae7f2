// The trading request channel: request/response matching, nesting, the message pool, pushes,
// late answers and the server probe.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <set>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/UIPTrading.h"

using nettest::PayloadCode;
using nettest::PayloadId;
using nettest::TLogCapture;
using nettest::TScriptedPeer;
using testsupport::WaitUntil;

namespace {

// The outcome of one SendData call: success, the signed 16-bit response code, and a copy of the
// body.
struct TResponse {
  bool ok = false;
  std::int16_t code = 0;
  std::string body;
};

struct TPush {
  std::uint16_t code;
  std::string body;
};

// A compressed trading channel on a scripted peer.
struct TChannelFixture {
  // Pushes and raw messages are collected separately, so tests can tell responses, pushes and the
  // raw receive event apart.
  TChannelFixture() : peer(true) {
    link.Compress = true;
    link.RemoteHost = "127.0.0.1";
    link.RemotePort = peer.Port();
    link.OnRecvPush = [this](TIPClientTrading* sender, std::uint16_t code, std::int32_t length,
                             const char* body) {
      EXPECT_EQ(sender, &link);
      pushes.push_back({code, std::string(body, length)});
    };
    link.OnRecvData = [this](TIPClientBase*, const std::string&, int, const char*, std::int32_t) {
      ++rawMessages;
    };
  }

  void Connect() {
    link.SetActive(true);
    ASSERT_TRUE(link.Connected());
    ASSERT_TRUE(WaitUntil([&] { return peer.HasClient(); }));
  }

  TResponse Request(std::uint16_t code, const std::string& body) {
    TResponse response;
    const char* data = nullptr;
    // Starts at -1 so the test can see that SendData sets the length to 0 on failure.
    std::int32_t length = -1;
    response.ok = link.SendData(code, body.data(), static_cast<std::int32_t>(body.size()),
                                response.code, data, length);
    if (response.ok) response.body.assign(data, length);
    else EXPECT_EQ(length, 0);
    return response;
  }

  // The peer's answer to a request: code + 1 and "re:" before the body.
  void Answer(const std::string& request) {
    // substr(6) skips the six-byte header, a four-byte id then a two-byte code, as PostData's
    // bytes show.
    peer.SendMessage(TradingPayload(PayloadId(request), PayloadCode(request) + 1,
                                    "re:" + request.substr(6)));
  }

  TLogCapture log;
  TScriptedPeer peer;
  TIPClientTrading link;
  std::vector<TPush> pushes;
  int rawMessages = 0;
};

}  // namespace

TEST(TradingChannel, RequestGetsItsResponse) {
  TChannelFixture f;
  f.peer.OnMessage = [&](const std::string& request) { f.Answer(request); };
  // The default time-out is 50000, the 50 s quoted in a later test.
  EXPECT_EQ(f.link.TimeOut, 50000u);
  const TResponse response = f.Request(301, "customer");  // connects on demand
  ASSERT_TRUE(response.ok);
  EXPECT_EQ(response.code, 302);
  EXPECT_EQ(response.body, "re:customer");
  // Requests carry a non-zero id; id 0 is what PostData sends.
  EXPECT_NE(PayloadId(f.peer.Received.at(0)), 0u);
  EXPECT_EQ(PayloadCode(f.peer.Received.at(0)), 301);
  EXPECT_TRUE(f.pushes.empty());
  EXPECT_EQ(f.rawMessages, 1) << "OnRecvData is still raised last";

  // A response of just the header: success with an empty body; codes are signed 16-bit.
  f.peer.OnMessage = [&](const std::string& request) {
    f.peer.SendMessage(TradingPayload(PayloadId(request), 0xFFFE, ""));
  };
  const TResponse empty = f.Request(5, "x");
  ASSERT_TRUE(empty.ok);
  // 0xFFFE comes back as -2 because the response code is signed.
  EXPECT_EQ(empty.code, -2);
  EXPECT_EQ(empty.body, "");
}

class NestedRequests : public testing::TestWithParam<bool> {};

TEST_P(NestedRequests, EachCompletesWithItsOwnResponse) {
  const bool innerAnsweredFirst = GetParam();
  TChannelFixture f;
  f.Connect();
  std::vector<std::string> held;
  // The first request is held until the second arrives. The outer request is therefore still
  // waiting when the inner one is sent, and the parameter decides which is answered first.
  f.peer.OnMessage = [&](const std::string& request) {
    held.push_back(request);
    if (held.size() < 2) return;
    if (innerAnsweredFirst) std::swap(held[0], held[1]);
    for (const std::string& r : held) f.Answer(r);
  };
  TResponse inner;
  // The zero-delay timer fires while the outer SendData waits, so the inner request is sent from
  // inside that wait.
  QTimer::singleShot(0, [&] { inner = f.Request(20, "inner"); });
  const TResponse outer = f.Request(10, "outer");
  EXPECT_TRUE(outer.ok);
  EXPECT_EQ(outer.code, 11);
  EXPECT_EQ(outer.body, "re:outer");
  EXPECT_TRUE(inner.ok);
  EXPECT_EQ(inner.code, 21);
  EXPECT_EQ(inner.body, "re:inner");
  EXPECT_NE(PayloadId(f.peer.Received[0]), PayloadId(f.peer.Received[1]));
  EXPECT_TRUE(f.pushes.empty());
}

INSTANTIATE_TEST_SUITE_P(AnswerOrder, NestedRequests, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InnerFirst" : "OuterFirst"; });

TEST(TradingChannel, HundredPendingRequestsFillThePoolAndTheNextOneFails) {
  TChannelFixture f;
  f.Connect();
  // One more request than the pool's 100 slots.
  constexpr int kRequests = kMessagePoolSize + 1;
  std::vector<std::string> held;
  f.peer.OnMessage = [&](const std::string& request) {
    held.push_back(request);
    // Answers go out only once 100 requests are held, and in reverse order. Each response must
    // therefore be matched by its id, not its position.
    if (held.size() < kMessagePoolSize) return;
    for (auto it = held.rbegin(); it != held.rend(); ++it) f.Answer(*it);
  };
  std::vector<TResponse> responses(kRequests);
  int lastError = -1;
  // Each request is started inside the wait of the one before it.
  std::function<void(int)> issue = [&](int n) {
    if (n + 1 < kRequests) QTimer::singleShot(0, [&, n] { issue(n + 1); });
    responses[n] = f.Request(1000, std::to_string(n));
    // LastError is read as soon as the 101st request fails, before the 100 pending ones return.
    if (n + 1 == kRequests) lastError = f.link.LastError();
  };
  issue(0);
  for (int n = 0; n < kMessagePoolSize; ++n) {
    EXPECT_TRUE(responses[n].ok) << n;
    EXPECT_EQ(responses[n].body, "re:" + std::to_string(n));
  }
  EXPECT_FALSE(responses[kMessagePoolSize].ok);
  EXPECT_EQ(lastError, kSocketErrorNoBuffers);
  EXPECT_EQ(f.log.Count("!!! Error TIPClientTrading Message pool to small"), 1);
  std::set<std::uint32_t> ids;
  for (const std::string& request : f.peer.Received) ids.insert(PayloadId(request));
  // Only 100 requests reached the peer; the failing one never left the client.
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kMessagePoolSize));
  EXPECT_EQ(ids.count(0), 0u);
}

TEST(TradingChannel, LateAnswerBecomesAPush) {
  TChannelFixture f;
  f.link.TimeOut = 100;
  std::string held;
  f.peer.OnMessage = [&](const std::string& request) { held = request; };
  const TResponse response = f.Request(77, "slow");
  EXPECT_FALSE(response.ok);
  EXPECT_EQ(response.code, 0);
  // An unanswered request fails after TimeOut with code 0 and logs the two expected lines.
  EXPECT_EQ(f.link.LastError(), kSocketErrorTimedOut);
  const std::vector<std::string> expected{"TIPClientTrading.SendData TimeOut Code=77",
                                          "TIPClientTrading.SendData no rev 77"};
  EXPECT_EQ(f.log.Messages(), expected);
  ASSERT_FALSE(held.empty());
  // The answer arrives after the request gave up, so it is handed to OnRecvPush with its code and
  // body.
  f.Answer(held);
  ASSERT_TRUE(WaitUntil([&] { return !f.pushes.empty(); }));
  EXPECT_EQ(f.pushes[0].code, 78);
  EXPECT_EQ(f.pushes[0].body, "re:slow");
}

// How the connection ends while an outer and a nested inner request wait for their answers.
enum class TLinkEnd { ServerResets, ServerCloses, ServerAnswersThenCloses, TerminalDisconnects };

TEST(TradingChannel, LinkEndFailsWaitingRequestsAtOnceAndTheNextRequestConnectsAgain) {
  const struct {
    const char* name;
    TLinkEnd end;
    int error;  // LastError() of both requests; 0: both answered
  } cases[] = {
      {"server resets", TLinkEnd::ServerResets, kSocketErrorConnectionReset},
      {"server closes", TLinkEnd::ServerCloses, kSocketErrorConnectionReset},
      {"answers sent before the close still count", TLinkEnd::ServerAnswersThenCloses, 0},
      {"terminal disconnects", TLinkEnd::TerminalDisconnects, kSocketErrorNotConnected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChannelFixture f;
    f.Connect();
    std::vector<std::string> held;
    f.peer.OnMessage = [&](const std::string& request) {
      held.push_back(request);
      if (held.size() < 2) return;
      switch (c.end) {
        case TLinkEnd::ServerResets: f.peer.DropClient(); break;
        case TLinkEnd::ServerCloses: f.peer.CloseClient(); break;
        case TLinkEnd::ServerAnswersThenCloses:
          for (const std::string& r : held) f.Answer(r);
          f.peer.CloseClient();
          break;
        // Deferred through the event loop, so the disconnect happens while both requests are
        // waiting.
        case TLinkEnd::TerminalDisconnects: QTimer::singleShot(0, [&] { f.link.SetActive(false); }); break;
      }
    };
    TResponse inner;
    int innerError = -1;
    QTimer::singleShot(0, [&] {
      inner = f.Request(20, "inner");
      innerError = f.link.LastError();
    });
    QElapsedTimer clock;
    clock.start();
    const TResponse outer = f.Request(10, "outer");
    EXPECT_LT(clock.elapsed(), 5000) << "ended with the link, not by the 50 s time-out";
    EXPECT_EQ(f.link.LastError(), c.error);
    // The inner and outer requests end with the same error, and the wait ends when the link ends.
    EXPECT_EQ(innerError, c.error);
    EXPECT_EQ(outer.ok, c.error == 0);
    EXPECT_EQ(inner.ok, c.error == 0);
    if (c.error == 0) {
      EXPECT_EQ(outer.body, "re:outer");
      EXPECT_EQ(inner.body, "re:inner");
    } else {
      EXPECT_EQ(outer.code, 0);
      // The log line names the outer request's code and the error.
      EXPECT_EQ(f.log.Count("TIPClientTrading.SendData link ended Code=10 Error=" + std::to_string(c.error)), 1);
    }
    EXPECT_TRUE(f.pushes.empty());

    // The next request connects again and is answered.
    ASSERT_TRUE(WaitUntil([&] { return !f.link.Connected(); }));
    f.peer.OnMessage = [&](const std::string& request) { f.Answer(request); };
    const TResponse again = f.Request(30, "again");
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.body, "re:again");
    EXPECT_EQ(f.link.LastError(), 0);
    // The peer sees a second connection, made by the "again" request.
    EXPECT_EQ(f.peer.Connections(), 2);
  }
}

TEST(TradingChannel, PushesNeverWakeAPendingRequest) {
  TChannelFixture f;
  f.Connect();
  bool requestReturned = false;
  std::size_t pushesWhilePending = 0;
  f.peer.OnMessage = [&](const std::string& request) {
    const std::uint32_t id = PayloadId(request);
    // Id 0 marks a push.
    f.peer.SendMessage(TradingPayload(0, PayloadCode(request) + 1, "push"));
    f.peer.SendMessage(TradingPayload(id + 128, 4000, "other request"));  // same slot, older id
    // An id that no pending request holds also becomes a push.
    f.peer.SendMessage(TradingPayload(0xDEAD0000u, 4001, "nobody's"));
    f.peer.SendMessage("abc");  // too short for a header: dropped
    // The real answer is sent 100 ms later, so the three pushes are handled while the request
    // still waits.
    QTimer::singleShot(100, [&, request] {
      pushesWhilePending = f.pushes.size();
      f.Answer(request);
    });
  };
  const TResponse response = f.Request(50, "real");
  requestReturned = true;
  ASSERT_TRUE(response.ok);
  EXPECT_EQ(response.body, "re:real");
  EXPECT_TRUE(requestReturned);
  // Three pushes arrived during the wait and none of them ended it; the short message was not
  // counted.
  ASSERT_EQ(pushesWhilePending, 3u);
  EXPECT_EQ(f.pushes[0].code, 51);
  EXPECT_EQ(f.pushes[0].body, "push");
  EXPECT_EQ(f.pushes[1].code, 4000);
  EXPECT_EQ(f.pushes[2].code, 4001);
  EXPECT_EQ(f.pushes.size(), 3u);
}

TEST(TradingChannel, PostDataSendsIdZeroWithoutWaiting) {
  TChannelFixture f;
  // PostData connects on demand and returns without waiting for any answer.
  EXPECT_TRUE(f.link.PostData(5301, "order", 5));
  ASSERT_TRUE(WaitUntil([&] { return f.peer.Received.size() == 1; }));
  // Id 0 and code 5301, little-endian, then the body.
  EXPECT_EQ(f.peer.Received[0], testsupport::FromHex("00 00 00 00 b5 14") + "order");
}

TEST(TradingChannel, UnreachableServerFailsWithoutChannelLogLines) {
  TChannelFixture f;
  f.link.RemotePort = nettest::UnusedPort();
  const char* untouched = "untouched";
  const char* body = untouched;
  std::int16_t code = 5;
  std::int32_t length = 5;
  // On failure SendData sets code and length to 0 but leaves the body pointer untouched.
  EXPECT_FALSE(f.link.SendData(1, "x", 1, code, body, length));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(body, untouched);
  EXPECT_EQ(f.link.LastError(), kSocketErrorNotConnected);
  EXPECT_FALSE(f.link.PostData(1, "x", 1));
  for (const std::string& line : f.log.Messages())
    EXPECT_EQ(line.find("TIPClientTrading"), std::string::npos) << line;
}

TEST(TradingChannel, ProbeMeasuresAServerAndLeavesTheConfiguredOneInPlace) {
  TChannelFixture f;
  TScriptedPeer probed(true);
  probed.OnMessage = [&](const std::string& request) {
    probed.SendMessage(TradingPayload(PayloadId(request), PayloadCode(request), ""));
  };
  std::int32_t elapsed = -1;
  // The probe sends code 65535 with a 1024-byte body, passes only if the answer carries the same
  // code, and reports the elapsed time.
  EXPECT_TRUE(f.link.ProbeServer("127.0.0.1", probed.Port(), elapsed));
  EXPECT_GE(elapsed, 0);
  ASSERT_EQ(probed.Received.size(), 1u);
  EXPECT_EQ(PayloadCode(probed.Received[0]), 65535);
  EXPECT_EQ(probed.Received[0].size(), 6u + 1024u);
  EXPECT_FALSE(f.link.Connected());
  // The probe leaves the link disconnected and restores the configured port.
  EXPECT_EQ(f.link.RemotePort, f.peer.Port());

  // A server that answers with another code does not pass.
  probed.OnMessage = [&](const std::string& request) {
    probed.SendMessage(TradingPayload(PayloadId(request), 1, ""));
  };
  EXPECT_FALSE(f.link.ProbeServer("127.0.0.1", probed.Port(), elapsed));

  // An unreachable one fails, and the configured server is still restored.
  EXPECT_FALSE(f.link.ProbeServer("127.0.0.1", nettest::UnusedPort(), elapsed));
  EXPECT_FALSE(f.link.Connected());
  EXPECT_EQ(f.link.RemoteHost, "127.0.0.1");
  EXPECT_EQ(f.link.RemotePort, f.peer.Port());

  // Nothing to probe: false at once, a connected link stays connected.
  f.Connect();
  // An empty host or port 0 fails at once and leaves the connected link alone.
  EXPECT_FALSE(f.link.ProbeServer("", probed.Port(), elapsed));
  EXPECT_FALSE(f.link.ProbeServer("127.0.0.1", 0, elapsed));
  EXPECT_TRUE(f.link.Connected());
}

TEST(MessagePool, AllocatesAfterTheCursorAndWrapsSkippingTheCursor) {
  TLogCapture log;
  TMessagePool pool;
  std::set<std::uint32_t> ids;
  std::vector<int> order;
  for (int i = 0; i < kMessagePoolSize; ++i) {
    // The cursor starts at slot 0, so allocation begins at slot 1 and reaches slot 0 last after
    // wrapping.
    order.push_back(pool.Allocate());
    ids.insert(pool[order.back()].Id);
  }
  EXPECT_EQ(order.front(), 1) << "slot 0 is used only after the cursor wrapped";
  EXPECT_EQ(order[98], 99);
  EXPECT_EQ(order.back(), 0);
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kMessagePoolSize));
  EXPECT_EQ(ids.count(0), 0u);
  // With all 100 slots taken, Allocate returns -1 and logs the pool error once.
  EXPECT_EQ(pool.Allocate(), -1);
  EXPECT_EQ(log.Count("!!! Error TIPClientTrading Message pool to small"), 1);

  pool.Release(5);
  // Allocating the only free slot moves the cursor onto it.
  EXPECT_EQ(pool.Allocate(), 5);
  EXPECT_EQ(pool.Cursor(), 5);
  const std::uint32_t oldId = pool[5].Id;
  pool.Release(5);
  // A released slot no longer matches its old id.
  EXPECT_EQ(pool.FindPending(oldId), nullptr);
  // The only free slot sits at the cursor, and that slot is skipped by the search.
  EXPECT_EQ(pool.Allocate(), -1) << "the slot at the cursor is not searched";
  pool.Release(3);
  // Slot 3 lies after the cursor once the search wraps, so it is found.
  EXPECT_EQ(pool.Allocate(), 3);
  EXPECT_EQ(pool.FindPending(pool[3].Id), &pool[3]);
  // Id 0 never matches a pending slot.
  EXPECT_EQ(pool.FindPending(0), nullptr);
}
