/*
 * Tests the rate panel, which shows one tile per product and lays the tiles out for its width. The
 * fixture builds the demo products and gives EURUSD fixed prices. It routes the panel's trade,
 * chart and selection callbacks into a list of raised events, then sizes, loads and shows the
 * panel. The tests click zones of a tile and compare the raised events. They also feed quotes
 * through the panel and read pixels of grabbed tiles to check trend colours, the olive title of a
 * product that cannot be traded, and labels taken from a resource table.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "ViewsTestSupport.h"
#include "model/USYSResources.h"
#include "views/UQJRatePanel.h"

using namespace viewtest;

namespace {

// Tiles of DemoProducts; GBPUSD cannot be traded.
enum { kEURUSD = 0, kXAUUSD = 1, kUSDCNY = 2, kGBPUSD = 3, kUSDJPY = 4 };

// One event caught from the panel's callbacks. Type is set only for trade events, so selection and
// chart events compare equal to an empty optional.
struct TRaised {
  std::string Kind;
  std::string Symbol;
  std::optional<TTradeType> Type;
};

class RatePanelTest : public ::testing::Test {
 protected:
  // The EURUSD prices are set before LoadProducts, and the quote test later expects the tile to
  // show Bid 1.08512. The 430 pixel width gives the two-column layout that the first test expects.
  void SetUp() override {
    products = DemoProducts();
    products->Items(kEURUSD)->Bid = 1.08512;
    products->Items(kEURUSD)->Ask = 1.08527;
    panel.OnSymbolTrade = [this](QObject*, const std::string& s, TTradeType t) { raised.push_back({"trade", s, t}); };
    panel.OnSymbolNewChart = [this](QObject*, const std::string& s) { raised.push_back({"chart", s, {}}); };
    panel.OnSymbolSelected = [this](QObject*, const std::string& s) { raised.push_back({"selected", s, {}}); };
    panel.resize(430, 600);
    panel.LoadProducts(*products);
    panel.show();
  }

  // Mean red minus mean green of an area: positive for the rising picture, negative for falling.
  static int RedOverGreen(const QImage& image, const QRect& area) {
    // Each pixel adds a value between -255 and 255, so the sum is kept in a long. The background
    // area used below is 6 x 10, so the sum is divided by 60 and integer division truncates toward
    // zero.
    long sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) sum += image.pixelColor(x, y).red() - image.pixelColor(x, y).green();
    }
    return static_cast<int>(sum / (area.width() * area.height()));
  }

  // Members are destroyed in reverse order of declaration, so the panel goes before the products
  // it was loaded from.
  std::unique_ptr<TProducts> products;
  TQJRatePanel panel;
  std::vector<TRaised> raised;
};

}  // namespace

TEST_F(RatePanelTest, TilesAreLaidOutForTheWidth) {
  // Tiles sit on a 199 pixel column pitch (x = 3 and 202) and a 113 pixel row pitch. USDJPY is the
  // fourth tradable product, so it lands in row 3: 3 + 3 * 113 = 342. GBPUSD is the only product
  // that cannot be traded and tops the right column.
  ASSERT_EQ(panel.TileCount(), 5);
  EXPECT_EQ(panel.SelectedSymbol(), "EURUSD");
  EXPECT_EQ(panel.FindTile("usdjpy"), kUSDJPY);
  EXPECT_EQ(panel.FindTile("NOPE"), -1);
  // Two columns: tradable products left, the others right.
  EXPECT_EQ(panel.Tile(kEURUSD).pos(), QPoint(3, 3));
  EXPECT_EQ(panel.Tile(kUSDJPY).pos(), QPoint(3, 3 + 3 * 113));
  EXPECT_EQ(panel.Tile(kGBPUSD).pos(), QPoint(202, 3));
  // Without the split, tiles fill two columns in collection order. USDCNY (index 2) starts row 1
  // on the left at y = 3 + 113 = 116, and GBPUSD (index 3) sits beside it.
  panel.SplitByTradable = false;
  panel.LayoutTiles();
  EXPECT_EQ(panel.Tile(kUSDCNY).pos(), QPoint(3, 116));
  EXPECT_EQ(panel.Tile(kGBPUSD).pos(), QPoint(202, 116));
  // One column: tradable first, the others after them.
  panel.resize(250, 600);
  EXPECT_EQ(panel.Tile(kUSDJPY).pos(), QPoint(3, 3 + 3 * 113));
  EXPECT_EQ(panel.Tile(kGBPUSD).pos(), QPoint(3, 3 + 4 * 113));
  // Three columns: collection order, row by row.
  panel.resize(640, 600);
  EXPECT_EQ(panel.Tile(kUSDCNY).pos(), QPoint(2 * 199 + 3, 3));
  EXPECT_EQ(panel.Tile(kGBPUSD).pos(), QPoint(3, 116));
}

// Zones in tile coordinates: at y = 45 the left half sells and the right half buys, (188, 10) is
// the chart box, and (50, 10) selects the product. Nothing happens at (50, 95), at USDCNY's chart
// box, or in GBPUSD's trade zone, while GBPUSD's chart box still raises a chart event.
TEST_F(RatePanelTest, ClicksOnTheZonesOfATile) {
  const struct {
    int Tile;
    QPoint At;
    const char* Kind;
    std::optional<TTradeType> Type;
  } cases[] = {
      {kEURUSD, {50, 45}, "trade", TTradeType::ttSell}, {kEURUSD, {150, 45}, "trade", TTradeType::ttBuy},
      {kEURUSD, {188, 10}, "chart", {}},                {kEURUSD, {50, 10}, "selected", {}},
      {kEURUSD, {50, 95}, nullptr, {}},                 {kUSDCNY, {188, 10}, nullptr, {}},
      {kGBPUSD, {50, 45}, nullptr, {}},                 {kGBPUSD, {188, 10}, "chart", {}},
  };
  for (const auto& c : cases) {
    // Clearing per case means each case sees only the events of its own click.
    raised.clear();
    TQJTickControl& tile = panel.Tile(c.Tile);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, c.At);
    if (c.Kind == nullptr) {
      EXPECT_TRUE(raised.empty()) << tile.Symbol() << " at " << c.At.x() << "," << c.At.y();
      continue;
    }
    ASSERT_EQ(raised.size(), 1u) << tile.Symbol() << " at " << c.At.x() << "," << c.At.y();
    EXPECT_EQ(raised[0].Kind, c.Kind);
    EXPECT_EQ(raised[0].Symbol, tile.Symbol());
    EXPECT_EQ(raised[0].Type, c.Type);
  }
  // The last case with an event is GBPUSD's chart box, so the selection ends there.
  EXPECT_EQ(panel.SelectedSymbol(), "GBPUSD") << "the chart box selects its product";
}

TEST_F(RatePanelTest, ATileShowsItsQuoteInTheTrendColours) {
  TQJTickControl& tile = panel.Tile(kEURUSD);
  EXPECT_DOUBLE_EQ(tile.Quote().Bid, 1.08512) << "bound to the product's prices";
  // The symbol is given in lower case and still reaches the EURUSD tile. Direction 1 marks a
  // rising quote.
  panel.UpdateTick(Quote("eurusd", 1.08634, 1.08651, 1, 36000 + 120 + 5));
  EXPECT_DOUBLE_EQ(tile.Quote().Bid, 1.08634);
  const QImage rising = tile.grab().toImage();
  // A small patch of tile background at (4, 22), 6 x 10 pixels, whose tint shows the trend.
  const QRect background(4, 22, 6, 10);
  EXPECT_GT(RedOverGreen(rising, background), 15);
  // Big digits in white in both halves.
  const QColor white(255, 255, 255);
  // The 98 x 37 rectangles cover the left and right halves of the tile, where the big digits are
  // drawn.
  EXPECT_GT(CountNear(rising, QRect(1, 38, 98, 37), white, 60), 30);
  EXPECT_GT(CountNear(rising, QRect(99, 38, 98, 37), white, 60), 30);

  // Direction -1 turns the background green, so red minus green goes below -10.
  panel.UpdateTick(Quote("EURUSD", 1.08601, 1.08617, -1));
  const QImage falling = tile.grab().toImage();
  EXPECT_LT(RedOverGreen(falling, background), -10);
  // A quote for a symbol without a tile changes nothing.
  panel.UpdateTick(Quote("NOSUCH", 9.0, 9.1, 1));
  EXPECT_DOUBLE_EQ(tile.Quote().Bid, 1.08601);
}

TEST_F(RatePanelTest, ATileThatCannotBeTradedHasAnOliveTitle) {
  const QImage image = panel.Tile(kGBPUSD).grab().toImage();
  // The check for the non-tradable title uses tolerance 40. The tradable tile is checked with the
  // tighter 20, so no stray near-olive pixel counts.
  EXPECT_GT(CountNear(image, QRect(1, 5, 98, 15), ColorFromTColor(kColorOlive), 40), 5);
  const QImage tradable = panel.Tile(kEURUSD).grab().toImage();
  EXPECT_EQ(CountNear(tradable, QRect(1, 5, 98, 15), ColorFromTColor(kColorOlive), 20), 0);
}

TEST(RatePanelLabels, ComeFromTheResourceTableOrTheDefaults) {
  auto products = DemoProducts();
  TSYSResources resources;
  // The table only replaces the "Bid" label of TQJRatePanel. The other label keeps its default, so
  // one region differs and the other matches.
  resources.SetRes("TQJRatePanel", "Bid", true, "Sell");
  TQJRatePanel panel;
  panel.SYSResources = &resources;
  panel.LoadProducts(*products);
  // The labels are painted: compare tiles with different label texts by their pixels.
  TQJRatePanel plain;
  plain.LoadProducts(*products);
  const QImage withTable = panel.Tile(0).grab().toImage();
  const QImage withDefaults = plain.Tile(0).grab().toImage();
  // The first region holds the left label and the second holds the right label. The text of the
  // labels is only visible in their pixels.
  EXPECT_NE(withTable.copy(QRect(11, 25, 88, 13)), withDefaults.copy(QRect(11, 25, 88, 13)));
  EXPECT_EQ(withTable.copy(QRect(115, 25, 80, 13)), withDefaults.copy(QRect(115, 25, 80, 13)));
}
