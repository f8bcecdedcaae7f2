/*
 * Tests how bill lists turn product prices into closing prices, pips and floating results. The
 * lists use the prices both when asked directly and when a quote fans out. The tests also cover
 * finding and deleting bills by number, merging a reply of changed bills by state, and filling
 * report tables. Market shares one product list between an open list and a pending list. Its Quote
 * updates the products first, so the lists read the new bid and ask.
 */
#include "model/UCustBillItem.h"

#include <gtest/gtest.h>

#include "core/UMemDataSet.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"

namespace {

// EURUSD has a rate of 1 and live prices. USDJPY is given no prices, so its bills keep a zero
// closing price until it is quoted.
struct Market {
  Market() {
    euro = products.Add();
    euro->Symbol = "EURUSD";
    euro->itype = 1;
    euro->Digit = 4;
    euro->dUnit = 0.0001;
    euro->Rate = 1.0;
    euro->Bid = 1.3025;
    euro->Ask = 1.3027;
    yen = products.Add();
    yen->Symbol = "USDJPY";
    yen->itype = 2;
    yen->Digit = 2;
    yen->dUnit = 0.01;
    // A list finds a bill's product through this pointer. Without one, RecalcBill changes nothing.
    open.Products = &products;
    pending.Products = &products;
  }

  TCustBillItem* AddBill(TCustBills& bills, const std::string& id, int side, double openPrice,
                         int amount = 10000, const std::string& symbol = "EURUSD") {
    TCustBillItem* bill = bills.Add();
    bill->BillId = id;
    bill->Symbol = symbol;
    bill->itype = side;
    bill->OpenPrice = openPrice;
    bill->Amount = amount;
    bill->dUnit = 0.0001;
    // The state follows the list, so merges can tell which bills belong where.
    bill->State = &bills == &open ? kBillStateOpen : kBillStatePending;
    return bill;
  }

  void Quote(const std::string& symbol, double bid, double ask) {
    TQuoteRecord quote;
    quote.SetSymbol(symbol);
    quote.Bid = bid;
    quote.Ask = ask;
    // Products go first; the lists read the prices just stored.
    products.TickUpdate(quote);
    open.TickUpdate(quote);
    pending.TickUpdate(quote);
  }

