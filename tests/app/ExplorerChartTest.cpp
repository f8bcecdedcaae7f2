// The main window's chart area against the dealer simulator: the first chart, the period and
// drawing actions, the quick-trade buttons and the bar hint line.
#include <gtest/gtest.h>

#include <QAction>
#include <cctype>
#include <fstream>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <filesystem>

#include "ExplorerTestSupport.h"
#include "HistoryServer.h"
#include "MarketPrices.h"
#include "TestSupport.h"
#include "app/UConnectionHealth.h"
#include "app/UExplorerChartArea.h"
#include "app/UStaleQuoteGrid.h"
#include "chart/UChartXMng.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "core/UGbk.h"
#include "formula/FuncStr.h"
#include "model/UProducts.h"

using explorertest::kPractice;
using explorertest::kPracticePassword;
using testsupport::WaitUntil;

namespace {

// Fixture for the chart tests. Each test logs into the practice account. It then serves bars for
// the dealer's products from a history server on loopback. The tick-centre settings point at that
// server, so every chart opened later in the test loads its bars from it.
class ExplorerChartTest : public ::testing::Test, protected explorertest::TExplorerRig {
 protected:
  // The tick-centre host and port are set here, before any window exists, because the window's
  // charts read them when they load.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LogIn(kPractice, kPracticePassword, error)) << error;
    // The dealer's products, served as bars on loopback.
    prices = std::make_unique<TMarketPrices>(*dm.Products, 7);
    history = std::make_unique<THistoryServer>(*prices);
    history->MaxBars = 200;
    // Port 0 lets the system choose a free port, which Port() reads back on the next lines, so
    // parallel runs do not collide.
    ASSERT_TRUE(history->Listen(QHostAddress::LocalHost, 0, error)) << error;
    dm.Config->TickCenter_Host = "127.0.0.1";
    dm.Config->TickCenter_Port = history->Port();
  }
  // Closing the window after each test lets the next test open its own and lets the last run write
  // the layout.
  void TearDown() override { CloseWindow(); }

  // The tab manager of the chart area: its tabs, the active chart and the bar-info event all go
  // through it.
  TQJChartXMng& Manager() { return Window().ChartArea().Manager(); }
  // Reads the "text" property of a named child widget of the window; the name must belong to a
  // widget in the window.
  QString Text(const char* name) { return Window().findChild<QWidget*>(QString::fromLatin1(name))->property("text").toString(); }
  // The window after its first idle tick, with the first chart's bars in.
  TfrmStockChart& FirstChart(const std::string& layoutFile = {}) {
    OpenWindow(100000);
    Window().LayoutFile = layoutFile;
    Window().IdleTimer().start(1);
    EXPECT_TRUE(WaitUntil([&] { return Manager().ActiveChart() && Manager().ActiveChart()->Loaded(); }));
    return *Manager().ActiveChart();
  }
  // Stamped with the current Unix time so the quote counts as fresh.
  static TQuoteRecord Quote(const std::string& symbol, double bid, double ask) {
    TQuoteRecord quote;
    quote.SetSymbol(symbol);
    quote.Bid = bid;
    quote.Ask = ask;
    quote.Time = static_cast<std::uint32_t>(UnixNow());
    return quote;
  }

  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<THistoryServer> history;
};

// With no layout, the first tick opens one tab for product 0 at M30, and its tab text is the GBK
// name plus ",M30".
TEST_F(ExplorerChartTest, FirstIdleTickOpensTheFirstProductsChartAndAPeriodActionReloadsIt) {
  TfrmStockChart& chart = FirstChart();
  const TProductItem& first = *dm.Products->Items(0);
  ASSERT_EQ(Manager().count(), 1);
  EXPECT_EQ(chart.Symbol(), first.Symbol);
  EXPECT_GT(chart.Chart->BarCount(), 0);
  EXPECT_EQ(Manager().tabText(0), GbkToQString(first.sName) + QStringLiteral(",M30"));
  EXPECT_FALSE(Text("btnSell").isEmpty());
  EXPECT_FALSE(Text("lblSell").isEmpty());
  EXPECT_TRUE(Window().Action("actChart_period_M30")->isChecked());

  // H1 reloads the same chart at 60 minutes, and the tab text follows the new period.
  QAction* h1 = Window().Action("actChart_period_H1");
  h1->trigger();
  EXPECT_TRUE(h1->isChecked());
  EXPECT_FALSE(Window().Action("actChart_period_M30")->isChecked()) << "the periods are one radio group";
  ASSERT_TRUE(WaitUntil([&] { return chart.Loaded(); }));
  EXPECT_EQ(chart.Container().Period(), 60);
  EXPECT_EQ(Manager().tabText(0), GbkToQString(first.sName) + QStringLiteral(",H1"));

  // The trend-line action puts the chart in drawing mode with tool 2.
  Window().Action("actChart_LineTrend")->trigger();
  EXPECT_TRUE(chart.Chart->DrawingMode());
  EXPECT_EQ(chart.Chart->DrawingTool(), 2);
}

