/*
 * Tests the news pieces: date parsing with its fallbacks, title cleanup, feed parsing with its
 * item and size limits, and building the feed address. TQJRSSNewsGrid is run end to end against
 * the dealer simulator's HTTP server and against servers that return fixed bytes. A last test
 * checks that the detail window never loads resources from outside its text.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "HttpServer.h"
#include "MarketPrices.h"
#include "ScenarioControl.h"
#include "TestSupport.h"
#include "ViewsTestSupport.h"
#include "views/UFormNewsDetail.h"
#include "views/UQJRSSNewsGrid.h"

using namespace viewtest;

namespace {

// Seconds since 1970-01-01 with no time zone applied; for example, Seconds(1970, 1, 2, 1) is 86400
// + 3600 = 90000.
std::int64_t Seconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return QDate(1970, 1, 1).daysTo(QDate(year, month, day)) * 86400 + hour * 3600 + minute * 60 + second;
}

// Answers every connection with the same bytes after an HTTP head, then closes.
class TFixedHttpServer {
 public:
  // Listens on a free loopback port. Each socket reads whatever request bytes arrived, answers
  // with a 200 head whose Content-Length matches body_, then disconnects. Sockets delete
  // themselves once they are disconnected.
  explicit TFixedHttpServer(QByteArray body) : body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          socket->readAll();
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  // The path is the one NewsFeedUrl builds for the English feed, so the grid fetches it as it
  // would a real feed address.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/EN/news/content/xml/rss.xml"; }

 private:
  QByteArray body_;
  QTcpServer server_;
};

// Shrinks the grid's fetch and refresh timing so that the test's waits see several fetches.
void ShortenTimers(TQJRSSNewsGrid& grid) {
  grid.PassMs = 10;
  grid.RefreshPasses = 5;
  grid.TimeOutMs = 3000;
}

}  // namespace

TEST(NewsDates, ReadAsTheDealerWritesThemAndForgivingly) {
  const struct {
    const char* Text;
    std::int64_t Expected;
  } cases[] = {
      {"March 6, 2024 10:15:20", Seconds(2024, 3, 6, 10, 15, 20)},
      {"  december 31, 1999 23:59:59 ", Seconds(1999, 12, 31, 23, 59, 59)},
      {"Smarch 6, 2024 10:15", Seconds(2024, 1, 6, 10, 15)},  // unknown month: January
      {"May x, 2024 08:00:00", Seconds(2024, 5, 1, 8)},       // day no number: 1
      {"May 2, year 08:00:00", Seconds(2011, 5, 2, 8)},       // year no number: 2011
      {"May 2, 2024 noon", Seconds(2024, 5, 2)},              // clock that does not read: midnight
      {"February 30, 2024 10:00:00", 0},                      // no such day
      {"", Seconds(2011, 1, 1)},
  };
  // Each failure prints the input text.
  for (const auto& c : cases) EXPECT_EQ(ParseNewsDate(c.Text), c.Expected) << c.Text;
}

TEST(NewsTitles, ADowJonesMarkNearTheStartIsCut) {
  const struct {
    const char* Title;
    const char* Shown;
  } cases[] = {
      {"DJ Gold rises", " Gold rises"}, {"=DJ Fed holds", " Fed holds"}, {"ABCDJ late mark", "ABCDJ late mark"},
      {"DJ", ""},                       {"黄金上涨", "黄金上涨"},
      {"USDJPY trades at 150.20", "USDJPY trades at 150.20"},  {"ADJUSTED", "ADJUSTED"},
  };
  // The titles that are cut keep the space after the mark, and the equals sign in front of "=DJ"
  // goes with it; the other titles pass through unchanged.
  for (const auto& c : cases) EXPECT_EQ(NewsDisplayTitle(QString::fromUtf8(c.Title)), QString::fromUtf8(c.Shown)) << c.Title;
}

TEST(NewsFeedParsing, RefusesWhatIsNotAWholeFeed) {
  std::vector<TNewsFeedItem> items;
  QString error;
  const QByteArray good =
      "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>"
      "<item><title>A</title><pubDate>March 6, 2024 10:15:20</pubDate><description>&lt;p&gt;x&lt;/p&gt;</description></item>"
      "<item><title>B</title></item></channel></rss>";
  ASSERT_TRUE(ParseNewsFeed(good, items, error)) << error.toStdString();
  ASSERT_EQ(items.size(), 2u);
  // Escaped HTML in the description comes back decoded.
  EXPECT_EQ(items[0].Description, QStringLiteral("<p>x</p>"));
  // An item without a pubDate gets an empty date instead of failing the parse.
  EXPECT_EQ(items[1].PubDate, QString());
  // Plain text, the good feed cut in half, and well-formed HTML with no rss element must each fail
  // and leave an error message.
  const QByteArray bad[] = {"this is not xml", good.left(good.size() / 2), "<html><body>no feed</body></html>"};
  for (const QByteArray& document : bad) {
    EXPECT_FALSE(ParseNewsFeed(document, items, error)) << document.toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  // A feed with no items is valid and clears the items from the previous parse.
  EXPECT_TRUE(ParseNewsFeed("<rss><channel></channel></rss>", items, error));
  EXPECT_TRUE(items.empty());
  // Bounded: too many items are dropped, too many bytes refused.
  QByteArray many = "<rss><channel>";
  for (std::size_t i = 0; i < kMaxNewsItems + 50; ++i) many += "<item><title>n</title></item>";
  many += "</channel></rss>";
  ASSERT_TRUE(ParseNewsFeed(many, items, error));
  EXPECT_EQ(items.size(), kMaxNewsItems);
  // A document one byte over the limit is refused even though it is only spaces.
  EXPECT_FALSE(ParseNewsFeed(QByteArray(kMaxNewsFeedBytes + 1, ' '), items, error));
}

TEST(NewsFeedAddress, TakesSchemeHostAndPortOfTheHomePage) {
  // true picks the CHS path and false the EN path; only the scheme, host and port of the home page
  // are kept, and a missing scheme becomes http.
  EXPECT_EQ(NewsFeedUrl("http://127.0.0.1:8123/", true), "http://127.0.0.1:8123/CHS/news/content/xml/rss.xml");
  EXPECT_EQ(NewsFeedUrl("https://www.example.com/home/index.html?x=1", false),
            "https://www.example.com/EN/news/content/xml/rss.xml");
  EXPECT_EQ(NewsFeedUrl("www.example.com", false), "http://www.example.com/EN/news/content/xml/rss.xml");
  EXPECT_EQ(NewsFeedUrl("", true), "");
}

class DealerNewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    products = DemoProducts();
    prices = std::make_unique<TMarketPrices>(*products, 7);
    // A fixed clock makes publication times predictable, and one Step gives the products prices
    // before the server answers.
    prices->Clock = [] { return Seconds(2024, 3, 6, 10, 15, 20); };
    prices->Step(1.0);
    scenario = std::make_unique<TScenarioControl>(*prices);
    server = std::make_unique<THttpServer>(*prices, *scenario);
    std::string error;
    // With port 0 the server takes a free port, which is read back through Port().
    ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0, error)) << error;
  }

  std::unique_ptr<TProducts> products;
  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<TScenarioControl> scenario;
  std::unique_ptr<THttpServer> server;
};

TEST_F(DealerNewsTest, TheListShowsTheDealersFeedAndOpensAnItem) {
  TQJRSSNewsGrid grid;
  grid.LoadTitles();
  ShortenTimers(grid);
  // The feed address is derived from the dealer server's home page, using the CHS path.
  grid.Url = NewsFeedUrl("http://127.0.0.1:" + std::to_string(server->Port()) + "/", true);
  grid.StartNews();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return grid.ItemCount() > 0; }, 10000));
  EXPECT_EQ(grid.ColumnTitle(0), QStringLiteral("时间"));
  // The feed has one item per demo product.
  EXPECT_EQ(grid.ItemCount(), products->Count());
  EXPECT_EQ(grid.DataRowCount(), products->Count());
  // The time column drops seconds: 10:15:20 shows as 10:15.
  EXPECT_EQ(grid.DataCellText(0, 0), QStringLiteral("2024.03.06 10:15"));
  EXPECT_EQ(grid.DataCellText(0, 1), QStringLiteral("2024.03.06 10:00"));
  EXPECT_TRUE(grid.DataCellText(1, 0).startsWith(QStringLiteral("EURUSD 最新报价 "))) << grid.DataCellText(1, 0).toStdString();
  EXPECT_EQ(grid.DataCellPicture(0, 0), QStringLiteral("news"));
  // It refreshes on its own.
  const int received = grid.FeedsReceived();
  // FeedsReceived counts completed fetches; it grows without another StartNews, which shows the
  // grid refreshing by itself.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return grid.FeedsReceived() > received; }, 10000));

  // The grid is sized and shown so a double click can land on a real cell.
  grid.resize(grid.GridWidth(), 300);
  grid.show();
  DoubleClickCell(grid, 0, 1);
  TFormNewsDetail* detail = grid.DetailForm();
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(detail->isVisible());
  // The detail title joins the row's time cell and title cell with two spaces.
  EXPECT_EQ(detail->windowTitle(), grid.DataCellText(0, 1) + QStringLiteral("  ") + grid.DataCellText(1, 1));
  EXPECT_TRUE(detail->Viewer().toPlainText().contains(QStringLiteral("XAUUSD")));
  // A double click inside the text closes it; the window is kept for the next item.
  QTest::mouseDClick(detail->Viewer().viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(detail->isVisible());
  DoubleClickCell(grid, 1, 0);
  // The same window object is reused for the next item.
  EXPECT_EQ(grid.DetailForm(), detail);
  EXPECT_TRUE(detail->isVisible());
  grid.StopNews();
}

TEST(NewsGridFailures, AnUnreadableFeedKeepsTheListAndAnEmptyOneShowsOneRow) {
  TFixedHttpServer garbage("<rss><channel><item><title>cut");
  TFixedHttpServer empty("<rss version=\"2.0\"><channel><title>none</title></channel></rss>");
  TQJRSSNewsGrid grid;
  ShortenTimers(grid);
  // A row filled beforehand lets the test see whether a bad feed wipes the list.
  grid.FillNews({TNewsFeedItem{QStringLiteral("Kept"), QStringLiteral("May 1, 2024 10:00"), QString()}});
  grid.Url = garbage.Url();
  grid.StartNews();
  // A fetch that could not be parsed still counts as received.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return grid.FeedsReceived() >= 1; }, 10000));
  // The grid is stopped before the address changes, so the next start fetches from the empty feed.
  grid.StopNews();
  EXPECT_EQ(grid.DataCellText(1, 0), QStringLiteral("Kept"));

  grid.Url = empty.Url();
  grid.StartNews();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return grid.FeedsReceived() >= 2; }, 10000));
  grid.StopNews();
  EXPECT_EQ(grid.DataRowCount(), 0);
  // With no items the model still holds one blank row, which DataRowCount does not count.
  EXPECT_EQ(grid.Model().rowCount(), 1);
  EXPECT_EQ(grid.DataCellText(1, 0), QString());
}

TEST(NewsDetail, LoadsNothingFromOutsideTheText) {
  TFormNewsDetail detail;
  // The body refers to a network image and a local file; neither may be fetched.
  detail.ShowNews("t", "x", "<p>body</p><img src=\"http://127.0.0.1:9/x.png\"><img src=\"file:///etc/hostname\">");
  EXPECT_TRUE(detail.Viewer().toPlainText().contains(QStringLiteral("body")));
  EXPECT_FALSE(detail.Viewer().loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
  // Links are not followed when they are clicked.
  EXPECT_FALSE(detail.Viewer().openLinks());
}
