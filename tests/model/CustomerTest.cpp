#include "model/UCustomers.h"

#include <gtest/gtest.h>

#include "core/UMemDataSet.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustFunds.h"

namespace {

struct Account {
  Account() {
    customer.CustId = "C100";
    customer.Balance = 10000.0;
    customer.OpenBills = &open;
    customer.PendingBills = &pending;
  }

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
  account.AddBill(account.open, "c100", -100.0, 1000.0)->CloseAmount = 4000;
  account.AddBill(account.open, "OTHER", 999.0, 999.0);  // a sub-account's bill is ignored
  account.customer.MinMC = 5.0;
  account.customer.Mnmt = 5.0;

  TCustomerItem& c = account.customer;
  c.RecalcAccount(false);
  EXPECT_TRUE(c.Recalculated);
  EXPECT_DOUBLE_EQ(c.Netpl, 130.0);
  EXPECT_DOUBLE_EQ(c.Equity, 10130.0);
  EXPECT_DOUBLE_EQ(c.usblMrg, 8130.0);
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
  EXPECT_EQ(c.MinMC, 0.0);
  EXPECT_EQ(c.Mnmt, 0.0);

  c.MC = 130.0;  // frozen money comes off the equity
  c.RecalcAccount(false);
  EXPECT_DOUBLE_EQ(c.Equity, 10000.0);
}

TEST(RecalcAccount, PendingMarginCountsWhenAskedOrFlagged) {
  Account account;
  account.AddBill(account.open, "C100", 0.0, 1000.0);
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

  c.RecalcIfChanged(false);
  EXPECT_FALSE(c.Recalculated);
  EXPECT_EQ(c.Equity, 0.0);

  account.pending.Changed = true;
  c.RecalcIfChanged(false);
  EXPECT_TRUE(c.Recalculated);
  EXPECT_DOUBLE_EQ(c.Equity, 10040.0);

  account.pending.Changed = false;
  c.RecalcIfChanged(false);
  EXPECT_FALSE(c.Recalculated);
  account.open.Changed = true;
  c.PendingBills = nullptr;
  c.RecalcIfChanged(false);
  EXPECT_FALSE(c.Recalculated);
}

TEST(Customer, MarginLevelRoundsEquityFirstAndUnitLots) {
  TCustomerItem c;
  c.Equity = 1000.004;
  c.usedMrg = 3.0;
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
  ASSERT_TRUE(funds.SaveToDataSet(&table));
  table.First();
  EXPECT_EQ(table.FieldByName("FId").AsInteger(), 7);
  EXPECT_EQ(table.FieldByName("BillId").AsString(), "B9");
  EXPECT_DOUBLE_EQ(table.FieldByName("Amount").AsFloat(), 12.5);
  EXPECT_DOUBLE_EQ(table.FieldByName("dtLog").AsDateTime(), 45000.25);
  EXPECT_EQ(table.FieldByName("Symbol").AsString(), "EURUSD");
  EXPECT_EQ(table.FieldDefs()[1].Size, 20);
}

}  // namespace