// A quote for another symbol leaves the buttons alone. A quote whose symbol differs only in letter
// case updates both: Sell shows the bid, Buy the ask, at the chart's digits.
TEST_F(ExplorerChartTest, QuickTradeButtonsFollowOnlyTheActiveChartsQuotes) {
  TfrmStockChart& chart = FirstChart();
  const std::string symbol = chart.Symbol();
  std::string other;
  // Takes the last product whose symbol differs from the chart's; the test needs at least two
  // products.
  for (const TProductItem& product : *dm.Products)
    if (!SameText(product.Symbol, symbol)) other = product.Symbol;
  ASSERT_FALSE(other.empty());
  const int digits = chart.Digits();
  struct Case {
    std::string symbol;
    double bid, ask;
    bool follows;
  };
  const double bid = 123.0, ask = 124.0;
  std::string lowered = symbol;
  // Lowercasing the chart's symbol checks that the match ignores case.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Case& c : {Case{other, 77.0, 78.0, false}, Case{lowered, bid, ask, true}}) {
    const QString before = Text("btnSell");
    Window().HandleQuote(Quote(c.symbol, c.bid, c.ask));
    if (c.follows) {
      EXPECT_EQ(Text("btnSell").toStdString(), FormatPrice(digits, false, "", c.bid)) << c.symbol;
      EXPECT_EQ(Text("btnBuy").toStdString(), FormatPrice(digits, false, "", c.ask)) << c.symbol;
    } else {
      EXPECT_EQ(Text("btnSell"), before) << c.symbol;
    }
  }
  // Both buttons open the new-order dialog for the active chart's product.
  std::vector<std::string> orders;
  // Replacing OnNewOrder records the target instead of opening the dialog, so the clicks return at
  // once.
  Window().ChartArea().OnNewOrder = [&](const std::string& target) { orders.push_back(target); };
  for (const char* name : {"btnSell", "btnBuy"})
    Window().findChild<QPushButton*>(QString::fromLatin1(name))->click();
  EXPECT_EQ(orders, (std::vector<std::string>{symbol, symbol}));
}

