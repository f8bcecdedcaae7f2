// The main window's share of the quote path: the quote store's fan-out to the collections, the
// account and the window with every view bound (20 products, 200 open positions), the window
// shown and repainted at the display rate; the peer is the same fan-out to the collections and
// the account alone. And the login against a dealer on loopback until the main window is shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "DealerStore.h"
#include "DistributionWriter.h"
#include "MarketPrices.h"
#include "OrderEngine.h"
#include "RatioReporter.h"
#include "TradeServer.h"
#include "app/UAppDM.h"
#include "app/UfrmExplorer.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "net/UClientTrading.h"
#include "net/UTickContainer.h"
#include "net/UTickUpdateObserver.h"

namespace {

constexpr int kProductCount = 20;
constexpr int kBillCount = 200;
constexpr int kQuoteCount = 4096;
constexpr qint64 kFrameMs = 16;

const std::array<const char*, kProductCount> kSymbols{
    "EURUSD", "GBPUSD", "AUDUSD", "NZDUSD", "USDJPY", "USDCHF", "USDCAD", "EURJPY", "EURGBP", "EURCHF",
    "GBPJPY", "GBPCHF", "AUDJPY", "CADJPY", "CHFJPY", "EURAUD", "XAUUSD", "XAGUSD", "USDHKD", "USDSGD"};

// A data module in an empty program folder, filled as a login would fill it.
struct TDesk {
  TDesk() : dm(TAppTimeouts{}, false) {
    for (int i = 0; i < kProductCount; ++i) {
      TProductItem* product = dm.Products->Add();
      product->Symbol = kSymbols[static_cast<std::size_t>(i)];
      product->sName = product->Symbol;
      product->State = 1;
      const std::string symbol = product->Symbol;
      product->itype = symbol.ends_with("USD") ? 1 : (symbol.starts_with("USD") ? 2 : 3);
      product->RefSymbol = "EURUSD";
      product->CurrRefSymbol = "GBPUSD";
      product->Digit = symbol.ends_with("JPY") ? 2 : 4;
      product->dUnit = product->Digit == 2 ? 0.01 : 0.0001;
      product->DAmount = 100000;
      product->Bid = product->Ask = 1.0;
      dm.Ticks->AddSymbol(symbol, symbol, product->dUnit, 0);
    }
    for (int i = 0; i < kBillCount; ++i) {
      TCustBillItem* bill = dm.OpenBills->Add();
      bill->BillId = std::to_string(i).insert(0, 1, 'B');
      bill->CustId = "C100";
      bill->Symbol = kSymbols[static_cast<std::size_t>(i % kProductCount)];
      bill->itype = i % 2;
      bill->Amount = 10000;
      bill->OpenPrice = 1.0;
      bill->dUnit = 0.0001;
      bill->usedMrg = 100.0;
      bill->State = kBillStateOpen;
    }
    dm.Customer->CustId = "C100";
    dm.Customer->Balance = 100000.0;
    for (int i = 0; i < kQuoteCount; ++i) {
      TQuoteRecord& quote = quotes[static_cast<std::size_t>(i)];
      quote.SetSymbol(kSymbols[static_cast<std::size_t>(i * 7) % kProductCount]);
      quote.Bid = 1.0 + (i % 97) * 0.00013;
      quote.Ask = quote.Bid + 0.0002;
      quote.Direction = static_cast<std::int8_t>(i % 3 - 1);
    }
    dm.RegisterTickObservers();
  }

  TAppDM dm;
  std::array<TQuoteRecord, kQuoteCount> quotes;
};

// Runs the event loop once a frame, as the display would ask for paints.
class TFramePump {
 public:
  TFramePump() { clock_.start(); }
  void Tick() {
    if (clock_.elapsed() < next_) return;
    next_ = clock_.elapsed() + kFrameMs;
    QCoreApplication::processEvents();
  }

