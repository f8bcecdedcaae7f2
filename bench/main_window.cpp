// The main window's share of the quote path: the quote store's fan-out to the collections, the
// account and the window with every view bound (20 products, 200 open positions), the window
// shown and repainted at the display rate; the peer is the same fan-out to the collections and
// the account alone. And the login against a dealer on loopback until the main window is shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchDealer.h"
#include "BenchDesk.h"
#include "BenchQuoteFeed.h"
#include "RatioReporter.h"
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

using benchdesk::kQuoteCount;
constexpr qint64 kFrameMs = 16;

// A data module in an empty program folder, filled as a login would fill it.
struct TDesk {
  TDesk() : dm(TAppTimeouts{}, false) {
    benchdesk::AddProducts(*dm.Products, "");
    for (int i = 0; i < dm.Products->Count(); ++i) {
      const TProductItem& product = *dm.Products->Items(i);
      dm.Ticks->AddSymbol(product.Symbol, product.Symbol, product.dUnit, 0);
    }
    benchdesk::AddPositions(*dm.OpenBills, 10000);
    dm.Customer->CustId = benchdesk::kCustId;
    dm.Customer->Balance = 100000.0;
    benchdesk::FillQuotes(quotes);
    dm.RegisterTickObservers();
    benchfeed::StartOfflineFeed(*dm.Ticks);
  }

  TAppDM dm;
  benchdesk::TQuotes quotes;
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
