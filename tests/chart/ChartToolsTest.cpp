// The drawing tools from press to release with their previews, and the stored drawings as a
// file.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "chart/AddString.h"
#include "core/UGbk.h"

using charttest::ChartFixture;

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

// Clamps the area to the image, then counts grey pixels brighter than 40 that are not white. For
// example, (192,192,192) counts, while (30,30,30) and (192,190,192) do not. The plot's own grey
// pixels count too, so callers compare against a baseline taken beforehand.
int SilverPixels(const QImage& image, const QRect& area) {
  int count = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Antialiased figures: grey pixels of any strength.
      count += c.red() == c.green() && c.green() == c.blue() && c.red() > 40 && c != QColor(Qt::white);
    }
  return count;
}

// Fills only the type, text and the first two anchor slots; every other field keeps XXLine's
// defaults.
XXLine Line(int tool, int bar1, float price1, int bar2, float price2, const std::string& text = {}) {
  XXLine line;
  line.ToolType = tool;
  line.Bars[0] = bar1;
  line.Bars[1] = bar2;
  line.Prices[0] = price1;
  line.Prices[1] = price2;
  line.Text = text;
  return line;
}

}  // namespace

TEST(ChartTools, EveryToolStoresItsFigureFromPressToRelease) {
  ChartFixture f(400);
  f.chart->SetTechWindows(1);
  f.Shot();
  // The earlier Shot lays out the panes, so PlotRect here matches what the mouse will hit.
  const QRect plot = f.chart->Pane(0).PlotRect();
  const QPoint p1(plot.left() + 200, plot.top() + 150), p2(plot.left() + 420, plot.top() + 60);
  for (int tool : {2, 7, 10, 11, 17, 19, 20}) {
    // Clearing first keeps the stored figure at index 0 and makes the baseline a plot with no
    // drawings.
    f.chart->ClearDrawings();
    const int before = SilverPixels(f.Shot(), plot);
    f.chart->BeginDrawing(tool, kColorSilver);
    ASSERT_TRUE(f.chart->DrawingMode());
    f.Press(p1);
    f.Move(p2);
    // The preview shows while the mouse moves.
    EXPECT_GT(SilverPixels(f.Shot(), plot), before + 20) << tool;
    // Nothing is stored while the mouse is still held.
    EXPECT_TRUE(f.chart->Pane(0).Drawings.empty()) << tool;
    f.Release(p2);
    EXPECT_FALSE(f.chart->DrawingMode()) << tool;
    ASSERT_EQ(f.chart->Pane(0).Drawings.size(), 1u) << tool;
    const XXLine& line = f.chart->Pane(0).Drawings[0];
    EXPECT_EQ(line.ToolType, tool);
    EXPECT_EQ(line.Color, kColorSilver);
    EXPECT_EQ(line.PenWidth, 1);
    // The bar comes from the pixel offset divided by the scale, plus the left bar. For example,
    // with a scale of 5 and a left bar of 100, the 200-pixel offset gives bar 140.
    EXPECT_EQ(line.Bars[0], (p1.x() - plot.left()) / f.chart->Scale() + f.chart->LeftBar()) << tool;
    EXPECT_EQ(line.Bars[1], (p2.x() - plot.left()) / f.chart->Scale() + f.chart->LeftBar()) << tool;
    EXPECT_NEAR(line.Prices[0], f.chart->Pane(0).ValueAtY(p1.y()), 1e-3) << tool;
    EXPECT_NEAR(line.Prices[1], f.chart->Pane(0).ValueAtY(p2.y()), 1e-3) << tool;
    EXPECT_GT(SilverPixels(f.Shot(), plot), before + 20) << tool;
  }
}

TEST(ChartTools, PressAndReleaseInAnIndicatorPaneStoreAFigureThereAtOnce) {
  ChartFixture f(400);
  f.chart->SetTechWindows(2);
  f.chart->Pane(1).Compile("X:MA(C,5);");
  f.Shot();
  const QRect plot = f.chart->Pane(1).PlotRect();
  const QPoint at = plot.center();
  // Colour 0 is passed here and checked below against the line colour.
  f.chart->BeginDrawing(2, 0);
  f.Press(at);
  // In this pane the press alone arms the figure, and the release stores it at once without any
  // move.
  EXPECT_TRUE(f.chart->DrawingMode());  // the press alone places nothing there
  f.Release(at);
  EXPECT_FALSE(f.chart->DrawingMode());
  ASSERT_EQ(f.chart->Pane(1).Drawings.size(), 1u);
  EXPECT_TRUE(f.chart->Pane(0).Drawings.empty());
  const XXLine& line = f.chart->Pane(1).Drawings[0];
  EXPECT_EQ(line.Color, f.chart->LineColor());  // colour 0 takes the line colour
  EXPECT_EQ(line.Bars[0], (at.x() - plot.left()) / f.chart->Scale() + f.chart->LeftBar());
  // The second point is the chart's corner (0, 0).
  EXPECT_EQ(line.Bars[1], (0 - plot.left()) / f.chart->Scale() + f.chart->LeftBar());
  EXPECT_NEAR(line.Prices[1], f.chart->Pane(1).ValueAtY(0), 1e-3);
  f.Shot();
}

