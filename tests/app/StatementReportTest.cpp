// The statement report: the display rules, what a layout may use, and the errors of damaged or
// hostile layouts.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include "TestSupport.h"
#include "app/UStatementPreview.h"

#include "app/UStatementReport.h"
#include "app/UStatements.h"
#include "core/UMemDataSet.h"

namespace {

// Negative money is shown in parentheses with thousands separators. -0.004 rounds to 0.00 without
// parentheses, and 0.125 shows as 0.12.
TEST(StatementFormats, MoneyAndPriceDecimals) {
  const struct {
    double Value;
    const char* Text;
  } money[] = {{0.0, "0.00"},         {1234567.891, "1,234,567.89"}, {-1234.5, "(1,234.50)"},
               {-0.004, "0.00"},      {0.125, "0.12"},               {-9876543210.0, "(9,876,543,210.00)"}};
  for (const auto& c : money) EXPECT_EQ(FormatMoney(c.Value), c.Text) << c.Value;

  const struct {
    double Unit;
    int Decimals;
  } prices[] = {{0.0001, 4}, {0.01, 2}, {0.1, 1}, {0.001, 4}, {0.0, 4}, {1.0, 4}};
  for (const auto& c : prices) EXPECT_EQ(PriceDecimalsOfUnit(c.Unit), c.Decimals) << c.Unit;
}

// Two bills: a buy of EURUSD with a hostile name, a sell of XAUUSD.
class StatementReportTest : public ::testing::Test {
 protected:
  // The report gets the bills table, a date variable and a ReportStatement text holding markup, so
  // the tests can check escaping.
  StatementReportTest() {
    bills.FieldDefs().Add("BillId", TFieldType::String, 20);
    bills.FieldDefs().Add("itype", TFieldType::Integer);
    bills.FieldDefs().Add("dUnit", TFieldType::Float);
    bills.FieldDefs().Add("OpenPrice", TFieldType::Float);
    bills.FieldDefs().Add("MTMpl", TFieldType::Float);
    bills.FieldDefs().Add("dtOpen", TFieldType::DateTime);
    bills.CreateDataSet();
    // 46000.5 is half a day past midnight, which renders with a 12:00:00 time.
    AddBill("<b>A1</b>", 1, 0.0001, 1.23456, -1250.5, 46000.5);
    AddBill("A2", 0, 0.01, 1950.456, 300.25, 46001.0);
    report.AddTable("DBCustBills", bills);
    report.SetDateVariable("startdt", 46000.0);
    report.SetTextVariable("ReportStatement", "<script>alert(1)</script>");
  }
  void AddBill(const char* id, int side, double unit, double price, double result, double opened) {
    bills.Append();
    bills.FieldByName("BillId").SetAsString(id);
    bills.FieldByName("itype").SetAsInteger(side);
    bills.FieldByName("dUnit").SetAsFloat(unit);
    bills.FieldByName("OpenPrice").SetAsFloat(price);
    bills.FieldByName("MTMpl").SetAsFloat(result);
    bills.FieldByName("dtOpen").SetAsDateTime(opened);
    bills.Post();
  }
  // Renders with the given layout; a failure is reported here, and the html is returned either
  // way.
  std::string Render(const std::string& layout) {
    std::string html, error;
    EXPECT_TRUE(report.RenderHtml(layout, html, error)) << error;
    return html;
  }

