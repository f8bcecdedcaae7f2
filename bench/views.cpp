// Quotes through the views of the main window: the quote grid, the tiles (20 products), the
// open-order grid (200 positions) with its summary and the account grid, with the repaints at
// the display rate (the event loop runs after every 16 ms worth of quotes at 100 000 quotes/s),
// against the same quotes fed to the model collections alone (the limit).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "BenchDesk.h"
#include "RatioReporter.h"
#include "core/UGbk.h"
#include "views/UQJAccountInfoGrid.h"
#include "views/UQJOrderGridS.h"
#include "views/UQJRatePanel.h"
#include "views/UQJRateGrid.h"

namespace {

using benchdesk::kQuoteCount;
// 16 ms of quotes at the goal of 100 000 quotes per second.
constexpr int kQuotesPerFrame = 1600;

// The model collections, with the Chinese product names and the day's range the views show.
struct TDesk : benchdesk::TDesk {
  TDesk() : benchdesk::TDesk(Utf8ToGbk("商品"), 100000) {
    for (std::size_t i = 0; i < quotes.size(); ++i) {
      quotes[i].High = quotes[i].Ask + 0.01;
      quotes[i].Low = quotes[i].Bid - 0.01;
      quotes[i].Time = 1700000000u + static_cast<std::uint32_t>(i);
    }
  }
};

// The views as the main window shows them, visible on the offscreen screen.
struct TViews {
  explicit TViews(TDesk& desk) {
    rateGrid.ApplyLook();
    rateGrid.LoadTitles();
    rateGrid.LoadProducts(desk.products);
    rateGrid.resize(rateGrid.GridWidth() + 16, 640);
    panel.SplitByTradable = false;
    panel.resize(4 * 199 + 24, 5 * 113 + 8);
    panel.LoadProducts(desk.products);
    orderGrid.ApplyLook();
    orderGrid.Products = &desk.products;
    orderGrid.LoadTitles();
    orderGrid.BindCustomer(desk.customer);
    orderGrid.BindBills(desk.open);
    orderGrid.resize(orderGrid.GridWidth() + 16, 400);
    accountGrid.ApplyLook();
    accountGrid.LoadTitles();
    accountGrid.BindCustomer(desk.customer);
    for (QWidget* view : {static_cast<QWidget*>(&rateGrid), static_cast<QWidget*>(&panel),
                          static_cast<QWidget*>(&orderGrid), static_cast<QWidget*>(&accountGrid)}) {
      view->show();
    }
    QApplication::processEvents();
  }

  TQJRateGrid rateGrid;
  TQJRatePanel panel;
  TQJOrderGridS orderGrid;
  TQJAccountInfoGrid accountGrid;
};

enum TWhich { kModelOnly = 0, kRateGrid = 1, kTiles = 2, kOrderAndAccount = 4, kAllViews = 7 };

template <int which>
void BM_Quotes(benchmark::State& state) {
  TDesk desk;
  TViews views(desk);
  std::size_t next = 0;
  int inFrame = 0;
  for (auto _ : state) {
    const TQuoteRecord& quote = desk.quotes[next];
    next = (next + 1) % kQuoteCount;
    desk.ModelTick(quote);
    if (which & kRateGrid) views.rateGrid.UpdateTick(quote);
    if (which & kTiles) views.panel.UpdateTick(quote);
    if (which & kOrderAndAccount) {
      views.orderGrid.UpdateTick(quote);
      views.orderGrid.UpdateSummary();
      views.accountGrid.UpdateValues();
    }
    // The frame: whatever the quotes made dirty is painted now, the limit included.
    if (++inFrame == kQuotesPerFrame) {
      inFrame = 0;
      QApplication::processEvents();
    }
  }
  benchmark::DoNotOptimize(desk.customer.Equity);
  state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Quotes<kModelOnly>)->Name("BM_ModelOnly");
BENCHMARK(BM_Quotes<kRateGrid>)->Name("BM_ModelAndRateGrid");
BENCHMARK(BM_Quotes<kTiles>)->Name("BM_ModelAndTiles");
BENCHMARK(BM_Quotes<kOrderAndAccount>)->Name("BM_ModelAndOrderAndAccountGrids");
BENCHMARK(BM_Quotes<kAllViews>)->Name("BM_ModelAndAllViews");

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"all views with the model (goal: at most 4, i.e. the views add at most 3x)",
                           "BM_ModelAndAllViews", "BM_ModelOnly"},
                          {"quote grid", "BM_ModelAndRateGrid", "BM_ModelOnly"},
                          {"tiles", "BM_ModelAndTiles", "BM_ModelOnly"},
                          {"open-order and account grids", "BM_ModelAndOrderAndAccountGrids", "BM_ModelOnly"}},
                         "model collections alone");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
