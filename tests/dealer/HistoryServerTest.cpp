/*
 * Tests the history server through the prices and server of TMarketServerTest. Framed clients ask
 * for a symbol and period and check the reply's header and bar records, the header-only answer to
 * unknown requests, and that malformed frames are dropped while the connection keeps serving. Two
 * tests bound what a client that never reads, or that floods the port, can make the server hold in
 * memory. The last one drives the server through the terminal's own TIPClientBase link.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

#include "HistoryServer.h"
#include "MarketPrices.h"
#include "core/ToolsUtils.h"
#include "net/UIPServer.h"
#include "MarketTestSupport.h"
#include "TestSupport.h"

namespace {

class HistoryServerTest : public markettest::TMarketServerTest<THistoryServer> {
 protected:
  HistoryServerTest() : TMarketServerTest(3) {}

  // Sends one request and waits for its reply.
  std::string Ask(markettest::TFramedClient& client, const std::string& symbol, std::int32_t period) {
    THistoryRecord request;
    request.Symbol = symbol;
    request.Period = period;
    request.Digits = 4;
    request.TimeZone = 8;
    // Counts messages before sending so the wait ends on a new one; on time-out it returns an
    // empty string, which the callers' size checks then fail.
    const std::size_t before = client.Messages.size();
    client.Send(EncodeHistoryRequest(request));
    if (!testsupport::WaitUntil([&] { return client.Messages.size() > before; })) return {};
    return client.Messages.back();
  }
};

TEST_F(HistoryServerTest, RepliesHonourSymbolAndPeriodAndTheBarRules) {
  markettest::TFramedClient client(server->Port());
  ASSERT_TRUE(client.Connected());
  // Moves prices one step before reading the current bid, which the newest bar must end at.
  prices->Step(1.0);
  double bid = 0, ask = 0;
  ASSERT_TRUE(prices->Price("USDJPY", bid, ask));
  for (std::int32_t period : kChartPeriods) {
    const std::string reply = Ask(client, "USDJPY.D", period);
    ASSERT_GE(reply.size(), kHistoryRecordSize) << period;
    THistoryRecord header;
    ASSERT_TRUE(header.Decode(reply));
    EXPECT_EQ(header.Symbol, "USDJPY.D");
    EXPECT_EQ(header.Period, period);
    // The request asked for 4 digits, but the reply is expected to carry 2 for this symbol, while
    // the time zone 8 is echoed.
    EXPECT_EQ(header.Digits, 2);
    EXPECT_EQ(header.TimeZone, 8);
    const std::size_t bytes = reply.size() - kHistoryRecordSize;
    // Bars follow the header back to back, so the rest must be a whole number of bars.
    ASSERT_EQ(bytes % kChartBarSize, 0u);
    ASSERT_GT(bytes, 0u);
    EXPECT_LE(bytes / kChartBarSize, kDefaultHistoryBars);
    TChartBarRecord previous, bar;
    for (std::size_t at = kHistoryRecordSize; at < reply.size(); at += kChartBarSize) {
      ASSERT_TRUE(bar.Decode(std::string_view(reply).substr(at)));
      // Each bar's time must already be the start of its period, and times must strictly increase.
      EXPECT_EQ(ChartBarStart(period, bar.Time), bar.Time);
      if (at > kHistoryRecordSize) {
        EXPECT_GT(bar.Time, previous.Time);
      }
      EXPECT_TRUE(bar.Open > 0 && bar.High > 0 && bar.Low > 0 && bar.Close > 0);
      EXPECT_LE(bar.Low, std::min(bar.Open, bar.Close));
      EXPECT_GE(bar.High, std::max(bar.Open, bar.Close));
      previous = bar;
    }
    // The newest bar is the current one and ends at the current price.
    EXPECT_EQ(bar.Time, ChartBarStart(period, static_cast<std::uint32_t>(UnixNow())));
    EXPECT_DOUBLE_EQ(bar.Close, bid);
  }
  // One-minute history is expected to fill exactly the default bar count.
  EXPECT_EQ((Ask(client, "USDJPY.D", kPeriodM1).size() - kHistoryRecordSize) / kChartBarSize, kDefaultHistoryBars);
}

TEST_F(HistoryServerTest, UnknownSymbolsAndPeriodsGetTheHeaderAlone) {
  markettest::TFramedClient client(server->Port());
  // Each pair holds a symbol or a period the reply must treat as unknown: no bars, but the request
  // echoed.
  for (const auto& [symbol, period] : std::vector<std::pair<std::string, std::int32_t>>{{"NOPE", 60}, {"EURUSD", 120}, {"EURUSD", -1}}) {
    const std::string reply = Ask(client, symbol, period);
    ASSERT_EQ(reply.size(), kHistoryRecordSize) << symbol << " " << period;
    THistoryRecord header;
    ASSERT_TRUE(header.Decode(reply));
    EXPECT_EQ(header.Symbol, symbol);
    EXPECT_EQ(header.Period, period);
  }
}

TEST_F(HistoryServerTest, MalformedRequestsAreDroppedAndTheConnectionServesOn) {
  markettest::TFramedClient client(server->Port());
  THistoryRecord request;
  request.Symbol = "EURUSD";
  request.Period = 5;
  std::string wrongCode = EncodeHistoryRequest(request);
  // Overwrites the first byte, the one this test treats as the request code.
  wrongCode[0] = 7;
  client.Send(wrongCode);
  // A truncated request, 5000 bytes of junk, a frame that does not decompress and one with an
  // oversized declared length each must go unanswered.
  client.Send(EncodeHistoryRequest(request).substr(0, 100));
  client.Send(std::string(5000, 'q'));
  client.SendRaw("this does not inflateSendOK");
  client.SendRaw(std::string(8, '\xff') + "SendOK");  // a declared length far too large
  const std::string reply = Ask(client, "EURUSD", 5);
  ASSERT_GT(reply.size(), kHistoryRecordSize);
  // Only the valid request is answered, and the client is still connected.
  EXPECT_EQ(client.Messages.size(), 1u);
  EXPECT_EQ(server->ClientCount(), 1);
}

// A client that asks and asks and never reads: its replies pile up in the kernel, then in the
// server, until the server gives up on it. Nobody else loses their service.
TEST_F(HistoryServerTest, AClientThatDoesNotReadIsDroppedBeforeItsRepliesPileUp) {
  QTcpSocket client;
  client.setReadBufferSize(4096);  // Qt stops taking bytes from the kernel, whose window then closes
  client.connectToHost(QHostAddress::LocalHost, server->Port());
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return client.state() == QAbstractSocket::ConnectedState && server->ClientCount() == 1; }));
  // A small kernel receive buffer makes the window close after fewer replies.
  client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
  THistoryRecord request;
  request.Symbol = "EURUSD.D";
  request.Period = kPeriodM1;
  const std::string frame = EncodeFrame(EncodeHistoryRequest(request), true);
  // A reply as it travels is never much larger than its plain bytes.
  const qint64 largestReply = static_cast<qint64>(kHistoryRecordSize + kDefaultHistoryBars * kChartBarSize) + 1024;

  qint64 largestQueue = 0;
  int asked = 0;
  // Stops after 3000 requests or once the server drops the client; processEvents lets the server
  // run between writes, and the queue is sampled each time.
  for (; asked < 3000 && server->ClientCount() == 1; ++asked) {
    client.write(frame.data(), static_cast<qint64>(frame.size()));
    client.flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    largestQueue = std::max(largestQueue, server->QueuedOutput());
  }
  EXPECT_EQ(server->ClientCount(), 0) << "still served after " << asked << " requests";
  // The queue may pass its limit by at most one largest reply.
  EXPECT_LE(largestQueue, kMaxQueuedOutput + largestReply);

  // A fresh client is still served after the drop.
  markettest::TFramedClient reader(server->Port());
  EXPECT_GT(Ask(reader, "EURUSD.D", kPeriodM1).size(), kHistoryRecordSize);
}

// Megabytes sent at once are taken from the kernel only as fast as they are handled: the rest
// waits in TCP's window, not in the server's memory.
TEST_F(HistoryServerTest, AFloodIsTakenInOnlyAsFastAsItIsHandled) {
  markettest::TFramedClient client(server->Port());
  ASSERT_TRUE(client.Connected());
  std::string flood;
  const std::string keepAlive = std::string(kKeepAlivePayload) + kEndMarker;
  while (flood.size() < 8u * 1024u * 1024u) flood += keepAlive;
  THistoryRecord request;
  request.Symbol = "EURUSD.D";
  request.Period = kPeriodH1;
  flood += EncodeFrame(EncodeHistoryRequest(request), true);
  client.SendRaw(flood);

  qint64 largestInput = 0;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        // Samples the server's buffered input on every poll; the 30-second limit gives time to
        // work through the flood.
        largestInput = std::max(largestInput, server->BufferedInput());
        return !client.Messages.empty();
      },
      30000));
  EXPECT_GT(client.Messages[0].size(), kHistoryRecordSize);
  EXPECT_GT(largestInput, 0);
  // The input held never exceeds the read-ahead plus one maximum frame.
  EXPECT_LE(largestInput, kReadAhead + static_cast<qint64>(kMaxClientFrameSize));
}

}  // namespace

namespace {

// The terminal's own chart-data link sends the request and gets one reply.
TEST_F(HistoryServerTest, TheTerminalsChartLinkGetsOneReply) {
  TIPClientBase link;
  AimAtServer(link);
  std::vector<std::string> replies;
  // Copies each reply out of the callback's buffer.
  link.OnRecvData = [&](TIPClientBase*, const std::string&, int, const char* data, std::int32_t length) {
    replies.emplace_back(data, static_cast<std::size_t>(length));
  };
  link.SetActive(true);
  ASSERT_TRUE(link.Connected());
  THistoryRecord request;
  request.Symbol = "XAGUSD.D";
  request.Period = kPeriodH4;
  const std::string payload = EncodeHistoryRequest(request);
  ASSERT_TRUE(link.SendData(payload.data(), static_cast<std::int32_t>(payload.size())));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !replies.empty(); }));
  THistoryRecord header;
  ASSERT_TRUE(header.Decode(replies[0]));
  EXPECT_EQ(header.Symbol, "XAGUSD.D");
  EXPECT_EQ(header.Period, kPeriodH4);
  // XAGUSD is expected to carry 3 digits.
  EXPECT_EQ(header.Digits, 3);
  EXPECT_EQ((replies[0].size() - kHistoryRecordSize) % kChartBarSize, 0u);
  // A four-hour reply is expected to hold more than 100 bars.
  EXPECT_GT(replies[0].size(), kHistoryRecordSize + 100 * kChartBarSize);
}

}  // namespace
