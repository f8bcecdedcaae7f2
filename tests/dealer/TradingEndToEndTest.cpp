// The terminal's trading component against the dealer: log in, load the account in the nine
// steps of the start-up, open and close a position, and see the results and pushes arrive in
// the collections.
#include <gtest/gtest.h>

#include <map>

#include "DealerHost.h"
#include "TestSupport.h"
#include "TradingRig.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "net/UClientTrading.h"
#include "net/UTickContainer.h"

using testsupport::WaitUntil;

namespace {

constexpr const char* kPractice = "800001";
constexpr const char* kPracticePassword = "demo123";

// Collects each order result it is handed, so a test can wait on their count.
class TDialog : public TOrderResultReceiver {
 public:
  void OrderResult(const TOrderResult& result) override { Results.push_back(result); }
  std::vector<TOrderResult> Results;
};

class TradingEndToEndTest : public ::testing::Test, protected dealertest::TDealerSide, protected TTradingRig {
 protected:
  TradingEndToEndTest() {
    // Points the rig's client config at the dealer's trade port before anything connects.
    config.Trade_Port = dealer.TradePort();
    // Each of the three change events counts its raises under its own name in raised; the name is
    // copied into a std::string to serve as the map key.
    for (auto [event, name] : {std::pair{&trading.OnCustomerChanged, "customer"},
                               {&trading.OnOpenBillsChanged, "open"},
                               {&trading.OnHistorysChanged, "history"}}) {
      *event = [this, name = std::string(name)](TClientTrading*) { ++raised[name]; };
    }
  }

