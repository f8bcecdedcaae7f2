/*
 * Tests the order grids. The open-position grid has bill rows, an account summary row,
 * double-click actions and updates on each tick. The pending grid has kind texts and a view event,
 * and the history grid has profit arrows and formats. The account info grid has label and value
 * rows. Each grid gets the demo products and its titles before data is bound, and cells are read
 * as (column, row).
 */
#include <gtest/gtest.h>

#include <optional>

#include "ViewsTestSupport.h"
#include "core/UGbk.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/USYSResources.h"
#include "views/UQJAccountInfoGrid.h"
#include "views/UQJHistOrderGrid.h"
#include "views/UQJOrderGridS.h"
#include "views/UQJPendOrderGridS.h"

using namespace viewtest;

namespace {

// Fills in fixed amounts, open price and open time, so rows differ only in the fields a test sets.
TCustBillItem& AddBill(TCustBills& bills, const std::string& id, const std::string& symbol, int itype,
                       const std::string& stype = "MO") {
  TCustBillItem& bill = *bills.Add();
  bill.BillId = id;
  bill.Symbol = symbol;
  bill.itype = itype;
  bill.stype = stype;
  bill.Amount = 150000;
  bill.CloseAmount = 50000;
  bill.OpenPrice = 1.08512;
  bill.dtOpen = EncodeDateTime(2024, 3, 6, 9, 30);
  return bill;
}

class OrderGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    products = DemoProducts();
    // B001 has side 0 with a closing price, a stop, a margin and a loss.
    TCustBillItem& first = AddBill(bills, "B001", "EURUSD", 0);
    first.ClosePrice = 1.08634;
    first.Stop = 1.0901;
    first.usedMrg = 1234.5;
    first.MTMpl = -121.99;
    TCustBillItem& second = AddBill(bills, "B002", "XAUUSD", 1);
    // B002 has side 1 and an open price of 0, to show how a zero is displayed.
    second.OpenPrice = 0;
    // B003 names a product the demo set lacks, so its row stays blank.
    AddBill(bills, "B003", "NOSUCH", 1);
    // These are the account values for the summary row; Equity has three decimals so the test can
    // see it rounded to two.
    customer.Equity = 1234567.891;
    customer.usblMrg = 7654.3;
    customer.usedMrg = 1234.5;
    customer.MTMpl = -121.99;
    customer.Comm = 12;
    customer.Prms = 0.5;
    grid.Products = products.get();
    grid.ApplyLook();
    grid.LoadTitles();
    // Each handler records its event as text in raised, in the order the events arrive.
    grid.OnBillCloseTradeEvent = [this](QObject*, const std::string& id) { raised.push_back("close " + id); };
    grid.OnBillStopLimit = [this](QObject*, const std::string& id, TTradePendType type) {
      raised.push_back((type == TTradePendType::tpStop ? "stop " : "limit ") + id);
    };
    grid.OnBillSelected = [this](QObject*, const std::string& id, const std::string& stype) {
      raised.push_back("selected " + id + " " + stype);
    };
    // The grid is wide enough for every column, so double clicks at any column land on a cell.
    grid.resize(grid.GridWidth(), 200);
    // The customer is bound first, then the bills; binding the bills builds the rows, including
    // the summary, and selects the first bill.
    grid.BindCustomer(customer);
    grid.BindBills(bills);
    grid.show();
  }

  std::unique_ptr<TProducts> products;
  TCustBills bills{TCustBillsKind::OpenPositions};
  TCustomerItem customer;
  TQJOrderGridS grid;
  std::vector<std::string> raised;
};

}  // namespace

