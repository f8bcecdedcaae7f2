// The chart control driven like a user: layout, zoom, scroll, boundary drags, keys, the
// crosshair and the bar-under-cursor event.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>

#include "ChartTestSupport.h"
#include "chart/UChartData.h"
#include "core/UGbk.h"
#include "model/UChartWire.h"
#include "model/UQuoteRecord.h"

using charttest::ChartFixture;

namespace {

int SumOfHeights(const TGP& chart) {
  int sum = 0;
  for (int i = 0; i < chart.TechWindows(); ++i) sum += chart.PaneHeight(i);
  return sum;
}

}  // namespace

TEST(ChartLayout, PaneHeightsFollowTheUnitRuleAndScaleWithTheWindow) {
  ChartFixture f(100, QSize(600, 403));
  ASSERT_EQ(f.chart->TechWindows(), 3);
  // unit = 403 div 4 = 100: the price pane two units, the last pane the remainder as well.
  EXPECT_EQ(f.chart->PaneHeight(0), 200);
  EXPECT_EQ(f.chart->PaneHeight(1), 100);
  EXPECT_EQ(f.chart->PaneHeight(2), 103);
  f.window->resize(600, 806);
  f.Shot();
  EXPECT_EQ(f.chart->PaneHeight(0), 400);
  EXPECT_EQ(SumOfHeights(*f.chart), 806);
  f.chart->SetTechWindows(5);
  EXPECT_EQ(f.chart->PaneHeight(0), 2 * (806 / 6));
  EXPECT_EQ(SumOfHeights(*f.chart), 806);
  // Values out of range change nothing.
  for (int bad : {0, 11, -3}) {
    f.chart->SetTechWindows(bad);
    EXPECT_EQ(f.chart->TechWindows(), 5);
  }
}

TEST(ChartLayout, FewerThanFourBarsHalveTheScaleDownToOne) {
  const struct {
    int Width, Scale, Expected;
  } cases[] = {
      {800, 5, 5},     // plenty of room
      {130, 8, 4},     // (130 - 105) / 8 = 3 bars: halved
      {120, 30, 15},   // halved once per paint
      {60, 2, 1},      // never below 1
  };
  for (const auto& c : cases) {
    ChartFixture f(200, QSize(c.Width, 300));
    f.chart->SetScale(c.Scale);
    f.Shot();
    EXPECT_EQ(f.chart->Scale(), c.Expected) << c.Width << " " << c.Scale;
  }
}

TEST(ChartView, ZoomKeepsTheNewestVisibleBarAtTheRightEdge) {
  ChartFixture f(1000);
  ASSERT_EQ(f.RightBar(), 999);
  const int scale = f.chart->Scale();
  f.Key(Qt::Key_Up);
  f.Shot();
  EXPECT_EQ(f.chart->Scale(), scale * 2);
  EXPECT_EQ(f.RightBar(), 999);
  f.Key(Qt::Key_Down);
  f.Key(Qt::Key_Down);
  f.Shot();
  EXPECT_EQ(f.chart->Scale(), scale / 2);
  EXPECT_EQ(f.RightBar(), 999);

  // Scrolled back in history, the bar drawn at the right edge before a zoom is the newest of
  // the visible bars after it.
  f.chart->SetLeftBar(300);
  f.Shot();
  for (bool in : {true, false, true, true, false}) {
    const int rightEdge = f.chart->Pane(0).LastVisibleBar();
    in ? f.chart->ZoomIn() : f.chart->ZoomOut();
    f.Shot();
    EXPECT_EQ(f.RightBar(), rightEdge) << in;
  }
}

TEST(ChartView, ZoomStopsAtItsLimitsAndKeyRepeatsAreHarmless) {
  ChartFixture f(500, QSize(400, 300));
  for (int i = 0; i < 300; ++i) f.Key(Qt::Key_Up);
  f.Shot();
  // Zooming stops where Scale × 6 reaches the width, and a pitch that leaves fewer than four
  // bars is halved again by the paint.
  EXPECT_LT(f.chart->Scale() * 6, 400);
  EXPECT_GE(f.chart->VisibleBars(), 4);
  EXPECT_GE(f.chart->Scale(), 16);
  for (int i = 0; i < 300; ++i) f.Key(Qt::Key_Down);
  f.Shot();
  EXPECT_EQ(f.chart->Scale(), 1);
  // The wheel zooms when nobody listens to it, and reports when somebody does.
  for (int i = 0; i < 200; ++i) {
    QWheelEvent wheel(QPointF(50, 50), f.chart->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.chart, &wheel);
  }
  f.Shot();
  EXPECT_GT(f.chart->Scale(), 1);
  int ups = 0;
  f.chart->ONMouseWheelUp = [&](TGP*) { ++ups; };
  const int scale = f.chart->Scale();
  QWheelEvent wheel(QPointF(50, 50), f.chart->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.chart, &wheel);  // down, unbound: zooms out
  EXPECT_EQ(f.chart->Scale(), scale / 2);
  QWheelEvent up(QPointF(50, 50), f.chart->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.chart, &up);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(f.chart->Scale(), scale / 2);
}

