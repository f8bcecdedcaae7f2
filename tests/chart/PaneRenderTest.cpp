// The drawing of a pane: colours at chosen pixels and the bounding boxes of what is drawn,
// never whole golden images.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>

#include "chart/UChartPane.h"
#include "chart/UPanePainter.h"
#include "core/UGbk.h"

namespace {

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kYellow(255, 255, 0), kWhite(255, 255, 255);

int CountOf(const QImage& image, const QColor& color, const QRect& area) {
  int count = 0;
  const QRect clipped = area.intersected(image.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x) count += image.pixelColor(x, y) == color;
  return count;
}

// Bounds of the pixels of a colour; `near` also takes the darker shades of smoothed text.
QRect BoundsOf(const QImage& image, const QColor& color, bool near = false) {
  // A default QRect is null, and uniting a null rect with another gives the other, so the result
  // stays empty when no pixel matches and otherwise grows to the smallest box around every match.
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      bool match = c == color;
      // Near matching skips pixels of value 60 or less and scales the wanted colour to the pixel's
      // brightness, then allows 25 per channel. For example, red (255,0,0) against a pixel
      // (128,10,5) gives f = 128/255 ≈ 0.50, and the channels differ by 0, 10 and 5, so the pixel
      // counts.
      if (near && !match && c.value() > 60) {
        const double f = static_cast<double>(c.value()) / color.value();
        match = std::abs(c.red() - color.red() * f) < 25 && std::abs(c.green() - color.green() * f) < 25 &&
                std::abs(c.blue() - color.blue() * f) < 25;
      }
      if (match) bounds |= QRect(x, y, 1, 1);
    }
  return bounds;
}

// Thirty bars; closes run 10 … 15 in waves, even bars rise and odd bars fall.
class PaneFixture : public ::testing::Test {
 protected:
  // Every test of the fixture starts from the same thirty bars on a fresh pane.
  void SetUp() override { Feed(pane, 30); }

  // The columns are filled in the order of `names` below, index by index. Bar 0 has close 10, open
  // 9.5, high 10.25 and low 9.25. Bar 5 has close 15, open 15.5, high 15.75 and low 14.75. These
  // are the extremes that the price-pane scale case expects.
  static void Feed(TChartPane& target, int count) {
    std::vector<double> columns[6];
    for (int i = 0; i < count; ++i) {
      const double close = 10 + i % 6;
      const double open = i % 2 == 0 ? close - 0.5 : close + 0.5;
      columns[0].push_back(20240101 + i);
      columns[1].push_back(0);
      columns[2].push_back(open);
      columns[3].push_back(std::max(open, close) + 0.25);
      columns[4].push_back(std::min(open, close) - 0.25);
      columns[5].push_back(close);
    }
    const char* names[] = {"date", "time", "open", "high", "low", "close"};
    for (int k = 0; k < 6; ++k) target.Formula().SetSeries(names[k], columns[k].data(), count);
  }

  // The image is filled black so that colour counts and bounds see only what the pane drew, and
  // white shows where the cursor inverts black.
  QImage Paint(int cursorRow = kNoCursorRow, int cursorColumn = -1) {
    QImage image(400, 240, QImage::Format_RGB32);
    image.fill(Qt::black);
    pane.Paint(image, 0, cursorRow, cursorColumn, 6);
    return image;
  }

  TChartPane pane;
};

