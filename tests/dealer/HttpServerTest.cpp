/*
 * Tests the dealer's HTTP port against a fixed clock, so feed dates are predictable. News feeds
 * are parsed with QXmlStreamReader and their dates read back by TerminalDate, the terminal's
 * reading of them. Other tests cover the pages named in the distribution record, scenario commands
 * given by query or form, error statuses for malformed requests, and that half-sent requests never
 * block real ones. The last two tests feed ParseFormText and THttpRequestParser directly.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <memory>
#include <vector>
#include <QXmlStreamReader>
#include <array>

#include "DistributionWriter.h"
#include "HttpServer.h"
#include "MarketPrices.h"
#include "MarketSite.h"
#include "MarketTestSupport.h"
#include "TestSupport.h"

using markettest::At;
using markettest::HttpBodyOf;
using markettest::HttpExchange;
using markettest::HttpStatusOf;

namespace {

// The terminal's reading of a publication date: month name, day up to the comma, year up to
// the next blank, then the clock time; seconds since 1970 without a time zone.
std::int64_t TerminalDate(const std::string& text) {
  static const std::array<const char*, 12> months = {"january", "february", "march",     "april",   "may",      "june",
                                                     "july",    "august",   "september", "october", "november", "december"};
  std::string rest = Trim(text);
  const std::size_t blank = rest.find(' ');
  const std::string monthName = rest.substr(0, blank);
  // For "March 6, 2024 10:15:20": the month is 3, the rest "6, 2024 10:15:20" gives day 6, then
  // year 2024 and clock "10:15:20".
  rest = Trim(rest.substr(blank + 1));
  // An unknown month stays 1; a day or year that is not a number falls back to 1 or 2011.
  int month = 1;
  for (std::size_t i = 0; i < months.size(); ++i) {
    if (SameText(monthName, months[i])) month = static_cast<int>(i) + 1;
  }
  const std::size_t comma = rest.find(',');
  const int day = StrToIntDef(Trim(rest.substr(0, comma)), 1);
  rest = Trim(rest.substr(comma + 1));
  const std::size_t yearEnd = rest.find(' ');
  const int year = StrToIntDef(rest.substr(0, yearEnd), 2011);
  const std::string clock = rest.substr(yearEnd + 1);
  int hour = 0, minute = 0, second = 0;
  // Fewer than two clock fields give -1; missing seconds stay 0.
  if (std::sscanf(clock.c_str(), "%d:%d:%d", &hour, &minute, &second) < 2) return -1;
  return markettest::At(year, static_cast<unsigned>(month), static_cast<unsigned>(day), hour, minute, second);
}

struct TFeedItem {
  QString Title;
  QString Description;
  QString PubDate;
};

std::vector<TFeedItem> ParseFeed(const std::string& xmlText, bool& wellFormed) {
  std::vector<TFeedItem> items;
  QXmlStreamReader xml(QByteArray::fromStdString(xmlText));
  // Stays null until the first item, so channel-level title and description are skipped; reset
  // after each emplace_back, since growth may move the items.
  TFeedItem* item = nullptr;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == u"item") {
        items.emplace_back();
        item = &items.back();
      } else if (item && xml.name() == u"title") {
        item->Title = xml.readElementText();
      } else if (item && xml.name() == u"description") {
        item->Description = xml.readElementText();
      } else if (item && xml.name() == u"pubDate") {
        item->PubDate = xml.readElementText();
      }
    }
  }
  // Items read before an error are still returned, with wellFormed false.
  wellFormed = !xml.hasError();
  return items;
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    products = markettest::DemoProducts();
    prices = std::make_unique<TMarketPrices>(*products, 5);
    // Fixed at 2024-03-06 10:15:20, so feed dates and NewsDate's output are predictable.
    prices->Clock = [] { return At(2024, 3, 6, 10, 15, 20); };
    scenario = std::make_unique<TScenarioControl>(*prices);
    server = std::make_unique<THttpServer>(*prices, *scenario);
    std::string error;
    ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0, error)) << error;
  }

  std::string Get(const std::string& path) {
    return HttpExchange(server->Port(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }

  std::unique_ptr<TProducts> products;
  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<TScenarioControl> scenario;
  std::unique_ptr<THttpServer> server;
};

TEST_F(HttpServerTest, NewsDateHasTheFormTheTerminalReads) {
  // The month is spelled out, the day has no leading zero, and the clock is zero-padded.
  EXPECT_EQ(NewsDate(At(2024, 3, 6, 10, 15, 20)), "March 6, 2024 10:15:20");
  EXPECT_EQ(NewsDate(At(2023, 12, 31, 0, 0, 0)), "December 31, 2023 00:00:00");
  for (std::uint32_t t : {At(2024, 1, 1, 9, 5, 7), At(2024, 2, 29, 23, 59, 59), At(2025, 9, 10, 12, 0, 0)}) {
    // Reading the text back the terminal's way must give the same seconds.
    EXPECT_EQ(TerminalDate(NewsDate(t)), t);
  }
}

TEST_F(HttpServerTest, FeedsParseWithTitlesHtmlBodiesAndDates) {
  prices->SetPrice("EURUSD", 1.0925);
  for (const char* path : {kEnglishNewsPath, kChineseNewsPath}) {
    const std::string reply = Get(path);
    ASSERT_EQ(HttpStatusOf(reply), 200) << reply;
    EXPECT_NE(reply.find("Content-Type: application/rss+xml; charset=utf-8"), std::string::npos);
    bool wellFormed = false;
    const std::vector<TFeedItem> items = ParseFeed(HttpBodyOf(reply), wellFormed);
    EXPECT_TRUE(wellFormed);
    ASSERT_EQ(items.size(), 4u) << path;
    // Starts one second after the clock, so the first item may carry the clock time itself; each
    // later item must be strictly older.
    std::int64_t previous = At(2024, 3, 6, 10, 15, 20) + 1;
    for (const TFeedItem& item : items) {
      EXPECT_FALSE(item.Title.isEmpty());
      EXPECT_TRUE(item.Description.startsWith("<p>")) << item.Description.toStdString();
      const std::int64_t time = TerminalDate(item.PubDate.toStdString());
      EXPECT_LT(time, previous) << item.PubDate.toStdString();
      previous = time;
    }
    // The newest item's title carries the price set above.
    EXPECT_TRUE(items[0].Title.contains("1.0925"));
  }
  bool wellFormed = false;
  const auto chinese = ParseFeed(HttpBodyOf(Get(kChineseNewsPath)), wellFormed);
  EXPECT_TRUE(chinese[0].Title.contains(QString::fromUtf8("最新报价")));
}

TEST_F(HttpServerTest, PagesOfTheDistributionRecordAreServed) {
  // Built with this server's port, so its URLs point back here.
  const TSoftDistribution record = MakeDistribution({"127.0.0.1", 1, 2, 3, server->Port()});
  const std::string base = "http://127.0.0.1:" + std::to_string(server->Port());
  ASSERT_TRUE(record.UserRegUrl.starts_with(base));
  ASSERT_TRUE(record.CustPayUrl.starts_with(base));
  for (const std::string& url : {record.UserRegUrl, record.SoftHelpUrl, record.CompHomepage}) {
    const std::string reply = Get(url.substr(base.size()));
    EXPECT_EQ(HttpStatusOf(reply), 200) << url;
    EXPECT_NE(reply.find("text/html"), std::string::npos);
  }
  // The terminal puts the customer id in place of "%s"; it comes back escaped.
  std::string pay = record.CustPayUrl.substr(base.size());
  // "%3Cb%3E" is the URL-escaped "<b>"; the page must show it HTML-escaped, not as markup.
  pay.replace(pay.find("%s"), 2, "%3Cb%3E81001");
  const std::string reply = Get(pay);
  EXPECT_EQ(HttpStatusOf(reply), 200);
  EXPECT_NE(reply.find("account &lt;b&gt;81001"), std::string::npos);
  EXPECT_EQ(HttpStatusOf(Get("/nothing/here")), 404);
  // HEAD gets status 200 and an empty body.
  const std::string head = HttpExchange(server->Port(), "HEAD /help HTTP/1.1\r\n\r\n");
  EXPECT_EQ(HttpStatusOf(head), 200);
  EXPECT_TRUE(HttpBodyOf(head).empty());
}

TEST_F(HttpServerTest, MalformedRequestsGetAnErrorAndTheServerServesOn) {
  // Each request breaks one rule of the request line, headers, length or method, paired with the
  // status it must get.
  const struct {
    std::string Request;
    int Status;
  } cases[] = {
      {"GARBAGE\r\n\r\n", 400},
      {"GET /help HTTP/2.0\r\n\r\n", 505},
      {"GET help HTTP/1.1\r\n\r\n", 400},
      {"GET /help HTTP/1.1\r\nno colon here\r\n\r\n", 400},
      {"POST /scenario/pause HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
      {"POST /scenario/pause HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
      {"POST /scenario/pause HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n", 413},
      {"POST /scenario/pause HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", 431},
      {"GET /scenario/pause HTTP/1.1\r\n\r\n", 405},
      {"DELETE /help HTTP/1.1\r\n\r\n", 405},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HttpStatusOf(HttpExchange(server->Port(), c.Request)), c.Status) << c.Request.substr(0, 60);
  }
  // The rejected pause requests must not have paused prices, and the server still answers
  // afterwards.
  EXPECT_FALSE(prices->Paused());
  EXPECT_EQ(HttpStatusOf(Get("/help")), 200);
}

TEST_F(HttpServerTest, HalfOpenRequestsNeverLockOutRealOnes) {
  // More slow clients than the port serves at once, each holding a request head it never ends.
  std::vector<std::unique_ptr<QTcpSocket>> slow;
  // Opens 36 connections more than kMaxHttpConnections, each sending only the first line of a
  // request head.
  for (int i = 0; i < kMaxHttpConnections + 36; ++i) {
    slow.push_back(std::make_unique<QTcpSocket>());
    slow.back()->connectToHost(QHostAddress::LocalHost, server->Port());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return slow.back()->state() == QAbstractSocket::ConnectedState; }));
    slow.back()->write("GET / HTTP/1.1\r\n");
    slow.back()->flush();
  }
  // The predicate is never true, so this just waits 100 ms for the server to take in the slow
  // connections.
  testsupport::WaitUntil([] { return false; }, 100);
  // Three real requests in a row must still get 200.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HttpStatusOf(Get("/help")), 200) << i;
}

TEST_F(HttpServerTest, ScenarioCommandsTakeQueryAndFormParameters) {
  std::string reply = HttpExchange(server->Port(), "POST /scenario/price?symbol=EURUSD&bid=1.2345 HTTP/1.1\r\n\r\n");
  ASSERT_EQ(HttpStatusOf(reply), 200) << reply;
  // The body gives symbol, bid and ask; the ask comes out 0.0002 above the bid here.
  EXPECT_EQ(HttpBodyOf(reply), "EURUSD 1.2345 1.2347\n");
  // "%2D" is the escaped minus sign, so delta is -10.5.
  const std::string form = "symbol=XAUUSD&delta=%2D10.5";
  reply = HttpExchange(server->Port(), "POST /scenario/move HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                   "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form);
  ASSERT_EQ(HttpStatusOf(reply), 200) << reply;
  double bid = 0, ask = 0;
  prices->Price("EURUSD", bid, ask);
  EXPECT_DOUBLE_EQ(bid, 1.2345);
  // A bid that is not a number gets 422; an unknown command gets 404.
  EXPECT_EQ(HttpStatusOf(HttpExchange(server->Port(), "POST /scenario/price?symbol=EURUSD&bid=abc HTTP/1.1\r\n\r\n")), 422);
  EXPECT_EQ(HttpStatusOf(HttpExchange(server->Port(), "POST /scenario/explode HTTP/1.1\r\n\r\n")), 404);
  // A request that stops half-way is answered by no one and closed after the time-out;
  // meanwhile other requests are served.
  QTcpSocket idle;
  idle.connectToHost(QHostAddress::LocalHost, server->Port());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return idle.state() == QAbstractSocket::ConnectedState; }));
  // Declares ten body bytes but sends three, so the request never completes.
  idle.write("POST /scenario/pause HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  EXPECT_EQ(HttpStatusOf(Get("/help")), 200);
  EXPECT_FALSE(prices->Paused());
}

TEST(HttpParser, FormTextDecoding) {
  // The empty piece between "&&" is skipped, leaving five pairs from six pieces; "+" becomes a
  // space, escapes decode to UTF-8 bytes, "flag" gets an empty value, and bad escapes are kept as
  // written.
  const TScenarioParams params = ParseFormText("a=1&b=x+y&&c=%E4%B8%AD%2B&flag&bad=%zz%4");
  ASSERT_EQ(params.size(), 5u);
  EXPECT_EQ(params[1], (std::pair<std::string, std::string>{"b", "x y"}));
  EXPECT_EQ(params[2].second, "中+");
  EXPECT_EQ(params[3], (std::pair<std::string, std::string>{"flag", ""}));
  EXPECT_EQ(params[4].second, "%zz%4");
}

TEST(HttpParser, RequestsArriveInPieces) {
  THttpRequestParser parser;
  const std::string request = "POST /scenario/x?q=1 HTTP/1.1\r\nContent-Length: 5\r\ncontent-type: text/plain\r\n\r\nhello";
  // Every byte but the last gives NeedMore, and the last gives Done; the lower-case content-type
  // header must still be found.
  for (std::size_t i = 0; i + 1 < request.size(); ++i) {
    ASSERT_EQ(parser.Feed(request.substr(i, 1)), THttpRequestParser::TState::NeedMore) << i;
  }
  ASSERT_EQ(parser.Feed(request.substr(request.size() - 1)), THttpRequestParser::TState::Done);
  EXPECT_EQ(parser.Request().Method, "POST");
  EXPECT_EQ(parser.Request().Path, "/scenario/x");
  EXPECT_EQ(parser.Request().Query, "q=1");
  EXPECT_EQ(parser.Request().ContentType, "text/plain");
  EXPECT_EQ(parser.Request().Body, "hello");
}

}  // namespace