  std::map<std::string, int> raised;
};

TEST_F(TradingEndToEndTest, LogInLoadTradeAndClose) {
  customer.CustId = kPractice;
  customer.password = PasswordCredential(kPracticePassword);
  customer.itype = 0;
  // SetActive(true) connects, and Login uses the id, credential and kind set on customer just
  // before.
  trading.SetActive(true);
  ASSERT_TRUE(trading.Connected());
  std::int32_t error = -1;
  ASSERT_TRUE(trading.Login(error)) << error;
  EXPECT_EQ(customer.bOnline, 1);

  // The nine loading calls in start-up order fill the rig's collections; when a call fails, text
  // holds the reason.
  std::string text;
  ASSERT_TRUE(trading.GetSysParams(text)) << text;
  ASSERT_TRUE(trading.GetCompany(kTopCompanyId, topCompany, text)) << text;
  ASSERT_TRUE(trading.GetCustomer(kPractice, text)) << text;
  ASSERT_TRUE(trading.GetCompany(customer.CompId, company, text)) << text;
  ASSERT_TRUE(trading.GetProducts(text)) << text;
  ASSERT_TRUE(trading.GetCompParams(customer.CompId, text));
  ASSERT_TRUE(trading.QueryBillsByState(kPractice, kBillStateOpen, text));
  ASSERT_TRUE(trading.QueryBillsByState(kPractice, kBillStatePending, text));
  ASSERT_TRUE(trading.QueryTodayHistorys(kPractice, text));
  EXPECT_GT(sysParams.Count(), 0);
  EXPECT_EQ(topCompany.CompId, "root");
  EXPECT_EQ(company.CompId, customer.CompId);
  EXPECT_DOUBLE_EQ(customer.Balance, 10000.0);
  EXPECT_EQ(customer.bOnline, 1) << "kept through the customer load";
  ASSERT_GT(products.Count(), 0);
  // Loading gives one tick entry per product.
  EXPECT_EQ(ticks.Count(), products.Count());
  EXPECT_GT(compParams.Count(), 0);
  EXPECT_EQ(openBills.Count(), 0);
  EXPECT_EQ(pendBills.Count(), 0);
  EXPECT_EQ(historys.Count(), 0);

  TDialog dialog;
  const TActiveDialogScope dialogScope(trading, dialog);
  const TCustBillItem order = MarketOrderOf(customer, "EURUSD", kSideBuy, 1);
  ASSERT_TRUE(trading.PostNewOrder(order, text)) << text;
  // The order result and the new open bill arrive separately, so the wait needs both.
  ASSERT_TRUE(WaitUntil([&] { return dialog.Results.size() == 1 && openBills.Count() == 1; }));
  const TOrderResult opened = dialog.Results[0];
  EXPECT_TRUE(opened.Done()) << opened.ErrorCode;
  EXPECT_GT(opened.Price, 0.0);
  const TCustBillItem position = *openBills.Items(0);
  EXPECT_EQ(position.BillId, opened.BillId);
  EXPECT_EQ(position.Symbol, "EURUSD");
  // The used margin rises only once the customer push for the position arrives, which can come
  // after the result.
  ASSERT_TRUE(WaitUntil([&] { return customer.usedMrg > 0.0; })) << "the account follows the new position";
  EXPECT_GE(raised["open"], 1);

  // A close order refers to the position through RefBillId, uses type CT and closes the full
  // quantity.
  TCustBillItem closing = position;
  closing.RefBillId = position.BillId;
  closing.stype = "CT";
  closing.Qty = position.Qty;
  ASSERT_TRUE(trading.PostCloseOrder(closing, text)) << text;
  ASSERT_TRUE(WaitUntil([&] { return dialog.Results.size() == 2 && openBills.Count() == 0 && historys.Count() == 1; }));
  EXPECT_TRUE(dialog.Results[1].Done()) << dialog.Results[1].ErrorCode;
  EXPECT_EQ(historys.Items(0)->OPENBILLID, position.BillId);
  EXPECT_GE(raised["history"], 1);
  ASSERT_TRUE(WaitUntil([&] { return customer.usedMrg == 0.0; }));
  // Opening and closing each bring a customer change, hence at least two.
  EXPECT_GE(raised["customer"], 2);
}

// Logged in and loaded as the start-up does it.
class DealerPushTest : public TradingEndToEndTest {
 protected:
  // LogIn performs the login and the loading steps; the company counter is attached afterwards, so
  // loading does not count toward it.
  void SetUp() override {
    std::string text;
    ASSERT_TRUE(LogIn(kPractice, kPracticePassword, text)) << text;
    trading.OnCompanyChanged = [this](TClientTrading*) { ++raised["company"]; };
  }
};

TEST_F(DealerPushTest, ACompanyChangeReachesTheTerminalOfThatCompany) {
  std::string answer;
  // Renaming the customer's company on the dealer pushes the new record, which replaces the rig's
  // company and raises the event once.
  ASSERT_TRUE(dealer.RunScenario("company", {{"id", customer.CompId}, {"CName", "Renamed Ltd"}}, answer)) << answer;
  ASSERT_TRUE(WaitUntil([&] { return raised["company"] == 1; }));
  EXPECT_EQ(company.CName, "Renamed Ltd");
  EXPECT_EQ(company.CompId, customer.CompId);

  // The top company's change goes to nobody here, and a push of it would be ignored anyway.
  EXPECT_TRUE(dealer.RunScenario("company", {{"id", kTopCompanyId}, {"CName", "Top"}}, answer)) << answer;
  // An unknown company is refused with an answer that names it.
  EXPECT_FALSE(dealer.RunScenario("company", {{"id", "nobody"}, {"CName", "x"}}, answer));
  EXPECT_EQ(answer, "unknown company nobody");
  // A 200 ms wait confirms that no further company event follows.
  EXPECT_FALSE(WaitUntil([&] { return raised["company"] > 1; }, 200));
  EXPECT_EQ(company.CName, "Renamed Ltd");
}

TEST_F(DealerPushTest, AHistoryCorrectionReplacesTheTerminalsHistory) {
  // A trade closed on the dealer; the terminal's list holds a row the dealer does not know.
  const TCustBillItem order = MarketOrderOf(customer, "EURUSD", kSideBuy, 1);
  std::string text;
  ASSERT_TRUE(trading.PostNewOrder(order, text)) << text;
  ASSERT_TRUE(WaitUntil([&] { return openBills.Count() == 1; }));
  TCustBillItem closing = *openBills.Items(0);
  closing.RefBillId = closing.BillId;
  closing.stype = "CT";
  ASSERT_TRUE(trading.PostCloseOrder(closing, text)) << text;
  ASSERT_TRUE(WaitUntil([&] { return historys.Count() == 1; }));
  // Adds a row the dealer never stored, so the correction must replace the list rather than merge
  // into it.
  historys.Add()->OPENBILLID = "STALE";
  const int before = raised["history"];

  std::string answer;
  // After the history command only the closed trade remains, which shows that the stale row was
  // dropped.
  ASSERT_TRUE(dealer.RunScenario("history", {{"cust", kPractice}}, answer)) << answer;
  ASSERT_TRUE(WaitUntil([&] { return raised["history"] > before; }));
  ASSERT_EQ(historys.Count(), 1);
  EXPECT_EQ(historys.Items(0)->OPENBILLID, closing.BillId);

  // The correction is refused for a customer who is not logged in, and for days set to 0.
  EXPECT_FALSE(dealer.RunScenario("history", {{"cust", "999999"}}, answer));
  EXPECT_EQ(answer, "999999 is not logged in");
  EXPECT_FALSE(dealer.RunScenario("history", {{"cust", kPractice}, {"days", "0"}}, answer));
}

// A wrong credential fails on the first attempt with error 20005 and leaves the customer offline
// with LoginKind at 0.
TEST_F(TradingEndToEndTest, AWrongPasswordEndsAfterOneAttempt) {
  customer.CustId = kPractice;
  customer.password = PasswordCredential("wrong");
  trading.SetActive(true);
  std::int32_t error = 0;
  EXPECT_FALSE(trading.Login(error));
  EXPECT_EQ(error, 20005);
  EXPECT_EQ(customer.bOnline, 0);
  EXPECT_EQ(trading.LoginKind, 0);
}

}  // namespace