// The expected tops add 0.5 % to the highest value and the bottoms take the lowest value
// unchanged. For X:C that gives 15 × 1.005 = 15.075 over 10. For C-20 the closes span -10 to -5,
// and the expected top is -5 × 1.005 = -5.025.
TEST_F(PaneFixture, ScaleTakesSeriesButNotConstantsAndKnowsStickAndZeroPanes) {
  const struct {
    const char* Program;
    bool Main;
    double Top, Bottom;
  } cases[] = {
      {"X:C;", false, 15 * 1.005, 10},
      {"X:C;\nY:80;", false, 15 * 1.005, 10},  // a constant level takes no part
      {"X:C*0;", false, 0, -0.001},            // an all-zero pane
      // A stick pane starts at 0, which then becomes the small negative bottom of zero panes.
      {"X:C,STICK,COLORRED;", false, 15 * 1.005, -0.001},
      {"X:C-20;", false, -5 * 1.005, -10},
      {"M:MA(C,3);", true, 15.75 * 1.005, 9.25},  // the price bars count in the price pane
  };
  for (const auto& c : cases) {
    // MainPane is set before Compile and Paint, because the price bars join the scale only in the
    // price pane.
    pane.Settings.MainPane = c.Main;
    ASSERT_TRUE(pane.Compile(c.Program)) << c.Program;
    // The scale is read after a Paint, since the test gets the values back only from a painted
    // pane.
    Paint();
    EXPECT_NEAR(pane.ScaleTop(), c.Top, 1e-4) << c.Program;
    EXPECT_NEAR(pane.ScaleBottom(), c.Bottom, 1e-4) << c.Program;
  }
}

TEST_F(PaneFixture, EveryDrawingListKindDrawsInItsColours) {
  const struct {
    const char* Program;
    std::vector<QColor> Colors;
  } cases[] = {
      {"COLORSTICK(C-12,COLORRED,COLORGREEN);", {kRed, kGreen, kWhite}},
      {"STICKLINE(C,O,COLORYELLOW,COLORMAGENTA);", {kYellow, QColor(255, 0, 255)}},
      {"DRAWKLINE(H,L,O,C);", {kRed, QColor(0, 201, 0)}},
      {"VOLSTICK(C,O,C,COLORYELLOW,COLORCYAN);", {kYellow, QColor(0, 255, 255)}},
      {"PARTLINE(C,COLORRED,COLORGREEN);", {kRed, kGreen}},
      {"PLOYLINE(C>O,C);", {kWhite}},
      {"DRAWICON(C>O,C,1);", {kRed}},
      {"TWR(C);", {kRed, kGreen}},
      {"BTX(C);", {QColor(0xF7, 0x21, 0x02)}},
      {"X:C,COLORYELLOW;", {kYellow}},
  };
  // Each Compile replaces the previous program on the same pane, so each case is counted on its
  // own drawing only.
  for (const auto& c : cases) {
    ASSERT_TRUE(pane.Compile(c.Program)) << c.Program;
    const QImage image = Paint();
    const QRect plot = pane.PlotRect();
    // More than three pixels of each listed colour inside the plot must show, which checks the
    // colours and not the shapes.
    for (const QColor& color : c.Colors)
      EXPECT_GT(CountOf(image, color, plot), 3) << c.Program << " " << color.name().toStdString();
  }
  // A text stands at the bars where the condition holds.
  ASSERT_TRUE(pane.Compile("DRAWTEXT(C>O,C,'UP');"));
  const QImage texts = Paint();
  int lit = 0;
  // Close > open holds on the 15 even bars, so the text pixels, lighter than 128, are counted
  // across the plot rows.
  for (int y = pane.PlotRect().top(); y < pane.PlotRect().bottom(); ++y)
    for (int x = 0; x < pane.PlotRect().right(); ++x) lit += texts.pixelColor(x, y).lightness() > 128;
  EXPECT_GT(lit, 30);
}

