// The whole quote path on loopback: compressed quote messages of 10 records from a peer,
// through the link, the store, the fan-out to the product list, an open list of positions
// on 20 symbols (and a pending list) and the account recomputation. Each stage is also
// measured alone, so the report can give its share of the end-to-end time per quote; the
// path and the order stages run with 20, 200 and 2000 open positions, for the cost curve.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchQuoteFeed.h"
#include "core/ToolsUtils.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "net/UTickContainer.h"
#include "net/UTickUpdateObserver.h"

namespace {

constexpr int kSymbols = 20;
constexpr int kPendingOrders = 20;
constexpr int kQuotesPerMessage = 10;
constexpr int kMessageVariants = 64;
constexpr int kMessagesPerBatch = 500;
constexpr std::int32_t kUsdQuoted = 1;  // product kind whose quote currency is the dollar

std::string SymbolName(int index) { return "SYM" + std::to_string(index); }

// The client side: the data module's collections wired as the main window wires them.
struct TQuotePath {
  TProducts products;
  TCustBills openBills{TCustBillsKind::OpenPositions};
  TCustBills pendBills{TCustBillsKind::PendingOrders};
  TCustomerItem customer;
  TTickUpdateObserver account;
  TTickContainer store;
  std::int64_t quotesSeen = 0;

  explicit TQuotePath(int openPositions) {
    for (int i = 0; i < kSymbols; ++i) {
      TProductItem* product = products.Add();
      product->Symbol = SymbolName(i);
      product->dUnit = 0.0001;
      product->Digit = 5;
      product->itype = kUsdQuoted;
      store.AddSymbol(product->Symbol, product->Symbol, product->dUnit, 1);
    }
    customer.CustId = "C001";
    customer.Balance = 100000.0;
    customer.OpenBills = &openBills;
    customer.PendingBills = &pendBills;
    openBills.Products = &products;
    pendBills.Products = &products;
    AddBills(openBills, openPositions, kBillStateOpen);
    AddBills(pendBills, kPendingOrders, kBillStatePending);
    account.OnTickUpdate = [this](TTickUpdateObserver*, const TQuoteRecord&) {
      customer.RecalcIfChanged(false);
      ++quotesSeen;
    };
    store.AddObserver(&products);
    store.AddObserver(&openBills);
    store.AddObserver(&pendBills);
    store.AddObserver(&account);
    customer.RecalcAccount(false);  // as the login does
  }

  static void AddBills(TCustBills& bills, int count, std::int32_t state) {
    for (int i = 0; i < count; ++i) {
      TCustBillItem* bill = bills.Add();
      bill->BillId = std::to_string(100000 + i);
      bill->CustId = "C001";
      bill->Symbol = SymbolName(i % kSymbols);
      bill->State = state;
      bill->itype = i % 2;
      bill->Amount = 100000;
      bill->OpenPrice = 1.1;
      bill->dUnit = 0.0001;
      bill->usedMrg = 1000.0;
    }
  }
};

// Quote message bodies (10 records each) with moving prices.
std::vector<std::string> MakeBodies() {
  std::vector<std::string> bodies;
  for (int variant = 0; variant < kMessageVariants; ++variant) {
    std::string body;
    for (int i = 0; i < kQuotesPerMessage; ++i) {
      TQuoteRecord quote;
      quote.SetSymbol(SymbolName((variant * kQuotesPerMessage + i) % kSymbols));
      quote.Bid = 1.1 + 0.00001 * (variant * kQuotesPerMessage + i);
      quote.Ask = quote.Bid + 0.0002;
      quote.High = 1.2;
      quote.Low = 1.0;
      quote.Direction = variant % 2 ? 1 : -1;
      body += quote.Encode();
    }
    bodies.push_back(body);
  }
  return bodies;
}

// A whole quote message as it travels: header, compressed, end marker.
std::string MakeFrame(const std::string& body) {
  const std::string header{static_cast<char>(kQuoteMessageCode & 0xFF), static_cast<char>(kQuoteMessageCode >> 8),
                           0, 0, 0};
  return CompressBytes(header + body) + "SendOK";
}

std::vector<TQuoteRecord> Decode(const std::string& body) {
  std::vector<TQuoteRecord> quotes(body.size() / kQuoteRecordSize);
  for (std::size_t i = 0; i < quotes.size(); ++i) {
    quotes[i].Decode(std::string_view(body).substr(i * kQuoteRecordSize, kQuoteRecordSize));
  }
  return quotes;
}

void SetQuotes(benchmark::State& state, std::int64_t perIteration) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * perIteration);
}

// ---- End to end

