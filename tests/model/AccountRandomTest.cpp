// The quote path recomputes only the quoted symbol's bills and the account only its floating
// result; after any sequence of quotes, merges, whole-list pushes and customer changes every
// figure must equal a full recomputation's to the cent, and every bill must hold what its
// product's prices give.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"

namespace {

struct TProductSetup {
  const char* Symbol;
  std::int32_t Kind;  // 1 direct, 2 inverse, 3 cross
  std::int32_t Digit;
  double Price;
  const char* RefSymbol;
};

// Bills may name a symbol in any case, a symbol without a product, or one too long for a
// quote to name.
const TProductSetup kProducts[] = {
    {"EURUSD", 1, 5, 1.1, ""},        {"GBPUSD", 1, 5, 1.3, ""},
    {"XAUUSD", 1, 2, 1900.0, ""},     {"USDJPY", 2, 3, 150.0, ""},
    {"EURGBP", 3, 5, 0.85, "GBPUSD"}, {"LONGSYMBOL9", 1, 5, 2.0, ""}};
const char* const kBillSymbols[] = {"EURUSD", "eurusd", "GBPUSD", "XAUUSD", "USDJPY",
                                    "EURGBP", "NZDUSD", "LONGSYMBOL9"};
const char* const kCustIds[] = {"C100", "c100", "SUB1"};

class TAccountRig {
 public:
  explicit TAccountRig(unsigned seed) : random_(seed) {
    for (const TProductSetup& setup : kProducts) {
      TProductItem* product = products_.Add();
      product->Symbol = setup.Symbol;
      product->itype = setup.Kind;
      product->Digit = setup.Digit;
      product->dUnit = std::pow(10.0, 1 - setup.Digit);
      product->RefSymbol = setup.RefSymbol;
      product->CurrRefSymbol = setup.Kind == 3 ? "EURUSD" : "";
      prices_.push_back(setup.Price);
    }
    open_.Products = &products_;
    pending_.Products = &products_;
    customer_.CustId = "C100";
    customer_.Balance = 50000.0;
    customer_.OpenBills = &open_;
    customer_.PendingBills = &pending_;
    for (std::size_t k = 0; k < std::size(kProducts); ++k) Quote(k);
    customer_.RecalcAccount(false);  // as the login does
  }

  void Step() {
    quoted_ = false;
    const int action = Pick(100);
    if (action < 70) {
      Quote(static_cast<std::size_t>(Pick(static_cast<int>(std::size(kProducts)) + 1)));
    } else if (action < 82) {
      Merge(open_, kBillStateOpen);
      Settle();
    } else if (action < 90) {
      Merge(pending_, kBillStatePending);
      Settle();
    } else if (action < 93) {
      PushWholeList();
      Settle();
    } else if (action < 98) {
      customer_.Balance += Pick(2001) - 1000;
      customer_.MC = Pick(3) == 0 ? Pick(500) : 0.0;
      customer_.RecalcAccount(false);  // what a pushed customer record does
    } else {
      customer_.PendBillUseMrg = !customer_.PendBillUseMrg;
      customer_.RecalcAccount(false);
    }
  }

  // The account against a full recomputation of a copy, figure by figure: the money far
  // closer than a cent (only the order of the additions differs), the rounded percentages
  // to a hundredth, the counts exactly.
  void ExpectAccountMatchesFullRecomputation(int step) const {
    TCustomerItem full = customer_;
    full.RecalcAccount(false);
    const std::pair<const char*, double> differences[] = {
        {"Netpl", customer_.Netpl - full.Netpl},
        {"Equity", customer_.Equity - full.Equity},
        {"usblMrg", customer_.usblMrg - full.usblMrg},
        {"usedMrg", customer_.usedMrg - full.usedMrg},
        {"Comm", customer_.Comm - full.Comm},
        {"Prms", customer_.Prms - full.Prms},
        {"MTMpl", customer_.MTMpl - full.MTMpl},
        {"usedMrgScale", 1e-4 * (customer_.usedMrgScale - full.usedMrgScale)},
        {"usblMrgScale", 1e-4 * (customer_.usblMrgScale - full.usblMrgScale)},
        {"MarginLevel", 1e-4 * (customer_.MarginLevel() - full.MarginLevel())}};
    for (const auto& [name, difference] : differences)
      ASSERT_LE(std::fabs(difference), 1e-6) << name << " step " << step;
    ASSERT_EQ(customer_.Qty, full.Qty) << "step " << step;
    ASSERT_EQ(customer_.Amount, full.Amount) << "step " << step;
    ASSERT_EQ(customer_.OpenTrades, full.OpenTrades) << "step " << step;
  }

  // After a quote, every bill of its symbol holds what the product's new prices give: open
  // positions their closing price and result, pending orders the price they would fill at.
  void ExpectQuotedBillsRecomputed(int step) {
    if (!quoted_) return;
    TProductItem* product = products_.ProductBySymbol(lastQuoted_);
    if (!product) return;
    for (TCustBillItem& bill : open_) {
      if (products_.ProductBySymbol(bill.Symbol) != product) continue;
      TCustBillItem fresh = bill;
      fresh.RecalcFrom(*product);
      ASSERT_EQ(bill.ClosePrice, fresh.ClosePrice) << bill.BillId << " step " << step;
      ASSERT_EQ(bill.pips, fresh.pips) << bill.BillId << " step " << step;
      ASSERT_EQ(bill.MTMpl, fresh.MTMpl) << bill.BillId << " step " << step;
    }
    for (const TCustBillItem& bill : pending_) {
      if (products_.ProductBySymbol(bill.Symbol) != product) continue;
      ASSERT_EQ(bill.ClosePrice, product->MarketPrice(bill.itype == kSideSell)) << bill.BillId << " step " << step;
    }
  }