TEST_F(PaneFixture, TitleRowShowsTheValuesInTheLineColours) {
  ASSERT_TRUE(pane.Compile("X:C,COLORRED;\nY:O,COLORYELLOW;"));
  pane.Formula().TechName = "abc";
  QImage image = Paint();
  // The title row runs from the top of the image to the row above the plot.
  const QRect titleRow(0, 0, pane.PlotRect().right(), pane.PlotRect().top() - 1);
  // Near matching is used because the title text is smoothed and its edges are darker shades of
  // the line colour.
  const QRect red = BoundsOf(image.copy(titleRow), kRed, true);
  const QRect yellow = BoundsOf(image.copy(titleRow), kYellow, true);
  ASSERT_FALSE(red.isEmpty());
  ASSERT_FALSE(yellow.isEmpty());
  // X's value must end left of where Y's value starts, in the order of the program's lines.
  EXPECT_LT(red.right(), yellow.left());
  // With the cursor shown over the first bar the values are those of that bar.
  pane.Settings.ShowCursor = true;
  // Row 100 and column 2 fall on bar 0, whose close is 10, while the plain title shows the last
  // bar, bar 29, whose close is 10 + 29 % 6 = 15. That is why the title pixels must differ.
  const QImage atCursor = Paint(100, 2);
  EXPECT_EQ(pane.CursorBar(), 0);
  EXPECT_NE(atCursor.copy(titleRow), image.copy(titleRow));

  TGS& gs = pane.Formula();
  gs.Name = "EURUSD";
  // The name fields hold GBK bytes, so the period name is converted in, and the title is converted
  // back to UTF-8 for comparison.
  gs.PeriodName = Utf8ToGbk("日线");
  gs.TechName = "MA";
  pane.Settings.AdjustMode = 1;
  // With AdjustMode 1 the title carries the period name and a suffix in brackets.
  EXPECT_EQ(GbkToUtf8(PaneTitle(gs, pane.Settings)), "EURUSD(日线.后复权) MA ");
  pane.Settings.AdjustMode = 2;
  pane.Settings.Intraday = true;
  // After both AdjustMode 2 and Intraday are set, only the symbol and the indicator name remain.
  EXPECT_EQ(GbkToUtf8(PaneTitle(gs, pane.Settings)), "EURUSD MA ");
}

// Title values keep three digits where the axis steps would round them away.
TEST(PaneTitleValue, KeepsThreeDigitsOfSmallValues) {
  const struct {
    double value;
    int axisDecimals;
    const char* text;
  } cases[] = {
      {-0.000234, 3, "-0.000234"},  // a currency's MACD on an axis of 0.001 steps
      {1.08401, 4, "1.0840"},       // a price keeps its axis decimals
      {58.391, 2, "58.39"},
      {0.0, 3, "0.000"},
      {123456.0, 0, "123456"},
      {1e-12, 3, "0.00000000"},      // no endless decimals
      {std::nan(""), 2, "0.00"},
  };
  // -0.000234 needs six decimals to show three digits. 1e-12 stops at eight decimals. NaN is
  // printed as zero with the axis decimals.
  for (const auto& c : cases) EXPECT_EQ(TitleValueText(c.value, c.axisDecimals), c.text) << c.value;
}

