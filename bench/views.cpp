// Quotes through the views of the main window: the quote grid, the tiles (20 products), the
// open-order grid (200 positions) with its summary and the account grid, with the repaints at
// the display rate (the event loop runs after every 16 ms worth of quotes at 100 000 quotes/s),
// against the same quotes fed to the model collections alone (the limit).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <string>

#include "RatioReporter.h"
#include "core/UGbk.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"
#include "views/UQJAccountInfoGrid.h"
#include "views/UQJOrderGridS.h"
#include "views/UQJRatePanel.h"
#include "views/UQJRateGrid.h"

namespace {

constexpr int kProductCount = 20;
constexpr int kBillCount = 200;
constexpr int kQuoteCount = 4096;
// 16 ms of quotes at the goal of 100 000 quotes per second.
constexpr int kQuotesPerFrame = 1600;

const std::array<const char*, kProductCount> kSymbols{
    "EURUSD", "GBPUSD", "AUDUSD", "NZDUSD", "USDJPY", "USDCHF", "USDCAD", "EURJPY", "EURGBP", "EURCHF",
    "GBPJPY", "GBPCHF", "AUDJPY", "CADJPY", "CHFJPY", "EURAUD", "XAUUSD", "XAGUSD", "USDHKD", "USDSGD"};

// The model collections of a customer with 200 positions over 20 products.
struct TDesk {
  TDesk() {
    for (int i = 0; i < kProductCount; ++i) {
      TProductItem* product = products.Add();
      product->Symbol = kSymbols[static_cast<std::size_t>(i)];
      product->sName = Utf8ToGbk("商品") + product->Symbol;
      const bool usdLast = product->Symbol.ends_with("USD");
      product->itype = usdLast ? 1 : (product->Symbol.starts_with("USD") ? 2 : 3);
      product->RefSymbol = "EURUSD";
      product->CurrRefSymbol = "GBPUSD";
      product->Digit = product->Symbol.ends_with("JPY") ? 2 : 4;
      product->dUnit = product->Digit == 2 ? 0.01 : 0.0001;
      product->DAmount = 100000;
      product->State = 1;
      product->Bid = product->Ask = 1.0;
    }
    open.Products = &products;
    pending.Products = &products;
    for (int i = 0; i < kBillCount; ++i) {
      TCustBillItem* bill = open.Add();
      bill->BillId = "B" + std::to_string(i);
      bill->CustId = "C100";
      bill->Symbol = kSymbols[static_cast<std::size_t>(i % kProductCount)];
      bill->itype = i % 2;
      bill->Amount = 100000;
      bill->OpenPrice = 1.0;
      bill->dUnit = 0.0001;
      bill->usedMrg = 100.0;
    }
    customer.CustId = "C100";
    customer.Balance = 100000.0;
    customer.OpenBills = &open;
    customer.PendingBills = &pending;
    for (int i = 0; i < kQuoteCount; ++i) {
      TQuoteRecord& quote = quotes[static_cast<std::size_t>(i)];
      quote.SetSymbol(kSymbols[static_cast<std::size_t>(i * 7) % kProductCount]);
      quote.Bid = 1.0 + (i % 97) * 0.00013;
      quote.Ask = quote.Bid + 0.0002;
      quote.High = quote.Ask + 0.01;
      quote.Low = quote.Bid - 0.01;
      quote.Time = 1700000000u + static_cast<std::uint32_t>(i);
      quote.Direction = static_cast<std::int8_t>(i % 3 - 1);
    }
  }

  void ModelTick(const TQuoteRecord& quote) {
    products.TickUpdate(quote);
    open.TickUpdate(quote);
    customer.RecalcIfChanged(false);
  }

  TProducts products;
  TCustBills open{TCustBillsKind::OpenPositions};
  TCustBills pending{TCustBillsKind::PendingOrders};
  TCustomerItem customer;
  std::array<TQuoteRecord, kQuoteCount> quotes;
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
