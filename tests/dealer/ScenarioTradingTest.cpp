/*
 * Drives the scenario commands end to end through the HTTP port, against a running dealer with one
 * logged-in terminal. SetUp builds the scenario control over the dealer's prices, binds its
 * trading hooks to the dealer's server and store, starts listening on a system-chosen local port,
 * then connects the terminal and logs it in. Each test posts commands and checks both the store
 * and the pushes the terminal receives. An accepted command answers 200, and a refused one answers
 * 422 with a reason line that ends in a newline.
 */
#include <gtest/gtest.h>

#include <QHostAddress>

#include "DealerTestSupport.h"
#include "HttpServer.h"
#include "MarketTestSupport.h"
#include "ScenarioControl.h"
#include "ScenarioTrading.h"
#include "TestSupport.h"
#include "core/UGbk.h"
#include "model/UMails.h"
#include "model/USYSParams.h"

namespace {

constexpr const char* kCustomer = "800001";
constexpr const char* kPassword = "demo123";

// Posts a scenario command to the HTTP port; returns the status and the answer line.
int PostCommand(quint16 port, const std::string& pathAndQuery, std::string& answer) {
  // One raw HTTP/1.1 POST with no body; the command and its parameters travel in the query string.
  const std::string reply =
      markettest::HttpExchange(port, "POST " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  answer = markettest::HttpBodyOf(reply);
  return markettest::HttpStatusOf(reply);
}

class ScenarioTradingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenario = std::make_unique<TScenarioControl>(*dealer.Prices);
    BindScenarioTrading(scenario->Hooks, *dealer.Server, dealer.Store);
    http = std::make_unique<THttpServer>(*dealer.Prices, *scenario);
    std::string error;
    // Port 0 lets the system choose a free port, which is read back through http->Port().
    ASSERT_TRUE(http->Listen(QHostAddress::LocalHost, 0, error)) << error;
    ASSERT_TRUE(terminal.Connect(dealer.Server->Port()));
    ASSERT_EQ(terminal.Login(kCustomer, kPassword, 0), 103);
  }

  int Post(const std::string& pathAndQuery) { return PostCommand(http->Port(), pathAndQuery, answer); }

  // Reads the balance directly from the dealer's store, not from the terminal's pushes.
  double Balance() { return dealer.Store.FindCustomer(kCustomer)->Balance; }

  dealertest::TDealer dealer;
  std::unique_ptr<TScenarioControl> scenario;
  std::unique_ptr<THttpServer> http;
  dealertest::TTestTerminal terminal;
  std::string answer;
};

TEST_F(ScenarioTradingTest, APriceMoveTriggersTheStopLossAndTheCloseArrivesAsPushes) {
  // Pausing keeps quote ticks from moving EURUSD, so only the posted price and moves change it.
  ASSERT_EQ(Post("/scenario/pause"), 200);
  ASSERT_EQ(Post("/scenario/price?symbol=EURUSD&bid=1.1000"), 200) << answer;
  // A market buy of 1 with a stop at 1.0950, which is 0.0050 below the bid set just before.
  TCustBillItem order = dealertest::MarketOrder(kCustomer, "EURUSD", 1, 1);
  order.Stop = 1.0950;
  terminal.Post(5301, RecordBytes(order));
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(5302, body)) << "the buy was not filled";
  ASSERT_EQ(dealer.Store.OpenBills.Count(), 1);
  const double balanceBefore = Balance();
  // Clears earlier pushes so that HasPush below sees only what the moves cause.
  terminal.Pushes.clear();

  // A move that stays above the stop changes nothing.
  ASSERT_EQ(Post("/scenario/move?symbol=EURUSD&delta=-0.0020"), 200) << answer;
  // Gives the dealer 100 ms to react; a delta of -0.0020 takes the bid to 1.0980, still above the
  // stop.
  testsupport::WaitUntil([] { return false; }, 100);
  EXPECT_FALSE(terminal.HasPush(5108));
  EXPECT_EQ(dealer.Store.OpenBills.Count(), 1);

  // A further -0.0040 takes the bid to 1.0940, below 1.0950, so the stop closes the buy, and the
  // terminal gets a history row (5108) and an account push (301).
  ASSERT_EQ(Post("/scenario/move?symbol=EURUSD&delta=-0.0040"), 200) << answer;
  EXPECT_TRUE(answer.starts_with("EURUSD 1.0940 ")) << answer;
  ASSERT_TRUE(terminal.WaitPush(5108, body)) << "no history row for the close";
  TCustHistoryItem row;
  ASSERT_TRUE(ReadRecord(body, row));
  EXPECT_EQ(row.SYMBOL, "EURUSD");
  EXPECT_TRUE(terminal.WaitPush(301, body)) << "no account push";
  EXPECT_EQ(dealer.Store.OpenBills.Count(), 0);
  EXPECT_LT(Balance(), balanceBefore);  // the stop closed the buy at a loss
}

