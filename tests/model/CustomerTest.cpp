/*
 * Exercises the customer account recalculation. TCustomerItem sums the bills on its open-position
 * and pending-order lists whose CustId matches its own in any case, and derives net profit,
 * equity, margin figures and trade counts from them. A small Account fixture wires one customer to
 * both lists and adds bills with a fixed quantity, amount and commission. Further tests cover the
 * change-driven and batched entry points, margin-level rounding, and the report columns that the
 * customer, company and fund lists define in a field-definition table.
 */
#include "model/UCustomers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/UMemDataSet.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustFunds.h"

namespace {

// Declares the two lists before the customer, so they are built before it and destroyed after it,
// outliving every use through its raw pointers.
struct Account {
  Account() {
    customer.CustId = "C100";
    customer.Balance = 10000.0;
    customer.OpenBills = &open;
    customer.PendingBills = &pending;
  }

  // Every bill is a one-lot buy of amount 10000 with commission -10, so only the floating profit
  // and the margin vary between calls.
  TCustBillItem* AddBill(TCustBills& bills, const std::string& custId, double floating, double margin) {
    TCustBillItem* bill = bills.Add();
    bill->CustId = custId;
    bill->itype = kSideBuy;
    bill->Qty = 1;
    bill->Amount = 10000;
    bill->MTMpl = floating;
    bill->Comm = -10.0;
    bill->usedMrg = margin;
    return bill;
  }

