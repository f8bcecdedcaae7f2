/*
 * Tests a tabbed chart manager whose charts load their bars from a history server that the fixture
 * starts on a free local port and feeds from simulated market prices. Each test opens charts
 * through OpenSymbolChart and then polls a frame's Loaded, because bars arrive asynchronously over
 * the link. Quotes are then pushed through BroadcastTick, periods are changed, or the server is
 * removed or replaced by a silent listener, so that a frame's Problem text and LinkState can be
 * checked. Further tests cover the workspace text format, drawing file names, library parameter
 * edits, failing indicators, and refilling bars after a dropped link.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QHostAddress>
#include <QFile>
#include <QTabBar>
#include <QTcpServer>
#include <QTableWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>

#include "HistoryServer.h"
#include "MarketPrices.h"
#include "TestSupport.h"
#include "ChartTestSupport.h"
#include "chart/UChartXMng.h"
#include "chart/UIndicatorsCfg.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "core/UClientConfig.h"
#include "model/UProducts.h"
#include "model/USYSResources.h"
#include "net/UTerminalContext.h"
#include "views/UWindowTexts.h"

namespace {

// Two products on the dealer simulator's chart-data server, and a chart manager pointed at it.
class ChartTabsFixture : public ::testing::Test {
 protected:
  // Each product gets a data symbol with a ".D" suffix and a display name, and its dUnit matches
  // its digits: 4 digits give 0.0001 and 2 give 0.01.
  void SetUp() override {
    for (const auto& [symbol, digits] : {std::pair{"EURUSD", 4}, std::pair{"USDJPY", 2}}) {
      TProductItem* product = products.Add();
      product->Symbol = symbol;
      product->DSymbol = std::string(symbol) + ".D";
      product->sName = std::string(symbol) + " name";
      product->dUnit = digits == 4 ? 0.0001 : 0.01;
      product->Digit = digits;
    }
    // The prices are built over the products, and the server takes them by reference, so prices
    // must exist first. Because the members are declared in this order, the server is destroyed
    // before the prices it uses.
    prices = std::make_unique<TMarketPrices>(products, 5);
    server = std::make_unique<THistoryServer>(*prices);
    // Caps each history reply at 300 bars, which is the bar count the tests expect after a load.
    server->MaxBars = 300;
    std::string error;
    // Port 0 lets the system choose a free port, and Port() then copies that port into the config.
    ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0, error)) << error;
    config.TickCenter_Host = "127.0.0.1";
    config.TickCenter_Port = server->Port();
    // The context keeps pointers to config and products. Both are declared before the manager, so
    // they outlive it.
    context.Config = &config;
    context.Products = &products;
    ASSERT_TRUE(dir.isValid());
    manager = std::make_unique<TQJChartXMng>(&context);
    // The template file is in the temporary directory and does not exist yet, so charts start with
    // MA alone until a test writes it.
    manager->TemplateFile = TempFile("chartind.dat");
    manager->resize(800, 500);
  }

  std::string TempFile(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }

  // Passes the product's display name, symbol, data symbol and digits in the order OpenSymbolChart
  // takes them.
  bool Open(const char* symbol, int period) {
    TProductItem* product = nullptr;
    products.FindBySymbol(symbol, product);
    return manager->OpenSymbolChart(product->sName, product->Symbol, product->DSymbol, product->Digit, period);
  }

  // A null frame gives false without waiting. Otherwise the test waits until the frame reports its
  // bars loaded.
  bool WaitLoaded(TfrmStockChart* frame) {
    return frame && testsupport::WaitUntil([&] { return frame->Loaded(); });
  }

  // A tab's close control is its right-side tab button. A missing or hidden button counts as no
  // close offered.
  bool CloseVisible(int index) const {
    QWidget* button = manager->tabBar()->tabButton(index, QTabBar::RightSide);
    return button && !button->isHidden();
  }

  TProducts products;
  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<THistoryServer> server;
  TClientConfig config{nullptr};  // no keyring: nothing secret is kept
  TTerminalContext context;
  QTemporaryDir dir;
  std::unique_ptr<TQJChartXMng> manager;
};

// A single empty tab offers no close button, and the first chart opened reuses that tab instead of
// adding one.
TEST_F(ChartTabsFixture, FirstChartFillsTheEmptyTabWithBarsAndTheTemplate) {
  manager->NewEmptyChart();
  ASSERT_EQ(manager->count(), 1);
  EXPECT_FALSE(CloseVisible(0));
  std::pair<std::string, int> active;
  manager->OnChartActiveEvent = [&](const std::string& name, int period) { active = {name, period}; };

  ASSERT_TRUE(Open("EURUSD", 30));
  ASSERT_EQ(manager->count(), 1) << "the empty tab is reused";
  TfrmStockChart* frame = manager->ActiveChart();
  ASSERT_TRUE(WaitLoaded(frame));
  // The tab caption joins the display name with the period, so 30 shows as M30.
  EXPECT_EQ(manager->tabText(0).toStdString(), "EURUSD name,M30");
  EXPECT_EQ(frame->Chart->BarCount(), 300);
  EXPECT_EQ(frame->Chart->Digits(), 4);
  // The format string follows the digits: 4 digits give "%7.4f".
  EXPECT_EQ(frame->Chart->FormatStr(), "%7.4f");
  EXPECT_EQ(frame->Chart->ChartIndicators, TStringList{"MA"}) << "no template file gives MA alone";
  // The request uses the data symbol, not the trading symbol.
  EXPECT_EQ(frame->Container().Request().Symbol, "EURUSD.D");
  EXPECT_EQ(frame->Container().Request().TimeZone, 8);

  // A second product opens a tab of its own, and the change of tab is reported.
  ASSERT_TRUE(Open("USDJPY", 60));
  ASSERT_EQ(manager->count(), 2);
  EXPECT_EQ(active, (std::pair<std::string, int>{"USDJPY name", 60}));
  // Once a second tab exists, every tab shows its close button.
  EXPECT_TRUE(CloseVisible(0));
  EXPECT_TRUE(CloseVisible(1));
}

TEST_F(ChartTabsFixture, SameProductAndPeriodActivatesItsTabAndAFullAreaRefusesMore) {
  ASSERT_TRUE(Open("EURUSD", 30));
  ASSERT_TRUE(Open("EURUSD", 60));
  ASSERT_EQ(manager->count(), 2) << "another period opens a second tab";
  // The display name "x" does not matter here. The lowercase symbol and period 30 still match tab
  // 0, so that tab is activated and no tab is added.
  ASSERT_TRUE(manager->OpenSymbolChart("x", "eurusd", "EURUSD.D", 4, 30));
  EXPECT_EQ(manager->count(), 2);
  EXPECT_EQ(manager->currentIndex(), 0) << "the open chart is activated, ignoring case";

  ASSERT_TRUE(Open("USDJPY", 30));
  ASSERT_TRUE(Open("USDJPY", 1440));
  ASSERT_TRUE(Open("USDJPY", 5));
  // Two EURUSD tabs plus three USDJPY tabs reach kMaxCharts.
  ASSERT_EQ(manager->count(), TQJChartXMng::kMaxCharts);
  manager->setCurrentIndex(4);
  struct Request {
    const char* symbol;
    int period;
  };
  // With the area full, even EURUSD 30, which tab 0 already shows, is refused, and the current tab
  // stays at 4.
  for (const Request& request : {Request{"EURUSD", 1}, Request{"EURUSD", 30}}) {
    EXPECT_FALSE(Open(request.symbol, request.period)) << request.symbol << " " << request.period;
    EXPECT_EQ(manager->count(), TQJChartXMng::kMaxCharts);
    EXPECT_EQ(manager->currentIndex(), 4) << "a refused request changes nothing";
  }
  // At capacity, an empty chart is not added either.
  manager->NewEmptyChart();
  EXPECT_EQ(manager->count(), TQJChartXMng::kMaxCharts);
}

TEST_F(ChartTabsFixture, TheLastTabCannotBeClosed) {
  ASSERT_TRUE(Open("EURUSD", 30));
  ASSERT_TRUE(Open("USDJPY", 30));
  // Closing tab 0 leaves USDJPY alone. Its close button then hides, and a close request for it is
  // ignored.
  emit manager->tabCloseRequested(0);
  ASSERT_EQ(manager->count(), 1);
  EXPECT_EQ(manager->Sheet(0)->Symbol, "USDJPY");
  EXPECT_FALSE(CloseVisible(0));
  emit manager->tabCloseRequested(0);
  EXPECT_EQ(manager->count(), 1);
}

TEST_F(ChartTabsFixture, PeriodChangeReloadsTheActiveChartAndKeepsTheTabsOwnPeriod) {
  // With no tabs open, a period change does nothing.
  manager->ChangeActivePeriod(60);  // nothing open: nothing happens
  EXPECT_EQ(manager->count(), 0);
  ASSERT_TRUE(Open("EURUSD", 30));
  TfrmStockChart* frame = manager->ActiveChart();
  ASSERT_TRUE(WaitLoaded(frame));
  manager->ChangeActivePeriod(1440);
  // The change drops the loaded state at once, and the new bars arrive asynchronously.
  EXPECT_FALSE(frame->Loaded());
  ASSERT_TRUE(WaitLoaded(frame));
  EXPECT_EQ(frame->Container().Period(), 1440);
  // Period 1440 maps to the day style and is captioned D1.
  EXPECT_EQ(frame->Chart->ZhouQi(), TWeekStyle::wsDay);
  for (int i = 0; i < frame->Container().BarCount(); ++i)
    ASSERT_LT(frame->Container().Bar(i)->High, 1000.0) << "bar " << i << " of " << frame->Container().BarCount();
  EXPECT_EQ(manager->tabText(0).toStdString(), "EURUSD name,D1");
  ASSERT_TRUE(Open("EURUSD", 30));
  // The tab is still found under period 30, the period it was opened with, so opening EURUSD 30
  // reuses it.
  EXPECT_EQ(manager->count(), 1) << "the tab is still found by the period it was opened with";
}

TEST_F(ChartTabsFixture, QuotesReachOnlyTheChartsOfTheirSymbol) {
  ASSERT_TRUE(Open("EURUSD", 30));
  TfrmStockChart* euro = manager->ActiveChart();
  ASSERT_TRUE(Open("USDJPY", 30));
  TfrmStockChart* yen = manager->ActiveChart();
  ASSERT_TRUE(WaitLoaded(euro));
  ASSERT_TRUE(WaitLoaded(yen));
  TQuoteRecord quote;
  ASSERT_TRUE(prices->LastQuote("EURUSD", quote));
  // One second past the newest bar's start keeps the quote inside that M30 bar. A bid 0.5 above
  // its high then raises the High to the bid.
  quote.Time = euro->Container().LastBar()->Time + 1;
  quote.Bid = euro->Container().LastBar()->High + 0.5;
  const double yenHigh = yen->Container().LastBar()->High;
  manager->BroadcastTick(quote);
  EXPECT_DOUBLE_EQ(euro->Container().LastBar()->High, quote.Bid);
  EXPECT_DOUBLE_EQ(euro->Chart->LastBid(), quote.Bid);
  // The USDJPY chart's newest bar is left exactly as it was.
  EXPECT_DOUBLE_EQ(yen->Container().LastBar()->High, yenHigh);
}

TEST_F(ChartTabsFixture, TemplateFileGivesTheIndicatorsOfNewCharts) {
  struct Case {
    const char* text;
    TStringList indicators;
  };
  for (const Case& c : {Case{"", {"MA"}}, Case{"MACD\nRSI\n", {"MACD", "RSI"}}}) {
    // The file is rewritten before a fresh manager is built, so each case's charts read their
    // template from that file's new text.
    std::ofstream(manager->TemplateFile, std::ios::trunc) << c.text;
    manager = std::make_unique<TQJChartXMng>(&context);
    manager->TemplateFile = TempFile("chartind.dat");
    ASSERT_TRUE(Open("EURUSD", 30));
    EXPECT_EQ(manager->ActiveChart()->Chart->ChartIndicators, c.indicators) << c.text;
  }
}

TEST_F(ChartTabsFixture, UnreachableServerLeavesAnEmptyChartWithTheReason) {
  // Removing the server leaves nothing listening on the configured port, so the connection is
  // refused.
  server.reset();
  ASSERT_TRUE(Open("EURUSD", 30));
  TfrmStockChart* frame = manager->ActiveChart();
  EXPECT_FALSE(frame->Loaded());
  const std::string server = "127.0.0.1:" + std::to_string(config.TickCenter_Port);
  EXPECT_EQ(frame->Problem(), Utf8ToGbk("无图表数据: 无法连接图表数据服务器 " + server));
  EXPECT_EQ(frame->Chart->BarCount(), 0);
  // A default quote is sent to a chart that holds no bars.
  manager->BroadcastTick(TQuoteRecord());

  // The reason comes from the window table, the server named where its text says.
  TSYSResources table;
  // The table entry overrides the built-in reason. On the next reload, %1 is replaced by the host
  // and port, as the check below expects.
  table.SetRes("frmStockChart", "NoDataUnreachable", true, "%1 is not there");
  TScopedWindowTexts texts(&table);
  frame->ChangePeriod(60);
  EXPECT_EQ(frame->Problem(), server + " is not there");
}

TEST_F(ChartTabsFixture, ASilentServerIsReportedAndTheReasonGoesOnceBarsArrive) {
  QTcpServer silent;
  // This listener accepts connections but never replies, so the request can only time out.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  config.TickCenter_Port = silent.serverPort();
  // Shortens the wait for a reply so the timeout reason appears quickly.
  manager->HistoryTimeoutMs = 100;
  std::vector<std::string> reported;
  manager->OnChartProblem = [&](TfrmStockChart* frame) { reported.push_back(frame->Problem()); };
  ASSERT_TRUE(Open("EURUSD", 30));
  TfrmStockChart* frame = manager->ActiveChart();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !reported.empty(); }));
  EXPECT_EQ(reported[0], Utf8ToGbk("无图表数据: 图表数据服务器没有应答"));
  EXPECT_FALSE(frame->Loaded());

  // The next request goes to a server that answers.
  config.TickCenter_Port = server->Port();
  // The frame's container keeps its own port from when it was opened, so it is redirected as well
  // as the config.
  frame->Container().Port = server->Port();
  manager->ChangeActivePeriod(60);
  ASSERT_TRUE(WaitLoaded(frame));
  EXPECT_TRUE(frame->Problem().empty());
  ASSERT_EQ(reported.size(), 2u);
  // When bars arrive, the problem callback fires again with an empty text.
  EXPECT_EQ(reported[1], "") << "the hint line is told that the reason went";
}

}  // namespace

namespace {

// Builds a type-2 line whose two anchors are 20 bars apart, with the price rising by 0.01.
XXLine TrendLine(int bar, float price) {
  XXLine line;
  line.ToolType = 2;
  line.Bars[0] = bar;
  line.Bars[1] = bar + 20;
  line.Prices[0] = price;
  line.Prices[1] = price + 0.01f;
  return line;
}

TEST_F(ChartTabsFixture, DrawingsStayWithTheirProductAndPeriodAcrossPeriodsAndRuns) {
  // Drawings are filed by product and period under this folder.
  manager->DrawingStore().Folder = TempFile("charts");
  ASSERT_TRUE(Open("EURUSD", 30));
  TfrmStockChart* frame = manager->ActiveChart();
  ASSERT_TRUE(WaitLoaded(frame));
  frame->Chart->Pane(0).AddDrawing(TrendLine(10, 1.1f));

  // Switching to M60 takes the M30 line off the chart, and M60 starts with no drawings.
  manager->ChangeActivePeriod(60);
  ASSERT_TRUE(WaitLoaded(frame));
  EXPECT_TRUE(frame->Chart->Pane(0).Drawings.empty()) << "another period has drawings of its own";
  frame->Chart->Pane(0).AddDrawing(TrendLine(5, 1.2f));
  frame->Chart->Pane(0).AddDrawing(TrendLine(6, 1.3f));

  // Switching back to M30 restores only the line drawn there, anchored at bar 10.
  manager->ChangeActivePeriod(30);
  ASSERT_TRUE(WaitLoaded(frame));
  ASSERT_EQ(frame->Chart->Pane(0).Drawings.size(), 1u) << "the user's line came back with its period";
  EXPECT_EQ(frame->Chart->Pane(0).Drawings[0].Bars[0], 10);

  std::string error;
  ASSERT_TRUE(manager->SaveWorkspace(TempFile("charts.cfg"), error)) << error;
  // A new manager with the same folder finds the two M60 lines that were drawn in the previous
  // run.
  manager = std::make_unique<TQJChartXMng>(&context);
  manager->TemplateFile = TempFile("chartind.dat");
  manager->DrawingStore().Folder = TempFile("charts");
  ASSERT_TRUE(Open("EURUSD", 60));
  ASSERT_TRUE(WaitLoaded(manager->ActiveChart()));
  EXPECT_EQ(manager->ActiveChart()->Chart->Pane(0).Drawings.size(), 2u) << "drawings come back in the next run";

  // A damaged drawings file: the chart shows its bars and says why the drawings are missing.
  std::ofstream(manager->DrawingStore().FileOf("USDJPY", 30)) << "not drawings";
  ASSERT_TRUE(Open("USDJPY", 30));
  ASSERT_TRUE(WaitLoaded(manager->ActiveChart()));
  EXPECT_GT(manager->ActiveChart()->Chart->BarCount(), 0);
  // The bars still load, and the reason starts with the prefix and the failing line number.
  EXPECT_EQ(manager->ActiveChart()->Problem().rfind(Utf8ToGbk("画线未能恢复: line 1: "), 0), 0u)
      << manager->ActiveChart()->Problem();
}

TEST(ChartWorkspace, TabsRoundTripAndDamagedLinesAreSkipped) {
  TChartWorkspace workspace;
  workspace.Tabs = {{"EURUSD", 30, 60}, {"USDJPY", 1440, 1440}};
  workspace.Active = 1;
  TChartWorkspace back;
  std::string error;
  // Tabs hold symbol and two periods, and they survive ToText followed by FromText together with
  // the active index.
  ASSERT_TRUE(back.FromText(workspace.ToText(), error)) << error;
  EXPECT_EQ(back.Tabs, workspace.Tabs);
  EXPECT_EQ(back.Active, 1);

  struct Case {
    const char* text;
    bool read;
    std::size_t tabs;
  };
  // Text without the header line is refused, as the empty and garbage cases show. After the
  // header, bad lines are skipped with an error: period 7, a missing field, or a non-numeric
  // period.
  const std::string head = "VorantChartWorkspace 1\n";
  const std::string good = "tab\tEURUSD\t30\t30\n";
  for (const Case& c : {Case{"", false, 0}, Case{"garbage\ntab\tEURUSD\t30\t30\n", false, 0},
                        Case{"tab\tEURUSD\t7\t30\ntab\tX\t30\n", true, 0},
                        Case{"tab\tEURUSD\tabc\t30\nactive\t9\n", true, 0}}) {
    // Readable cases get the header in front and one good tab line after, so each case expects one
    // tab more than it lists.
    const std::string text = c.read ? head + c.text + good : std::string(c.text);
    error.clear();
    EXPECT_EQ(back.FromText(text, error), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(back.Tabs.size(), c.tabs + 1) << c.text;
      // "active 9" points past the tabs, and so does no active line at all, so the active index
      // becomes 0.
      EXPECT_EQ(back.Active, 0) << "an active index outside the tabs falls back to the first";
      EXPECT_FALSE(error.empty());
    }
  }
  std::string many = head;
  for (int i = 0; i < 9; ++i) many += good;
  ASSERT_TRUE(back.FromText(many, error));
  // Nine good lines read as only five tabs.
  EXPECT_EQ(back.Tabs.size(), 5u);
}

TEST(ChartWorkspace, DrawingFileNamesNeverLeaveTheirFolder) {
  TChartDrawingStore store;
  store.Folder = "/data/charts";
  // The symbol is uppercased and the period appended, giving EURUSD_30.drw.
  EXPECT_EQ(store.FileOf("eurusd", 30), "/data/charts/EURUSD_30.drw");
  // '.' and '/' are percent-encoded as %2E and %2F, so "../x/y" names a file inside the folder.
  EXPECT_EQ(store.FileOf("../x/y", 5), "/data/charts/%2E%2E%2FX%2FY_5.drw");
}

}  // namespace

namespace {

// The newest value of every result series of the shown panes.
std::vector<double> NewestResults(TGP& chart) {
  std::vector<double> values;
  // Walks every pane up to kPaneCount in pane then series order, so that two calls over the same
  // bars give comparable vectors. Series with no values are skipped.
  for (int pane = 0; pane < TGP::kPaneCount; ++pane) {
    const TSeriesList& results = chart.Pane(pane).Formula().Results();
    for (int i = 0; i < results.Count(); ++i)
      if (results[i].Count > 0) values.push_back(results[i].Values[static_cast<std::size_t>(results[i].Count - 1)]);
  }
  return values;
}

TEST_F(ChartTabsFixture, AParameterChangedInTheLibraryDialogRecomputesTheOpenChartAndIsSaved) {
  const std::string library = TempFile("Chart.ind");
  // The shipped library is copied into the temporary directory and made writable, so the dialog's
  // save lands on the copy.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VORANT_BIN_DIR "/Chart.ind"), QString::fromStdString(library)));
  QFile::setPermissions(QString::fromStdString(library), QFile::ReadOwner | QFile::WriteOwner);
  // The program folder points at the copy only while the manager is built, then it is reset.
  SetProgramFolder(dir.path().toStdString());
  manager = std::make_unique<TQJChartXMng>(&context);
  manager->TemplateFile = TempFile("chartind.dat");
  SetProgramFolder({});
  ASSERT_TRUE(Open("EURUSD", 30));
  TfrmStockChart* frame = manager->ActiveChart();
  ASSERT_TRUE(WaitLoaded(frame));
  const std::vector<double> before = NewestResults(*frame->Chart);
  ASSERT_FALSE(before.empty());

  const int row = manager->Library().IndexOf("MA");
  ASSERT_GE(row, 0);
  const std::string oldValue = manager->Library().Items(row)->Parameters.Items(0)->Value;
  // Arranges for the next library dialog to set MA's first parameter to 3 and accept.
  // ConfigureIndicators then opens that dialog.
  charttest::SetFirstParameterInNextLibraryDialog(row, QStringLiteral("3"));
  manager->ConfigureIndicators();
  // The old value must differ from 3, or the checks after it would prove nothing.
  ASSERT_NE(oldValue, "3");
  EXPECT_EQ(manager->Library().Items(row)->Parameters.Items(0)->Value, "3");
  EXPECT_NE(NewestResults(*frame->Chart), before) << "the open chart is computed again";
  TIndicators saved;
  ASSERT_TRUE(saved.LoadLibrary(library));
  // The value was written back to the copied library file.
  EXPECT_EQ(saved.FindIndicator("MA")->Parameters.Items(0)->Value, "3");
}

}  // namespace

namespace {

// A library of sound indicators for the price pane and one of its own, and a template naming
// them with one that fails; the chart keeps its bars and the sound indicators, and names the
// failing one with its reason until the library is mended.
TEST_F(ChartTabsFixture, AFailingIndicatorLeavesBarsAndTheOthersAndIsNamedUntilMended) {
  const struct {
    const char* What;
    const char* Program;
    bool MainWin;
  } cases[] = {
      {"price pane, does not compile", "X:NOSUCHFUNC(CLOSE,3);\n", true},
      {"price pane, stops at run time", "X:CLOSE+NOSUCHNAME;\n", true},
      {"own pane, does not compile", "X:NOSUCHFUNC(CLOSE,3);\n", false},
      {"own pane, stops at run time", "X:CLOSE+NOSUCHNAME;\n", false},
  };
  // The template lists the failing BAD between sound indicators, in both the price pane and an own
  // pane.
  std::ofstream(TempFile("chartind.dat")) << "AVG\nBAD\nSPREAD\nLEVEL\n";
  for (const auto& c : cases) {
    // A fresh manager and library per case keep one case's BAD from carrying into the next.
    manager = std::make_unique<TQJChartXMng>(&context);
    manager->TemplateFile = TempFile("chartind.dat");
    TIndicators& library = manager->Library();
    library.AddIndicator("AVG", "AVG5:MA(CLOSE,5);\n")->MainWin = true;
    library.AddIndicator("BAD", c.Program)->MainWin = c.MainWin;
    library.AddIndicator("LEVEL", "MID:(HIGH+LOW)/2;\n")->MainWin = true;
    library.AddIndicator("SPREAD", "RANGE:HIGH-LOW;\n")->MainWin = false;
    std::vector<std::string> reported;
    manager->OnChartProblem = [&](TfrmStockChart* frame) { reported.push_back(frame->Problem()); };
    ASSERT_TRUE(Open("EURUSD", 30));
    TfrmStockChart* frame = manager->ActiveChart();
    ASSERT_TRUE(WaitLoaded(frame)) << c.What;
    // Painting runs the price pane's formula, so a run-time failure there shows in Problem only
    // after this.
    frame->Chart->grab();  // a paint: run-time failures of the price pane also surface here
    QCoreApplication::processEvents();

    TGP& chart = *frame->Chart;
    EXPECT_EQ(chart.BarCount(), 300) << c.What;
    const TGS& prices = chart.Pane(0).Formula();
    for (const char* series : {"avg5", "mid"}) {
      const Tbian* values = prices.FindSeries(series);
      ASSERT_NE(values, nullptr) << c.What << ": " << series;
      EXPECT_EQ(values->Count, 300) << c.What << ": " << series;
    }
    bool rangeShown = false;
    // SPREAD has its own pane, so its series is searched in panes 1 and up.
    for (int pane = 1; pane < chart.TechWindows(); ++pane) rangeShown |= chart.Pane(pane).Formula().FindSeries("range") != nullptr;
    EXPECT_TRUE(rangeShown) << c.What;

    const std::string problem = frame->Problem();
    // The problem names BAD with a reason after it, and does not mention the sound AVG.
    EXPECT_NE(problem.find("BAD: "), std::string::npos) << c.What << ": " << problem;
    EXPECT_GT(problem.size(), std::string("BAD: ").size() + 3) << c.What << ": the reason follows the name";
    EXPECT_EQ(problem.find("AVG"), std::string::npos) << c.What << ": " << problem;
    ASSERT_FALSE(reported.empty()) << c.What;
    EXPECT_EQ(reported.back(), problem) << c.What;

    // Mended in the library: the chart computes it and the reason goes.
    library.FindIndicator("BAD")->FromText("X:MA(CLOSE,3);\n");
    // MainWin is set again so the mended indicator stays in the pane kind of the case.
    library.FindIndicator("BAD")->MainWin = c.MainWin;
    // Recomputes every open chart against the mended library. The cleared problem is reported as
    // an empty text.
    manager->RebuildAllIndicators();
    frame->Chart->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->Problem(), "") << c.What;
    EXPECT_EQ(reported.back(), "") << c.What;
    // The callback captures this iteration's vector, so it is cleared before the vector goes out
    // of scope.
    manager->OnChartProblem = nullptr;
  }
}

// The chart-data link's state through a chart's life: connecting and connected, the server
// going away, a server that cannot be reached and one that never answers.
TEST_F(ChartTabsFixture, TheLinkStateFollowsTheChartDataLink) {
  std::vector<TChartLinkState> seen;
  manager->OnChartLinkState = [&](TfrmStockChart* frame) { seen.push_back(frame->LinkState()); };
  manager->NewEmptyChart();
  // A tab with no chart reports NotStarted.
  EXPECT_EQ(manager->LinkState(), TChartLinkState::NotStarted);
  ASSERT_TRUE(Open("EURUSD", 30));
  ASSERT_TRUE(WaitLoaded(manager->ActiveChart()));
  // A successful load reports exactly Connecting then Connected.
  EXPECT_EQ(seen, (std::vector<TChartLinkState>{TChartLinkState::Connecting, TChartLinkState::Connected}));
  EXPECT_EQ(manager->LinkState(), TChartLinkState::Connected);

  server.reset();
  // With the server gone, the state leaves Connected, and the third report is Dropped.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return manager->LinkState() != TChartLinkState::Connected; }));
  EXPECT_EQ(seen[2], TChartLinkState::Dropped);

  // A new chart whose server is gone; the first one's state stays its own.
  ASSERT_TRUE(Open("USDJPY", 30));
  // The manager reports the active chart's state. The new chart is Unreachable, while tab 0 keeps
  // a state of its own.
  EXPECT_EQ(manager->LinkState(), TChartLinkState::Unreachable);
  manager->setCurrentIndex(0);
  EXPECT_NE(manager->LinkState(), TChartLinkState::Unreachable);

  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  config.TickCenter_Port = silent.serverPort();
  manager->HistoryTimeoutMs = 100;
  ASSERT_TRUE(Open("USDJPY", 60));
  // The silent listener accepts the connection, so the state is Connected until the reply times
  // out and it turns Silent.
  EXPECT_EQ(manager->LinkState(), TChartLinkState::Connected) << "connected, the answer still awaited";
  ASSERT_TRUE(testsupport::WaitUntil([&] { return manager->LinkState() == TChartLinkState::Silent; }));
}


// A full chart whose data link dropped and came back asks for its history again: the minutes
// missed meanwhile fill in before the bar the quotes started after the gap, and the drawings
// and a view scrolled back stay on their bars although the oldest bars make room.
TEST_F(ChartTabsFixture, AfterTheLinkComesBackTheChartFillsTheBarsItMissed) {
  // The clock sits 10 seconds into a minute, and the simulated prices follow it.
  std::int64_t now = QDateTime::currentSecsSinceEpoch() / 60 * 60 + 10;
  prices->Clock = [&] { return now; };
  // A full reply of kChartHandOverSize bars fills the chart.
  server->MaxBars = kChartHandOverSize;
  ASSERT_TRUE(Open("EURUSD", 1));
  TfrmStockChart* frame = manager->ActiveChart();
  ASSERT_TRUE(WaitLoaded(frame));
  TChartDataContainer& data = frame->Container();
  TGP& chart = *frame->Chart;
  ASSERT_EQ(chart.BarCount(), kChartHandOverSize);
  const std::uint32_t lastMinute = data.LastBar()->Time;
  data.Link().ReconnectInterval = 20;

  // The port is kept so the new server listens where the link reconnects.
  const quint16 port = server->Port();
  server.reset();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->LinkState() != TChartLinkState::Connected; }));
  for (int minute = 0; minute < 5; ++minute) {
    now += 60;
    prices->Step(60);
  }
  // The quotes came back first: their bar starts after a gap of four minutes.
  TQuoteRecord quote;
  ASSERT_TRUE(prices->LastQuote("EURUSD", quote));
  manager->BroadcastTick(quote);
  // Five minutes on, the quote's bar starts at lastMinute + 300, leaving four minutes missing
  // before it. That bar makes the count kChartHandOverSize + 1.
  ASSERT_EQ(data.LastBar()->Time, lastMinute + 300);
  const int held = chart.BarCount();
  ASSERT_EQ(held, kChartHandOverSize + 1);

  XXLine line;
  line.ToolType = 2;
  // The anchors lie before the gap, on the bar after it, and past the newest bar, so all three
  // shift cases are checked.
  line.Bars[0] = 290;       // a bar from before the outage
  line.Bars[1] = held - 1;  // the bar after the gap
  line.Bars[2] = held + 2;  // past the newest bar
  chart.Pane(0).AddDrawing(line);
  manager->show();
  QCoreApplication::processEvents();
  chart.grab();
  // Scrolls the view back to bar 100 before the refill.
  chart.SetLeftBar(100);
  chart.grab();
  ASSERT_EQ(chart.LeftBar(), 100);

  server = std::make_unique<THistoryServer>(*prices);
  server->MaxBars = kChartHandOverSize;
  std::string error;
  ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, port, error)) << error;
  // Waits until the reconnected link's history has been merged into the chart's bars.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return data.LastReplyMerged(); }));
  EXPECT_EQ(frame->LinkState(), TChartLinkState::Connected);

  // Every minute is there up to the newest; five of the oldest made room for them.
  ASSERT_EQ(data.BarCount(), kChartHandOverSize);
  ASSERT_EQ(chart.BarCount(), kChartHandOverSize);
  for (int i = 0; i < data.BarCount(); ++i)
    ASSERT_EQ(data.Bar(i)->Time, lastMinute + 300 - 60 * (kChartHandOverSize - 1 - i)) << "bar " << i;
  const TChartPane& prices0 = chart.Pane(0);
  ASSERT_EQ(prices0.Drawings.size(), 1u);
  // Bars from before the gap lose the 5 dropped, so 290 becomes 285. Bars after the gap gain 4 and
  // lose 5, so held - 1 becomes kChartHandOverSize - 1.
  const int expected[3] = {285, kChartHandOverSize - 1, kChartHandOverSize + 2};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(prices0.Drawings[0].Bars[k], expected[k]) << "point " << k;
  chart.grab();
  // The left bar moves by the same 5, from 100 to 95.
  EXPECT_EQ(chart.LeftBar(), 95) << "the view stays on the bars it showed";
}
}  // namespace

namespace {

// Quotes only change the bars; the indicators follow at the next paint, also for a chart in a
// hidden tab, with the values a fresh computation over the same bars gives.
TEST_F(ChartTabsFixture, IndicatorsFollowTheQuotesAtTheNextPaintAsAFreshComputationWould) {
  // The template names one indicator for the price pane and one with its own pane.
  std::ofstream(TempFile("chartind.dat")) << "AVG\nRANGE\n";
  manager->Library().AddIndicator("AVG", "AVG5:MA(CLOSE,5);\n")->MainWin = true;
  manager->Library().AddIndicator("RANGE", "R:EMA(HIGH-LOW,3);\n")->MainWin = false;
  ASSERT_TRUE(Open("EURUSD", 30));
  // This chart is hidden once the USDJPY tab opens.
  TfrmStockChart* hidden = manager->ActiveChart();
  ASSERT_TRUE(Open("USDJPY", 30));
  ASSERT_TRUE(WaitLoaded(hidden));
  ASSERT_TRUE(WaitLoaded(manager->ActiveChart()));
  const TChartData last = *hidden->Container().LastBar();
  TQuoteRecord quote;
  ASSERT_TRUE(prices->LastQuote("EURUSD", quote));
  // A few quotes in the newest bar, then one that opens the next.
  for (const double step : {0.002, -0.003, 0.001}) {
    quote.Time = last.Time + 1;
    quote.Bid = last.Close + step;
    manager->BroadcastTick(quote);
  }
  // A quote 30 minutes after the bar's start opens the next M30 bar, so the count becomes 301.
  quote.Time = last.Time + 30 * 60;
  quote.Bid = last.Close + 0.004;
  manager->BroadcastTick(quote);
  ASSERT_EQ(hidden->Chart->BarCount(), 301);

  // Painting the hidden chart brings its indicators up to date. Its values must equal those of a
  // full rebuild over the same bars.
  hidden->Chart->grab();
  const std::vector<double> followed = NewestResults(*hidden->Chart);
  hidden->RebuildIndicators();
  EXPECT_EQ(followed, NewestResults(*hidden->Chart));
  EXPECT_FALSE(followed.empty());
}

}  // namespace