TEST_F(ScenarioTradingTest, BroadcastsReachLoggedInTerminals) {
  // The subject is percent-encoded UTF-8 and must arrive as GBK, while the URL-decoded HTML
  // content arrives unchanged.
  ASSERT_EQ(Post("/scenario/broadcast?subject=%E7%BB%B4%E6%8A%A4&content=%3Cp%3ETonight%3C%2Fp%3E"), 200) << answer;
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(6514, body));
  TMailItem mail;
  ASSERT_TRUE(ReadRecord(body, mail));
  EXPECT_EQ(mail.subject, Utf8ToGbk("维护"));
  EXPECT_EQ(mail.content, "<p>Tonight</p>");
  dealertest::TTestTerminal other;
  ASSERT_TRUE(other.Connect(dealer.Server->Port()));
  ASSERT_EQ(other.Login("800002", "demo456", 0), 103);
  // With cust set, only that customer gets the mail; 800002, logged in on other, must get nothing
  // within 300 ms.
  ASSERT_EQ(Post(std::string("/scenario/broadcast?subject=Hi&cust=") + kCustomer), 200) << answer;
  ASSERT_TRUE(terminal.WaitPush(6514, body));
  ASSERT_TRUE(ReadRecord(body, mail));
  EXPECT_EQ(mail.mailto, kCustomer);
  EXPECT_FALSE(other.WaitPush(6514, body, 300));  // addressed to someone else
  EXPECT_EQ(Post("/scenario/broadcast?subject=Hi&cust=800003"), 422);
  EXPECT_EQ(answer, "800003 is not logged in\n");
}

TEST_F(ScenarioTradingTest, EndLoginLogsTheTerminalOut) {
  // 800002 is not logged in in this test, so ending its login fails; for 800001 the terminal first
  // gets push 108 and then loses its connection.
  EXPECT_EQ(Post("/scenario/endlogin?cust=800002"), 422);
  ASSERT_EQ(Post(std::string("/scenario/endlogin?cust=") + kCustomer), 200) << answer;
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(108, body));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !terminal.Connected(); }));
}

TEST_F(ScenarioTradingTest, ParameterAndProductChangesArePushedAndStored) {
  // The new value is stored and also pushed to the terminal as a full parameter list under 2041.
  ASSERT_EQ(Post("/scenario/sysparam?id=Account_ForceSell&value=55"), 200) << answer;
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(2041, body));
  EXPECT_EQ(dealer.Store.SysParams.GetIntParam("Account_ForceSell", 0), 55);
  TSYSParams pushed;
  ASSERT_TRUE(pushed.ReadFromBuf(body.data(), body.size(), true, false));
  EXPECT_EQ(pushed.GetIntParam("Account_ForceSell", 0), 55);

  // Fields are named as in the product record; each new value must appear in the store, and the
  // terminal gets a product push 2012.
  ASSERT_EQ(Post("/scenario/product?symbol=EURUSD&CanTrade=0&StopPips=33&sName=Euro"), 200) << answer;
  ASSERT_TRUE(terminal.WaitPush(2012, body));
  const TProductItem* product = dealer.Store.FindProduct("EURUSD");
  EXPECT_EQ(product->CanTrade, 0);
  EXPECT_EQ(product->StopPips, 33);
  EXPECT_EQ(product->sName, "Euro");
  // A bad field changes nothing, not even the good ones before it.
  EXPECT_EQ(Post("/scenario/product?symbol=EURUSD&StopPips=40&HangPips=x"), 422);
  EXPECT_EQ(answer, "HangPips needs a whole number\n");
  // Changing the symbol itself, or any field of an unknown product, is refused as well.
  EXPECT_EQ(Post("/scenario/product?symbol=EURUSD&Symbol=EURX"), 422);
  EXPECT_EQ(Post("/scenario/product?symbol=NOPE&State=0"), 422);
  EXPECT_EQ(dealer.Store.FindProduct("EURUSD")->StopPips, 33);
}

TEST_F(ScenarioTradingTest, DepositsAndWithdrawalsMoveTheBalance) {
  // A deposit of 2500 followed by a withdrawal of 500 leaves start + 2000; the 1e9 withdrawal and
  // the deposit to an unknown customer are refused and change nothing.
  const double start = Balance();
  ASSERT_EQ(Post(std::string("/scenario/deposit?cust=") + kCustomer + "&amount=2500&remark=bonus"), 200) << answer;
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(301, body));
  TCustomerItem pushed;
  ASSERT_TRUE(ReadRecord(body, pushed));
  // The pushed customer record already carries the new balance.
  EXPECT_DOUBLE_EQ(pushed.Balance, start + 2500);
  ASSERT_EQ(Post(std::string("/scenario/withdraw?cust=") + kCustomer + "&amount=500"), 200) << answer;
  ASSERT_TRUE(terminal.WaitPush(301, body));
  EXPECT_DOUBLE_EQ(Balance(), start + 2000);
  EXPECT_EQ(Post(std::string("/scenario/withdraw?cust=") + kCustomer + "&amount=1e9"), 422);
  EXPECT_EQ(Post("/scenario/deposit?cust=nobody&amount=5"), 422);
  EXPECT_DOUBLE_EQ(Balance(), start + 2000);
}

}  // namespace
