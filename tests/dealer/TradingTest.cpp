// The order engine through the trading port: fills, pending entries, stops and limits, closes,
// margin refusal, liquidation, history and fund rows, and the pushes that carry them.
#include <gtest/gtest.h>

#include <vector>

#include "ConnectedTerminalTest.h"
#include "DealerTestSupport.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "model/UCustFunds.h"

using namespace dealertest;

namespace {

constexpr const char* kCust = "800001";

template <class Collection>
void ReadList(const std::string& body, Collection& target) {
  ASSERT_TRUE(target.ReadFromBuf(body.data(), body.size(), true, false));
}

class TradingTest : public TConnectedTerminalTest {
 protected:
  void SetUp() override {
    TConnectedTerminalTest::SetUp();
    if (HasFatalFailure()) return;
    // Login answers 103 on success and 102 on refusal (see the password test). Every test here
    // therefore starts with the connected terminal signed in as kCust.
    ASSERT_EQ(terminal.Login(kCust, "demo123", 0), 103);
  }

  // Posts a request and returns the trade result pushed with the given code.
  TOrderResult Post(std::uint16_t code, const TCustBillItem& bill, std::uint16_t resultPush) {
    terminal.Post(code, RecordBytes(bill));
    std::string body;
    TOrderResult result;
    // EXPECT is used rather than ASSERT because a fatal assertion needs a void function. On a
    // timeout the test goes on with a default-constructed result, and the later expectations fail.
    EXPECT_TRUE(terminal.WaitPush(resultPush, body)) << "push " << resultPush;
    EXPECT_TRUE(DecodeTradeResult(body, result));
    return result;
  }
  // The bills of the next push of that code.
  std::vector<TCustBillItem> NextBills(std::uint16_t code) {
    // The same list type decodes every bill push read here, both the open-position push 5105 and
    // the pending-entry push 5106.
    TCustBills bills(TCustBillsKind::OpenPositions);
    std::string body;
    EXPECT_TRUE(terminal.WaitPush(code, body)) << "push " << code;
    ReadList(body, bills);
    std::vector<TCustBillItem> copies;
    // The bills are copied out because the collection is local and is destroyed on return.
    for (const TCustBillItem& bill : bills) copies.push_back(bill);
    return copies;
  }
  TCustomerItem NextCustomer() {
    TCustomerItem customer;
    std::string body;
    EXPECT_TRUE(terminal.WaitPush(301, body));
    std::size_t consumed = 0;
    EXPECT_TRUE(customer.ReadObjectFromBuf(body.data(), body.size(), consumed));
    return customer;
  }
  // Opens a market position and returns its number.
  std::string Open(const std::string& symbol, std::int32_t side, std::int32_t qty, double stop = 0, double limit = 0) {
    TCustBillItem order = MarketOrder(kCust, symbol, side, qty);
    order.Stop = stop;
    order.Limit = limit;
    // 5301 posts a new order; 5302 is the push that carries an accepted trade result.
    const TOrderResult result = Post(5301, order, 5302);
    EXPECT_EQ(result.Status, 5001);
    NextBills(5105);
    // Drops the pushes left over from the opening, such as the account push, so later waits see
    // only what the test does next.
    terminal.Pushes.clear();
    return result.BillId;
  }
  TCustBillItem Closing(const std::string& position, std::int32_t side, std::int32_t qty) {
    TCustBillItem order = MarketOrder(kCust, "EURUSD", side, qty);
    // "CT" with RefBillId turns the market order into a closing order against that position.
    order.stype = "CT";
    order.RefBillId = position;
    return order;
  }
};

TEST_F(TradingTest, MarketOrdersFillAtTheAskForBuysAndTheBidForSells) {
  // With the default quote the ask is 1.0853 and the bid 1.0850, a spread of 0.0003. The later
  // tests rely on this spread.
  const TOrderResult buy = Post(5301, MarketOrder(kCust, "EURUSD", 1, 1), 5302);
  EXPECT_EQ(buy.Status, 5001);
  EXPECT_DOUBLE_EQ(buy.Price, 1.0853);
  const auto opened = NextBills(5105);
  ASSERT_EQ(static_cast<int>(opened.size()), 1);
  const TCustBillItem& bill = opened[0];
  EXPECT_EQ(bill.BillId, buy.BillId);
  EXPECT_EQ(bill.State, 1);
  EXPECT_EQ(bill.Amount, 100000);
  EXPECT_DOUBLE_EQ(bill.OpenPrice, 1.0853);
  EXPECT_DOUBLE_EQ(bill.usedMrg, 1085.2);  // 100000 / 100 x the mid price 1.08515 kept to 4 decimals
  EXPECT_DOUBLE_EQ(bill.Comm, -10.0);
  const TCustomerItem customer = NextCustomer();
  EXPECT_DOUBLE_EQ(customer.usedMrg, 1085.2);
  EXPECT_DOUBLE_EQ(customer.Balance, 10000.0);

  // A sell fills at the bid. Two lots give an amount of 200000, so one lot is 100000.
  const TOrderResult sell = Post(5301, MarketOrder(kCust, "USDJPY", 0, 2), 5302);
  EXPECT_DOUBLE_EQ(sell.Price, 150.20);
  EXPECT_EQ(NextBills(5105)[0].Amount, 200000);
}

TEST_F(TradingTest, RefusesInvalidOrdersAndInsufficientMargin) {
  const struct {
    const char* Name;
    const char* Symbol;
    const char* Kind;
    std::int32_t Side;
    std::int32_t Qty;
    double Stop;
    std::uint16_t Error;
  } kCases[] = {
      {"margin", "EURUSD", "MO", 1, 100, 0, 30008},   {"unknown product", "NOPE", "MO", 1, 1, 0, 30005},
      {"not tradable", "USDX", "MO", 1, 1, 0, 30005},  {"no quantity", "EURUSD", "MO", 1, 0, 0, 30007},
      {"too many", "EURUSD", "MO", 1, 10001, 0, 30007}, {"kind", "EURUSD", "XX", 1, 1, 0, 30002},
      {"side", "EURUSD", "MO", 7, 1, 0, 30002},        {"stop above the bid", "EURUSD", "MO", 1, 1, 1.0900, 30009},
  };
  for (const auto& c : kCases) {
    TCustBillItem order = MarketOrder(kCust, c.Symbol, c.Side, c.Qty);
    order.stype = c.Kind;
    order.Stop = c.Stop;
    // Refusals arrive on push 5303 instead of 5302.
    const TOrderResult result = Post(5301, order, 5303);
    EXPECT_NE(result.Status, 5001) << c.Name;
    EXPECT_EQ(result.ErrorCode, c.Error) << c.Name;
  }
  // No refused order may create a position or send an open-position push.
  EXPECT_FALSE(terminal.HasPush(5105));
  EXPECT_EQ(dealer.Store.OpenBills.Count(), 0);
}

TEST_F(TradingTest, PendingEntriesFillWhenTheMarketReachesThem) {
  const struct {
    std::int32_t Side;
    const char* Kind;
    double Price;
    double BidBefore;  // still waiting
    double BidAfter;   // reached
    double Fill;
  } kCases[] = {
      {1, "EL", 1.0800, 1.0800, 1.0797, 1.0800},  // buy limit: ask at or below the price
      {1, "ES", 1.0900, 1.0890, 1.0897, 1.0900},  // buy stop: ask at or above
      {0, "EL", 1.0900, 1.0890, 1.0901, 1.0901},  // sell limit: bid at or above
      {0, "ES", 1.0800, 1.0810, 1.0800, 1.0800},  // sell stop: bid at or below
  };
  for (const auto& c : kCases) {
    // The quote is reset each round so a new entry is not reached the moment it is placed.
    dealer.Prices->SetPrice("EURUSD", 1.0850);
    TCustBillItem order = MarketOrder(kCust, "EURUSD", c.Side, 1);
    order.stype = c.Kind;
    order.OpenPrice = c.Price;
    // State 2 marks the order as a pending entry. The placement push 5106 reports it with that
    // state.
    order.State = 2;
    const TOrderResult placed = Post(5301, order, 5302);
    ASSERT_EQ(placed.Status, 5001) << c.Kind;
    EXPECT_DOUBLE_EQ(placed.Price, c.Price);
    EXPECT_EQ(NextBills(5106)[0].State, 2);

    dealer.Prices->SetPrice("EURUSD", c.BidBefore);
    EXPECT_EQ(dealer.Store.PendingBills.Count(), 1) << c.Kind;
    dealer.Prices->SetPrice("EURUSD", c.BidAfter);
    EXPECT_EQ(NextBills(5106)[0].State, 1) << c.Kind;  // leaves the pending list
    const auto opened = NextBills(5105);
    ASSERT_EQ(static_cast<int>(opened.size()), 1);
    EXPECT_EQ(opened[0].BillId, placed.BillId);
    EXPECT_NEAR(opened[0].OpenPrice, c.Fill, 1e-9) << c.Kind;
    terminal.Pushes.clear();
  }
  // Each of the four cases leaves one open position behind.
  EXPECT_EQ(dealer.Store.OpenBills.Count(), 4);
}

TEST_F(TradingTest, StopLossAndTakeProfitCloseWithHistoryAndFundRows) {
  // TDateTime counts days, so 1.0 / 24 is one hour. Starting the window an hour early keeps the
  // opening deposit inside it.
  const TDateTime start = dealer.Store.ServerNow() - 1.0 / 24;
  const std::string stopped = Open("EURUSD", 1, 1, 1.0820, 0);
  // The sell opens at the bid 1.0850, and its limit 1.0810 sits below that.
  const std::string limited = Open("EURUSD", 0, 1, 0, 1.0810);

  dealer.Prices->SetPrice("EURUSD", 1.0815);  // buy stopped at the bid 1.0815
  auto closed = NextBills(5105);
  ASSERT_EQ(static_cast<int>(closed.size()), 1);
  EXPECT_EQ(closed[0].BillId, stopped);
  EXPECT_EQ(closed[0].State, 3);
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(5108, body));
  TCustHistorys history;
  ReadList(body, history);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.Items(0)->OPENBILLID, stopped);
  EXPECT_DOUBLE_EQ(history.Items(0)->CLOSEPRICE, 1.0815);
  // The buy opened at 1.0853 and closed at 1.0815: (1.0815 − 1.0853) × 100000 = −380, or −38 pips.
  EXPECT_NEAR(history.Items(0)->MTMPL, -380.0, 1e-6);
  EXPECT_EQ(history.Items(0)->PIPS, -38);
  // The new balance is the closing result plus the 10 commission taken at opening.
  EXPECT_DOUBLE_EQ(NextCustomer().Balance, 10000.0 - 380.0 - 10.0);

  dealer.Prices->SetPrice("EURUSD", 1.0806);  // sell's limit reached at the ask 1.0809
  closed = NextBills(5105);
  EXPECT_EQ(closed[0].BillId, limited);
  EXPECT_EQ(closed[0].State, 3);
  EXPECT_EQ(dealer.Store.OpenBills.Count(), 0);

  TCustBill_Query query;
  query.CustId = kCust;
  query.BillState = 1;
  query.dtStart = start;
  query.dtEnd = dealer.Store.ServerNow() + 1.0 / 24;
  // A successful query answers with its own code. An empty period answers with 106, as at the end
  // of this test.
  ASSERT_EQ(Ask(6022, RecordBytes(query), body), 6022);
  // The count becomes 2, not 3, so reading into the same list replaces the earlier entries.
  ReadList(body, history);
  EXPECT_EQ(history.Count(), 2);

  TCustFund_Query fundQuery;
  fundQuery.CustId = kCust;
  fundQuery.dtStart = start;
  fundQuery.dtEnd = query.dtEnd;
  ASSERT_EQ(Ask(6003, RecordBytes(fundQuery), body), 6003);
  TCustFunds funds;
  ReadList(body, funds);
  ASSERT_EQ(funds.Count(), 5);  // the opening deposit, then a result and a commission per trade
  EXPECT_EQ(funds.Items(0)->FUNDTYPE, "DP");
  EXPECT_EQ(funds.Items(1)->FUNDTYPE, "PL");
  EXPECT_EQ(funds.Items(1)->BILLID, stopped);
  EXPECT_EQ(funds.Items(2)->FUNDTYPE, "CF");
  // LASTAMOUNT is the running balance after the row: 10000 − 380 (PL row) − 10 (this commission) =
  // 9610.
  EXPECT_DOUBLE_EQ(funds.Items(2)->LASTAMOUNT, 9610.0);

  ASSERT_EQ(Ask(6001, RecordBytes(fundQuery), body), 6001);
  TCustFundSumms summaries;
  ReadList(body, summaries);
  ASSERT_EQ(summaries.Count(), 1);
  const TCustFundSummItem& summary = *summaries.Items(0);
  EXPECT_DOUBLE_EQ(summary.Amount_DP, 10000.0);
  // The sell opened at the bid 1.0850 and closed at the ask 1.0809: 0.0041 × 100000 = 410.
  EXPECT_NEAR(summary.Amount_PL, -380.0 + 410.0, 1e-6);  // the sell gained 41 pips
  EXPECT_DOUBLE_EQ(summary.Amount_CF, -20.0);
  EXPECT_DOUBLE_EQ(summary.Balance_Start, 0.0);
  // 10000 deposit + 30 net result − 20 commission = 10010.
  EXPECT_NEAR(summary.Balance_End, 10000.0 + 30.0 - 20.0, 1e-6);
  EXPECT_EQ(summary.HBillNum, 2);

  fundQuery.dtStart = query.dtEnd;  // a period without movements
  fundQuery.dtEnd = query.dtEnd + 1;
  EXPECT_EQ(Ask(6003, RecordBytes(fundQuery), body), 106);
}