TEST_F(OrderGridTest, RowsShowTheBillsAndASummaryOfTheAccount) {
  // The grid has three bill rows plus the summary row.
  ASSERT_EQ(grid.DataRowCount(), 4);
  const struct {
    int Col;
    const char* Text;
  } first[] = {{0, "B001"}, {1, "欧元美元"}, {2, "卖出"}, {3, "1.0"}, {4, "1.0851"}, {5, "1.0863"}, {6, "1.0901"}, {7, ""},
               {8, "1,234.50"}, {9, "-121.99"}, {10, "0.00"}, {12, "2024.03.06 09:30"}};
  // Prices show the product's 4 digits (1.08512 as 1.0851), the margin gets thousands separators,
  // and a zero limit in column 7 is blank.
  for (const auto& c : first) EXPECT_EQ(grid.DataCellText(c.Col, 0), QString::fromUtf8(c.Text)) << "column " << c.Col;
  EXPECT_EQ(grid.DataCellText(2, 1), QStringLiteral("买入"));
  EXPECT_EQ(grid.DataCellText(4, 1), QStringLiteral("0.00")) << "an open price of 0 still shows";
  EXPECT_EQ(grid.DataCellText(5, 1), QString()) << "a closing price of 0 is blank";
  for (int col = 0; col < 13; ++col) EXPECT_EQ(grid.DataCellText(col, 2), QString()) << "unknown product";
  // The summary row is a single text built from the customer: Equity 1234567.891 shows as
  // 1,234,567.89.
  EXPECT_EQ(grid.DataCellText(0, 3),
            QStringLiteral(" 可支配余额 1,234,567.89  可用预付款 7,654.30  已用预付款 1234.50  浮动盈亏 -121.99  加工费 12.00  仓息 0.50"));
  // Column 0 of the summary row spans all 13 columns, with a grey bold look unlike the bill rows.
  EXPECT_EQ(grid.columnSpan(3, 0), 13);
  EXPECT_EQ(Background(grid, 0, 3), ColorFromTColor(0x808080));
  EXPECT_TRUE(IsBold(grid, 0, 3));
  EXPECT_FALSE(IsBold(grid, 0, 0));
  // Binding selected the first bill.
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.back(), "selected B001 MO");
}

TEST_F(OrderGridTest, DoubleClicksAskToCloseOrToEditStopAndLimit) {
  const struct {
    int Row, Col;
    const char* Expected;  // nullptr: nothing
  } cases[] = {{0, 3, "close B001"}, {1, 12, "close B002"}, {0, 6, "stop B001"}, {1, 7, "limit B002"},
               {0, 0, nullptr},      {3, 4, nullptr}};
  // Each double click also selects its row; those selection events are filtered out, leaving only
  // the action.
  for (const auto& c : cases) {
    raised.clear();
    // DoubleClickCell takes the column first, then the row.
    DoubleClickCell(grid, c.Col, c.Row);
    std::vector<std::string> actions;
    for (const std::string& r : raised) {
      if (r.rfind("selected", 0) != 0) actions.push_back(r);
    }
    if (c.Expected == nullptr) {
      EXPECT_TRUE(actions.empty()) << c.Row << "," << c.Col;
    } else {
      ASSERT_EQ(actions.size(), 1u) << c.Row << "," << c.Col;
      EXPECT_EQ(actions[0], c.Expected);
    }
  }
  // Without a stop/limit handler those columns do nothing, not even a close.
  grid.OnBillStopLimit = nullptr;
  raised.clear();
  DoubleClickCell(grid, 6, 0);
  // No close was raised from the stop column.
  for (const std::string& r : raised) EXPECT_EQ(r.rfind("close", 0), std::string::npos);
}

TEST_F(OrderGridTest, AQuoteRedisplaysOnlyTheLiveColumnsOfItsBills) {
  bills.Items(0)->ClosePrice = 1.0999;
  bills.Items(0)->MTMpl = 55.5;
  bills.Items(0)->Stop = 2.0;  // not a live column
  bills.Items(1)->MTMpl = 77;
  // The symbol matches regardless of case: the lower-case quote still reaches the EURUSD bill.
  grid.UpdateTick(Quote("eurusd", 1.0999, 1.1001, 1));
  EXPECT_EQ(grid.DataCellText(5, 0), QStringLiteral("1.0999"));
  EXPECT_EQ(grid.DataCellText(9, 0), QStringLiteral("55.50"));
  // The stop column keeps the value shown at bind time, although the bill now holds 2.0.
  EXPECT_EQ(grid.DataCellText(6, 0), QStringLiteral("1.0901"));
  EXPECT_EQ(grid.DataCellText(9, 1), QStringLiteral("0.00")) << "another symbol's bill";
  // A bill that left the list since the refresh is not written into another's row.
  bills.Delete(0);
  grid.UpdateTick(Quote("XAUUSD", 2000, 2001, 1));
  // Row 0 is untouched by the XAUUSD tick, even though the list shifted under it.
  EXPECT_EQ(grid.DataCellText(9, 0), QStringLiteral("55.50"));
  customer.Equity = 5;
  // UpdateSummary rewrites the summary row from the customer's current values.
  grid.UpdateSummary();
  EXPECT_TRUE(grid.DataCellText(0, 3).startsWith(QStringLiteral(" 可支配余额 5.00 ")));
}

