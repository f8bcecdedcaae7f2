// The dealer's quote server feeding 100 connected clients on loopback: quotes delivered per
// second and server CPU per delivered quote. Its peer is the floor for the same traffic: one
// ready-made frame written to 100 plain sockets, no walk, no encoding, no compression.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "FramedConnection.h"
#include "MarketPrices.h"
#include "QuoteServer.h"
#include "RatioReporter.h"
#include "model/UProducts.h"

namespace {

// kClients sets the size of the farm and the connection count the server must report before
// timing, and it multiplies every per-step record count below.
constexpr int kClients = 100;
constexpr const char* kSymbols[] = {"EURUSD", "GBPUSD", "AUDUSD", "USDJPY", "USDCHF",
                                    "USDCAD", "XAUUSD", "XAGUSD", "USDX",   "USDCNY"};
// Ten symbols give kProducts = 10, so one step is expected to deliver kProducts × kClients = 1000
// records in all.
constexpr std::size_t kProducts = std::size(kSymbols);

// Reads the CPU time of the calling thread only. That thread runs the benchmark body and pumps the
// server's events. The farm's splitting and inflating on its own thread is therefore left out of
// cpu_ns/quote.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// 100 terminals on their own thread: they split, inflate and count the quote records.
class TClientFarm {
 public:
  // The anchor is moved to the farm thread before the thread starts, so Connect runs there and
  // every socket it creates belongs to that thread. The blocking call returns only after all
  // kClients connects have been issued; the connections themselves complete later and are counted
  // in connected_.
  explicit TClientFarm(quint16 port) {
    anchor_.moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(&anchor_, [this, port] { Connect(port); }, Qt::BlockingQueuedConnection);
  }
  // The sockets are cleared on the farm thread, where they were created, before that thread stops.
  // The anchor is moved back to the application thread because, as a member, it is destroyed on
  // the benchmark's thread after this body.
  ~TClientFarm() {
    QThread* home = QCoreApplication::instance()->thread();
    QMetaObject::invokeMethod(
        &anchor_,
        [this, home] {
          sockets_.clear();
          anchor_.moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  // Both counters are written on the farm thread and read from the benchmark thread, hence the
  // atomics.
  std::int64_t Records() const { return records_.load(); }
  int Connected() const { return connected_.load(); }

 private:
  // Each socket gets its own reader, which keeps a partial frame between readyRead signals.
  struct TClient {
    std::unique_ptr<QTcpSocket> Socket;
    TFrameReader Reader;
  };

  void Connect(quint16 port) {
    for (int i = 0; i < kClients; ++i) {
      auto client = std::make_unique<TClient>();
      // The lambda captures this raw pointer. It stays valid because moving the unique_ptr into
      // sockets_ does not move the TClient, and sockets_ owns it until the destructor clears it.
      TClient* raw = client.get();
      raw->Socket = std::make_unique<QTcpSocket>();
      QObject::connect(raw->Socket.get(), &QTcpSocket::connected, [this] { ++connected_; });
      QObject::connect(raw->Socket.get(), &QTcpSocket::readyRead, [this, raw] {
        const QByteArray bytes = raw->Socket->readAll();
        // Everything read is appended first; the loop then takes every complete message out of the
        // buffer until the reader asks for more bytes. Statuses other than Message are passed
        // over.
        raw->Reader.Append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        std::string plain;
        for (auto status = raw->Reader.Next(plain); status != TFrameReader::TStatus::NeedMore;
             status = raw->Reader.Next(plain)) {
          // The size check keeps the unsigned subtraction from wrapping. The first 5 bytes are not
          // counted as records, and the rest divided by kQuoteRecordSize gives the record count.
          if (status == TFrameReader::TStatus::Message && plain.size() >= 5) {
            records_ += static_cast<std::int64_t>((plain.size() - 5) / kQuoteRecordSize);
          }
        }
      });
      raw->Socket->connectToHost(QHostAddress::LocalHost, port);
      sockets_.push_back(std::move(client));
    }
  }

  QThread thread_;
  QObject anchor_;
  std::vector<std::unique_ptr<TClient>> sockets_;
  std::atomic<std::int64_t> records_{0};
  std::atomic<int> connected_{0};
};

// Runs the calling thread's event loop for up to 5 ms per pass until done() holds. It returns
// false once timeoutMs (20 s by default) has passed.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Every product gets the same dUnit of 0.0001.
std::unique_ptr<TProducts> BenchProducts() {
  auto products = std::make_unique<TProducts>();
  for (const char* symbol : kSymbols) {
    TProductItem* product = products->Add();
    product->Symbol = symbol;
    product->dUnit = 0.0001;
  }
  return products;
}

// Shared reporting: wall time of the whole run, quotes delivered, server thread CPU.
void Report(benchmark::State& state, std::int64_t delivered, double wallSeconds, double cpuSeconds) {
  // The rate uses the wall time of the whole timed run, not the time per iteration.
  state.counters["quotes/s"] = static_cast<double>(delivered) / wallSeconds;
  state.counters["cpu_ns/quote"] = cpuSeconds * 1e9 / static_cast<double>(delivered);
  state.counters["delivered"] = static_cast<double>(delivered);
}

// Steps of the market are published as fast as the clients take them (at most 64 steps ahead).
void BM_QuoteServer100Clients(benchmark::State& state) {
  auto products = BenchProducts();
  TMarketPrices prices(*products, 1);
  TQuoteServer server(prices);
  std::string error;
  if (!server.Listen(QHostAddress::LocalHost, 0, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  TClientFarm farm(server.Port());
  // The initial wait expects kClients × kProducts = 1000 records before any step, and later totals
  // add to this figure.
  const std::int64_t snapshot = static_cast<std::int64_t>(kClients * kProducts);
  // Timing starts only when all 100 clients are known to the server and the initial records have
  // arrived, so no setup backlog is measured.
  if (!PumpUntil([&] { return server.ClientCount() == kClients && farm.Records() >= snapshot; })) {
    state.SkipWithError("clients did not connect");
    return;
  }
  std::int64_t steps = 0;
  const double cpuStart = ThreadCpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  for (auto _ : state) {
    prices.Step(0.1);
    server.Flush();
    ++steps;
    // Total records the server should have sent after this step. For example, after step 3 that is
    // 1000 + 3 × 1000 = 4000.
    const std::int64_t sent = snapshot + steps * static_cast<std::int64_t>(kProducts * kClients);
    // Lets the server's sockets, which live on this thread, write out what Flush queued.
    QCoreApplication::processEvents();
    // The farm may fall behind by up to 64 steps (64 000 records) before publishing pauses. After
    // the 20 s timeout the loop carries on either way.
    PumpUntil([&] { return farm.Records() + 64 * static_cast<std::int64_t>(kProducts * kClients) >= sent; });
  }
  const std::int64_t expected = snapshot + steps * static_cast<std::int64_t>(kProducts * kClients);
  // Drains the remaining records so the wall time includes delivering every step that was
  // published.
  PumpUntil([&] { return farm.Records() >= expected; });
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // The initial records are subtracted, so only step quotes count as delivered.
  Report(state, farm.Records() - snapshot, wall, ThreadCpuSeconds() - cpuStart);
  state.counters["skipped"] = static_cast<double>(server.MessagesSkipped());
}

// The floor: one prebuilt frame of the same size written to 100 plain sockets per step.
void BM_PlainWrite100Clients(benchmark::State& state) {
  QTcpServer listener;
  listener.listen(QHostAddress::LocalHost, 0);
  std::vector<QTcpSocket*> accepted;
  // Accepted sockets belong to this thread, which is the one that writes to them in the timed
  // loop.
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = listener.nextPendingConnection()) accepted.push_back(socket);
  });
  TClientFarm farm(listener.serverPort());
  // Waits for both ends: this side's accepted list and the farm's connected signals.
  if (!PumpUntil([&] { return static_cast<int>(accepted.size()) == kClients && farm.Connected() == kClients; })) {
    state.SkipWithError("clients did not connect");
    return;
  }
  auto products = BenchProducts();
  TMarketPrices prices(*products, 1);
  // One record per symbol from the last quotes gives each client the same 10 records that one
  // server step sends it.
  std::string records;
  for (const char* symbol : kSymbols) {
    TQuoteRecord quote;
    prices.LastQuote(symbol, quote);
    records += quote.Encode();
  }
  // The frame is encoded once, outside timing, so the loop measures only socket writes.
  const std::string frame = EncodeFrame(QuoteMessage(records), true);
  std::int64_t steps = 0;
  const double cpuStart = ThreadCpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (QTcpSocket* socket : accepted) socket->write(frame.data(), static_cast<qint64>(frame.size()));
    ++steps;
    QCoreApplication::processEvents();
    // The same 64-step lag window applies here. There is no initial delivery, so the target is
    // steps × 1000.
    PumpUntil([&] { return farm.Records() + 64 * static_cast<std::int64_t>(kProducts * kClients) >= steps * static_cast<std::int64_t>(kProducts * kClients); });
  }
  const std::int64_t expected = steps * static_cast<std::int64_t>(kProducts * kClients);
  PumpUntil([&] { return farm.Records() >= expected; });
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  Report(state, farm.Records(), wall, ThreadCpuSeconds() - cpuStart);
  for (QTcpSocket* socket : accepted) delete socket;
}

// The iteration count is fixed at 3000 and real time is used because the work is split across two
// threads.
BENCHMARK(BM_QuoteServer100Clients)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWrite100Clients)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before any benchmark runs, because the benchmarks pump its
  // event loop and TClientFarm's destructor asks it for the main thread.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // The run names must match the names the benchmark library builds from the registrations,
  // including the iterations and real_time suffixes.
  RatioReporter reporter({{"quote server, 100 clients, time per step of 10 quotes each",
                           "BM_QuoteServer100Clients/iterations:3000/real_time",
                           "BM_PlainWrite100Clients/iterations:3000/real_time"}},
                         "plain writes of a ready frame");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