TEST_F(PaneFixture, StoredDrawingsByTool) {
  // Both lines are black on the black background, so they only fix the scale, and any pixel in the
  // ink colour comes from the stored drawing.
  ASSERT_TRUE(pane.Compile("X:C*0+12,COLORBLACK;\nY:C,COLORBLACK;"));
  // Painting once first sets PlotRect, which the checks below measure against.
  Paint();
  const QRect plot = pane.PlotRect();
  const QColor ink(10, 200, 90);
  // Each call clears the pane's drawings, adds one line, paints, and returns the bounds of the ink
  // colour. Tool 24, the text case, is matched near because its glyphs are smoothed.
  auto drawing = [&](int tool, int bar1, float price1, int bar2, float price2) {
    XXLine line;
    line.ToolType = tool;
    // The ink (10,200,90) is Color's bytes taken from the low byte up: 0x0A, 0xC8, 0x5A.
    line.Color = 0x5AC80A;
    line.Text = "T";
    line.Bars[0] = bar1;
    line.Bars[1] = bar2;
    line.Prices[0] = price1;
    line.Prices[1] = price2;
    pane.ClearDrawings();
    pane.AddDrawing(line);
    return BoundsOf(Paint(), ink, tool == 24);
  };
  // A trend line from price 11 at bar 5 to 13 at bar 10 must reach both the top and the bottom of
  // the plot.
  const QRect trend = drawing(2, 5, 11, 10, 13);
  EXPECT_LE(trend.top(), plot.top() + 1);
  EXPECT_GE(trend.bottom(), plot.bottom() - 2);
  EXPECT_TRUE(drawing(2, 5, 12, 10, 12).isEmpty());   // horizontal: not drawn
  EXPECT_TRUE(drawing(20, 10, 11, 5, 13).isEmpty());  // Gann fan with P2 left of P1
  // Speed lines with P2 left of P1 draw nothing either.
  EXPECT_TRUE(drawing(19, 10, 11, 5, 13).isEmpty());
  const QRect gann = drawing(20, 5, 11, 10, 13);
  EXPECT_GE(gann.right(), plot.right() - 1);
  EXPECT_LE(gann.top(), plot.top() + 1);
  // Speed lines rise steeply here: they end at the top edge.
  EXPECT_LE(drawing(19, 5, 11, 10, 13).top(), plot.top() + 1);
  // Tools 10 and 11 must span the whole plot width and reach at least as high as price 13, where
  // smaller y is higher.
  for (int tool : {10, 11}) {
    const QRect levels = drawing(tool, 5, 11, 10, 13);
    EXPECT_LE(levels.left(), plot.left() + 1) << tool;
    EXPECT_GE(levels.right(), plot.right() - 1) << tool;
    EXPECT_LE(levels.top(), pane.YOfValue(13)) << tool;
  }
  const QRect fibonacci = drawing(17, 5, 11, 3, 13);
  EXPECT_LE(fibonacci.top(), plot.top() + 1);
  EXPECT_GE(fibonacci.bottom(), plot.bottom() - 1);
  EXPECT_GT(fibonacci.width(), 6 * 12);  // lines at bars 3, 4, 5, 7, 10, 15, …
  const QRect arc = drawing(7, 5, 11, 10, 13);
  EXPECT_FALSE(arc.isEmpty());
  // The text stands within 8 pixels of the x of its anchor bar 5.
  const QRect text = drawing(24, 5, 12, 0, 0);
  EXPECT_FALSE(text.isEmpty());
  EXPECT_NEAR(text.left(), pane.XOfBar(5), 8);
}

TEST_F(PaneFixture, CursorReportsItsBarAndValueInChartCoordinates) {
  ASSERT_TRUE(pane.Compile("X:C;"));
  // Origin moves the pane 100 pixels down in chart coordinates, while cursor rows and columns stay
  // image coordinates.
  pane.Origin = QPoint(0, 100);
  pane.Settings.ShowCursor = true;
  const QImage image = Paint(60, 100);
  EXPECT_GT(pane.PlotRect().top(), 100);
  EXPECT_LT(pane.PlotRect().top(), 130);
  // Image row 60 plus the origin's 100 gives chart y 160.
  EXPECT_NEAR(pane.CursorValue(), pane.ValueAtY(160), 1e-3);
  EXPECT_EQ(pane.CursorBar(), pane.BarAtX(100));
  EXPECT_EQ(pane.BarAtX(pane.XOfBar(7)), 7);
  EXPECT_NEAR(pane.ValueAtY(pane.YOfValue(12.5)), 12.5, 0.05);
  EXPECT_EQ(image.pixelColor(100, 150), kWhite);  // the vertical line, complement of black
  EXPECT_EQ(image.pixelColor(40, 60), kWhite);    // the horizontal line

  const QImage keyboard = Paint(kKeyboardCursorRow, 3);
  EXPECT_EQ(pane.CursorBar(), 3);
  // Subtracting the origin's 100 turns the chart y of the plot top into an image row. The pixel 5
  // rows below it and 3 columns right of bar 3 lies on the keyboard cursor's vertical line.
  EXPECT_EQ(keyboard.pixelColor(pane.XOfBar(3) + 3, pane.PlotRect().top() - 100 + 5), kWhite);
  // Without a cursor row in the plot there is no value.
  Paint(kNoCursorRow, -1);
  EXPECT_EQ(pane.CursorValue(), kEmptyValue);
}

