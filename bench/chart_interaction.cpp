// One step of chart interaction on a 1920 × 1080 chart control with the price pane (moving
// averages over the prices) and three indicator panes over 1500 bars: a scroll by one bar, a
// zoom step, a crosshair move and a new quote, each with what it recomputes and the repaint
// it causes. The limit is the plain repaint of the same chart.
#include <QApplication>
#include <QMouseEvent>
#include <cstdlib>

#include "BenchBars.h"
#include "RatioReporter.h"
#include "chart/GP.h"
#include "chart/UChartData.h"
#include "core/ToolsUtils.h"
#include "formula/FuncStr.h"
#include "model/UQuoteRecord.h"

namespace {

constexpr int kBars = 1500;

class TBenchChart {
 public:
  TBenchChart() {
    library_.AddIndicator("MA", std::string("TECHWIN:=0;\n") + benchbars::kMaFormula);
    library_.Items(0)->MainWin = true;
    library_.AddIndicator("MACD", benchbars::kMacdFormula);
    library_.AddIndicator("KDJ", benchbars::kKdjFormula);
    library_.AddIndicator("RSI", "LC:=REF(CLOSE,1);\nRSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;\n");
    for (int i = 1; i < library_.Count(); ++i) library_.Items(i)->MainWin = false;
    chart_.resize(1920, 1080);
    chart_.SetIndicatorLibrary(&library_);
    const benchbars::TBars bars = benchbars::RandomWalk(kBars);
    for (std::size_t k = 0; k < 6; ++k)
      chart_.SetSeries(kChartSeriesNames[k], bars.Columns[k].data(), kBars, k == 5);
    chart_.SetTechWindows(1);
    for (const char* name : {"MA", "MACD", "KDJ", "RSI"}) chart_.AddChartIndicator(name, false);
    chart_.RebuildIndicators();
    chart_.SetScale(1);  // 1500 bars across the width
    chart_.show();
    Paint();
    lastBar_.Time = 1700000000;
    lastBar_.Open = lastBar_.High = lastBar_.Low = lastBar_.Close = bars.LastClose;
  }

  void Repaint() { Paint(); }

  // The chart's paint as the screen gets it: the panes rendered into the back buffer and
  // copied out (into a pixmap here, so that no window system is needed).
  void Paint() { benchmark::DoNotOptimize(chart_.grab()); }

  void Scroll() {
    chart_.SetLeftBar(chart_.LeftBar() > 0 ? chart_.LeftBar() - 1 : 10);
    Paint();
  }

  void Zoom() {
    zoomedIn_ ? chart_.ZoomOut() : chart_.ZoomIn();
    zoomedIn_ = !zoomedIn_;
    Paint();
  }

  void Crosshair() {
    if (!chart_.ShowCursor()) chart_.SetShowCursor(true);
    x_ = x_ > 1800 ? 100 : x_ + 7;
    QMouseEvent move(QEvent::MouseMove, QPointF(x_, 300), chart_.mapToGlobal(QPointF(x_, 300)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&chart_, &move);
    Paint();
  }

  // A quote that changes the newest bar: every pane recomputes.
  void Tick() {
    lastBar_.Close += (tick_++ % 2 ? 0.0001 : -0.0001);
    TQuoteRecord quote;
    quote.Bid = lastBar_.Close;
    chart_.ApplyBarTick(quote, false, lastBar_);
    Paint();
  }

  TGP& Chart() { return chart_; }

 private:
  TIndicators library_;
  TGP chart_;
  TChartData lastBar_;
  bool zoomedIn_ = false;
  int x_ = 100;
  int tick_ = 0;
};

TBenchChart& Chart() {
  static TBenchChart* chart = new TBenchChart;
  return *chart;
}

void BM_PlainRepaint(benchmark::State& state) {
  for (auto _ : state) Chart().Repaint();
}

void BM_ScrollStep(benchmark::State& state) {
  for (auto _ : state) Chart().Scroll();
}

void BM_ZoomStep(benchmark::State& state) {
  for (auto _ : state) Chart().Zoom();
}

void BM_CrosshairMove(benchmark::State& state) {
  Chart().Chart().setFocus();
  for (auto _ : state) Chart().Crosshair();
  Chart().Chart().SetShowCursor(false);
}

void BM_QuoteOnNewestBar(benchmark::State& state) {
  for (auto _ : state) Chart().Tick();
}

BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrosshairMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteOnNewestBar)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"scroll step", "BM_ScrollStep", "BM_PlainRepaint"},
                          {"zoom step", "BM_ZoomStep", "BM_PlainRepaint"},
                          {"crosshair move", "BM_CrosshairMove", "BM_PlainRepaint"},
                          {"quote on the newest bar", "BM_QuoteOnNewestBar", "BM_PlainRepaint"}},
                         "plain repaint of the same chart");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
