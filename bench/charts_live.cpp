// Live charts on the GUI thread: five charts of three panes each (the price pane with MA, a
// MACD and a KDJ pane) following 1000 quotes a second, every quote on a charted product, with
// the display asking for a frame 60 times a second. One benchmark iteration is one simulated
// second: 1000 quotes through the quote store, the event loop run at each of the 60 frames.
// Its time is the GUI thread's busy share of that second (busy_% on the thread's CPU time).
//
// Two layouts: the five charts as tabs of one chart area (as the terminal shows them, one on
// screen) and all five on screen at once (each in a chart area of its own, 743 x 406). The
// peer is the same quotes through the quote store and the product list without charts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHostAddress>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchQuoteFeed.h"
#include "HistoryServer.h"
#include "MarketPrices.h"
#include "RatioReporter.h"
#include "chart/UChartXMng.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "model/UProducts.h"
#include "net/UTerminalContext.h"
#include "net/UTickContainer.h"
#include "net/UTickUpdateObserver.h"

namespace {

constexpr int kQuotesPerSecond = 1000;
constexpr int kFramesPerSecond = 60;
constexpr int kChartCount = 5;
const std::array<const char*, kChartCount> kCharted{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "AUDUSD"};
const std::array<const char*, 5> kOthers{"USDCHF", "USDCAD", "EURJPY", "NZDUSD", "XAGUSD"};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Products, the quote store, the chart-data server on loopback with the market's history, and
// the terminal context the charts read them from.
struct TDesk {
  TDesk() {
    for (const auto* list : {&kCharted, &kOthers})
      for (const char* symbol : *list) {
        TProductItem* product = products.Add();
        product->Symbol = symbol;
        product->DSymbol = symbol;
        product->sName = symbol;
        product->State = 1;
        product->Digit = std::string(symbol).ends_with("JPY") ? 3 : (std::string(symbol).starts_with("XA") ? 2 : 5);
        product->dUnit = product->Digit == 3 ? 0.01 : (product->Digit == 2 ? 0.1 : 0.0001);
        ticks.AddSymbol(symbol, symbol, product->dUnit, 0);
      }
    prices = std::make_unique<TMarketPrices>(products, 7);
    history = std::make_unique<THistoryServer>(*prices);
    std::string error;
    if (!history->Listen(QHostAddress::LocalHost, 0, error)) std::fprintf(stderr, "history server: %s\n", error.c_str());
    config.TickCenter_Host = "127.0.0.1";
    config.TickCenter_Port = history->Port();
    context.Config = &config;
    context.Products = &products;
    context.Ticks = &ticks;
    templateFile = folder.filePath(QStringLiteral("chartind.dat")).toStdString();
    std::ofstream(templateFile) << "MA\nMACD\nKDJ\n";
    // A second of quotes: round robin over the charted products, each a small step of its walk.
    std::mt19937 random(11);
    std::normal_distribution<double> step(0.0, 0.3);
    std::array<TQuoteRecord, kChartCount> last{};
    for (int k = 0; k < kChartCount; ++k) prices->LastQuote(kCharted[static_cast<std::size_t>(k)], last[static_cast<std::size_t>(k)]);
    for (int i = 0; i < kQuotesPerSecond; ++i) {
      TQuoteRecord& from = last[static_cast<std::size_t>(i % kChartCount)];
      TProductItem* product = products.Items(i % kChartCount);
      TQuoteRecord quote = from;
      quote.Bid = from.Bid + step(random) * product->dUnit;
      quote.Ask = quote.Bid + 2 * product->dUnit;
      from = quote;
      quotes.push_back(quote);
    }
    StartFeed();
  }

  // The quotes arrive as the quote link hands them over (stamped with the arrival time).
  void StartFeed() {
    benchfeed::StartOfflineFeed(ticks);
    for (const TQuoteRecord& quote : quotes) records.push_back(quote.Encode());
  }

  // One simulated second: the quotes through the store, a frame at every 60th of the second.
  void RunSecond() {
    int frame = 0;
    for (int i = 0; i < kQuotesPerSecond; ++i) {
      const std::string& record = records[static_cast<std::size_t>(i)];
      ticks.OnIPClientRecvDataX(nullptr, std::string(), 0, kQuoteMessageCode, record.data(),
                                static_cast<std::int32_t>(record.size()));
      if ((i + 1) * kFramesPerSecond / kQuotesPerSecond > frame) {
        ++frame;
        QCoreApplication::processEvents();
      }
    }
  }