TEST(ChartTools, DegenerateAndStrayGesturesAreHandled) {
  ChartFixture f(400);
  f.chart->SetTechWindows(1);
  f.Shot();
  const QRect plot = f.chart->Pane(0).PlotRect();
  // Two coinciding points: stored, drawn as nothing, no crash.
  for (int tool : {2, 7, 10, 11, 17, 19, 20}) {
    f.chart->BeginDrawing(tool, kColorSilver);
    f.Press(plot.center());
    f.Release(plot.center());
    f.Shot();
  }
  EXPECT_EQ(f.chart->Pane(0).Drawings.size(), 7u);
  // A drag that leaves the chart ends inside the plot: the mouse is held to it.
  f.chart->ClearDrawings();
  f.chart->BeginDrawing(19, kColorSilver);
  f.Press(plot.center());
  f.Move(QPoint(100000, -100000));
  f.Shot();
  f.Release(QPoint(100000, -100000));
  ASSERT_EQ(f.chart->Pane(0).Drawings.size(), 1u);
  const XXLine& line = f.chart->Pane(0).Drawings[0];
  // The far-right, far-up release is clamped to the plot's right and top edges, so the anchor is
  // the bar at the right edge and the value at the top.
  EXPECT_EQ(line.Bars[1], (plot.right() - plot.left()) / f.chart->Scale() + f.chart->LeftBar());
  EXPECT_NEAR(line.Prices[1], f.chart->Pane(0).ValueAtY(plot.top()), 1e-3);
  // Escape puts the tool away; unknown tool numbers arm nothing.
  f.chart->BeginDrawing(2, 0);
  f.Key(Qt::Key_Escape);
  EXPECT_FALSE(f.chart->DrawingMode());
  // Each listed number, including negative ones, must leave drawing mode off.
  for (int tool : {0, 1, 3, 25, -7}) {
    f.chart->BeginDrawing(tool, 0);
    EXPECT_FALSE(f.chart->DrawingMode()) << tool;
  }
  // A press in the bottom strip with more than one pane places nothing.
  f.chart->SetTechWindows(3);
  f.Shot();
  f.chart->BeginDrawing(2, 0);
  f.Press(QPoint(100, f.chart->height() - 5));
  f.Release(QPoint(100, f.chart->height() - 5));
  // Drawing mode stays armed and the count stays at 1, the figure left from the drag above.
  EXPECT_TRUE(f.chart->DrawingMode());
  EXPECT_EQ(f.chart->Pane(0).Drawings.size(), 1u);
}

TEST(ChartTools, TheTextToolAsksForItsTextAndCancelStoresNothing) {
  ChartFixture f(400);
  f.chart->SetTechWindows(1);
  f.Shot();
  const QPoint at = f.chart->Pane(0).PlotRect().center();
  // Through the dialog itself.
  charttest::OnNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TAddStr*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加文字"));
    // The size box starts at 8, and the text, size 12 and colour chosen here must all reach the
    // stored figure.
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("8"));
    dialog->Memo1->setPlainText(QStringLiteral("突破"));
    dialog->Edit1->setValue(12);
    dialog->SetColor(0x00FFFF);
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("btnOK")), Qt::LeftButton);
  });
  f.chart->BeginDrawing(24, kColorSilver);
  f.Press(at);
  f.Release(at);
  ASSERT_EQ(f.chart->Pane(0).Drawings.size(), 1u);
  const XXLine& text = f.chart->Pane(0).Drawings[0];
  // The text is stored as GBK bytes, so it is converted back to compare.
  EXPECT_EQ(GbkToUtf8(text.Text), "突破");
  EXPECT_EQ(text.FontSize, 12);
  EXPECT_EQ(text.Color, 0x00FFFFu);
  // Cancelled or empty: nothing is stored.
  for (bool accept : {false, true}) {
    f.chart->OnAskText = [accept](TGP*, std::string& t, TColor&, int&) {
      t.clear();
      return accept;
    };
    f.chart->BeginDrawing(24, 0);
    f.Press(at);
    f.Release(at);
    EXPECT_EQ(f.chart->Pane(0).Drawings.size(), 1u);
    EXPECT_FALSE(f.chart->DrawingMode());
  }
}