TEST_F(TradingTest, ClosingOrdersClosePartsAndThenTheRest) {
  const std::string position = Open("EURUSD", 1, 3);
  // A sell closes at the bid 1.0863, one pip move of 0.0010 above the 1.0853 opening ask. That is
  // 100 per lot.
  dealer.Prices->SetPrice("EURUSD", 1.0863);

  // A partial close gets its own bill number and is answered on 5305, while the position keeps its
  // number.
  const TOrderResult part = Post(5304, Closing(position, 0, 1), 5305);
  EXPECT_EQ(part.Status, 5001);
  EXPECT_NE(part.BillId, position);
  EXPECT_DOUBLE_EQ(part.Price, 1.0863);
  auto changed = NextBills(5105);
  EXPECT_EQ(changed[0].State, 1);
  // The position stays open (state 1) and records the closed quantity and amount.
  EXPECT_EQ(changed[0].CloseQty, 1);
  EXPECT_EQ(changed[0].CloseAmount, 100000);
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(5108, body));
  TCustHistorys history;
  ReadList(body, history);
  EXPECT_EQ(history.Items(0)->AMOUNT, 100000);
  EXPECT_EQ(history.Items(0)->CLOSEBILLID, part.BillId);
  EXPECT_NEAR(history.Items(0)->MTMPL, 100.0, 1e-6);

  const struct {
    std::string RefBillId;
    std::int32_t Qty;
    std::uint16_t Error;
  } kRefusals[] = {{position, 3, 30007}, {position, 0, 30007}, {"D999", 1, 30010}};
  for (const auto& refusal : kRefusals) {
    const TOrderResult result = Post(5304, Closing(refusal.RefBillId, 0, refusal.Qty), 5306);
    EXPECT_EQ(result.ErrorCode, refusal.Error) << refusal.RefBillId << " " << refusal.Qty;
  }

  Post(5304, Closing(position, 0, 2), 5305);
  changed = NextBills(5105);
  EXPECT_EQ(changed[0].State, 3);
  EXPECT_EQ(dealer.Store.OpenBills.Count(), 0);
  // The two closes gain 100 + 200 = 300. Commission is 10 per lot on the three lots opened; the
  // closing orders add none.
  EXPECT_NEAR(dealer.Store.FindCustomer(kCust)->Balance, 10000.0 + 300.0 - 30.0, 1e-6);
}