TEST_F(PaneFixture, AxisLabelsKeepTheirSignAndLeaveRoomForTheLastPrice) {
  // Each label reads the value at its height, minus sign included.
  for (const char* program : {"X:C-20;", "X:C-12.5;", "X:C;"}) {
    ASSERT_TRUE(pane.Compile(program));
    Paint();
    // `pixel` is the value one pixel spans. For X:C it is (15.075 − 10) / plot height, so each
    // label may be off by 16 pixels' worth.
    const double pixel = (pane.ScaleTop() - pane.ScaleBottom()) / pane.PlotRect().height();
    ASSERT_GE(pane.AxisLabels().size(), 3u) << program;
    for (const TAxisLabel& label : pane.AxisLabels()) {
      bool number = false;
      const double value = label.Text.toDouble(&number);
      ASSERT_TRUE(number) << program << ": " << label.Text.toStdString();
      // Labels sit 6 pixels above their boundary and may be pushed inside the pane.
      const double at = pane.ValueAtY(label.Box.center().y() + 6);
      EXPECT_NEAR(value, at, 16 * pixel) << program << ": " << label.Text.toStdString();
    }
  }

  // The price pane's last close is boxed beside the axis; no label hides under the box.
  pane.Settings.MainPane = true;
  pane.Settings.Digits = 2;
  ASSERT_TRUE(pane.Compile("M:MA(C,3);"));
  // At each height the last close, 15 on bar 29, is boxed at its own y within 2 pixels, and every
  // label must stay clear of that box.
  for (const int height : {240, 200, 160, 120}) {
    QImage image(400, height, QImage::Format_RGB32);
    pane.Paint(image, 0, kNoCursorRow, -1, 6);
    const QRect marker = pane.CloseMarkerBox();
    ASSERT_FALSE(marker.isEmpty()) << height;
    EXPECT_NEAR(pane.YOfValue(15), marker.center().y(), 2) << height;
    for (const TAxisLabel& label : pane.AxisLabels())
      EXPECT_FALSE(label.Box.intersects(marker)) << height << ": " << label.Text.toStdString();
  }
}

TEST_F(PaneFixture, MessagesOfAPaintAreQueuedOncePerProgramAndKeptInTheHint) {
  ASSERT_TRUE(pane.Compile("DRAWTEXT(C>O,NOSUCH,'X');"));
  Paint();
  // Painting twice still queues the message once.
  Paint();
  const std::vector<std::string> messages = pane.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(GbkToUtf8(messages[0]), "变量名: nosuch 没有定义!");
  // The message is kept as the pane's hint, so it stays readable after the queue is taken.
  EXPECT_EQ(pane.Hint(), messages[0]);
  Paint();
  // A further paint of the same program queues nothing.
  EXPECT_TRUE(pane.TakeMessages().empty());
  // A new program may say it again.
  ASSERT_TRUE(pane.Compile("DRAWICON(C>O,NOSUCH,1);"));
  Paint();
  EXPECT_EQ(pane.TakeMessages().size(), 1u);
}