TEST(ChartView, DraggingScrollsOneBarPerPixelAndStopsAtTheEnds) {
  ChartFixture f(1000);
  f.chart->SetLeftBar(400);
  f.Shot();
  f.Press(QPoint(300, 100));
  f.Move(QPoint(330, 100));
  f.Shot();
  EXPECT_EQ(f.chart->LeftBar(), 370);  // dragging right shows older bars
  f.Move(QPoint(280, 100));
  f.Shot();
  EXPECT_EQ(f.chart->LeftBar(), 420);
  f.Move(QPoint(5000, 100));
  f.Shot();
  EXPECT_EQ(f.chart->LeftBar(), 0);
  f.Move(QPoint(-9000, 100));
  f.Shot();
  EXPECT_EQ(f.RightBar(), 999);
  f.Release(QPoint(-9000, 100));
}

TEST(ChartView, BoundaryDragNeverLeavesAPaneAtTwentyPixelsOrLess) {
  ChartFixture f(200, QSize(600, 400));
  ASSERT_EQ(f.chart->PaneHeight(0), 200);
  ASSERT_EQ(f.chart->PaneHeight(1), 100);
  // Dragged one after the other; the two panes share 300 pixels.
  const struct {
    int TargetY;
    int Upper;  // height of the pane above afterwards
  } cases[] = {
      {150, 150}, {21, 21},     // 21 pixels are allowed
      {20, 21},   {-500, 21},   // 20 or fewer are refused
      {279, 279}, {280, 279},   // the same for the pane below
      {5000, 279},
  };
  for (const auto& c : cases) {
    const int boundary = f.chart->PaneTop(1);
    f.Press(QPoint(300, boundary));
    EXPECT_EQ(f.chart->WeiStyle(), wsKSize) << boundary;
    f.Move(QPoint(300, c.TargetY));
    f.Release(QPoint(300, c.TargetY));
    f.Shot();
    EXPECT_EQ(f.chart->PaneHeight(0), c.Upper) << c.TargetY;
    EXPECT_EQ(f.chart->PaneHeight(0) + f.chart->PaneHeight(1), 300) << c.TargetY;
  }
}

TEST(ChartView, HitTestFindsPanesBoundariesAndTheStrip) {
  ChartFixture f(200, QSize(600, 400));
  const int top1 = f.chart->PaneTop(1), top2 = f.chart->PaneTop(2);
  const struct {
    QPoint At;
    TWeiStyle Region;
    int Pane;
  } cases[] = {
      {QPoint(100, 10), wsGS1, 0},
      {QPoint(100, top1 + 10), wsGS2, 1},
      {QPoint(100, top2 + 10), wsGS3, 2},
      {QPoint(100, top1), wsKSize, -1},
      {QPoint(100, 395), wsTab, -1},           // the bottom strip
      {QPoint(590, 10), wsNoneRegion, -1},     // the right axis
      {QPoint(-20, -20), wsNoneRegion, -1},    // outside the control
  };
  for (const auto& c : cases) {
    f.Press(c.At);
    f.Release(c.At);
    EXPECT_EQ(f.chart->WeiStyle(), c.Region) << c.At.x() << "," << c.At.y();
    EXPECT_EQ(f.chart->CurrentPane(), c.Pane) << c.At.x() << "," << c.At.y();
  }
  // A click in a pane makes it the current one.
  f.Press(QPoint(100, top2 + 10));
  f.Release(QPoint(100, top2 + 10));
  EXPECT_EQ(f.chart->CurrentWindow(), 2);
  // Alt+digits choose the number of panes; the current pane follows when it disappears.
  f.Key(Qt::Key_1, Qt::AltModifier);
  EXPECT_EQ(f.chart->TechWindows(), 1);
  EXPECT_EQ(f.chart->CurrentWindow(), 0);
  f.Key(Qt::Key_0, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.chart->TechWindows(), 10);
}