void BM_QuotePathEndToEnd(benchmark::State& state) {
  TQuotePath path(static_cast<int>(state.range(0)));
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  path.store.Host = "127.0.0.1";
  path.store.Port = server.serverPort();
  path.store.SetActive(true);
  std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
  if (!path.store.Connected() || !peer) {
    state.SkipWithError("the quote link did not connect");
    return;
  }
  std::string batch;
  const std::vector<std::string> bodies = MakeBodies();
  for (int i = 0; i < kMessagesPerBatch; ++i) batch += MakeFrame(bodies[static_cast<std::size_t>(i) % bodies.size()]);
  constexpr std::int64_t kBatchQuotes = std::int64_t{kMessagesPerBatch} * kQuotesPerMessage;
  for (auto _ : state) {
    const std::int64_t target = path.quotesSeen + kBatchQuotes;
    peer->write(batch.data(), static_cast<qint64>(batch.size()));
    while (path.quotesSeen < target) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  SetQuotes(state, kBatchQuotes);
}

// ---- Stages alone

// The link's share beyond the socket: inflating one message.
void BM_Stage_Decompress(benchmark::State& state) {
  const std::string frame = MakeFrame(MakeBodies()[0]);
  const std::string packed = frame.substr(0, frame.size() - 6);
  std::string plain;
  for (auto _ : state) benchmark::DoNotOptimize(DecompressBytes(packed, plain));
  SetQuotes(state, kQuotesPerMessage);
}

// Records checked, stamped and stored, with no observer registered.
void BM_Stage_Store(benchmark::State& state) {
  TTickContainer store;
  for (int i = 0; i < kSymbols; ++i) store.AddSymbol(SymbolName(i), SymbolName(i), 0.0001, 1);
  benchfeed::StartOfflineFeed(store);
  const std::vector<std::string> bodies = MakeBodies();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& body = bodies[next++ % bodies.size()];
    store.OnIPClientRecvDataX(&store.Link(), "", 0, kQuoteMessageCode, body.data(),
                              static_cast<std::int32_t>(body.size()));
  }
  SetQuotes(state, kQuotesPerMessage);
}

// One observer stage on the decoded quotes of a message.
template <class Stage>
void RunStage(benchmark::State& state, Stage&& stage) {
  std::vector<std::vector<TQuoteRecord>> messages;
  for (const std::string& body : MakeBodies()) messages.push_back(Decode(body));
  std::size_t next = 0;
  for (auto _ : state) {
    for (const TQuoteRecord& quote : messages[next++ % messages.size()]) stage(quote);
  }
  SetQuotes(state, kQuotesPerMessage);
}

void BM_Stage_Products(benchmark::State& state) {
  TQuotePath path(static_cast<int>(state.range(0)));
  RunStage(state, [&](const TQuoteRecord& quote) { path.products.TickUpdate(quote); });
}

void BM_Stage_OrderLists(benchmark::State& state) {
  TQuotePath path(static_cast<int>(state.range(0)));
  RunStage(state, [&](const TQuoteRecord& quote) {
    path.openBills.TickUpdate(quote);
    path.pendBills.TickUpdate(quote);
  });
}

// What a quote costs the account: the floating result taken again after the open list moved.
void BM_Stage_Account(benchmark::State& state) {
  TQuotePath path(static_cast<int>(state.range(0)));
  RunStage(state, [&](const TQuoteRecord&) {
    path.openBills.Changed = true;
    path.customer.RecalcIfChanged(false);
  });
}

// For comparison: the full recomputation, bill by bill, that every quote used to run.
void BM_AccountFullRecomputation(benchmark::State& state) {
  TQuotePath path(static_cast<int>(state.range(0)));
  RunStage(state, [&](const TQuoteRecord&) { path.customer.RecalcAccount(false); });
}

const std::vector<std::int64_t> kPositionCounts = {20, 200, 2000};
BENCHMARK(BM_QuotePathEndToEnd)->ArgsProduct({kPositionCounts})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stage_Decompress);
BENCHMARK(BM_Stage_Store);
BENCHMARK(BM_Stage_Products)->Arg(200);
BENCHMARK(BM_Stage_OrderLists)->ArgsProduct({kPositionCounts});
BENCHMARK(BM_Stage_Account)->ArgsProduct({kPositionCounts});
BENCHMARK(BM_AccountFullRecomputation)->ArgsProduct({kPositionCounts});

// Prints quotes per second end to end and each stage's share of the time per quote. Rates are
// per CPU second: everything runs on one thread, so this is the throughput of one core, and
// other load on the machine does not count.
class ShareReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end() && rate->second.value > 0) rates_[run.run_name.str()] = rate->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto total = rates_.find("BM_QuotePathEndToEnd/200");
    if (total == rates_.end()) return;
    const double totalNs = 1e9 / total->second;
    std::printf("end to end, 200 positions: %.0f quotes/s (%.0f ns per quote; goal 1000000 quotes/s)\n",
                total->second, totalNs);
    double stagesNs = 0.0;
    for (const char* stage : {"BM_Stage_Decompress", "BM_Stage_Store", "BM_Stage_Products/200",
                              "BM_Stage_OrderLists/200", "BM_Stage_Account/200"}) {
      const auto found = rates_.find(stage);
      if (found == rates_.end()) continue;
      const double ns = 1e9 / found->second;
      stagesNs += ns;
      std::printf("share %-24s %7.1f ns per quote = %5.1f %%\n", stage + 3, ns, 100.0 * ns / totalNs);
    }
    std::printf("share %-24s %7.1f ns per quote = %5.1f %%\n", "socket and framing", totalNs - stagesNs,
                100.0 * (totalNs - stagesNs) / totalNs);
    // The cost per quote against the number of open positions (goal: flat within 1.5x).
    for (const char* curve : {"BM_QuotePathEndToEnd", "BM_Stage_OrderLists", "BM_Stage_Account"}) {
      std::printf("curve %-22s", curve + 3);
      double first = 0.0;
      for (const std::int64_t positions : kPositionCounts) {
        const auto found = rates_.find(std::string(curve) + "/" + std::to_string(positions));
        if (found == rates_.end()) continue;
        const double ns = 1e9 / found->second;
        if (first == 0.0) first = ns;
        std::printf("  %5lld: %7.1f ns", static_cast<long long>(positions), ns);
      }
      const auto last = rates_.find(std::string(curve) + "/" + std::to_string(kPositionCounts.back()));
      if (first > 0.0 && last != rates_.end()) std::printf("  (2000/20 = %.2f)", 1e9 / last->second / first);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  ShareReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