  TMemDataSet bills;
  TStatementReport report;
};

TEST_F(StatementReportTest, RowsValuesTotalsAndVariables) {
  // side maps itype 1 and 0 to two fixed texts. price uses the row's dUnit: 1.23456 with unit
  // 0.0001 gives 1.2346, and 1950.456 with unit 0.01 gives 1950.46. money puts -1250.5 in
  // parentheses. date drops the time that a bare DateTime field keeps. BillId's markup is escaped.
  EXPECT_EQ(Render("{{#DBCustBills}}[{{BillId}}|{{side}}|{{price.OpenPrice}}|{{money.MTMpl}}|{{date.dtOpen}}|"
                   "{{dtOpen}}]{{/DBCustBills}}"),
            "[&lt;b&gt;A1&lt;/b&gt;|买|1.2346|(1,250.50)|2025-12-09|2025-12-09 12:00:00]"
            "[A2|卖|1950.46|300.25|2025-12-10|2025-12-10 00:00:00]");
  // The count is 2. The raw total is -1250.5 + 300.25 = -950.25, and the money form shows it as
  // (950.25). The date variable renders with no time.
  EXPECT_EQ(Render("{{DBCustBills_count}} {{DBCustBills_total.MTMpl}} {{DBCustBills_total.money.MTMpl}} {{startdt}}"),
            "2 -950.25 (950.25) 2025-12-09");
  // A price of 0 is none: blank.
  AddBill("A3", 0, 0.0001, 0.0, 0.0, 46002.0);
  EXPECT_EQ(Render("{{#DBCustBills}}{{price.OpenPrice}};{{/DBCustBills}}"), "1.2346;1950.46;;");
  // Names match without regard to case; an empty table shows its inverted section.
  EXPECT_EQ(Render("{{#dbcustbills}}{{BILLID}};{{/DBCUSTBILLS}}"), "&lt;b&gt;A1&lt;/b&gt;;A2;A3;");
  TMemDataSet empty;
  empty.FieldDefs().Add("BillId", TFieldType::String, 20);
  empty.CreateDataSet();
  report.AddTable("DBCustPendBills", empty);
  EXPECT_EQ(Render("{{#DBCustPendBills}}x{{/DBCustPendBills}}{{^DBCustPendBills}}none{{/DBCustPendBills}}"), "none");
}

TEST_F(StatementReportTest, ServerTextNeverBecomesMarkup) {
  // None of the three forms that would leave a value unescaped in Mustache does so here.
  for (const char* layout : {"{{ReportStatement}}", "{{{ReportStatement}}}", "{{&ReportStatement}}"}) {
    EXPECT_EQ(Render(layout), "&lt;script&gt;alert(1)&lt;/script&gt;") << layout;
  }
}

TEST_F(StatementReportTest, DamagedOrHostileLayoutsGiveReadableErrors) {
  // One opening tag plus 25 more gives 26 nested sections, closed by 26 closing tags.
  std::string nested = "{{#DBCustBills}}";
  for (int i = 0; i < 25; ++i) nested += "{{#DBCustBills}}";
  for (int i = 0; i < 26; ++i) nested += "{{/DBCustBills}}";
  const struct {
    std::string Layout;
    const char* Error;
  } cases[] = {
      {"ok\n{{Nonsense}}", "Line 2: unknown tag {{Nonsense}}"},
      {"{{money.Nonsense}}", "unknown tag {{money.Nonsense}}"},
      {"{{> /etc/passwd}}", "cannot include other files"},
      {"{{=<% %>=}}<%BillId%>", "cannot change the tag delimiters"},
      {"{{#DBCustBills}}\n\n{{BillId}", "Line 3: a tag is not closed"},
      {"{{#DBCustBills}}{{/startdt}}", "{{/startdt}} closes {{#DBCustBills}}"},
      {"{{#DBCustBills}}", "{{#DBCustBills}} is not closed"},
      {nested, "sections repeat inside each other too often"},
      {std::string(kMaxLayoutBytes + 1, 'x'), "larger than 1 MB"},
  };
  // Each bad layout fails with its message and leaves html empty. BuildDocument fails as well, and
  // puts a cannot-be-shown text into the document.
  for (const auto& c : cases) {
    std::string html, error;
    EXPECT_FALSE(report.RenderHtml(c.Layout, html, error)) << c.Error;
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    EXPECT_TRUE(html.empty());
    QTextDocument document;
    EXPECT_FALSE(report.BuildDocument(c.Layout, document, error));
    EXPECT_TRUE(document.toPlainText().contains("cannot be shown")) << c.Error;
  }
}

TEST_F(StatementReportTest, OutputIsBounded) {
  // Each row writes half a megabyte: far beyond the limit with enough rows.
  for (int i = 0; i < 150; ++i) AddBill("X", 0, 0.01, 1.0, 1.0, 46000.0);
  const std::string body(kMaxLayoutBytes / 2, 'y');
  std::string html, error;
  EXPECT_FALSE(report.RenderHtml("{{#DBCustBills}}" + body + "{{/DBCustBills}}", html, error));
  EXPECT_NE(error.find("larger than 64 MB"), std::string::npos) << error;
  EXPECT_TRUE(html.empty());
}

// The built-in layout uses the account title, the server statement and the prepared-by tags.
TEST(StatementLayouts, BuiltInLayoutIsTheShippedAccountLayout) {
  const std::string layout = BuiltInStatementLayout();
  EXPECT_NE(layout.find("{{L_AccountTitle}}"), std::string::npos);
  EXPECT_NE(layout.find("{{ReportStatement}}"), std::string::npos);
  EXPECT_NE(layout.find("{{L_PreparedBy}} "), std::string::npos);
}

}  // namespace