TEST(ChartCursor, KeyboardCrosshairMovesBarByBarAndScrolls) {
  ChartFixture f(1000);
  const int left = f.chart->LeftBar();
  f.Key(Qt::Key_Left);
  EXPECT_TRUE(f.chart->ShowCursor());
  EXPECT_EQ(f.chart->KeyboardBar(), 998);  // starts from the newest
  f.chart->SetShowCursor(false);
  f.Key(Qt::Key_Right);
  EXPECT_EQ(f.chart->KeyboardBar(), left + 1);  // from the first visible bar
  for (int i = 0; i < 5; ++i) f.Key(Qt::Key_Left);
  for (int i = 0; i < 5; ++i) f.Key(Qt::Key_Left);
  f.Shot();
  EXPECT_EQ(f.chart->KeyboardBar(), left - 9);
  EXPECT_EQ(f.chart->LeftBar(), left - 9);  // scrolled along
  for (int i = 0; i < 3000; ++i) f.Key(Qt::Key_Right);
  f.Shot();
  EXPECT_EQ(f.chart->KeyboardBar(), 999);
  EXPECT_EQ(f.RightBar(), 999);
  // Enter reports the date and close of the crosshair's bar.
  int date = 0;
  float price = 0;
  f.chart->OnGPDate = [&](TGP*, int d, float p) { date = d, price = p; };
  f.Key(Qt::Key_Return);
  EXPECT_EQ(date, 20240101 + 999 % 28);
  EXPECT_NEAR(price, f.chart->Pane(0).Formula().FindSeries("close")->Values[999], 1e-3);
}

TEST(ChartCursor, ArrowKeysBelongToTheFocusedWidgetOnly) {
  ChartFixture f(1000);
  auto* edit = new QLineEdit(QStringLiteral("12345"), f.window.get());
  f.window->layout()->addWidget(edit);
  edit->show();
  edit->setFocus();
  ASSERT_TRUE(edit->hasFocus());
  edit->setCursorPosition(5);
  const int scale = f.chart->Scale();
  for (int key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down})
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
  EXPECT_EQ(edit->cursorPosition(), 3);
  EXPECT_EQ(f.chart->Scale(), scale);
  EXPECT_EQ(f.chart->KeyboardBar(), -1);
  EXPECT_FALSE(f.chart->ShowCursor());
  // Mouse moves over a chart without the focus show no crosshair either.
  f.chart->SetShowCursor(true);
  f.Move(QPoint(200, 100), Qt::NoButton);
  EXPECT_EQ(f.chart->CurrentPane(), -1);
}