  TCustBills open{TCustBillsKind::OpenPositions};
  TCustBills pending{TCustBillsKind::PendingOrders};
  TCustomerItem customer;
};

TEST(RecalcAccount, SumsTheCustomersOpenPositions) {
  Account account;
  account.AddBill(account.open, "C100", 250.0, 1000.0);
  // Amount counts what remains after CloseAmount: 10000 plus 10000 - 4000 gives the 16000 expected
  // below.
  account.AddBill(account.open, "c100", -100.0, 1000.0)->CloseAmount = 4000;
  account.AddBill(account.open, "OTHER", 999.0, 999.0);  // a sub-account's bill is ignored
  account.customer.MinMC = 5.0;
  account.customer.Mnmt = 5.0;

  TCustomerItem& c = account.customer;
  c.RecalcAccount(false);
  EXPECT_TRUE(c.Recalculated);
  // Netpl 130 is the floating 250 - 100 plus commission -20, and Equity adds it to the balance of
  // 10000.
  EXPECT_DOUBLE_EQ(c.Netpl, 130.0);
  EXPECT_DOUBLE_EQ(c.Equity, 10130.0);
  EXPECT_DOUBLE_EQ(c.usblMrg, 8130.0);
  // The scales are percentages of equity rounded to two places: 2000 / 10130 * 100 = 19.743 gives
  // 19.74, and the usable side gives 80.26. MarginLevel is 10130 / 2000 * 100 = 506.5.
  EXPECT_DOUBLE_EQ(c.usedMrgScale, 19.74);
  EXPECT_DOUBLE_EQ(c.usblMrgScale, 80.26);
  EXPECT_DOUBLE_EQ(c.MarginLevel(), 506.5);
  EXPECT_DOUBLE_EQ(c.usedMrg, 2000.0);
  EXPECT_DOUBLE_EQ(c.Comm, -20.0);
  EXPECT_DOUBLE_EQ(c.MTMpl, 150.0);
  EXPECT_EQ(c.Prms, 0.0);
  EXPECT_EQ(c.Qty, 2);
  EXPECT_EQ(c.Amount, 16000);
  EXPECT_EQ(c.OpenTrades, 2);
  // A recalculation clears MinMC and Mnmt, which were set to 5 above.
  EXPECT_EQ(c.MinMC, 0.0);
  EXPECT_EQ(c.Mnmt, 0.0);

  c.MC = 130.0;  // frozen money comes off the equity
  c.RecalcAccount(false);
  EXPECT_DOUBLE_EQ(c.Equity, 10000.0);
}

TEST(RecalcAccount, PendingMarginCountsWhenAskedOrFlagged) {
  Account account;
  account.AddBill(account.open, "C100", 0.0, 1000.0);
  // This pending bill adds its 500 of margin only when pending orders are counted; the OTHER bill
  // never counts.
  account.AddBill(account.pending, "C100", 0.0, 500.0);
  account.AddBill(account.pending, "OTHER", 0.0, 500.0);
  TCustomerItem& c = account.customer;

  c.RecalcAccount(false);
  EXPECT_DOUBLE_EQ(c.usedMrg, 1000.0);
  EXPECT_EQ(c.OpenTrades, 1);
  c.RecalcAccount(true);
  EXPECT_DOUBLE_EQ(c.usedMrg, 1500.0);
  EXPECT_EQ(c.OpenTrades, 2);
  EXPECT_EQ(c.Qty, 1);  // pending orders add margin only
  c.PendBillUseMrg = true;
  c.RecalcAccount(false);
  EXPECT_DOUBLE_EQ(c.usedMrg, 1500.0);
}

TEST(RecalcAccount, EmptyAccountAndMissingListsAreHarmless) {
  Account account;
  TCustomerItem& c = account.customer;
  c.Balance = 0.0;
  c.RecalcAccount(false);
  EXPECT_EQ(c.Equity, 0.0);
  EXPECT_EQ(c.usedMrgScale, 0.0);
  EXPECT_EQ(c.usblMrgScale, 100.0);
  EXPECT_EQ(c.MarginLevel(), 0.0);  // no margin in use: 0, not infinite

  // A customer with no bill lists only drops its Recalculated flag and keeps its earlier figures.
  TCustomerItem detached;
  detached.Recalculated = true;
  detached.Equity = 5.0;
  detached.RecalcAccount(false);
  EXPECT_FALSE(detached.Recalculated);
  EXPECT_EQ(detached.Equity, 5.0);
}

TEST(RecalcAccount, RunsOnChangeOnly) {
  Account account;
  account.AddBill(account.open, "C100", 50.0, 100.0);
  TCustomerItem& c = account.customer;

  // Neither list is flagged Changed yet, so nothing is computed and Equity keeps its initial zero.
  c.RecalcIfChanged(false);
  EXPECT_FALSE(c.Recalculated);
  EXPECT_EQ(c.Equity, 0.0);

  account.pending.Changed = true;
  c.RecalcIfChanged(false);
  EXPECT_TRUE(c.Recalculated);
  // 10000 + 50 floating - 10 commission = 10040.
  EXPECT_DOUBLE_EQ(c.Equity, 10040.0);

  account.pending.Changed = false;
  c.RecalcIfChanged(false);
  EXPECT_FALSE(c.Recalculated);
  account.open.Changed = true;
  // With the pending list detached, the customer is not recalculated even though the open list
  // changed.
  c.PendingBills = nullptr;
  c.RecalcIfChanged(false);
  EXPECT_FALSE(c.Recalculated);
}

TEST(RecalcAccounts, OnePassEqualsEachCustomerAlone) {
  Account account;
  // Account numbers in another case, longer than eight bytes, sharing a prefix, repeated, with
  // nothing open, flagged to count pending margin, and one on lists of its own.
  const std::vector<std::string> ids = {"C100", "c200", "ACCOUNT-000000001", "ACCOUNT-000000002",
                                        "C1000", "C100", "EMPTY", "C300", "ELSEWHERE"};
  const std::vector<std::string> billOwners = {"C100", "C200", "account-000000001", "ACCOUNT-000000002",
                                               "C1000", "C300", "c100", "ELSEWHERE", "NOBODY"};
  // n runs from 0 to 26 over nine owners times three bills, so each open bill gets its own profit,
  // margin and premium, and every third one has CloseQty 1. Each open bill is matched by a pending
  // bill of margin 7 + n.
  int n = 0;
  for (const std::string& owner : billOwners) {
    for (int k = 0; k < 3; ++k, ++n) {
      TCustBillItem* bill = account.AddBill(account.open, owner, 10.5 * n - 40.0, 100.0 + n);
      bill->Prms = -0.25 * n;
      bill->CloseQty = k == 2 ? 1 : 0;
      account.AddBill(account.pending, owner, 0.0, 7.0 + n);
    }
  }
  TCustBills otherOpen{TCustBillsKind::OpenPositions};
  TCustBills otherPending{TCustBillsKind::PendingOrders};
  account.AddBill(otherOpen, "ELSEWHERE", 1.0, 2.0);

  // The customers are built twice, so the batch and the one-by-one results come from identical but
  // separate objects. Index 1 has frozen money 50, C300 counts pending margin, and ELSEWHERE
  // points at its own lists, which hold one open bill.
  auto makeCustomers = [&](std::vector<std::unique_ptr<TCustomerItem>>& customers) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto customer = std::make_unique<TCustomerItem>();
      customer->CustId = ids[i];
      customer->Balance = 1000.0 * static_cast<double>(i + 1);
      customer->MC = i == 1 ? 50.0 : 0.0;
      customer->PendBillUseMrg = ids[i] == "C300";
      const bool own = ids[i] == "ELSEWHERE";
      customer->OpenBills = own ? &otherOpen : &account.open;
      customer->PendingBills = own ? &otherPending : &account.pending;
      customers.push_back(std::move(customer));
    }
  };
  for (bool includePending : {false, true}) {
    std::vector<std::unique_ptr<TCustomerItem>> batch, alone;
    makeCustomers(batch);
    makeCustomers(alone);
    std::vector<TCustomerItem*> pointers;
    for (auto& customer : batch) pointers.push_back(customer.get());
    TCustomerItem::RecalcAccounts(pointers, includePending);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(ids[i] + (includePending ? " with pending" : ""));
      TCustomerItem& expected = *alone[i];
      expected.RecalcAccount(includePending);
      const TCustomerItem& got = *batch[i];
      EXPECT_TRUE(got.Recalculated);
      // Equality is exact, so the batch pass must reach the same doubles as a single
      // recalculation, not just close ones.
      EXPECT_EQ(got.Equity, expected.Equity);
      EXPECT_EQ(got.usblMrg, expected.usblMrg);
      EXPECT_EQ(got.usedMrg, expected.usedMrg);
      EXPECT_EQ(got.usedMrgScale, expected.usedMrgScale);
      EXPECT_EQ(got.Comm, expected.Comm);
      EXPECT_EQ(got.Prms, expected.Prms);
      EXPECT_EQ(got.MTMpl, expected.MTMpl);
      EXPECT_EQ(got.Qty, expected.Qty);
      EXPECT_EQ(got.Amount, expected.Amount);
      EXPECT_EQ(got.OpenTrades, expected.OpenTrades);
    }
    EXPECT_EQ(batch[6]->OpenTrades, 0);                      // EMPTY
    EXPECT_EQ(batch[1]->OpenTrades, includePending ? 6 : 3);  // c200 owns the C200 bills
  }
}