TEST_F(TradingTest, CloseAllClosesEveryPosition) {
  Open("EURUSD", 1, 1);
  Open("GBPUSD", 0, 2);
  // 5307 takes only the customer number and closes every open position of that customer.
  terminal.Post(5307, kCust);
  // A single open-position push carries both closed bills, and a single history push carries both
  // rows.
  auto closed = NextBills(5105);
  ASSERT_EQ(static_cast<int>(closed.size()), 2);
  EXPECT_EQ(closed[0].State, 3);
  EXPECT_EQ(closed[1].State, 3);
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(5108, body));
  TCustHistorys history;
  ReadList(body, history);
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(dealer.Store.OpenBills.Count(), 0);
}

TEST_F(TradingTest, DeleteAndModifyAnswerWithATradeResult) {
  TCustBillItem order = MarketOrder(kCust, "EURUSD", 1, 1);
  order.stype = "EL";
  order.OpenPrice = 1.0800;
  // A buy limit at 1.0800 below the ask 1.0853 stays pending.
  const std::string pending = Post(5301, order, 5302).BillId;
  const std::string position = Open("EURUSD", 1, 1);

  const struct {
    std::string BillId;
    double Stop;
    double Limit;
    std::uint16_t Status;
    std::uint16_t Error;
  } kModifications[] = {
      {position, 1.0800, 1.0900, 5001, 0}, {position, 1.0860, 0, 5002, 30009},  // a stop above the bid
      {pending, 1.0750, 1.0850, 5001, 0},  {pending, 0, 1.0790, 5002, 30009},   // a limit under the entry
      {"D0", 0, 0, 5002, 30009},
  };
  std::string body;
  for (const auto& m : kModifications) {
    TCustBillItem change = MarketOrder(kCust, "EURUSD", 1, 1);
    change.BillId = m.BillId;
    change.Stop = m.Stop;
    change.Limit = m.Limit;
    ASSERT_EQ(Ask(5205, RecordBytes(change), body), 101);
    TOrderResult result;
    ASSERT_TRUE(DecodeTradeResult(body, result));
    EXPECT_EQ(result.Status, m.Status) << m.BillId << " " << m.Stop;
    EXPECT_EQ(result.ErrorCode, m.Error) << m.BillId << " " << m.Stop;
  }
  // Only the accepted changes are stored, so the refused ones left the earlier values.
  EXPECT_DOUBLE_EQ(dealer.Store.FindBill(dealer.Store.OpenBills, position)->Stop, 1.0800);
  EXPECT_DOUBLE_EQ(dealer.Store.FindBill(dealer.Store.PendingBills, pending)->Limit, 1.0850);

  terminal.Pushes.clear();
  TCustBillItem cancel;
  cancel.BillId = pending;
  // The first cancel succeeds. The second finds nothing pending and is answered with 5002.
  for (std::uint16_t status : {5001, 5002}) {
    ASSERT_EQ(Ask(5203, RecordBytes(cancel), body), 101);
    TOrderResult result;
    ASSERT_TRUE(DecodeTradeResult(body, result));
    EXPECT_EQ(result.Status, status);
  }
  // The cancelled entry is pushed with state 4.
  EXPECT_EQ(NextBills(5106)[0].State, 4);
  EXPECT_EQ(dealer.Store.PendingBills.Count(), 0);
}