TEST_F(PaneFixture, AntialiasingOnlyWithHighQuality) {
  ASSERT_TRUE(pane.Compile("X:C,COLORRED;"));
  // The lambda counts pixels that are shades of red only, with red strictly between 0 and 255 and
  // no green or blue, inside the plot and off its border lines. Such shades come only from
  // smoothing.
  auto shades = [&] {
    const QImage image = Paint();
    int mixed = 0;
    const QRect plot = pane.PlotRect();
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
      for (int x = plot.left() + 1; x < plot.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        mixed += c.red() > 0 && c.red() < 255 && c.green() == 0 && c.blue() == 0;
      }
    return mixed;
  };
  EXPECT_EQ(shades(), 0);
  pane.Settings.HighQuality = true;
  EXPECT_GT(shades(), 10);
}

TEST_F(PaneFixture, HighLowLabelsAndDateAxis) {
  ASSERT_TRUE(pane.Compile("M:MA(C,3);"));
  pane.Settings.MainPane = true;
  pane.Settings.ShowDateAxis = true;
  pane.Settings.PeriodCode = 7;
  const QImage plain = Paint();
  pane.Settings.ShowHighLow = true;
  const QImage labelled = Paint();
  // The high and low labels must add more than 20 white pixels.
  EXPECT_GT(CountOf(labelled, kWhite, pane.PlotRect()), CountOf(plain, kWhite, pane.PlotRect()) + 20);
  // Date labels in the frame colour below the plot.
  const QRect dateRow(0, pane.PlotRect().bottom() + 2, pane.PlotRect().right(), 16);
  int frame = 0;
  // Rows stop before 239 so that reads stay inside the 240-row image.
  for (int y = dateRow.top(); y < std::min(dateRow.bottom(), 239); ++y)
    for (int x = 0; x < dateRow.right(); ++x) frame += labelled.pixelColor(x, y).red() > 60 && labelled.pixelColor(x, y).blue() == 0 && labelled.pixelColor(x, y).green() == 0;
  EXPECT_GT(frame, 10);
}

TEST(PaneEdgeCases, AbsurdDataAndSizesDrawWithoutFaults) {
  const double huge = 1e300, inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<double>> closes = {
      {}, {5.0}, {3, 3, 3, 3}, {huge, -huge, huge}, {1e308, -1e308}, {inf, 1, kEmptyValue}, {0, 0, 0}};
  for (const auto& values : closes) {
    for (bool main : {false, true}) {
      TChartPane pane;
      pane.Settings.MainPane = main;
      pane.Settings.ShowDateAxis = true;
      pane.Settings.ShowLeftAxis = true;
      pane.Settings.ShowHighLow = true;
      const int n = static_cast<int>(values.size());
      std::vector<double> dates(values.size(), 20240101);
      // Open, high, low and close all get the same values, and every bar the same date.
      for (const char* name : {"open", "high", "low", "close"}) pane.Formula().SetSeries(name, values.data(), n);
      pane.Formula().SetSeries("date", dates.data(), n);
      // Compile's result is not checked: only painting without faults and a finite scale are asked
      // for.
      pane.Compile("X:C;\nCOLORSTICK(C,COLORRED,COLORGREEN);\nTWR(C);\nBTX(C);");
      // The Fibonacci drawing keeps its default fields except Bars[1].
      XXLine fibonacci;
      fibonacci.ToolType = 17;
      fibonacci.Bars[1] = 1;
      pane.AddDrawing(fibonacci);
      // Sizes go down to 1×1, and widths include tiny, huge, negative and NaN. Each is painted at
      // a far or negative offset with a mouse cursor, then with the keyboard cursor.
      for (const QSize size : {QSize(400, 200), QSize(10, 10), QSize(1, 1)})
        for (double width : {6.0, 0.01, 1e9, -1.0, std::nan("")}) {
          QImage image(size, QImage::Format_RGB32);
          image.fill(Qt::black);
          pane.Paint(image, main ? 1000000 : -5, 50, 50, width);
          pane.Paint(image, 0, kKeyboardCursorRow, 2, width);
        }
      // A finite top is required for every series except the empty one.
      EXPECT_TRUE(std::isfinite(pane.ScaleTop()) || values.empty());
    }
  }
}

}  // namespace