TEST(Customer, MarginLevelRoundsEquityFirstAndUnitLots) {
  TCustomerItem c;
  c.Equity = 1000.004;
  c.usedMrg = 3.0;
  // Equity is rounded to 1000.00 before dividing, giving 1000 / 3 * 100 = 33333.33; the unrounded
  // 1000.004 would give 33333.47.
  EXPECT_DOUBLE_EQ(c.MarginLevel(), 33333.33);
  c.UnitSize = 100000;
  EXPECT_DOUBLE_EQ(c.UnitLots(), 1.0);
  c.UnitSize = 10000;
  EXPECT_DOUBLE_EQ(c.UnitLots(), 0.1);
}

TEST(ReportColumns, EachListDefinesItsColumnsInOrder) {
  struct Case {
    const char* name;
    void (*define)(TFieldDefs&);
    int count;
    const char* first;
    const char* last;
  } cases[] = {
      {"customer", &TCustomers::DefineCustomerColumns, 43, "CustId", "OpenTrades"},
      {"company", &TCompanys::DefineCompanyColumns, 21, "CompId", "state"},
      {"funds", &TCustFunds::DefineFundColumns, 20, "FId", "Active"},
      {"summary", &TCustFundSumms::DefineFundSummaryColumns, 21, "iCustId", "MTMpl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFieldDefs defs;
    // The stale column shows that each define function clears the definitions before adding its
    // own.
    defs.Add("stale", TFieldType::Integer);
    c.define(defs);
    ASSERT_EQ(defs.Count(), c.count);
    EXPECT_EQ(defs[0].Name, c.first);
    EXPECT_EQ(defs[c.count - 1].Name, c.last);
  }
}

TEST(ReportColumns, RecordsFillTheirColumnsByNameInAnyCase) {
  TCustFunds funds;
  TCustFundItem* fund = funds.Add();
  fund->FID = 7;
  fund->BILLID = "B9";
  fund->AMOUNT = 12.5;
  fund->DTLOG = 45000.25;
  fund->SYMBOL = "EURUSD";

  TMemDataSet table;
  TCustFunds::DefineFundColumns(table.FieldDefs());
  table.CreateDataSet();
  // Record fields such as FID and BILLID land in columns named FId and BillId.
  ASSERT_TRUE(funds.SaveToDataSet(&table));
  table.First();
  EXPECT_EQ(table.FieldByName("FId").AsInteger(), 7);
  EXPECT_EQ(table.FieldByName("BillId").AsString(), "B9");
  EXPECT_DOUBLE_EQ(table.FieldByName("Amount").AsFloat(), 12.5);
  EXPECT_DOUBLE_EQ(table.FieldByName("dtLog").AsDateTime(), 45000.25);
  EXPECT_EQ(table.FieldByName("Symbol").AsString(), "EURUSD");
  // The second column is defined with size 20.
  EXPECT_EQ(table.FieldDefs()[1].Size, 20);
}

}  // namespace