  TProducts products;
  TProductItem* euro = nullptr;
  TProductItem* yen = nullptr;
  TCustBills open{TCustBillsKind::OpenPositions};
  TCustBills pending{TCustBillsKind::PendingOrders};
};

// The buy closes on the bid of 1.3025. That gives (1.3025-1.3000)/0.0001 = 25 pips and
// 10000*0.0025*1 = 25. The sell closes on the ask of 1.3010. That gives (1.3000-1.3010)/0.0001 =
// -10 pips and 5000*(-0.001) = -5.
TEST(RecalcBill, BuysCloseOnTheBidAndSellsOnTheAsk) {
  Market market;
  TCustBillItem* buy = market.AddBill(market.open, "B1", kSideBuy, 1.3000, 10000);
  TCustBillItem* sell = market.AddBill(market.open, "S1", kSideSell, 1.3000, 5000);
  market.euro->Ask = 1.3010;

  market.open.RecalcBill(*buy);
  EXPECT_DOUBLE_EQ(buy->ClosePrice, 1.3025);
  EXPECT_EQ(buy->pips, 25);
  EXPECT_NEAR(buy->MTMpl, 25.0, 1e-9);
  EXPECT_TRUE(market.open.Changed);

  market.open.RecalcBill(*sell);
  EXPECT_DOUBLE_EQ(sell->ClosePrice, 1.3010);
  EXPECT_EQ(sell->pips, -10);
  EXPECT_NEAR(sell->MTMpl, -5.0, 1e-9);
}

TEST(RecalcBill, UsesTheOpenAmountRateAndAZeroPipSize) {
  Market market;
  TCustBillItem* partial = market.AddBill(market.open, "B1", kSideBuy, 1.3000, 10000);
  partial->CloseAmount = 4000;
  market.euro->Rate = 0.5;
  market.open.RecalcBill(*partial);
  // The open amount is 10000-4000 = 6000, and 6000*0.5*0.0025 gives 7.5.
  EXPECT_NEAR(partial->MTMpl, 6000 * 0.5 * 0.0025, 1e-9);

  partial->dUnit = 0.0;  // no pip count is defined: 0, and no division
  market.open.RecalcBill(*partial);
  EXPECT_EQ(partial->pips, 0);
  // The result does not depend on the pip size, so it stays 7.5.
  EXPECT_NEAR(partial->MTMpl, 7.5, 1e-9);

  partial->dUnit = 1e-300;  // absurd pip sizes saturate the pip count
  market.open.RecalcBill(*partial);
  // 0.0025/1e-300 is far beyond int32, so the count is clamped to its maximum.
  EXPECT_EQ(partial->pips, std::numeric_limits<std::int32_t>::max());
}

TEST(RecalcBill, WithoutProductNothingChanges) {
  Market market;
  // GBPUSD has no product, so the bill is left as it was and Changed stays false.
  TCustBillItem* bill = market.AddBill(market.open, "B1", kSideBuy, 1.3, 10000, "GBPUSD");
  bill->ClosePrice = 9.0;
  market.open.RecalcBill(*bill);
  EXPECT_EQ(bill->ClosePrice, 9.0);
  EXPECT_FALSE(market.open.Changed);

  TCustBills orphan(TCustBillsKind::OpenPositions);  // no product list at all
  TCustBillItem* alone = orphan.Add();
  alone->Symbol = "EURUSD";
  orphan.RecalcBill(*alone);
  EXPECT_FALSE(orphan.Changed);
}

TEST(BillQuotes, OpenPositionsAreRecomputedAndFlagged) {
  Market market;
  TCustBillItem* buy = market.AddBill(market.open, "B1", kSideBuy, 1.3000);
  TCustBillItem* yenBill = market.AddBill(market.open, "Y1", kSideBuy, 110.0, 10000, "USDJPY");

  // The lowercase symbol still reaches the EURUSD bill: (1.3040-1.3000)/0.0001 = 40 pips.
  market.Quote("eurusd", 1.3040, 1.3042);
  EXPECT_DOUBLE_EQ(buy->ClosePrice, 1.3040);
  EXPECT_EQ(buy->pips, 40);
  EXPECT_TRUE(market.open.Changed);
  EXPECT_EQ(yenBill->ClosePrice, 0.0);

  TQuoteRecord quote;
  quote.SetSymbol("EURUSD");
  bool changed = false;
  // This overload reports a change through its argument. Only the open list sees this quote; the
  // products keep their prices.
  market.open.TickUpdate(quote, changed);
  EXPECT_TRUE(changed);

  // A quote whose symbol has no product still clears Changed.
  market.Quote("GBPUSD", 1.6, 1.6002);  // no product: flags cleared, nothing else
  EXPECT_FALSE(market.open.Changed);
  market.Quote("EURUSD", 1.3050, 1.3052);
  market.Quote("USDJPY", 111.0, 111.02);  // only the yen position moves
  EXPECT_TRUE(market.open.Changed);
  // The buy keeps 1.3050 from the EURUSD quote, while the USDJPY quote moves only the yen bill.
  EXPECT_DOUBLE_EQ(buy->ClosePrice, 1.3050);
  EXPECT_DOUBLE_EQ(yenBill->ClosePrice, 111.0);

  market.open.Clear();
  market.open.TickUpdate(quote, changed);  // a symbol no bill uses
  // The argument is set to false on this call, though it held true before.
  EXPECT_FALSE(changed);
  EXPECT_FALSE(market.open.Changed);
}

TEST(BillQuotes, PendingOrdersFollowTheirFillSideOnly) {
  Market market;
  TCustBillItem* buy = market.AddBill(market.pending, "P1", kSideBuy, 1.2900);
  TCustBillItem* sell = market.AddBill(market.pending, "P2", kSideSell, 1.3100);
  buy->pips = 7;
  buy->MTMpl = 7.0;

  market.Quote("EURUSD", 1.3040, 1.3042);
  // A pending buy fills on the ask and a pending sell on the bid. Pips, results and Changed are
  // left untouched.
  EXPECT_DOUBLE_EQ(buy->ClosePrice, 1.3042);
  EXPECT_DOUBLE_EQ(sell->ClosePrice, 1.3040);
  EXPECT_EQ(buy->pips, 7);
  EXPECT_EQ(buy->MTMpl, 7.0);
  EXPECT_FALSE(market.pending.Changed);
}

TEST(BillLookups, BillNumbersMatchInAnyCase) {
  Market market;
  TCustBillItem* first = market.AddBill(market.open, "ab1", kSideBuy, 1.3);
  market.AddBill(market.open, "AB2", kSideBuy, 1.3);
  market.AddBill(market.open, "AB1", kSideSell, 1.3);

  TCustBillItem* found = nullptr;
  // Both ab1 and AB1 match. The search returns the first one, at index 0.
  EXPECT_TRUE(market.open.FindByBillId("AB1", found));
  EXPECT_EQ(found, first);
  int index = -1;
  EXPECT_TRUE(market.open.IndexOfBillId("ab2", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(market.open.FindByBillId("X", found));
  // A failed search sets the pointer to null.
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(market.open.IndexOfBillId("X", index));

  market.open.DeleteByBillId("Ab1");  // the last match goes
  ASSERT_EQ(market.open.Count(), 2);
  EXPECT_EQ(market.open.Items(0), first);
  market.open.DeleteByBillId("missing");
  // An unknown number leaves the list unchanged.
  EXPECT_EQ(market.open.Count(), 2);
}

TEST(MergeBills, UpdatesAddsAndRemovesByState) {
  Market market;
  TCustBillItem* kept = market.AddBill(market.open, "B1", kSideBuy, 1.3000);
  market.AddBill(market.open, "B2", kSideBuy, 1.3000);

  TCustBills changes(TCustBillsKind::OpenPositions);
  TCustBillItem* update = changes.Add();
  update->BillId = "b1";  // same bill in another case
  update->State = kBillStateOpen;
  update->Symbol = "EURUSD";
  update->itype = kSideSell;
  update->OpenPrice = 1.3100;
  update->Amount = 1000;
  update->dUnit = 0.0001;
  update->Comm = -3.0;
  TCustBillItem* closed = changes.Add();
  closed->BillId = "B2";
  closed->State = 3;
  TCustBillItem* added = changes.Add();
  added->Assign(*update);
  added->BillId = "B3";

  // b1 updates B1 in place and takes the reply's casing. It is recomputed as a sell closing on the
  // 1.3027 ask: (1.3100-1.3027)/0.0001 = 73 pips. State 3 removes B2. B3 is appended and
  // recomputed the same way.
  market.open.MergeBills(changes);
  ASSERT_EQ(market.open.Count(), 2);
  EXPECT_EQ(market.open.Items(0), kept);
  EXPECT_EQ(kept->BillId, "b1");
  EXPECT_EQ(kept->Comm, -3.0);
  EXPECT_DOUBLE_EQ(kept->ClosePrice, 1.3027);  // recomputed as a sell
  EXPECT_EQ(kept->pips, 73);
  EXPECT_EQ(market.open.Items(1)->BillId, "B3");
  EXPECT_EQ(market.open.Items(1)->pips, 73);
  EXPECT_TRUE(market.open.Changed);

  // The pending list wants state 2: an open bill leaves it.
  market.AddBill(market.pending, "B1", kSideBuy, 1.2);
  market.pending.MergeBills(changes);
  // The reply's open B1 removes the pending B1. The closed B2 and the open B3 are not added.
  EXPECT_EQ(market.pending.Count(), 0);
}

TEST(BillReports, RowsCarryTheColumnsTheTableHasAndTheLimitColumn) {
  Market market;
  TCustBillItem* bill = market.AddBill(market.open, "B1", kSideBuy, 1.3);
  bill->Limit = 1.35;
  bill->Qty = 2;

  TMemDataSet table;
  TCustBills::DefineBillColumns(table.FieldDefs());
  // DefineBillColumns defines 31 columns, from FId through TradeNum. Column 5 has size 4.
  ASSERT_EQ(table.FieldDefs().Count(), 31);
  EXPECT_EQ(table.FieldDefs()[0].Name, "FId");
  EXPECT_EQ(table.FieldDefs()[5].Size, 4);
  EXPECT_EQ(table.FieldDefs()[30].Name, "TradeNum");
  // The extra LIMIT_ column is filled from Limit. TradeNum is left null.
  table.FieldDefs().Add("LIMIT_", TFieldType::Float);
  table.CreateDataSet();
  ASSERT_TRUE(market.open.SaveToDataSet(&table));
  ASSERT_EQ(table.RecordCount(), 1);
  table.First();
  EXPECT_EQ(table.FieldByName("BillId").AsString(), "B1");
  EXPECT_EQ(table.FieldByName("Qty").AsInteger(), 2);
  EXPECT_DOUBLE_EQ(table.FieldByName("LIMIT_").AsFloat(), 1.35);
  EXPECT_TRUE(table.FieldByName("TradeNum").IsNull());

  EXPECT_FALSE(market.open.SaveToDataSet(nullptr));
  TMemDataSet closed;
  // Saving needs a dataset that exists and has been created.
  EXPECT_FALSE(market.open.SaveToDataSet(&closed));
}

TEST(BillReports, HistoryColumns) {
  TFieldDefs defs;
  defs.Add("stale", TFieldType::Integer);
  TCustHistorys::DefineHistoryColumns(defs);
  // The stale definition is gone, so defining history columns replaces what was there.
  ASSERT_EQ(defs.Count(), 24);
  EXPECT_EQ(defs[0].Name, "FId");
  EXPECT_EQ(defs[1].Name, "OPENBILLID");
  EXPECT_EQ(defs[23].Name, "TradeNum");
}

}  // namespace