TEST_F(TradingTest, LiquidatesBelowTheForceSellLine) {
  // Margin is 5 × 1085.2 = 5426, and commission is 5 × 10.
  const std::string position = Open("EURUSD", 1, 5);  // margin 5426, commission 50
  // The loss is (1.0853 − 1.0753) × 500000 = 5000. Equity is 10000 − 50 − 5000 = 4950, and 4950 /
  // 5426 is about 91 %.
  dealer.Prices->SetPrice("EURUSD", 1.0753);  // equity 4950: level 91 %, above 70
  EXPECT_EQ(dealer.Store.OpenBills.Count(), 1);
  // The loss is now 0.0140 × 500000 = 7000. Equity is 2950, which is below the 70 % line, so the
  // position is closed by force.
  dealer.Prices->SetPrice("EURUSD", 1.0713);  // equity 2950: level 54 %
  EXPECT_EQ(NextBills(5105)[0].State, 3);
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(5108, body));
  TCustHistorys history;
  ReadList(body, history);
  EXPECT_EQ(history.Items(0)->OPENBILLID, position);
  // The history row of the forced close carries STATE 2.
  EXPECT_EQ(history.Items(0)->STATE, 2);
  EXPECT_NEAR(NextCustomer().Balance, 10000.0 - 7000.0 - 50.0, 1e-6);
}