 private:
  QElapsedTimer clock_;
  qint64 next_ = 0;
};

void CountQuotes(benchmark::State& state) {
  state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// The peer: the collections and the account follow the quotes, no window.
void BM_QuotesModelOnly(benchmark::State& state) {
  TDesk desk;
  TTickUpdateObserver account;
  account.OnTickUpdate = [&](TTickUpdateObserver*, const TQuoteRecord&) {
    if (desk.dm.OpenBills->Changed || desk.dm.PendBills->Changed) desk.dm.Customer->RecalcIfChanged(false);
  };
  const TObserverRegistration registration(*desk.dm.Ticks, account);
  TFramePump pump;
  std::size_t next = 0;
  for (auto _ : state) {
    desk.dm.Ticks->DoUpdateTick(desk.quotes[next], false, {});
    next = (next + 1) % kQuoteCount;
    pump.Tick();
  }
  benchmark::DoNotOptimize(desk.dm.Customer->Equity);
  CountQuotes(state);
}

// The main window shown with every view bound, repainting once a frame.
void BM_QuotesMainWindow(benchmark::State& state) {
  TDesk desk;
  TfrmExplorer window(desk.dm);
  window.IdleTimer().stop();
  window.resize(1280, 800);
  window.show();
  TTickUpdateObserver feed;
  feed.OnTickUpdate = [&](TTickUpdateObserver*, const TQuoteRecord& quote) { window.HandleQuote(quote); };
  const TObserverRegistration registration(*desk.dm.Ticks, feed);
  QCoreApplication::processEvents();
  TFramePump pump;
  std::size_t next = 0;
  for (auto _ : state) {
    desk.dm.Ticks->DoUpdateTick(desk.quotes[next], false, {});
    next = (next + 1) % kQuoteCount;
    pump.Tick();
  }
  CountQuotes(state);
  window.hide();
}

// A dealer on loopback named by the program folder's distribution record.
struct TBenchDealer {
  TBenchDealer() {
    std::string error;
    if (!Store.Open(kMemoryStore, error)) std::fprintf(stderr, "store: %s\n", error.c_str());
    Prices = std::make_unique<TMarketPrices>(Store.Products, 7);
    Engine = std::make_unique<TOrderEngine>(Store, *Prices);
    Server = std::make_unique<TTradeServer>(Store, *Engine);
    Server->Listen(QHostAddress::LocalHost, 0, error);
    TDealerEndpoints endpoints;
    endpoints.TradePort = Server->Port();
    WriteDistributionFile(JoinPath({Folder.path().toStdString(), kDistributionFileName}), endpoints, error);
  }
  TDealerStore Store;
  std::unique_ptr<TMarketPrices> Prices;
  std::unique_ptr<TOrderEngine> Engine;
  std::unique_ptr<TTradeServer> Server;
  QTemporaryDir Folder;
};

// From the login click (server choice, login, nine loading steps) to the main window shown.
void BM_LoginToMainWindow(benchmark::State& state) {
  TBenchDealer dealer;
  SetProgramFolder(dealer.Folder.path().toStdString());
  for (auto _ : state) {
    TAppDM dm(TAppTimeouts{}, false);
    std::int32_t line = 0;
    std::int32_t server = 0;
    std::string error;
    if (!dm.LoginUser("800001", "demo123", 0, line, server, error) || !dm.LoadAccountData(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    TfrmExplorer window(dm);
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.isVisible());
    state.PauseTiming();
    window.hide();
    dm.Trading->SetActive(false);
    state.ResumeTiming();
  }
  SetProgramFolder("");
}

}  // namespace

BENCHMARK(BM_QuotesModelOnly);
BENCHMARK(BM_QuotesMainWindow);
BENCHMARK(BM_LoginToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  SetProgramFolder(folder.path().toStdString());
  SetLogFileName(JoinPath({folder.path().toStdString(), "bench.log"}));
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"main window quote path", "BM_QuotesMainWindow", "BM_QuotesModelOnly"}}, "model only");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  SetProgramFolder("");
  return 0;
}
