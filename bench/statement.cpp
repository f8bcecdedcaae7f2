// The account statement of 1000 closed trades rendered to PDF (layout, text document, PDF
// writer), next to writing the same rows as plain text: the limit. Goal: under 500 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include "RatioReporter.h"
#include "app/UStatementData.h"
#include "app/UStatements.h"
#include "core/USafeFile.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustFunds.h"
#include "model/UCustomers.h"
#include "net/UTerminalContext.h"

namespace {

constexpr int kRows = 1000;

// Builds one in-memory table per statement definition and fills the company, customer, fund
// summary and history rows. It then hands the tables and the date and text variables to the
// report, so the benchmarks only render.
struct TStatementFixture {
  // Columns must be defined before CreateDataSet builds each table.
  TStatementFixture() {
    for (const TStatementTableDef& def : StatementTableDefs()) {
      auto table = std::make_unique<TMemDataSet>();
      def.DefineColumns(table->FieldDefs());
      table->CreateDataSet();
      tables.push_back({def.Name, std::move(table)});
    }
    AddRow("DBCompany", [](TMemDataSet& t) { t.FieldByName("CName").SetAsString("Vorant Dealing"); });
    AddRow("DBCustomer", [](TMemDataSet& t) {
      t.FieldByName("CustId").SetAsString("800001");
      t.FieldByName("Balance").SetAsFloat(12400.0);
    });
    AddRow("DBFundSummary", [](TMemDataSet& t) { t.FieldByName("Balance_End").SetAsFloat(12400.0); });
    // Close is always 0.0005 above open and half a day later. For row i=2: D10000002, itype 0,
    // TradeNum 3, open 1.0852, close 1.0857, OPENDT 46000.02, CLOSEDT 46000.52, MTMpl (2-3)*12.5 =
    // -12.5.
    for (int i = 0; i < kRows; ++i) {
      AddRow("DBHistoryList", [i](TMemDataSet& t) {
        std::string billId = "D";
        billId += std::to_string(10000000 + i);
        t.FieldByName("OPENBILLID").SetAsString(billId);
        t.FieldByName("Symbol").SetAsString("EURUSD");
        t.FieldByName("itype").SetAsInteger(i % 2);
        t.FieldByName("dUnit").SetAsFloat(0.0001);
        t.FieldByName("TradeNum").SetAsFloat(1 + i % 5);
        t.FieldByName("OpenPrice").SetAsFloat(1.0850 + i * 0.0001);
        t.FieldByName("CLOSEPRICE").SetAsFloat(1.0855 + i * 0.0001);
        t.FieldByName("OPENDT").SetAsDateTime(46000.0 + i / 100.0);
        t.FieldByName("CLOSEDT").SetAsDateTime(46000.5 + i / 100.0);
        t.FieldByName("MTMpl").SetAsFloat((i % 7 - 3) * 12.5);
        t.FieldByName("Comm").SetAsFloat(-10.0);
      });
    }
    // Clearing first means the report sees exactly these tables.
    statements.Report().ClearTables();
    for (const TStatementTable& table : tables) statements.Report().AddTable(table.Name, *table.Data);
    statements.Report().SetDateVariable("startdt", 46000.0);
    statements.Report().SetDateVariable("enddt", 46030.0);
    statements.Report().SetDateVariable("ReportDate", 46030.5);
    statements.Report().SetTextVariable("ReportStatement", "Statement.");
  }
  template <class Fill>
  void AddRow(const char* name, Fill fill) {
    // FindStatementTable yields a const table, hence the cast. Append opens a new row, fill sets
    // its fields, and Post commits it.
    TMemDataSet& table = const_cast<TMemDataSet&>(*FindStatementTable(tables, name));
    table.Append();
    fill(table);
    table.Post();
  }

  TTerminalContext context;  // the report only: nothing is fetched
  TStatementTables tables;
  QTemporaryDir folder;
  // Declared after context, which it is built with, so context is constructed first.
  TStatements statements{context};
};

// Built once, on the first benchmark's call before its loop, so filling the 1000 rows is never
// timed.
TStatementFixture& Fixture() {
  static TStatementFixture fixture;
  return fixture;
}

void BM_StatementToPdf(benchmark::State& state) {
  TStatementFixture& f = Fixture();
  // Every pass overwrites the same file; the size counted after the loop is that of the last PDF.
  const QString file = f.folder.filePath("statement.pdf");
  for (auto _ : state) {
    std::string error;
    if (!f.statements.Report().SavePdf(file, error)) state.SkipWithError(error.c_str());
  }
  state.counters["pdf_bytes"] = static_cast<double>(QFile(file).size());
}

// The steps of the PDF alone: the layout filled in, the HTML laid out as a text document.
void BM_LayoutToHtml(benchmark::State& state) {
  TStatementFixture& f = Fixture();
  for (auto _ : state) {
    std::string html, error;
    if (!f.statements.Report().RenderHtml(html, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(html);
  }
}

void BM_HtmlToDocument(benchmark::State& state) {
  TStatementFixture& f = Fixture();
  for (auto _ : state) {
    QTextDocument document;
    std::string error;
    // The page count is read so the laid-out document counts as used.
    f.statements.Report().BuildDocument(document, error);
    benchmark::DoNotOptimize(document.pageCount());
  }
}

void BM_RowsAsPlainText(benchmark::State& state) {
  TStatementFixture& f = Fixture();
  TMemDataSet& history = const_cast<TMemDataSet&>(*FindStatementTable(f.tables, "DBHistoryList"));
  const std::string file = f.folder.filePath("statement.txt").toStdString();
  for (auto _ : state) {
    std::string text;
    // Each pass walks every history row from First. Each field is followed by a tab and each row
    // by a newline, so every row ends in a tab before its newline.
    for (history.First(); !history.Eof(); history.Next()) {
      for (int i = 0; i < history.FieldCount(); ++i) {
        text += history.Fields(i).AsString();
        text += '\t';
      }
      text += '\n';
    }
    // Written to a file on every pass, like the PDF, so both sides of the ratio include the file
    // write.
    if (!WriteFileAtomically(file, text)) state.SkipWithError("cannot write");
  }
}

// UseRealTime adds the "/real_time" suffix that main names the runs by.
BENCHMARK(BM_StatementToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayoutToHtml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HtmlToDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RowsAsPlainText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // The ratio divides the PDF run by the plain-text run of the same rows.
  RatioReporter reporter({{"statement of 1000 rows to PDF (goal: under 500 ms)", "BM_StatementToPdf/real_time",
                           "BM_RowsAsPlainText/real_time"}},
                         "the rows as plain text");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