TEST_F(TradingTest, OneQuoteLiquidatesOnlyTheHoldersBelowTheLine) {
  // Two more holders of EURUSD, one as exposed as the terminal's customer, one well covered.
  auto holder = [&](const std::string& custId, double balance) {
    // The customer belongs to the store. Copying the terminal's customer gives the same settings,
    // and then only the number and balance change.
    TCustomerItem* customer = dealer.Store.AddCustomer();
    customer->CopyFrom(dealer.Store.FindCustomer(kCust));
    customer->CustId = custId;
    customer->Balance = balance;
    // The order goes to the engine directly, so no terminal pushes follow for these holders.
    dealer.Engine->NewOrder(*customer, MarketOrder(custId, "EURUSD", 1, 5));
    return customer;
  };
  const std::string position = Open("EURUSD", 1, 5);
  TCustomerItem* exposed = holder("810001", 10000.0);
  TCustomerItem* covered = holder("810002", 100000.0);
  ASSERT_EQ(dealer.Store.OpenBills.Count(), 3);

  // The same quote leaves the exposed holder at 2950 equity, or 54 %. The covered holder sits at
  // 92950, far above the line.
  dealer.Prices->SetPrice("EURUSD", 1.0713);
  // The terminal receives the closing of its own customer's position.
  EXPECT_EQ(NextBills(5105)[0].BillId, position);
  ASSERT_EQ(dealer.Store.OpenBills.Count(), 1);
  EXPECT_EQ(dealer.Store.OpenBills.Items(0)->CustId, covered->CustId);
  EXPECT_EQ(exposed->OpenTrades, 0);
  EXPECT_NEAR(exposed->Balance, 10000.0 - 7000.0 - 50.0, 1e-6);
  EXPECT_EQ(covered->OpenTrades, 1);
  EXPECT_NEAR(covered->Equity, 100000.0 - 7000.0 - 50.0, 1e-6);
}

