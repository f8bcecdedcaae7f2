// The statements' tables, order and adjustments, against the dealer after a few trades, and the
// printed statement read back from its PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/UStatements.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "model/UCustBillItem.h"
#include "model/UProducts.h"

using apptest::kPractice;
using testsupport::RunExecutable;

namespace {

std::vector<std::string> TableNames(const TStatementTables& tables) {
  std::vector<std::string> names;
  for (const auto& table : tables) names.push_back(table.Name);
  return names;
}

// Moving through the data set from First to Eof changes its cursor, hence the const_cast. Values
// come back as strings, in the set's current row order.
std::vector<std::string> Column(const TMemDataSet& constTable, const char* name) {
  auto& table = const_cast<TMemDataSet&>(constTable);
  std::vector<std::string> values;
  for (table.First(); !table.Eof(); table.Next()) values.push_back(table.FieldByName(name).AsString());
  return values;
}

// Stores the name in GBK. DAmount is the lot size and dUnit the price unit; State is set to 1.
void AddProduct(TProducts& products, const char* symbol, const char* name, std::int32_t lot, double unit) {
  TProductItem* product = products.Add();
  product->Symbol = symbol;
  product->sName = Utf8ToGbk(name);
  product->DAmount = lot;
  product->dUnit = unit;
  product->State = 1;
}

// The order lists held locally; the trading component is not connected, so every fetch fails.
class StatementTablesTest : public ::testing::Test, protected TTradingRig {
 protected:
  // Lot sizes of 100000 and 100. The bill tables divide amounts by these to get lots.
  StatementTablesTest() {
    AddProduct(products, "EURUSD", "欧元美元", 100000, 0.0001);
    AddProduct(products, "XAUUSD", "黄金", 100, 0.01);
    customer.CustId = kPractice;
    topCompany.CompId = "root";
  }
  // CloseAmount is the part already closed; dtOpen sets the order in which the statement lists the
  // bill.
  void AddBill(TCustBills& bills, const char* id, const char* symbol, int amount, int closed, double opened) {
    TCustBillItem* bill = bills.Add();
    bill->BillId = id;
    bill->Symbol = symbol;
    bill->Amount = amount;
    bill->CloseAmount = closed;
    bill->dtOpen = opened;
  }
};

TEST_F(StatementTablesTest, TablesInOrderWithTheirAdjustmentsAndFailedFetchesEmpty) {
  // B2 has 300000 - 100000 = 200000 open, which is 2 lots of 100000. B1 has 150 / 100 = 1.5 lots.
  // B3's unknown symbol gives 0 lots and keeps its own symbol as the name.
  AddBill(openBills, "B2", "EURUSD", 300000, 100000, 46002.0);
  AddBill(openBills, "B1", "XAUUSD", 150, 0, 46001.0);
  AddBill(openBills, "B3", "NOSUCH", 5, 0, 46003.0);
  // The pending order's CloseAmount is ignored: 300000 / 100000 = 3 lots.
  AddBill(pendBills, "P1", "EURUSD", 300000, 100000, 46000.0);

  // The account statement's tables come in a fixed order, with the two lists of bills last.
  const TStatementTables account = BuildStatementTables(TStatementKind::Account, context, 46000.0, 46010.0);
  EXPECT_EQ(TableNames(account), (std::vector<std::string>{"DBCompany", "DBCustomer", "DBFundSummary",
                                                           "DBHistoryList", "DBCustBills", "DBCustPendBills"}));
  EXPECT_EQ(Column(*FindStatementTable(account, "DBCompany"), "CompId"), std::vector<std::string>{"root"});
  EXPECT_EQ(Column(*FindStatementTable(account, "DBCustomer"), "CustId"), std::vector<std::string>{kPractice});
  // These two tables need a fetch from the unconnected trading component, so they come back empty
  // rather than missing.
  for (const char* fetched : {"DBFundSummary", "DBHistoryList"}) {
    EXPECT_EQ(FindStatementTable(account, fetched)->RecordCount(), 0) << fetched;
  }
  const TMemDataSet& bills = *FindStatementTable(account, "DBCustBills");
  // Sorted by dtOpen: B1 at 46001, B2 at 46002, B3 at 46003. The insertion order was B2, B1, B3.
  EXPECT_EQ(Column(bills, "BillId"), (std::vector<std::string>{"B1", "B2", "B3"})) << "ascending dtOpen";
  EXPECT_EQ(Column(bills, "TradeNum"), (std::vector<std::string>{"1.5", "2", "0"})) << "open amount in lots";
  EXPECT_EQ(Column(bills, "Symbol"), (std::vector<std::string>{Utf8ToGbk("黄金"), Utf8ToGbk("欧元美元"), "NOSUCH"}));
  const TMemDataSet& pending = *FindStatementTable(account, "DBCustPendBills");
  EXPECT_EQ(Column(pending, "TradeNum"), std::vector<std::string>{"3"}) << "pending orders count the whole amount";
  EXPECT_EQ(openBills.Items(0)->Symbol, "EURUSD") << "the lists themselves stay as they are";

  // The activity statement swaps the bill tables for DBFundList, which is also fetched and
  // therefore empty here.
  const TStatementTables activity = BuildStatementTables(TStatementKind::Activity, context, 46000.0, 46010.0);
  EXPECT_EQ(TableNames(activity),
            (std::vector<std::string>{"DBCompany", "DBCustomer", "DBFundSummary", "DBFundList"}));
  EXPECT_EQ(FindStatementTable(activity, "DBFundList")->RecordCount(), 0);
}

class StatementDealerTest : public ::testing::Test, protected apptest::TDealerSession {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Layout files are looked up in the program folder, so the temporary folder decides which
    // layouts a print finds.
    SetProgramFolder(folder.path().toStdString());
    std::string error;
    ASSERT_TRUE(LogIn(error)) << error;
    std::string answer;
    // A deposit of 2500, on top of the seeded account's opening deposit.
    ASSERT_TRUE(dealer.RunScenario("deposit", {{"cust", kPractice}, {"amount", "2500"}}, answer)) << answer;
    // Two trades closed in the other order than opened, one position left open.
    gold = Open("XAUUSD", kSideSell, 1);
    euro = Open("EURUSD", kSideBuy, 1);
    open = Open("EURUSD", kSideBuy, 2);
    ASSERT_FALSE(gold.empty());
    ASSERT_FALSE(euro.empty());
    ASSERT_FALSE(open.empty());
    ASSERT_TRUE(Close(euro, 1));
    ASSERT_TRUE(Close(gold, 1));
    // A window of 2.0 days on either side of now, wide enough to hold every trade made above.
    start = Now() - 2.0;
    end = Now() + 2.0;
  }
  // Clears the program folder so no later test reads layouts from the removed temporary folder.
  void TearDown() override { SetProgramFolder(""); }

