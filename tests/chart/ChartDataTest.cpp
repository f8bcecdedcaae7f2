/*
 * Tests for the chart data container. They cover the per-period rules that place a quote time in a
 * bar and give its bar start, how a history reply is checked, sorted and cut, how quotes extend
 * the newest bar or start a new one, and how a plain request and a refresh behave when sent to a
 * live history server or a scripted peer. They also cover how bar indices move between series. The
 * fixture sets the symbol, a fixed clock and a request before any reply arrives. Replies must
 * match the request's symbol and period to count. Two callbacks record each accepted load and each
 * tick that reaches a bar, and the assertions read those records.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <cmath>
#include <limits>

#include "FramedConnection.h"
#include "HistoryServer.h"
#include "MarketPrices.h"
#include "TestSupport.h"
#include "chart/UChartData.h"
#include "core/ToolsUtils.h"
#include "model/UProducts.h"

namespace {

// Seconds since 1970 of a calendar time, without a time zone.
std::uint32_t At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) {
  // Counts whole days since 1970 through chrono's civil calendar, then adds the hours and minutes.
  // For example, At(1970, 1, 2, 1) = 1 × 86400 + 3600 = 90000.
  const std::chrono::sys_days date{std::chrono::year{year} / month / day};
  return static_cast<std::uint32_t>(date.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60);
}

// Used as the container's clock, so the results never depend on when the tests run.
constexpr std::int64_t kNow = 1767225600;  // 2026-01-01 00:00

TQuoteRecord Quote(const char* symbol, double bid, std::uint32_t time) {
  TQuoteRecord quote;
  quote.SetSymbol(symbol);
  quote.Bid = bid;
  // The ask sits 0.0002 above the bid, which is why a tick at 1.3 later leaves LastAsk at 1.3002.
  quote.Ask = bid + 0.0002;
  quote.Time = time;
  return quote;
}

// Builds the bytes a server would send: the encoded request header, then one kChartBarSize record
// per bar, each encoded into a zero-filled buffer.
std::string Reply(const std::string& symbol, std::int32_t period, const std::vector<TChartBarRecord>& bars) {
  THistoryRecord header;
  header.Symbol = symbol;
  header.Period = period;
  std::string reply = header.Encode();
  for (const TChartBarRecord& bar : bars) {
    std::string bytes(kChartBarSize, '\0');
    bar.EncodeTo(bytes.data());
    reply += bytes;
  }
  return reply;
}

TChartBarRecord BarRecord(std::uint32_t time, double price) {
  TChartBarRecord bar;
  bar.Time = time;
  bar.Open = bar.Close = price;
  bar.High = price + 1;
  bar.Low = price - 1;
  // Distinct Extra values let a test check that each of the eight extra fields survives decoding
  // in its own slot.
  bar.Extra = {1, 2, 3, 4, 5, 6, 7, 8};
  return bar;
}

class ChartDataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    data.Symbol = "EURUSD";
    data.Clock = [] { return kNow; };
    THistoryRecord request;
    request.Symbol = "EURUSD.D";
    request.Period = kPeriodH1;
    data.SetRequest(request);
    // loads counts replies the container accepted. A dropped reply leaves it unchanged, so the
    // tests use it to tell acceptance from rejection.
    data.OnHistoryLoaded = [this](TChartDataContainer*) { ++loads; };
    // Records the newBar flag and the bar's time for every quote that reached a bar. Quotes
    // dropped before that leave no entry.
    data.OnBarTick = [this](TChartDataContainer*, const TQuoteRecord&, bool newBar, TChartData* bar) {
      ticks.push_back({newBar, bar->Time});
    };
  }
  // Hands the bytes straight to the reply parser, so the parsing tests need no socket.
  void Feed(const std::string& reply) { data.HandleReply(reply.data(), static_cast<std::int32_t>(reply.size())); }

  TChartDataContainer data;
  int loads = 0;
  std::vector<std::pair<bool, std::uint32_t>> ticks;
};

TEST(ChartBarRules, EveryPeriodDecidesBarStartAndSameBar) {
  const struct {
    std::int32_t Period;
    std::uint32_t BarTime, Tick;
    bool Same;
    std::uint32_t Start;  // BarStart of the tick
  } cases[] = {
      {kPeriodM1, At(2025, 6, 2, 9, 30), At(2025, 6, 2, 9, 30) + 59, true, At(2025, 6, 2, 9, 30)},
      {kPeriodM1, At(2025, 6, 2, 9, 30), At(2025, 6, 2, 9, 31), false, At(2025, 6, 2, 9, 31)},
      {kPeriodM5, At(2025, 6, 2, 9, 30), At(2025, 6, 2, 9, 34) + 59, true, At(2025, 6, 2, 9, 30)},
      {kPeriodM15, At(2025, 6, 2, 9, 30), At(2025, 6, 2, 9, 45), false, At(2025, 6, 2, 9, 45)},
      {kPeriodM30, At(2025, 6, 2, 9, 30), At(2025, 6, 3, 9, 40), false, At(2025, 6, 3, 9, 30)},
      {kPeriodH1, At(2025, 6, 2, 9), At(2025, 6, 2, 9, 59), true, At(2025, 6, 2, 9)},
      // H4 bars cover hours 0-3, 4-7, ...
      {kPeriodH4, At(2025, 6, 2, 4), At(2025, 6, 2, 7, 59), true, At(2025, 6, 2, 4)},
      {kPeriodH4, At(2025, 6, 2, 4), At(2025, 6, 2, 8), false, At(2025, 6, 2, 8)},
      // A daily bar absorbs quotes until 7:00 of the next day.
      {kPeriodD1, At(2025, 6, 2), At(2025, 6, 3, 6, 59), true, At(2025, 6, 3)},
      {kPeriodD1, At(2025, 6, 2), At(2025, 6, 3, 8), false, At(2025, 6, 3)},
      {kPeriodD1, At(2025, 6, 2), At(2025, 6, 1, 23), false, At(2025, 6, 1)},
      // Weeks begin on Sunday (2025-06-01 was one).
      {kPeriodW1, At(2025, 6, 1), At(2025, 6, 7, 23, 59), true, At(2025, 6, 1)},
      {kPeriodW1, At(2025, 6, 1), At(2025, 6, 8, 0, 1), false, At(2025, 6, 8)},
      {kPeriodMN, At(2025, 6, 1), At(2025, 6, 30, 23), true, At(2025, 6, 1)},
      {kPeriodMN, At(2025, 6, 1), At(2025, 7, 1), false, At(2025, 7, 1)},
      // Any other period: every quote is a bar of its own, at its own time.
      {7, At(2025, 6, 2, 9), At(2025, 6, 2, 9), false, At(2025, 6, 2, 9)},
      {7, At(2025, 6, 2, 9), At(2025, 6, 2, 9, 3) + 17, false, At(2025, 6, 2, 9, 3) + 17},
  };
  // A fresh container per case, because the period that picks the rule comes only from the
  // request.
  for (const auto& c : cases) {
    TChartDataContainer data;
    THistoryRecord request;
    request.Period = c.Period;
    data.SetRequest(request);
    EXPECT_EQ(data.SameBar(c.BarTime, c.Tick), c.Same) << c.Period << " " << c.Tick;
    EXPECT_EQ(data.BarStart(c.Tick), c.Start) << c.Period << " " << c.Tick;
  }
}

TEST_F(ChartDataFixture, ReplyIsFilteredSortedAndCutToTheNewestHandOver) {
  const std::uint32_t t = At(2025, 6, 2, 9);
  TChartBarRecord zeroLow = BarRecord(t + 7200, 1.1);
  zeroLow.Low = 0.0;
  TChartBarRecord notANumber = BarRecord(t + 10800, 1.1);
  notANumber.High = std::numeric_limits<double>::quiet_NaN();
  TChartBarRecord infinite = BarRecord(t + 14400, 1.1);
  infinite.Close = std::numeric_limits<double>::infinity();
  const TChartBarRecord tooOld = BarRecord(At(2020, 12, 31, 23), 1.3);
  // The reply's symbol is lower case while the request's is "EURUSD.D", so the match ignores case.
  // Of the seven bars, the zero low, the NaN, the infinity and the 2020 bar are dropped. The three
  // left are sorted by time.
  std::string reply = Reply("eurusd.d", kPeriodH1,
                            {BarRecord(t + 3600, 1.2), zeroLow, BarRecord(t, 1.1), notANumber,
                             infinite, tooOld, BarRecord(At(2021, 1, 1, 1), 1.4)});
  // The trailing bytes are one short of a record and must not become a bar.
  reply += std::string(kChartBarSize - 1, 'x');  // a cut record at the end
  Feed(reply);
  ASSERT_EQ(loads, 1);
  ASSERT_EQ(data.BarCount(), 3);
  EXPECT_EQ(data.Bar(0)->Time, At(2021, 1, 1, 1));
  EXPECT_EQ(data.Bar(1)->Time, t);
  EXPECT_EQ(data.Bar(2)->Time, t + 3600);
  // The bar at t was built with price 1.1, so its low is 1.1 − 1 = 0.1.
  EXPECT_NEAR(data.Bar(1)->Low, 0.1, 1e-12);
  EXPECT_EQ(data.Bar(1)->Extra[7], 8);
  // History records carry no quotes, so the bid fields start at zero until a tick arrives.
  EXPECT_EQ(data.Bar(1)->LastBid, 0.0);
  EXPECT_EQ(data.Bar(3), nullptr);
  EXPECT_EQ(data.Bar(-1), nullptr);

  // Late replies (another period or symbol) and short messages leave the bars alone.
  Feed(Reply("EURUSD.D", kPeriodM1, {BarRecord(t, 9.0)}));
  Feed(Reply("USDJPY.D", kPeriodH1, {BarRecord(t, 9.0)}));
  // A header one byte short of kHistoryRecordSize cannot be decoded at all.
  Feed(Reply("EURUSD.D", kPeriodH1, {}).substr(0, kHistoryRecordSize - 1));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(data.BarCount(), 3);

  std::vector<TChartBarRecord> many;
  // Times run backwards from t, newest first, so keeping the newest kChartHandOverSize bars also
  // needs the sort.
  for (int i = 0; i < kChartHandOverSize + 200; ++i)
    many.push_back(BarRecord(t - 3600u * static_cast<std::uint32_t>(i), 2.0 + i * 0.001));
  Feed(Reply("EURUSD.D", kPeriodH1, many));
  ASSERT_EQ(data.BarCount(), kChartHandOverSize);
  EXPECT_EQ(data.LastBar()->Time, t);
  // Each series holds one value per bar. The last bar, at 2025-06-02 09:00, gives the date as the
  // number 20250602 and the hour and minute as 900. Series 5 holds 2.0, the price of the bar built
  // with i = 0.
  const auto series = ChartHandOverSeries(data);
  ASSERT_EQ(series[0].size(), static_cast<std::size_t>(kChartHandOverSize));
  EXPECT_EQ(series[0].back(), 20250602.0);
  EXPECT_EQ(series[1].back(), 900.0);
  EXPECT_DOUBLE_EQ(series[5].back(), 2.0);
}

TEST_F(ChartDataFixture, QuotesExtendTheNewestBarOrStartOne) {
  const std::uint32_t t = At(2025, 6, 2, 9);
  // With no bars held there is nothing to extend or follow, so the quote never reaches OnBarTick.
  data.AddTick(Quote("EURUSD", 1.5, t));  // no history yet: dropped
  EXPECT_TRUE(ticks.empty());
  Feed(Reply("EURUSD.D", kPeriodH1, {BarRecord(t, 1.1)}));
  data.AddTick(Quote("USDJPY", 1.5, t + 60));
  // A quote with a NaN bid is dropped even though its symbol matches.
  data.AddTick(Quote("eurusd", std::numeric_limits<double>::quiet_NaN(), t + 60));
  EXPECT_TRUE(ticks.empty());
  data.AddTick(Quote("eurusd", 1.5, t + 60));
  data.AddTick(Quote("EURUSD", 0.05, t + 120));
  // This quote is 3605 s after t, which falls in the next H1 bar, starting at t + 3600. It opens
  // that bar at the bid, with Extra left at zero.
  data.AddTick(Quote("EURUSD", 1.3, t + 3600 + 5));
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0], std::make_pair(false, t));
  EXPECT_EQ(ticks[2], std::make_pair(true, t + 3600));
  ASSERT_EQ(data.BarCount(), 2);
  const TChartData& first = *data.Bar(0);
  // The high 2.1 comes from the history bar (1.1 + 1) because no bid exceeded it. The 0.05 quote
  // lowers the low and sets the close.
  EXPECT_DOUBLE_EQ(first.High, 2.1);
  EXPECT_DOUBLE_EQ(first.Low, 0.05);
  EXPECT_DOUBLE_EQ(first.Close, 0.05);
  EXPECT_DOUBLE_EQ(first.LastBid, 0.05);
  const TChartData& second = *data.LastBar();
  EXPECT_DOUBLE_EQ(second.Open, 1.3);
  EXPECT_DOUBLE_EQ(second.High, 1.3);
  EXPECT_DOUBLE_EQ(second.LastAsk, 1.3002);
  EXPECT_EQ(second.Extra[0], 0);
}

TEST(ChartDataServer, HistoryFromTheDealerSimulatorFollowsLiveQuotes) {
  TProducts products;
  TProductItem* product = products.Add();
  product->Symbol = "EURUSD";
  product->DSymbol = "EURUSD.D";
  product->dUnit = 0.0001;
  product->Digit = 4;
  // A price source for the listed product that the history server below answers from.
  TMarketPrices prices(products, 5);
  THistoryServer server(prices);
  std::string error;
  // Port 0 lets the system choose a free port, which server.Port() reports.
  ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, error)) << error;

  TChartDataContainer data;
  data.Symbol = "EURUSD";
  data.Host = "127.0.0.1";
  data.Port = server.Port();
  THistoryRecord request;
  request.Symbol = "EURUSD.D";
  request.Period = kPeriodM5;
  request.Digits = 4;
  data.SetRequest(request);
  int loads = 0;
  data.OnHistoryLoaded = [&](TChartDataContainer*) { ++loads; };
  ASSERT_TRUE(data.RequestHistory());
  // WaitUntil keeps the event loop running until the asynchronous reply has been handled.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return loads == 1; }));
  ASSERT_EQ(data.BarCount(), kChartHandOverSize);
  for (int i = 1; i < data.BarCount(); ++i) ASSERT_LT(data.Bar(i - 1)->Time, data.Bar(i)->Time);

  // The same link serves a request for another period.
  request.Period = kPeriodD1;
  data.SetRequest(request);
  ASSERT_TRUE(data.RequestHistory());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return loads == 2; }));
  EXPECT_GT(data.BarCount(), 0);
  // The newest daily bar must start where the daily rule puts the current time, so the server's
  // bars reach up to now.
  EXPECT_EQ(data.LastBar()->Time, ChartBarStart(kPeriodD1, static_cast<std::uint32_t>(UnixNow())));

  TQuoteRecord quote;
  ASSERT_TRUE(prices.LastQuote("EURUSD", quote));
  const int bars = data.BarCount();
  bool newBar = true;
  data.OnBarTick = [&](TChartDataContainer*, const TQuoteRecord&, bool isNew, TChartData*) { newBar = isNew; };
  // One minute after the newest bar's start and above its high, so the quote must extend that bar
  // and lift its high.
  quote.Time = data.LastBar()->Time + 60;
  quote.Bid = data.LastBar()->High + 0.01;
  data.AddTick(quote);
  EXPECT_FALSE(newBar);
  EXPECT_EQ(data.BarCount(), bars);
  EXPECT_DOUBLE_EQ(data.LastBar()->High, quote.Bid);
}

// A peer that answers every request with the next of its scripted replies.
class TScriptedHistoryPeer {
 public:
  // Listens on any free local port. Every message from a client gets the next scripted reply. Once
  // the script runs out, later requests go unanswered, and Answered() tells the test how far it
  // got.
  explicit TScriptedHistoryPeer(std::vector<std::string> replies) : replies_(std::move(replies)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // Parented to the server, so each connection is destroyed along with it.
      auto* connection = new TFramedConnection(server_.nextPendingConnection(), true, &server_);
      connection->OnMessage = [this](TFramedConnection* sender, const std::string&) {
        if (next_ < replies_.size()) sender->Send(replies_[next_++]);
      };
    });
  }
  quint16 Port() const { return server_.serverPort(); }
  std::size_t Answered() const { return next_; }

 private:
  QTcpServer server_;
  std::vector<std::string> replies_;
  std::size_t next_ = 0;
};

TEST_F(ChartDataFixture, BadRepliesOverTheLinkAreDroppedAndAnUnreachableServerGivesUp) {
  const std::uint32_t t = At(2025, 6, 2, 9);
  // The 1e308 bar lies in the second record. The cut to kHistoryRecordSize + 60 bytes removes that
  // record before it arrives whole.
  TChartBarRecord huge = BarRecord(t + 3600, 1e308);
  TScriptedHistoryPeer peer({"short", Reply("EURUSD.D", kPeriodM1, {BarRecord(t, 2.0)}),
                             Reply("EURUSD.D", kPeriodH1, {BarRecord(t, 2.0), huge}).substr(0, kHistoryRecordSize + 60)});
  data.Host = "127.0.0.1";
  data.Port = peer.Port();
  for (std::size_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(data.RequestHistory());
    // Each round waits until the peer has answered, so the three replies reach the container in
    // script order. Only the third matches the H1 request.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer.Answered() == i; }));
  }
  ASSERT_TRUE(testsupport::WaitUntil([&] { return loads == 1; }));
  ASSERT_EQ(data.BarCount(), 1);  // the cut second record is ignored
  EXPECT_EQ(data.Bar(0)->Time, t);

  TChartDataContainer unreachable;
  QTcpServer closed;
  // Takes a free port and closes it at once, so nothing listens there.
  closed.listen(QHostAddress::LocalHost, 0);
  unreachable.Host = "127.0.0.1";
  unreachable.Port = closed.serverPort();
  closed.close();
  // A short timeout and two attempts keep the failing connection from holding up the test.
  unreachable.Link().ConnectTimeOut = 200;
  unreachable.ConnectAttempts = 2;
  EXPECT_FALSE(unreachable.RequestHistory());
  EXPECT_EQ(unreachable.BarCount(), 0);
}


// Asked again after an outage, the server's bars fill the gap and win where both have a bar;
// older bars and the bar the quotes started after the gap stay, and an empty answer takes
// nothing away. A plain request afterwards replaces the bars again.
TEST_F(ChartDataFixture, ARefreshMergesTheAnswerIntoTheHeldBars) {
  const std::uint32_t t = At(2025, 6, 2, 0);
  std::vector<TChartBarRecord> first, refreshed;
  // Ten bars for hours 0–9 with closes 10–19. The refresh answer covers hours 3–11 with closes
  // 103–111.
  for (int h = 0; h < 10; ++h) first.push_back(BarRecord(t + h * 3600, 10.0 + h));
  for (int h = 3; h < 12; ++h) refreshed.push_back(BarRecord(t + h * 3600, 100.0 + h));
  TScriptedHistoryPeer peer({Reply("EURUSD.D", kPeriodH1, first), Reply("EURUSD.D", kPeriodH1, refreshed),
                             Reply("EURUSD.D", kPeriodH1, {}), Reply("EURUSD.D", kPeriodH1, refreshed)});
  data.Host = "127.0.0.1";
  data.Port = peer.Port();
  ASSERT_TRUE(data.RequestHistory());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return loads == 1; }));
  EXPECT_FALSE(data.LastReplyMerged());
  // Quotes resume two hours after the last bar the chart had.
  data.AddTick(Quote("EURUSD", 50.0, t + 12 * 3600 + 60));
  // The ten history bars plus one bar started at hour 12 by the quote.
  ASSERT_EQ(data.BarCount(), 11);

  const auto times = [&] {
    std::vector<std::uint32_t> held;
    for (int i = 0; i < data.BarCount(); ++i) held.push_back(data.Bar(i)->Time);
    return held;
  };
  const std::vector<std::uint32_t> before = times();
  ASSERT_TRUE(data.RefreshHistory());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return loads == 2; }));
  EXPECT_TRUE(data.LastReplyMerged());
  EXPECT_EQ(data.TimesBeforeMerge(), before);
  std::vector<std::uint32_t> expected;
  // Hours 0 to 12 give 13 bars: 0–2 from the first load, 3–11 from the answer, and 12 from the
  // quote.
  for (int h = 0; h <= 12; ++h) expected.push_back(t + h * 3600);
  EXPECT_EQ(times(), expected);
  EXPECT_DOUBLE_EQ(data.Bar(1)->Close, 11.0) << "older than the answer: kept";
  EXPECT_DOUBLE_EQ(data.Bar(5)->Close, 105.0) << "in both: the server's";
  EXPECT_DOUBLE_EQ(data.Bar(11)->Close, 111.0) << "the gap: filled";
  EXPECT_DOUBLE_EQ(data.Bar(12)->Close, 50.0) << "built from the quotes after the answer: kept";

  ASSERT_TRUE(data.RefreshHistory());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return loads == 3; }));
  EXPECT_EQ(times(), expected) << "an empty answer";

  ASSERT_TRUE(data.RequestHistory());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return loads == 4; }));
  EXPECT_FALSE(data.LastReplyMerged());
  // A plain request replaces the bars with the answer alone, hours 3–11, which is nine bars.
  EXPECT_EQ(data.BarCount(), 9);
}

// Bar indices carried from one series to another by bar time: the same bar, the next one where
// it went, and indices outside the series at their distance from its ends.
TEST(ChartBarRules, BarIndicesFollowTheirBarsIntoAnotherSeries) {
  const std::vector<std::uint32_t> from = {10, 20, 30, 40};
  const struct {
    std::vector<std::uint32_t> to;
    int index, expected;
  } cases[] = {
      {{0, 5, 10, 20, 30, 40}, 0, 2},       // bars added in front
      {{0, 5, 10, 20, 30, 40}, 3, 5},
      {{0, 5, 10, 20, 30, 40}, -2, 0},      // before the first bar
      {{0, 5, 10, 20, 30, 40}, 6, 8},       // past the last bar
      {{10, 20, 25, 27, 30, 40}, 2, 4},     // a gap filled before the bar
      {{10, 20, 25, 27, 30, 40}, 1, 1},
      {{30, 40, 50}, 3, 1},                 // the oldest bars dropped
      {{30, 40, 50}, 0, 0},                 // a dropped bar goes to the next one
      {{30, 40, 50}, 5, 3},
      {{10, 40}, 2, 1},
      {{5, 8}, 1, 1},                       // every bar newer than the series: its last
      {{}, 2, 2},                           // nothing to map onto
  };
  // Worked case: index 3 of from is time 40, which sits at position 5 in {0, 5, 10, 20, 30, 40}.
  // Index 6 lies 3 past from's last bar, so it maps 3 past to's last position: 5 + 3 = 8.
  for (const auto& c : cases)
    EXPECT_EQ(MapBarIndex(from, c.to, c.index), c.expected) << "index " << c.index << " onto " << c.to.size() << " bars";
  // With an empty source series, no bar time can be looked up, and the index comes back unchanged.
  EXPECT_EQ(MapBarIndex({}, from, 2), 2);
}

}  // namespace