TEST_F(TradingTest, RefreshPushesBothListsAndTheAccount) {
  Open("EURUSD", 1, 1);
  // A refresh (323) pushes the open list on 6030, the pending list on 6031 (empty here), and then
  // the account.
  terminal.Post(323, kCust);
  std::string body;
  ASSERT_TRUE(terminal.WaitPush(6030, body));
  EXPECT_FALSE(body.empty());
  ASSERT_TRUE(terminal.WaitPush(6031, body));
  EXPECT_TRUE(body.empty());
  EXPECT_DOUBLE_EQ(NextCustomer().usedMrg, 1085.2);
}

TEST_F(TradingTest, SecondLoginEndsTheFirstWith108) {
  TTestTerminal second;
  ASSERT_TRUE(second.Connect(dealer.Server->Port()));
  // Logging in again as the same customer succeeds. The first connection is then sent 108 and
  // disconnected, so only one login is counted.
  ASSERT_EQ(second.Login(kCust, "demo123", 0), 103);
  std::string body;
  EXPECT_TRUE(terminal.WaitPush(108, body));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !terminal.Connected(); }));
  EXPECT_EQ(dealer.Server->LoginCount(kCust), 1);

  second.Post(5301, RecordBytes(MarketOrder(kCust, "EURUSD", 1, 1)));
  EXPECT_TRUE(second.WaitPush(5302, body));
  // The customer stays online through the second connection, which can still trade.
  EXPECT_EQ(dealer.Store.FindCustomer(kCust)->bOnline, 1);
}