TEST(OrderGridEmpty, OnlyTheSummaryRowAndNoSelection) {
  auto products = DemoProducts();
  TCustBills bills{TCustBillsKind::OpenPositions};
  TCustomerItem customer;
  TQJOrderGridS grid;
  grid.Products = products.get();
  int selected = 0, closes = 0;
  grid.OnBillSelected = [&](QObject*, const std::string&, const std::string&) { ++selected; };
  grid.OnBillCloseTradeEvent = [&](QObject*, const std::string&) { ++closes; };
  grid.BindCustomer(customer);
  grid.BindBills(bills);
  grid.show();
  // With no bills the grid holds only the summary row, which is then row 0.
  EXPECT_EQ(grid.DataRowCount(), 1);
  EXPECT_TRUE(grid.DataCellText(0, 0).startsWith(QStringLiteral(" 可支配余额 0.00")));
  // A double click on the summary row in a close column raises neither a selection nor a close.
  DoubleClickCell(grid, 3, 0);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(closes, 0);
}

TEST(PendOrderGrid, TypesPricesAndTheViewEvent) {
  auto products = DemoProducts();
  TCustBills bills{TCustBillsKind::PendingOrders};
  const struct {
    int itype;
    const char* stype;
    const char* Text;
  } types[] = {{1, "ES", "买入止损"}, {1, "EL", "买入止盈"}, {0, "ES", "卖出止损"}, {0, "EL", "卖出止盈"}, {1, "MO", ""}};
  int n = 0;
  // The loop adds five pending bills, P0 to P4, one for each kind case.
  for (const auto& t : types) AddBill(bills, "P" + std::to_string(n++), "EURUSD", t.itype, t.stype);
  bills.Items(0)->Limit = 1.2;
  // P9 has an unknown product, so row 5 stays blank.
  AddBill(bills, "P9", "NOSUCH", 1, "ES");
  TQJPendOrderGridS grid;
  grid.Products = products.get();
  grid.LoadTitles();
  std::vector<std::string> views;
  grid.OnBillPendViewEvent = [&](QObject*, const std::string& id) { views.push_back(id); };
  grid.BindBills(bills);
  grid.show();
  ASSERT_EQ(grid.DataRowCount(), 6);
  // The side and stype together choose the kind text; an MO bill has none.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(grid.DataCellText(2, i), QString::fromUtf8(types[i].Text)) << i;
  EXPECT_EQ(grid.DataCellText(4, 0), QStringLiteral("1.0851"));
  // Only P0 has a limit, shown with four digits, while its zero stop stays blank.
  EXPECT_EQ(grid.DataCellText(7, 0), QStringLiteral("1.2000"));
  EXPECT_EQ(grid.DataCellText(6, 0), QString());
  EXPECT_EQ(grid.DataCellText(5, 0), QString()) << "no closing price for a pending order";
  EXPECT_EQ(grid.DataCellText(0, 5), QString()) << "unknown product";
  // Column 1 of row 3 raises a view for P3; column 0 of row 2 raises nothing.
  DoubleClickCell(grid, 1, 3);
  DoubleClickCell(grid, 0, 2);
  EXPECT_EQ(views, std::vector<std::string>{"P3"});
  // The texts follow the resource table (no section).
  TSYSResources resources;
  // The kind text for a buy ES is looked up under the key BuyES in the unnamed section, and
  // Refresh applies it.
  resources.SetRes("", "BuyES", true, "Buy stop");
  grid.Resources = &resources;
  grid.Refresh();
  EXPECT_EQ(grid.DataCellText(2, 0), QStringLiteral("Buy stop"));
}

