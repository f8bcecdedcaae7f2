/*
 * Checks the quote grid from the outside: each test starts from DemoProducts loaded into a shown
 * grid whose trade, chart and selection callbacks append to raised. Quotes go in through
 * UpdateTick, and the tests read cell texts, cell colours and grabbed viewport pixels, or simulate
 * clicks and double clicks and inspect raised. The setup order matters: titles and look come
 * first, and callbacks are assigned before LoadProducts, so the selection raised while loading is
 * recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "TestSupport.h"
#include "ViewsTestSupport.h"
#include "model/USYSResources.h"
#include "views/UQJRateGrid.h"

using namespace viewtest;

namespace {

// Column indices of the grid, as passed to DataCellText and the click helpers.
enum { kTrend = 0, kName = 1, kBid = 2, kAsk = 3, kChart = 4 };
// Rows of DemoProducts.
enum { kEURUSD = 0, kXAUUSD = 1, kUSDCNY = 2, kGBPUSD = 3 };

// One callback call; Type is only set for trade requests.
struct TRaised {
  std::string Kind;  // "trade", "chart", "selected"
  std::string Symbol;
  std::optional<TTradeType> Type;
};

class RateGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    products = DemoProducts();
    grid.ApplyLook();
    grid.LoadTitles();
    grid.resize(grid.GridWidth(), 260);
    grid.OnSymbolTrade = [this](QObject* sender, const std::string& symbol, TTradeType type) {
      EXPECT_EQ(sender, &grid);
      raised.push_back({"trade", symbol, type});
    };
    grid.OnSymbolNewChart = [this](QObject*, const std::string& symbol) { raised.push_back({"chart", symbol, {}}); };
    grid.OnSymbolSelected = [this](QObject*, const std::string& symbol) { raised.push_back({"selected", symbol, {}}); };
    grid.LoadProducts(*products);
    grid.show();
  }

  std::unique_ptr<TProducts> products;
  TQJRateGrid grid;
  std::vector<TRaised> raised;
};

}  // namespace

TEST_F(RateGridTest, RowsBeforeTheFirstQuote) {
  EXPECT_EQ(grid.DataRowCount(), 5);
  EXPECT_EQ(grid.ColumnTitle(1), QStringLiteral("商品"));
  EXPECT_EQ(grid.ColumnTitle(4), QStringLiteral("图表"));
  EXPECT_EQ(grid.DataCellText(kName, kXAUUSD), QStringLiteral("伦敦金"));
  EXPECT_EQ(grid.DataCellText(kBid, kEURUSD), QString());
  EXPECT_EQ(grid.DataCellText(kAsk, kEURUSD), QString());
  // Lookup ignores case, so "xauusd" finds the XAUUSD row, and an unknown symbol gives -1.
  EXPECT_EQ(grid.FindRow("xauusd"), kXAUUSD);
  EXPECT_EQ(grid.FindRow("NOPE"), -1);
  // Loading selects the first product.
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].Kind, "selected");
  EXPECT_EQ(raised[0].Symbol, "EURUSD");
  // No chart for USDCNY.
  EXPECT_EQ(grid.DataCellPicture(kChart, kEURUSD), QStringLiteral("chart"));
  EXPECT_EQ(grid.DataCellPicture(kChart, kUSDCNY), QString());
  // A falling triangle in the down colour until a quote says otherwise.
  const QImage image = GrabViewport(grid);
  const QRect trend = grid.visualRect(grid.Model().index(kEURUSD, kTrend));
  // Counts pixels in the trend cell near each colour: more than 10 green ones and no red one
  // before any quote.
  EXPECT_GT(CountNear(image, trend, ColorFromTColor(kColorGreen)), 10);
  EXPECT_EQ(CountNear(image, trend, ColorFromTColor(kColorRed)), 0);
  // A product that cannot be traded is grey.
  EXPECT_EQ(Foreground(grid, kName, kGBPUSD), ColorFromTColor(kColorInactiveText));
}

TEST_F(RateGridTest, AQuoteWritesPricesAndFlashesUntilTheTimerEndsIt) {
  // A short flash interval lets each WaitUntil below, with its 2000 limit, see the flash end.
  grid.SetFlashInterval(15);
  // Prices are shown with four decimals, so 1.23456 becomes "1.2346" and 1.23478 becomes "1.2348".
  grid.UpdateTick(Quote("eurusd", 1.23456, 1.23478, 1));
  EXPECT_EQ(grid.DataCellText(kBid, kEURUSD), QStringLiteral("1.2346"));
  EXPECT_EQ(grid.DataCellText(kAsk, kEURUSD), QStringLiteral("1.2348"));
  // Inverted flash: the up colour behind the grid's own background colour.
  EXPECT_EQ(Background(grid, kBid, kEURUSD), ColorFromTColor(kColorRed));
  EXPECT_EQ(Foreground(grid, kBid, kEURUSD), grid.palette().color(QPalette::Base));
  const QImage flashing = GrabViewport(grid);
  const QRect bidCell = grid.visualRect(grid.Model().index(kEURUSD, kBid));
  // At least a third of the bid cell's pixels must lie within 10 of red while flashing.
  EXPECT_GT(CountNear(flashing, bidCell, ColorFromTColor(kColorRed), 10), bidCell.width() * bidCell.height() / 3);
  // Other rows are untouched.
  EXPECT_EQ(Background(grid, kBid, kXAUUSD), ColorFromTColor(0xFBE6C8));

  ASSERT_TRUE(testsupport::WaitUntil([&] { return Background(grid, kBid, kEURUSD) == ColorFromTColor(0xFBE6C8); }, 2000));
  EXPECT_EQ(Background(grid, kAsk, kEURUSD), ColorFromTColor(0xE8E8FF));
  EXPECT_EQ(Foreground(grid, kBid, kEURUSD), ColorFromTColor(kColorRed)) << "rising stays red";
  // A rising quote leaves trend 1 for the row after the flash.
  EXPECT_EQ(grid.GetRowTrend(kEURUSD), 1);

  grid.UpdateTick(Quote("EURUSD", 1.2340, 1.2342, -1));
  EXPECT_EQ(Background(grid, kBid, kEURUSD), ColorFromTColor(kColorGreen));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Background(grid, kBid, kEURUSD) == ColorFromTColor(0xFBE6C8); }, 2000));
  EXPECT_EQ(Foreground(grid, kAsk, kEURUSD), ColorFromTColor(kColorGreen));
  const QImage falling = GrabViewport(grid);
  const QRect trend = grid.visualRect(grid.Model().index(kEURUSD, kTrend));
  EXPECT_GT(CountNear(falling, trend, ColorFromTColor(kColorGreen)), 10);

  // Unchanged (direction 0): flashes in the down colour, ended by the very next tick.
  grid.UpdateTick(Quote("EURUSD", 1.2340, 1.2342, 0));
  // Direction 0 flashes green like a fall.
  EXPECT_EQ(Background(grid, kBid, kEURUSD), ColorFromTColor(kColorGreen));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Background(grid, kBid, kEURUSD) == ColorFromTColor(0xFBE6C8); }, 2000));
}

TEST_F(RateGridTest, AbsurdAndUnknownQuotesNeitherCrashNorTouchOtherRows) {
  grid.UpdateTick(Quote("NOSUCH", 1.0, 1.1, 1));
  // Unknown symbols are ignored, so every bid cell stays empty.
  for (int row = 0; row < grid.DataRowCount(); ++row) EXPECT_EQ(grid.DataCellText(kBid, row), QString());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double Bid, Ask;
    const char* BidText;
    const char* AskText;
  } cases[] = {{0.0, 0.0, "0.00", ""}, {-5.0, -5.5, "-5.00", "-5.50"}, {nan, nan, "NAN", "NAN"}, {1e300, 1e300, nullptr, nullptr}};
  for (const auto& c : cases) {
    grid.UpdateTick(Quote("XAUUSD", c.Bid, c.Ask, 1));
    if (c.BidText != nullptr) {
      EXPECT_EQ(grid.DataCellText(kBid, kXAUUSD), QString::fromLatin1(c.BidText));
      EXPECT_EQ(grid.DataCellText(kAsk, kXAUUSD), QString::fromLatin1(c.AskText));
    } else {
      EXPECT_FALSE(grid.DataCellText(kBid, kXAUUSD).isEmpty());
    }
    (void)GrabViewport(grid);
  }
}

TEST_F(RateGridTest, DoubleClicksAskForTradesAndCharts) {
  const struct {
    int Row, Col;
    const char* Kind;  // nullptr: nothing
    std::optional<TTradeType> Type;
  } cases[] = {
      {kEURUSD, kBid, "trade", TTradeType::ttSell},  {kEURUSD, kAsk, "trade", TTradeType::ttBuy},
      {kEURUSD, kName, "trade", TTradeType::ttAll},  {kEURUSD, kChart, "chart", {}},
      {kEURUSD, kTrend, nullptr, {}},                {kUSDCNY, kChart, nullptr, {}},
      {kUSDCNY, kAsk, "trade", TTradeType::ttBuy},   {kGBPUSD, kBid, nullptr, {}},
  };
  for (const auto& c : cases) {
    raised.clear();
    // The helper takes the column before the row.
    DoubleClickCell(grid, c.Col, c.Row);
    std::vector<TRaised> actions;
    for (const TRaised& r : raised) {
      // A double click also selects its row, so selection events are dropped and only trade and
      // chart requests are compared.
      if (r.Kind != "selected") actions.push_back(r);
    }
    const std::string symbol = products->Items(c.Row)->Symbol;
    if (c.Kind == nullptr) {
      EXPECT_TRUE(actions.empty()) << symbol << " column " << c.Col;
      continue;
    }
    ASSERT_EQ(actions.size(), 1u) << symbol << " column " << c.Col;
    EXPECT_EQ(actions[0].Kind, c.Kind);
    EXPECT_EQ(actions[0].Symbol, symbol);
    EXPECT_EQ(actions[0].Type, c.Type);
  }
}

TEST_F(RateGridTest, ChangingTheRowSelectsItsSymbol) {
  raised.clear();
  ClickCell(grid, kName, kXAUUSD);
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.back().Kind, "selected");
  EXPECT_EQ(raised.back().Symbol, "XAUUSD");
  EXPECT_EQ(grid.SelectedSymbol(), "XAUUSD");
}

TEST(RateGridTitles, ComeFromTheResourceTable) {
  TSYSResources resources;
  // A resource entry for column 2 replaces its title before LoadTitles runs, while column 3 keeps
  // its built-in title.
  resources.SetRes("TQJRateGrid", "TQJRateGrid_GridTitle(2)", true, "Bid");
  TQJRateGrid grid;
  grid.Resources = &resources;
  grid.LoadTitles();
  EXPECT_EQ(grid.ColumnTitle(2), QStringLiteral("Bid"));
  EXPECT_EQ(grid.ColumnTitle(3), QStringLiteral("买价"));
}