TEST(ChartDrawingsFile, DrawingsRoundTripThroughTheirFile) {
  ChartFixture f(100);
  f.chart->Pane(0).AddDrawing(Line(2, 10, 101.5f, 40, 99.25f));
  // The text holds a tab, a literal backslash-n and a real newline, which the file format has to
  // escape and restore unchanged.
  f.chart->Pane(0).AddDrawing(Line(24, 12, 100.0f, 0, 0.0f, Utf8ToGbk("多行\t文字\\n\n第二行")));
  // Pane 2 gets a negative bar and extreme float prices, and the exact float comparison below
  // requires them to survive the text form bit for bit.
  f.chart->Pane(2).AddDrawing(Line(17, -3, -1.0e-7f, 90, 3.0e30f));
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("drawings.txt")).toStdString();
  std::string error;
  ASSERT_TRUE(f.chart->SaveDrawings(path, error)) << error;
  ChartFixture g(100);
  ASSERT_TRUE(g.chart->LoadDrawings(path, error)) << error;
  for (int pane = 0; pane < TGP::kPaneCount; ++pane) {
    const auto& a = f.chart->Pane(pane).Drawings;
    const auto& b = g.chart->Pane(pane).Drawings;
    ASSERT_EQ(a.size(), b.size()) << pane;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].ToolType, b[i].ToolType);
      EXPECT_EQ(a[i].Text, b[i].Text);
      EXPECT_EQ(a[i].Color, b[i].Color);
      EXPECT_EQ(a[i].FontSize, b[i].FontSize);
      // All three anchor slots are compared, including the third, which Line leaves at its
      // default.
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a[i].Bars[k], b[i].Bars[k]);
        EXPECT_EQ(a[i].Prices[k], b[i].Prices[k]);
      }
    }
  }
  // Painting the second chart checks that loaded drawings render.
  g.Shot();
}

TEST(ChartDrawingsFile, BadFilesAreRefusedWithAReasonAndChangeNothing) {
  const std::string head = "VorantChartDrawings 1\n";
  // A valid record of 13 tab-separated fields, the last two empty; the cases below each spoil one
  // part of it.
  const std::string good = "2\t12632256\t0\t1\t8\t1\t2\t0\t1.5\t2.5\t0\t\t\n";
  const struct {
    std::string Text;
    const char* Reason;
  } cases[] = {
      {"", "not a chart drawings file"},
      {"<xml/>\n", "not a chart drawings file"},
      {head + good, "drawing before any pane"},
      {head + "pane\t10\n" + good, "bad pane number"},
      {head + "pane\t0\n2\t1\t0\t1\t8\t1\t2\t0\t1.5\n", "13 fields"},
      {head + "pane\t0\n99\t1\t0\t1\t8\t1\t2\t0\t1\t2\t0\t\t\n", "field 1"},
      {head + "pane\t0\n2\t1\t0\t1\t8\t1\t2\t0\tnan\t2\t0\t\t\n", "price"},
      {head + "pane\t0\n2\t1\t0\t1\t8\t1\t2\t0\t1\t2\t0\t\tbad\\q\n", "bad text"},
      {head + "pane\t0\n2\t1\t0\t1\t8\t99999999999\t2\t0\t1\t2\t0\t\t\n", "field 6"},
  };
  ChartFixture f(50);
  f.chart->Pane(0).AddDrawing(Line(2, 1, 1, 2, 2));
  // Each refusal must leave the one existing drawing in place, so parsing must finish before
  // anything is replaced.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(f.chart->DrawingsFromText(c.Text, error)) << c.Text;
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    EXPECT_EQ(f.chart->Pane(0).Drawings.size(), 1u);
  }
  // 5001 copies of the good record in one pane must be refused as too many.
  std::string many = head + "pane\t1\n";
  for (int i = 0; i < 5001; ++i) many += good;
  std::string error;
  EXPECT_FALSE(f.chart->DrawingsFromText(many, error));
  EXPECT_NE(error.find("too many"), std::string::npos);
  EXPECT_FALSE(f.chart->LoadDrawings("/nonexistent/drawings.txt", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  EXPECT_EQ(f.chart->Pane(0).Drawings.size(), 1u);
}