TEST(HistOrderGrid, ProfitAndLossArrowsAndFormats) {
  auto products = DemoProducts();
  TCustHistorys historys;
  // The results are one profit, an exact zero and one loss.
  const double results[] = {12.5, 0.0, -3.25};
  for (double result : results) {
    TCustHistoryItem& item = *historys.Add();
    item.OPENBILLID = "H" + std::to_string(historys.Count());
    item.SYMBOL = "XAUUSD";
    item.AMOUNT = 250000;
    item.OPENPRICE = 2034.5;
    item.CLOSEPRICE = 0;
    item.MTMPL = result;
    item.OPENDT = EncodeDateTime(2024, 3, 6, 9, 30, 45);
    // 0.5 is half a day with no date part, which is noon.
    item.CLOSEDT = 0.5;
  }
  // A fourth entry carries only an unknown symbol.
  historys.Add()->SYMBOL = "NOSUCH";
  TQJHistOrderGrid grid;
  grid.Products = products.get();
  grid.LoadTitles();
  grid.BindHistory(historys);
  ASSERT_EQ(grid.DataRowCount(), 4);
  EXPECT_EQ(grid.ColumnTitle(4), QStringLiteral("开仓时间"));
  // Column 0 carries the arrow picture: up for 12.5 and for 0, down for -3.25.
  EXPECT_EQ(grid.DataCellPicture(0, 0), QStringLiteral("arrow_up"));
  EXPECT_EQ(grid.DataCellPicture(0, 1), QStringLiteral("arrow_up")) << "exactly 0 counts as profit";
  EXPECT_EQ(grid.DataCellPicture(0, 2), QStringLiteral("arrow_down"));
  EXPECT_EQ(grid.DataCellText(0, 2), QStringLiteral("H3"));
  // The amount and open price get thousands separators; the zero close price in column 9 is blank.
  EXPECT_EQ(grid.DataCellText(3, 0), QStringLiteral("2,500.0"));
  EXPECT_EQ(grid.DataCellText(5, 0), QStringLiteral("2,034.50"));
  EXPECT_EQ(grid.DataCellText(9, 0), QString());
  EXPECT_EQ(grid.DataCellText(4, 0), QStringLiteral("2024.03.06 09:30"));
  EXPECT_EQ(grid.DataCellText(8, 0), QStringLiteral("12:00")) << "a time without a date";
  EXPECT_EQ(grid.DataCellText(10, 2), QStringLiteral("-3.25"));
  EXPECT_EQ(grid.DataCellText(11, 0), QString());
  // The unknown product's row shows no text and no picture.
  EXPECT_EQ(grid.DataCellText(0, 3), QString());
  EXPECT_EQ(grid.DataCellPicture(0, 3), QString());
}

TEST(AccountInfoGrid, LabelsAndValuesOfTheAccount) {
  TCustomerItem customer;
  customer.CustId = "800001";
  // The name is stored as GBK and shown as UTF-8 text.
  customer.FirstName = Utf8ToGbk("演示账户");
  customer.Balance = 100000;
  customer.Equity = 98765.4321;
  TSYSResources resources;
  // This key in the grid's own section holds the label of row 6 and overrides the built-in label.
  resources.SetRes("TQJAccountInfoGrid", "TQJAccountInfoGrid_GridTitle(6)", true, "Risk");
  TQJAccountInfoGrid grid;
  grid.Resources = &resources;
  grid.ApplyLook();
  grid.LoadTitles();
  grid.BindCustomer(customer);
  // The grid has seven label and value rows and no fixed title row.
  EXPECT_EQ(grid.DataRowCount(), 7);
  EXPECT_EQ(grid.FixedRows(), 0);
  // Column 0 holds the labels and column 1 the values, except in row 0, which holds the id and the
  // name.
  EXPECT_EQ(grid.DataCellText(0, 0), QStringLiteral("800001"));
  EXPECT_EQ(grid.DataCellText(1, 0), QStringLiteral("演示账户"));
  EXPECT_EQ(grid.DataCellText(0, 1), QStringLiteral("余额"));
  EXPECT_EQ(grid.DataCellText(0, 6), QStringLiteral("Risk"));
  EXPECT_EQ(grid.DataCellText(1, 1), QStringLiteral("100,000.00"));
  EXPECT_EQ(grid.DataCellText(1, 2), QStringLiteral("98,765.43"));
  EXPECT_TRUE(grid.DataCellText(1, 6).endsWith(QLatin1Char('%')));
  // Row 3's label and row 0's value are bold; row 3's value is not.
  EXPECT_TRUE(IsBold(grid, 0, 3));
  EXPECT_TRUE(IsBold(grid, 1, 0));
  EXPECT_FALSE(IsBold(grid, 1, 3));
  customer.Equity = 1.5;
  // UpdateValues refreshes the values from the bound customer, with two decimals.
  grid.UpdateValues();
  EXPECT_EQ(grid.DataCellText(1, 2), QStringLiteral("1.50"));
}
