// A full repaint of a 1920 × 1080 chart: the price pane with moving averages, MACD and KDJ
// over 1500 bars, each pane evaluated and drawn into its bitmap and copied into the chart's
// back buffer; next to the limit, filling a QImage of that size and copying it.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>

#include "BenchBars.h"
#include "RatioReporter.h"
#include "chart/UChartPane.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kBars = 1500;
const QColor kBackground(Qt::black);

struct TChart {
  TChart() {
    const benchbars::TBars bars = benchbars::RandomWalk(kBars);
    const char* names[] = {"date", "time", "open", "high", "low", "close"};
    for (std::size_t k = 0; k < 6; ++k) price_.Formula().SetSeries(names[k], bars.Columns[k].data(), kBars);
    price_.Settings.MainPane = true;
    price_.Compile(benchbars::kMaFormula);
    macd_.Compile(benchbars::kMacdFormula);
    kdj_.Compile(benchbars::kKdjFormula);
    kdj_.SetDisplayFlags(true, true, false, true);
    panes_ = {&price_, &macd_, &kdj_};
  }

  // Draws one pane alone (where the time of a repaint goes).
  void PaintPane(int k) {
    const int heights[] = {kHeight / 2, kHeight / 4, kHeight / 4};
    if (paneImage_.height() != heights[k]) paneImage_ = QImage(kWidth, heights[k], QImage::Format_RGB32);
    paneImage_.fill(kBackground);
    panes_[static_cast<std::size_t>(k)]->Paint(paneImage_, 0, kNoCursorRow, -1, (kWidth - 55.0) / kBars);
  }

  // One repaint as the chart control does it: every pane re-runs, draws into the reused pane
  // bitmap, which is copied into the back buffer.
  void Repaint(bool evaluate) {
    const int heights[] = {kHeight / 2, kHeight / 4, kHeight - kHeight / 2 - kHeight / 4};
    const double barWidth = (kWidth - 55.0) / kBars;
    QPainter chart(&backBuffer_);
    int top = 0;
    for (int k = 0; k < 3; ++k) {
      if (evaluate) panes_[k]->Run();
      if (paneImage_.height() != heights[k]) paneImage_ = QImage(kWidth, heights[k], QImage::Format_RGB32);
      paneImage_.fill(kBackground);
      panes_[k]->Origin = QPoint(0, top);
      panes_[k]->Paint(paneImage_, 0, kNoCursorRow, -1, barWidth);
      chart.drawImage(0, top, paneImage_);
      top += heights[k];
    }
  }

  TChartPane price_;
  TChartPane macd_{&price_};
  TChartPane kdj_{&price_};
  std::vector<TChartPane*> panes_;
  QImage backBuffer_{kWidth, kHeight, QImage::Format_RGB32};
  QImage paneImage_;
};

void BM_ChartRepaint(benchmark::State& state) {
  TChart chart;
  for (auto _ : state) chart.Repaint(true);
}

void BM_ChartPaintOnly(benchmark::State& state) {
  TChart chart;
  for (auto _ : state) chart.Repaint(false);
}

void BM_PanePaint(benchmark::State& state) {
  TChart chart;
  for (auto _ : state) chart.PaintPane(static_cast<int>(state.range(0)));
}

// The limit: fill a bitmap of the chart's size and copy it to another.
void BM_FillAndCopyImage(benchmark::State& state) {
  QImage source(kWidth, kHeight, QImage::Format_RGB32), target(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    source.fill(kBackground);
    QPainter painter(&target);
    painter.drawImage(0, 0, source);
    benchmark::DoNotOptimize(target.constBits());
  }
}

BENCHMARK(BM_ChartRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPaintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanePaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAndCopyImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"full repaint, evaluated", "BM_ChartRepaint", "BM_FillAndCopyImage"},
                          {"full repaint, drawing only", "BM_ChartPaintOnly", "BM_FillAndCopyImage"}},
                         "fill + copy of a 1920x1080 image");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