TEST_F(TradingTest, PasswordChangeAndRegistration) {
  auto passwordChange = [](const std::string& custId, const std::string& credential) {
    TChangePasswordRecord change;
    change.CustId = custId;
    change.Credential = credential;
    std::string record;
    EXPECT_TRUE(change.Encode(record));
    return record;
  };
  std::string body;
  // Changing another customer's password is refused with 20006.
  EXPECT_EQ(Ask(20, passwordChange("800002", PasswordCredential("x")), body), 102);
  EXPECT_EQ(ErrorCodeOf(body), 20006);
  // A credential that is not hex text is refused.
  EXPECT_EQ(Ask(20, passwordChange(kCust, "not hex"), body), 102);
  EXPECT_EQ(Ask(20, passwordChange(kCust, PasswordCredential("new pass")), body), 101);
  TTestTerminal again;
  ASSERT_TRUE(again.Connect(dealer.Server->Port()));
  // The old password now fails. The new one is accepted even when typed in upper case.
  EXPECT_EQ(again.Login(kCust, "demo123", 0), 102);
  EXPECT_EQ(again.Login(kCust, "NEW PASS", 0), 103);

  // The new login ended the first one; the rest goes through the new connection.
  auto AskAgain = [&again](std::uint16_t code, const std::string& request, std::string& response) {
    std::uint16_t result = 0;
    EXPECT_TRUE(again.Request(code, request, result, response));
    return result;
  };
  TCustomerItem applicant;
  applicant.FirstName = "  Lee ";
  applicant.Email = "lee@example.com";
  // Registration (303) answers 101 with the created customer in the body.
  ASSERT_EQ(AskAgain(303, RecordBytes(applicant), body), 101);
  TCustomerItem created;
  std::size_t consumed = 0;
  ASSERT_TRUE(created.ReadObjectFromBuf(body.data(), body.size(), consumed));
  EXPECT_FALSE(created.CustId.empty());
  // Spaces around the first name are trimmed. The new account starts with a balance of 10000.
  EXPECT_EQ(created.FirstName, "Lee");
  EXPECT_DOUBLE_EQ(created.Balance, 10000.0);
  TTestTerminal newcomer;
  ASSERT_TRUE(newcomer.Connect(dealer.Server->Port()));
  EXPECT_EQ(newcomer.Login(created.CustId, created.CustId, 0), 103);  // first password: the number

  applicant.FirstName = " ";
  // A blank first name is refused with 20101.
  EXPECT_EQ(AskAgain(303, RecordBytes(applicant), body), 102);
  EXPECT_EQ(ErrorCodeOf(body), 20101);
  TSYSParamItem* allow = nullptr;
  ASSERT_TRUE(dealer.Store.SysParams.FindParam(kParamSimulateAllowRegiste, allow));
  // Setting the registration parameter to "0" closes registration, so even a valid applicant gets
  // 20103.
  allow->ParamValue = "0";
  applicant.FirstName = "Kim";
  EXPECT_EQ(AskAgain(303, RecordBytes(applicant), body), 102);
  EXPECT_EQ(ErrorCodeOf(body), 20103);
}

}  // namespace