  QTemporaryDir folder;
  std::string gold, euro, open;
  TDateTime start = 0.0, end = 0.0;
};

TEST_F(StatementDealerTest, TablesOfThePeriod) {
  const TStatementTables account = BuildStatementTables(TStatementKind::Account, context, start, end);
  const TMemDataSet& history = *FindStatementTable(account, "DBHistoryList");
  // The euro trade closed before the gold trade, so it comes first even though gold was opened
  // first.
  EXPECT_EQ(Column(history, "OPENBILLID"), (std::vector<std::string>{euro, gold}));
  const std::vector<std::string> closed = Column(history, "CLOSEDT");
  EXPECT_TRUE(std::is_sorted(closed.begin(), closed.end()));
  EXPECT_EQ(Column(history, "TradeNum"), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(Column(history, "Symbol")[0], products.ProductDisplayName("EURUSD"));
  EXPECT_EQ(Column(*FindStatementTable(account, "DBCustBills"), "BillId"), std::vector<std::string>{open});
  // The position left open was 2 lots and is the only row in the open bills.
  EXPECT_EQ(Column(*FindStatementTable(account, "DBCustBills"), "TradeNum"), std::vector<std::string>{"2"});
  const TMemDataSet& summary = *FindStatementTable(account, "DBFundSummary");
  ASSERT_EQ(summary.RecordCount(), 1);
  // The seeded account's opening deposit of 10000 falls in the period too.
  EXPECT_DOUBLE_EQ(summary.FieldByName("Amount_DP").AsFloat(), 12500.0);

  const TStatementTables activity = BuildStatementTables(TStatementKind::Activity, context, start, end);
  const TMemDataSet& funds = *FindStatementTable(activity, "DBFundList");
  // The dealer may log more rows than these three, hence a lower bound.
  ASSERT_GE(funds.RecordCount(), 3) << "the deposit and the two trade results";
  const std::vector<std::string> logged = Column(funds, "dtLog");
  EXPECT_TRUE(std::is_sorted(logged.begin(), logged.end()));
}

TEST_F(StatementDealerTest, PrintedStatementReadsBackFromItsPdf) {
  TStatements statements(context);
  std::vector<bool> shown;
  std::string pdf = folder.filePath("statement.pdf").toStdString();
  // The flag tells whether the report would open in the designer; without ClientDebug it must be
  // false.
  statements.OnShow = [&](TStatementReport& report, bool designer) {
    shown.push_back(designer);
    std::string error;
    EXPECT_TRUE(report.SavePdf(QString::fromStdString(pdf), error)) << error;
  };
  statements.PrintAccountStatement(start, end);
  ASSERT_EQ(shown, std::vector<bool>{false});
  // pdftotext with -layout writes the PDF's text to stdout, where the expected strings are
  // searched.
  const auto text = RunExecutable("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err;
  // The account, the rows of both lists, the deposit in the summary and the company footer.
  for (const std::string& expected : {std::string(kPractice), euro, gold, open, std::string("12,500.00"),
                                      std::string("Prepared by:"), std::string("客户报表")}) {
    EXPECT_NE(text.Out.find(expected), std::string::npos) << expected << "\n" << text.Out;
  }
  // The closed trades' total is the sum of their results.
  double sum = 0.0;
  // historys holds the closed trades read during the print, and FormatMoney gives the text the PDF
  // should hold.
  for (const TCustHistoryItem& row : historys) sum += row.MTMPL;
  EXPECT_NE(text.Out.find(FormatMoney(sum)), std::string::npos) << FormatMoney(sum) << "\n" << text.Out;
}

// Checks which layout each print uses. With no activity file, the built-in account layout is used.
// Once a file is copied into the folder, the activity layout is read. An account print with no
// file of its own then keeps that last layout while still taking the account title. With
// ClientDebug set, the report opens in the designer.
TEST_F(StatementDealerTest, LayoutFilesAndTheLayoutHeld) {
  TStatements statements(context);
  std::vector<std::string> headings, titles;
  statements.OnShow = [&](TStatementReport& report, bool) {
    titles.push_back(report.Title);
    std::string html, error;
    ASSERT_TRUE(report.RenderHtml(html, error)) << error;
    headings.push_back(html.find("活动报表") != std::string::npos ? "activity" : "account");
  };
  // Without a file the activity statement keeps the built-in account layout.
  statements.PrintActivityStatement(start, end);
  const std::string shipped = JoinPath({VORANT_BIN_DIR, kActivityLayoutFile});
  ASSERT_TRUE(QFile::copy(QString::fromStdString(shipped), folder.filePath(kActivityLayoutFile)));
  statements.PrintActivityStatement(start, end);
  // The account statement without its file now keeps the last layout loaded.
  statements.PrintAccountStatement(start, end);
  EXPECT_EQ(headings, (std::vector<std::string>{"account", "activity", "activity"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"活动报表", "活动报表", "客户报表"})) << "the windows name the statement";

  context.ClientDebug = true;
  bool designer = false;
  statements.OnShow = [&](TStatementReport&, bool design) { designer = design; };
  statements.PrintAccountStatement(start, end);
  EXPECT_TRUE(designer);
}

}  // namespace