TEST(ChartCursor, DoubleClickTogglesTheCrosshairWhichReportsTheBarUnderIt) {
  ChartFixture f(1000);
  std::vector<double> closes;
  QDateTime when;
  f.chart->OnShowKLineEvent = [&](TGP*, double, double, double, double close, const QDateTime& dt) {
    closes.push_back(close);
    when = dt;
  };
  int doubleClicks = 0;
  f.chart->ONGPDBClick = [&](TGP*, TWeiStyle region) { doubleClicks += region == wsGS1; };
  QTest::mouseDClick(f.chart, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
  EXPECT_TRUE(f.chart->ShowCursor());
  EXPECT_EQ(doubleClicks, 1);
  f.Move(QPoint(200, 100), Qt::NoButton);
  f.Shot();
  ASSERT_FALSE(closes.empty());
  const int bar = f.chart->Pane(0).CursorBar();
  EXPECT_EQ(closes.back(), f.chart->Pane(0).Formula().FindSeries("close")->Values[static_cast<std::size_t>(bar)]);
  EXPECT_EQ(when.date(), QDate(2024, 1, 1 + bar % 28));
  EXPECT_EQ(when.time(), QTime(bar % 24, 0));
  // The crosshair draws in the complement of the black background.
  const QImage image = f.Shot();
  EXPECT_EQ(image.pixelColor(200, 60), QColor(Qt::white));
  QTest::mouseDClick(f.chart, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
  EXPECT_FALSE(f.chart->ShowCursor());
}

TEST(ChartBars, TicksAppendOrReplaceTheNewestBarAndTheViewFollows) {
  ChartFixture f(300);
  TChartData bar;
  bar.Time = 1700000000;
  bar.Open = bar.High = bar.Low = bar.Close = 150;
  TQuoteRecord quote;
  quote.Bid = 150;
  f.chart->ApplyBarTick(quote, true, bar);
  EXPECT_EQ(f.chart->BarCount(), 301);
  bar.Close = 151;
  bar.High = 151;
  f.chart->ApplyBarTick(quote, false, bar);
  f.Shot();
  EXPECT_EQ(f.chart->BarCount(), 301);
  const TGS& data = f.chart->Pane(0).Formula();
  EXPECT_EQ(data.FindSeries("close")->Values[300], 151);
  EXPECT_EQ(data.FindSeries("open")->Count, 301);
  EXPECT_EQ(f.RightBar(), 300);

  // A history load replaces the series whole and keeps the product.
  f.chart->SetStock("EURUSD", "EURUSD");
  TChartDataContainer container;
  container.Symbol = "EURUSD";
  THistoryRecord request;
  request.Symbol = "EURUSD";
  request.Period = 60;
  container.SetRequest(request);
  std::string reply = request.Encode();
  container.Clock = [] { return std::int64_t{1700000000}; };
  for (int i = 0; i < 20; ++i) {
    TChartBarRecord record;
    record.Time = 1699990000u + static_cast<std::uint32_t>(i) * 3600u;
    record.Open = 1.1, record.Low = 1.09, record.High = 1.12, record.Close = 1.11;
    std::string bytes(kChartBarSize, '\0');
    record.EncodeTo(bytes.data());
    reply += bytes;
  }
  container.HandleReply(reply.data(), static_cast<std::int32_t>(reply.size()));
  ASSERT_EQ(container.BarCount(), 20);
  f.chart->LoadBars(container);
  EXPECT_EQ(f.chart->BarCount(), 20);
  EXPECT_EQ(f.chart->StkName(), "EURUSD");
}

TEST(ChartRobustness, ZeroSizesAbsurdClicksAndFailingProgramsNeitherCrashNorFreeze) {
  ChartFixture f(50);
  for (QSize size : {QSize(0, 0), QSize(5, 300), QSize(300, 3), QSize(9, 9), QSize(2000, 40)}) {
    f.chart->setFixedSize(size);
    f.Shot();
    for (QPoint at : {QPoint(-1, -1), QPoint(0, 0), QPoint(100000, 5), QPoint(5, -100000)}) {
      f.Press(at);
      f.Move(at + QPoint(3, 3));
      f.Release(at);
      QTest::mouseDClick(f.chart, Qt::LeftButton, Qt::NoModifier, at);
    }
    f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_Return);
  }
  f.chart->setMinimumSize(0, 0);
  f.chart->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  f.window->resize(500, 400);
  // An empty chart paints too.
  f.chart->ResetChart();
  f.Shot();
  EXPECT_EQ(f.chart->BarCount(), 0);
  // A program that fails reports once, after the paint, not from inside it.
  ChartFixture g(50);
  g.chart->SetTechWindows(2);
  g.chart->Pane(1).Compile("X:NOSUCHFUNCTION(C,3);");
  g.chart->Pane(1).Compile("X:MA(C,3);\nY:REF(C,);");
  g.Shot();
  g.Shot();
  QTest::qWait(20);
  EXPECT_FALSE(g.messages.empty());
  const std::size_t reported = g.messages.size();
  g.Shot();
  QTest::qWait(20);
  EXPECT_EQ(g.messages.size(), reported);
}

TEST(ChartSettings, TheTabConstructorTakesTheProductAndPeriod) {
  TGP chart(nullptr, "XAUUSD", 240);
  EXPECT_EQ(chart.TechWindows(), 1);
  EXPECT_EQ(chart.Scale(), 6);
  EXPECT_EQ(chart.ZhouQi(), TWeekStyle::wsH4);
  EXPECT_EQ(GbkToUtf8(chart.Week()), "4小时");
  EXPECT_EQ(chart.StkLabel(), "XAUUSD");
  EXPECT_TRUE(chart.ShowHint());
  const struct {
    int Minutes;
    TWeekStyle Style;
  } periods[] = {{1, TWeekStyle::wsMin1},     {15, TWeekStyle::wsMin15}, {60, TWeekStyle::wsH1},
                 {1440, TWeekStyle::wsDay},   {10080, TWeekStyle::wsWeek}, {43200, TWeekStyle::wsMonth},
                 {0, TWeekStyle::wsFenBi},    {7, TWeekStyle::wsMin30}};
  for (const auto& p : periods) EXPECT_EQ(WeekStyleOfPeriod(p.Minutes), p.Style) << p.Minutes;
  // Setters ignore values outside their ranges.
  chart.SetScale(1);
  EXPECT_EQ(chart.Scale(), 6);
  chart.SetLeftBar(5);  // no bars
  EXPECT_EQ(chart.LeftBar(), 0);
}