// New-chart requests for USDX and USDCNY open no tab, whatever their case. Any other product opens
// a second tab and makes it active.
TEST_F(ExplorerChartTest, ChartRequestsSkipTheIndexesAndBarInfoFillsTheHintLine) {
  TfrmStockChart& chart = FirstChart();
  for (const char* symbol : {"USDX", "usdcny"}) {
    Window().RateGrid().OnSymbolNewChart(nullptr, symbol);
    EXPECT_EQ(Manager().count(), 1) << symbol;
  }
  std::string second;
  // The second product must be neither the first chart's nor either index, or no tab would open.
  for (const TProductItem& product : *dm.Products)
    if (!SameText(product.Symbol, chart.Symbol()) && !SameText(product.Symbol, "USDX") &&
        !SameText(product.Symbol, "USDCNY"))
      second = product.Symbol;
  ASSERT_FALSE(second.empty());
  Window().RateGrid().OnSymbolNewChart(nullptr, second);
  ASSERT_EQ(Manager().count(), 2);
  EXPECT_EQ(Manager().ActiveChart()->Symbol(), second);

  // The bar info is sent for the first tab, so it must be the active one. The hint line must start
  // with the first value (1.5) at the chart's digits and end with the time as yyyy.MM.dd hh:mm.
  Manager().setCurrentIndex(0);
  Manager().OnSymbolShowKLineEvent(&chart, chart.Symbol(), 1.5, 2.5, 0.5, 2.0,
                                   QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
  const QString price = QString::fromStdString(FormatPrice(chart.Digits(), false, "", 1.5));
  EXPECT_TRUE(Text("lblChartKHint").startsWith(QStringLiteral("开: ") + price)) << Text("lblChartKHint").toStdString();
  EXPECT_TRUE(Text("lblChartKHint").endsWith(QStringLiteral("时间: 2026.03.04 05:06")));
}

// Two tabs, the second at D1 and holding one drawing, are written to user.cfg on close. The next
// window restores both tabs, their periods, the active tab and the drawing.
TEST_F(ExplorerChartTest, TabsAndDrawingsComeBackAfterARestart) {
  const std::string layout = FolderPath() + "/user.cfg";
  TfrmStockChart& first = FirstChart(layout);
  const std::string firstSymbol = first.Symbol();
  std::string second;
  for (const TProductItem& product : *dm.Products)
    if (!SameText(product.Symbol, firstSymbol) && !SameText(product.Symbol, "USDX") &&
        !SameText(product.Symbol, "USDCNY"))
      second = product.Symbol;
  Window().RateGrid().OnSymbolNewChart(nullptr, second);
  ASSERT_EQ(Manager().count(), 2);
  // D1 goes only to the active second tab, and the checked period action follows whichever tab is
  // made current.
  Window().Action("actChart_period_D1")->trigger();
  Manager().setCurrentIndex(0);
  EXPECT_TRUE(Window().Action("actChart_period_M30")->isChecked()) << "the checked period follows the active tab";
  Manager().setCurrentIndex(1);
  EXPECT_TRUE(Window().Action("actChart_period_D1")->isChecked());
  TfrmStockChart& chart = *Manager().ActiveChart();
  ASSERT_TRUE(WaitUntil([&] { return chart.Loaded(); }));
  // A tool-2 line anchored at bar 30 in the main pane; Bars[1] is the value checked after the
  // restart.
  XXLine line;
  line.ToolType = 2;
  line.Bars[1] = 30;
  chart.Chart->Pane(0).AddDrawing(line);
  CloseWindow();

  // The reopened window uses the same layout file: tab 0 keeps 30 minutes and the active tab keeps
  // 1440 (D1).
  TfrmStockChart& active = FirstChart(layout);
  ASSERT_EQ(Manager().count(), 2);
  EXPECT_EQ(Manager().Sheet(0)->Frame->Symbol(), firstSymbol);
  EXPECT_EQ(Manager().Sheet(0)->Frame->Period(), 30);
  EXPECT_EQ(active.Symbol(), second) << "the active tab too";
  EXPECT_EQ(active.Period(), 1440);
  ASSERT_TRUE(WaitUntil([&] { return active.Loaded(); }));
  ASSERT_EQ(active.Chart->Pane(0).Drawings.size(), 1u);
  EXPECT_EQ(active.Chart->Pane(0).Drawings[0].Bars[1], 30);
}

// A Chart.ind that does not parse still lets the first chart load bars, and the hint line starts
// with the file's name.
TEST_F(ExplorerChartTest, ADamagedIndicatorLibraryIsNamedInTheHintLineAndChartsStillShowBars) {
  std::ofstream(FolderPath() + "/Chart.ind") << "<not a library";
  TfrmStockChart& chart = FirstChart();
  EXPECT_GT(chart.Chart->BarCount(), 0);
  EXPECT_TRUE(Text("lblChartKHint").startsWith(QStringLiteral("Chart.ind: "))) << Text("lblChartKHint").toStdString();
}

// The status line reports the chart link of the active tab only. The empty tab before the first
// chart has NotStarted; a loaded chart has Connected.
TEST_F(ExplorerChartTest, TheStatusLineShowsTheActiveChartsDataLink) {
  OpenWindow(100000);
  EXPECT_EQ(Window().Health().State(TLinkKind::Chart), TLinkState::NotStarted) << "the empty tab has no link";
  Window().IdleTimer().start(1);
  ASSERT_TRUE(WaitUntil([&] { return Manager().ActiveChart() && Manager().ActiveChart()->Loaded(); }));
  EXPECT_EQ(Window().Health().State(TLinkKind::Chart), TLinkState::Connected);
  const QString chart = ExplorerText(dm.Context().Resources, "LinkChart", "图表") + QStringLiteral(": ");
  EXPECT_EQ(Text("lblLink2"), chart + ExplorerText(dm.Context().Resources, "LinkConnected", "已连接"));

  // A second chart whose server is gone: its tab shows the failure, the first tab its own link.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  dm.Config->TickCenter_Port = closed.serverPort();
  closed.close();
  std::string second;
  for (const TProductItem& product : *dm.Products)
    if (!SameText(product.Symbol, Manager().ActiveChart()->Symbol()) && !SameText(product.Symbol, "USDX") &&
        !SameText(product.Symbol, "USDCNY"))
      second = product.Symbol;
  Window().RateGrid().OnSymbolNewChart(nullptr, second);
  ASSERT_EQ(Manager().count(), 2);
  EXPECT_EQ(Window().Health().State(TLinkKind::Chart), TLinkState::Unreachable);
  EXPECT_EQ(Text("lblLink2"), chart + ExplorerText(dm.Context().Resources, "LinkUnreachable", "连接失败"));
  // A failed chart link does not raise the trading banner.
  EXPECT_FALSE(Window().Health().BannerVisible()) << "charts never stop trading";
  // Going back to the first tab shows its own link again.
  Manager().setCurrentIndex(0);
  EXPECT_EQ(Window().Health().State(TLinkKind::Chart), TLinkState::Connected);
}

// MA is sound and BAD refers to a name that does not exist; chartind.dat lists both for the chart.
// MA is still drawn, and the hint line names BAD and keeps that text.
TEST_F(ExplorerChartTest, AFailingIndicatorIsNamedInTheHintLineAndStaysThere) {
  TIndicators library;
  library.AddIndicator("MA", "MA5:MA(CLOSE,5);\n")->MainWin = true;
  library.AddIndicator("BAD", "X:CLOSE+NOSUCHNAME;\n")->MainWin = false;
  ASSERT_TRUE(library.SaveLibrary(FolderPath() + "/Chart.ind"));
  std::ofstream(FolderPath() + "/chartind.dat") << "MA\nBAD\n";
  TfrmStockChart& chart = FirstChart();
  EXPECT_GT(chart.Chart->BarCount(), 0);
  // The series is looked up as "ma5" although the formula names it MA5.
  ASSERT_NE(chart.Chart->Pane(0).Formula().FindSeries("ma5"), nullptr) << "the sound indicator is drawn";
  const QString reason = Text("lblChartKHint");
  EXPECT_TRUE(reason.startsWith(QStringLiteral("BAD: "))) << reason.toStdString();

  // Neither the bar under the mouse, nor a quote, nor a repaint takes the reason away.
  Manager().OnSymbolShowKLineEvent(&chart, chart.Symbol(), 1.5, 2.5, 0.5, 2.0, QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
  Window().HandleQuote(Quote(chart.Symbol(), 1.5, 1.6));
  chart.Chart->grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(Text("lblChartKHint"), reason);
}

// Damaged files of the last run never keep the terminal from opening the first chart.
TEST_F(ExplorerChartTest, DamagedChartFilesStillOpenTheFirstChart) {
  const std::string layout = FolderPath() + "/user.cfg";
  const std::string first = dm.Products->Items(0)->Symbol;
  // A fixed 3000-byte pattern that includes zero bytes, used as unreadable content.
  std::string binary(3000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37 % 256);
  // One damaged file per case: a cut-off and a binary Chart.ind, binary chartind.dat, charts.cfg
  // and drawing files. Also a text charts.cfg with a negative active index and an unknown product.
  // In each case the first product's chart opens with bars.
  const struct {
    std::string File;
    std::string Content;
    const char* Hint;  // the start of the hint line, "" when it stays empty
  } cases[] = {
      {"Chart.ind", "<StyleSheets><ChartIndicators><TIndicator><SName>MA", "Chart.ind: "},
      {"Chart.ind", binary, "Chart.ind: "},
      {"chartind.dat", binary, ""},
      {"charts.cfg", binary, ""},
      {"charts.cfg", "VorantChartWorkspace 1\ntab\t" + first + "\t7\t30\nactive\t-5\ntab\tNOSUCH\t30\t30\n", ""},
      {"charts/" + UpperCase(first) + "_30.drw", binary, "画线未能恢复: "},
  };
  for (const auto& c : cases) {
    const std::string path = FolderPath() + "/" + c.File;
    // The drawing case lives in a charts/ subfolder, which must exist before writing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << c.Content;
    TfrmStockChart& chart = FirstChart(layout);
    EXPECT_EQ(chart.Symbol(), first) << c.File;
    EXPECT_GT(chart.Chart->BarCount(), 0) << c.File;
    const std::string hint = Text("lblChartKHint").toStdString();
    // An empty Hint means the hint line must stay blank; otherwise it must begin with Hint.
    if (*c.Hint == 0)
      EXPECT_EQ(hint, "") << c.File;
    else
      EXPECT_EQ(hint.rfind(c.Hint, 0), 0u) << c.File << ": " << hint;
    CloseWindow();
    // The case's file, the charts.cfg and charts folder are removed so the next case starts from
    // no saved layout.
    std::filesystem::remove(path);
    std::filesystem::remove(FolderPath() + "/charts.cfg");
    std::filesystem::remove_all(FolderPath() + "/charts");
  }
}

// Before the idle tick only the empty tab exists. Period, zoom, drawing and bar-style actions
// neither open a chart nor load bars.
TEST_F(ExplorerChartTest, BeforeTheFirstChartTheChartActionsDoNothing) {
  OpenWindow(100000);
  ASSERT_EQ(Manager().count(), 1);
  for (const char* name : {"actChart_period_D1", "actChart_Zoomin", "actChart_LineTrend", "actChart_StockBar2"})
    Window().Action(name)->trigger();
  EXPECT_EQ(Manager().count(), 1);
  EXPECT_TRUE(Manager().ActiveChart()->Symbol().empty());
  EXPECT_EQ(Manager().ActiveChart()->Chart->BarCount(), 0);
  EXPECT_TRUE(Text("btnSell").isEmpty()) << "the buttons keep their design texts";
}

}  // namespace