  int OpenCount() const { return open_.Count(); }

 private:
  int Pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  // A quote through the fan-out in the main window's order; index past the products quotes
  // a symbol that has none.
  void Quote(std::size_t index) {
    TQuoteRecord quote;
    if (index >= std::size(kProducts)) {
      quote.SetSymbol("NZDUSD");
      quote.Bid = 0.6;
    } else {
      double& price = prices_[index];
      price *= 1.0 + (Pick(2001) - 1000) * 1e-6;
      quote.SetSymbol(kProducts[index].Symbol);
      quote.Bid = price;
    }
    quote.Ask = quote.Bid * 1.0002;
    lastQuoted_ = std::string(quote.SymbolText());
    quoted_ = true;
    products_.TickUpdate(quote);
    open_.TickUpdate(quote);
    pending_.TickUpdate(quote);
    customer_.RecalcIfChanged(false);
  }

  void RandomBill(TCustBillItem& bill, std::int32_t state) {
    bill.Symbol = kBillSymbols[Pick(static_cast<int>(std::size(kBillSymbols)))];
    bill.CustId = kCustIds[Pick(static_cast<int>(std::size(kCustIds)))];
    bill.State = state;
    bill.itype = Pick(2);
    bill.Amount = (1 + Pick(20)) * 10000;
    bill.CloseAmount = Pick(4) == 0 ? bill.Amount / 2 : 0;
    bill.Qty = bill.Amount / 10000;
    bill.CloseQty = bill.CloseAmount / 10000;
    bill.OpenPrice = 1.0 + Pick(1000) * 1e-3;
    bill.dUnit = 0.0001;
    bill.usedMrg = Pick(5000) + 0.25 * Pick(4);
    bill.Comm = -0.01 * Pick(5000);
    bill.Prms = 0.01 * (Pick(2001) - 1000);
    bill.MTMpl = 0.01 * (Pick(20001) - 10000);  // as the server last computed it
  }

  // A reply of changed bills: new ones, changed ones (perhaps moved to another symbol or
  // customer), and ones that leave the list by changing state.
  void Merge(TCustBills& list, std::int32_t wantedState) {
    TCustBills changes(list.Kind());
    const int count = 1 + Pick(3);
    for (int k = 0; k < count; ++k) {
      TCustBillItem* bill = changes.Add();
      if (list.Count() > 0 && Pick(3) > 0) {
        bill->Assign(*list.Items(Pick(list.Count())));
        if (Pick(3) == 0) {
          bill->State = 3;  // closed
          continue;
        }
        const std::string id = bill->BillId;
        RandomBill(*bill, wantedState);
        bill->BillId = id;
      } else {
        RandomBill(*bill, wantedState);
        bill->BillId = "B" + std::to_string(nextBillId_++);
      }
    }
    list.MergeBills(changes);
  }

  // A whole-list reply read over the open positions: some kept, some new.
  void PushWholeList() {
    TCustBills reply(TCustBillsKind::OpenPositions);
    for (const TCustBillItem& bill : open_)
      if (Pick(4) > 0) reply.Add()->Assign(bill);
    for (int k = Pick(4); k > 0; --k) {
      TCustBillItem* bill = reply.Add();
      RandomBill(*bill, kBillStateOpen);
      bill->BillId = "B" + std::to_string(nextBillId_++);
    }
    std::vector<char> buffer(static_cast<std::size_t>(reply.Count() + 1) * 4096);
    std::size_t length = 0;
    ASSERT_TRUE(reply.WriteToBuf(buffer.data(), buffer.size(), length));
    ASSERT_TRUE(open_.ReadFromBuf(buffer.data(), length, true, false));
  }

  // After a reply the trading operations recompute the account; here a quote of a symbol
  // with open positions may come first, which must not take the account's old sums.
  void Settle() {
    if (Pick(2) == 1 && open_.Count() > 0) {
      const std::string symbol = open_.Items(Pick(open_.Count()))->Symbol;
      for (std::size_t k = 0; k < std::size(kProducts); ++k) {
        if (!SameText(symbol, kProducts[k].Symbol)) continue;
        Quote(k);
        if (customer_.Recalculated) return;
      }
    }
    customer_.RecalcAccount(false);
  }

  std::mt19937 random_;
  TProducts products_;
  TCustBills open_{TCustBillsKind::OpenPositions};
  TCustBills pending_{TCustBillsKind::PendingOrders};
  TCustomerItem customer_;
  std::vector<double> prices_;
  std::string lastQuoted_;
  bool quoted_ = false;  // the last step delivered a quote
  int nextBillId_ = 1;
};

TEST(AccountRandomTest, EveryFigureEqualsTheFullRecomputationAfterAnySequence) {
  for (unsigned seed : {1u, 2u}) {
    TAccountRig rig(seed);
    int largest = 0;
    for (int step = 0; step < 6000; ++step) {
      rig.Step();
      rig.ExpectAccountMatchesFullRecomputation(step);
      rig.ExpectQuotedBillsRecomputed(step);
      if (::testing::Test::HasFatalFailure()) return;
      largest = std::max(largest, rig.OpenCount());
    }
    EXPECT_GT(largest, 20) << "the walk should build up positions";
  }
}

}  // namespace