  QTemporaryDir folder;
  TProducts products;
  TTickContainer ticks;
  TClientConfig config{nullptr};
  TTerminalContext context;
  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<THistoryServer> history;
  std::string templateFile;
  std::vector<TQuoteRecord> quotes;
  std::vector<std::string> records;
};

TDesk& Desk() {
  static TDesk* desk = new TDesk;
  return *desk;
}

// A chart area with one chart per product in the list, all loaded.
std::unique_ptr<TQJChartXMng> ChartArea(const std::vector<const char*>& symbols, QWidget* parent) {
  TDesk& desk = Desk();
  auto area = std::make_unique<TQJChartXMng>(&desk.context, parent);
  area->TemplateFile = desk.templateFile;
  area->Library().LoadLibrary(JoinPath({QCoreApplication::applicationDirPath().toStdString(), "Chart.ind"}));
  for (const char* symbol : symbols) {
    TProductItem* product = nullptr;
    desk.products.FindBySymbol(symbol, product);
    area->OpenSymbolChart(product->sName, product->Symbol, product->DSymbol, product->Digit, 30);
  }
  QElapsedTimer waited;
  waited.start();
  auto loaded = [&] {
    for (int i = 0; i < area->count(); ++i)
      if (!area->Sheet(i)->Frame->Loaded()) return false;
    return true;
  };
  while (!loaded() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (!loaded()) std::fprintf(stderr, "charts not loaded: %s\n", area->ActiveChart()->Problem().c_str());
  return area;
}

// The newest bar of a chart ends at its product's last quote: the quotes did reach it.
bool Followed(TQJChartXMng& area) {
  TDesk& desk = Desk();
  for (int i = 0; i < area.count(); ++i) {
    TfrmStockChart& frame = *area.Sheet(i)->Frame;
    TQuoteRecord last;
    const TChartData* bar = frame.Container().LastBar();
    if (!frame.Loaded() || !bar || !desk.ticks.GetLastTick(frame.Symbol(), last) || bar->Close != last.Bid) return false;
  }
  return true;
}

// Runs simulated seconds and reports the GUI thread's busy share.
void RunSeconds(benchmark::State& state, TTickUpdateObserver* charts) {
  TDesk& desk = Desk();
  TObserverRegistration products(desk.ticks, desk.products);
  TObserverRegistration feed;
  if (charts) feed = TObserverRegistration(desk.ticks, *charts);
  desk.RunSecond();  // the first quotes may open new bars: not measured
  double cpu = 0.0, wall = 0.0;
  QElapsedTimer clock;
  for (auto _ : state) {
    const double cpuStart = ThreadCpuSeconds();
    clock.start();
    desk.RunSecond();
    wall += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    cpu += ThreadCpuSeconds() - cpuStart;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["busy_%"] = cpu / n * 100.0;
  state.counters["wall_%"] = wall / n * 100.0;
  state.counters["quotes/s"] = benchmark::Counter(n * kQuotesPerSecond, benchmark::Counter::kIsRate);
}

void BM_QuotesWithoutCharts(benchmark::State& state) { RunSeconds(state, nullptr); }

// The terminal's layout: five tabs in one chart area, the active one on screen.
void BM_QuotesFiveChartTabs(benchmark::State& state) {
  std::vector<const char*> symbols(kCharted.begin(), kCharted.end());
  std::unique_ptr<TQJChartXMng> area = ChartArea(symbols, nullptr);
  area->resize(1100, 560);
  area->show();
  TTickUpdateObserver charts;
  charts.OnTickUpdate = [&](TTickUpdateObserver*, const TQuoteRecord& quote) { area->BroadcastTick(quote); };
  QCoreApplication::processEvents();
  RunSeconds(state, &charts);
  if (!Followed(*area)) state.SkipWithError("the charts did not follow the quotes");
  area->hide();
}

// The worst case: all five charts on screen, each repainting at the display rate.
void BM_QuotesFiveChartsOnScreen(benchmark::State& state) {
  QWidget screen;
  auto* grid = new QGridLayout(&screen);
  grid->setContentsMargins(0, 0, 0, 0);
  std::vector<std::unique_ptr<TQJChartXMng>> areas;
  for (int k = 0; k < kChartCount; ++k) {
    areas.push_back(ChartArea({kCharted[static_cast<std::size_t>(k)]}, &screen));
    areas.back()->setFixedSize(743, 406);
    grid->addWidget(areas.back().get(), k / 3, k % 3);
  }
  screen.show();
  TTickUpdateObserver charts;
  charts.OnTickUpdate = [&](TTickUpdateObserver*, const TQuoteRecord& quote) {
    for (auto& area : areas) area->BroadcastTick(quote);
  };
  QCoreApplication::processEvents();
  RunSeconds(state, &charts);
  for (auto& area : areas)
    if (!Followed(*area)) state.SkipWithError("the charts did not follow the quotes");
  screen.hide();
  // The areas go before the screen that holds them.
  areas.clear();
}

BENCHMARK(BM_QuotesWithoutCharts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QuotesFiveChartTabs)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_QuotesFiveChartsOnScreen)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Names as the runs report them, with their minimum times.
  const std::string peer = "BM_QuotesWithoutCharts/min_time:2.000";
  RatioReporter reporter({{"five chart tabs", "BM_QuotesFiveChartTabs/min_time:5.000", peer},
                          {"five charts on screen", "BM_QuotesFiveChartsOnScreen/min_time:5.000", peer}},
                         "the same quotes without charts");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