namespace {

TEST(StatementDesigner, LivePreviewShowsErrorsAndSavesTheLayout) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  TMemDataSet customer;
  customer.FieldDefs().Add("CustId", TFieldType::String, 20);
  customer.CreateDataSet();
  customer.Append();
  customer.FieldByName("CustId").SetAsString("800001");
  customer.Post();
  TStatementReport report;
  report.AddTable("DBCustomer", customer);
  report.Layout = "<p>{{#DBCustomer}}Account {{CustId}}{{/DBCustomer}}</p>";
  report.LayoutFileName = folder.filePath("layout.dat").toStdString();

  // The preview renders as soon as the designer is built, before any edit.
  TfrmReportDesigner designer(report);
  auto* editor = designer.findChild<QPlainTextEdit*>(QStringLiteral("memLayout"));
  auto* preview = designer.findChild<QTextBrowser*>(QStringLiteral("brwPreview"));
  ASSERT_TRUE(editor && preview);
  EXPECT_EQ(preview->toPlainText(), QStringLiteral("Account 800001"));
  EXPECT_TRUE(designer.ErrorText().isEmpty());

  editor->setPlainText(QStringLiteral("<p>{{Balance}}</p>"));
  // Editing alone triggers a new render within two seconds; the wait polls for the error text.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !designer.ErrorText().isEmpty(); }, 2000)) << "renders by itself";
  EXPECT_TRUE(designer.ErrorText().contains(QStringLiteral("unknown tag {{Balance}}")));
  EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("cannot be shown")));

  editor->setPlainText(QStringLiteral("<h1>{{#DBCustomer}}{{CustId}}{{/DBCustomer}}</h1>"));
  // RefreshPreview renders straight away, so no wait is needed before checking the cleared error.
  designer.RefreshPreview();
  EXPECT_TRUE(designer.ErrorText().isEmpty());
  std::string error;
  // Saving copies the edited text into report.Layout and writes the same bytes to LayoutFileName.
  ASSERT_TRUE(designer.SaveLayout(error)) << error;
  EXPECT_EQ(report.Layout, "<h1>{{#DBCustomer}}{{CustId}}{{/DBCustomer}}</h1>");
  EXPECT_EQ(testsupport::ReadFileBytes(report.LayoutFileName), report.Layout);

  // The folder does not exist, so the write fails and reports that it cannot write.
  report.LayoutFileName = folder.filePath("no/such/folder/layout.dat").toStdString();
  EXPECT_FALSE(designer.SaveLayout(error));
  EXPECT_NE(error.find("Cannot write"), std::string::npos);

  // The preview offers the PDF beside printing.
  TfrmStatementPreview previewDialog(report);
  EXPECT_NE(previewDialog.findChild<QAction*>(QStringLiteral("actSavePdf")), nullptr);
}

}  // namespace

namespace {

// A failed load keeps the layout held in the report. A file of exactly kMaxLayoutBytes still
// loads, and one byte more is refused as larger than 1 MB.
TEST(StatementLayouts, UnreadableOrOversizedFilesKeepTheLayoutHeld) {
  QTemporaryDir folder;
  TStatementReport report;
  report.Layout = "held";
  const std::string big = folder.filePath("big.dat").toStdString();
  testsupport::WriteFileBytes(big, std::string(kMaxLayoutBytes + 1, ' '));
  const std::string exact = folder.filePath("exact.dat").toStdString();
  testsupport::WriteFileBytes(exact, std::string(kMaxLayoutBytes, ' '));
  const struct {
    std::string File;
    bool Loaded;
    const char* Error;
  } cases[] = {{folder.filePath("missing.dat").toStdString(), false, "Cannot read"},
               {big, false, "larger than 1 MB"},
               {exact, true, ""}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(report.LoadLayoutFromFile(c.File, error), c.Loaded) << c.File;
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    // 4 is the length of held, the layout still in place after a failed load.
    EXPECT_EQ(report.Layout.size(), c.Loaded ? kMaxLayoutBytes : 4u);
  }
}

}  // namespace
