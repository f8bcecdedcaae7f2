// The framed link on loopback: request/response round trips of the trading channel against a
// byte-echo peer in another thread (against a blocking raw-socket round trip on the same peer
// as the limit), and framed quote messages per second through TIPClientX (against inflating
// and splitting the same bytes in memory).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "core/ToolsUtils.h"
#include "net/UIPTrading.h"

namespace {

// The number of messages in one burst. It is the count the link benchmark waits for and the factor
// both rate counters use.
constexpr int kQuoteBurst = 2000;

// One 45-byte quote record behind the 5-byte header, code 401.
std::string QuotePayload(int n) {
  std::string payload("\x91\x01\x00\x00\x00", 5);
  // The prices change with n, so each record differs. std::to_string prints six decimals, which
  // gives 8 + 8 + 8 = 24 characters, and resize then pads the record to 45 with NULs.
  std::string record = "EURUSD  " + std::to_string(1.08 + n * 1e-5) + std::to_string(1.09 + n * 1e-5);
  record.resize(45, '\0');
  return payload + record;
}

// Servers living in their own thread: an echo of every byte, and a blaster that answers each
// framed message it receives with a burst of framed quote messages.
class TPeers : public QObject {
 public:
  // This runs on the peer thread through TPeerThread, so the servers and every socket they accept
  // are served there.
  void Start() {
    echo_.listen(QHostAddress::LocalHost, 0);
    connect(&echo_, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = echo_.nextPendingConnection();
      // LowDelay sends each small echo at once instead of holding it back to gather more bytes.
      socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      // Bytes are echoed as they come, with no framing, so the reply is whatever the client sent.
      connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
    });
    // The burst is built once: each payload is compressed and followed by kEndMarker. The
    // in-memory benchmark reads these same bytes.
    for (int n = 0; n < kQuoteBurst; ++n) burst_ += CompressBytes(QuotePayload(n)) + kEndMarker;
    blaster_.listen(QHostAddress::LocalHost, 0);
    connect(&blaster_, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = blaster_.nextPendingConnection();
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray in = socket->readAll();
        // One burst is written per end marker found in this read, so a read holding two markers
        // sends two bursts.
        for (qsizetype i = in.indexOf(kEndMarker); i >= 0; i = in.indexOf(kEndMarker, i + 1))
          socket->write(burst_.data(), static_cast<qint64>(burst_.size()));
      });
    });
  }
  std::uint16_t EchoPort() const { return echo_.serverPort(); }
  std::uint16_t BlasterPort() const { return blaster_.serverPort(); }
  const std::string& Burst() const { return burst_; }

 private:
  // Both servers are children of this object, so moveToThread carries them along with it.
  QTcpServer echo_{this};
  QTcpServer blaster_{this};
  std::string burst_;
};

struct TPeerThread {
  // The blocking call returns only after both servers listen, so the ports are valid once the
  // constructor ends.
  TPeerThread() {
    peers.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&peers, [this] { peers.Start(); }, Qt::BlockingQueuedConnection);
  }
  ~TPeerThread() {
    // peers is declared after thread, so it is destroyed first, on the calling thread. It is moved
    // back there before the thread stops.
    QMetaObject::invokeMethod(&peers, [this] { peers.moveToThread(QCoreApplication::instance()->thread()); },
                              Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
  QThread thread;
  TPeers peers;
};

TPeerThread& Peers() {
  // A function-local static shared by every benchmark. It is created on first use, after main has
  // built the application object.
  static TPeerThread peers;
  return peers;
}

// Median latency in microseconds and requests per second.
void ReportLatencies(benchmark::State& state, std::vector<double> latencies) {
  if (!latencies.empty()) {
    // Partial selection places the middle element. For an even count the upper one is taken; for
    // example, 4 samples take index 2.
    std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2, latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
  }
  // kIsRate divides the iteration count by the elapsed time.
  state.counters["requests/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void BM_TradingRoundTrip(benchmark::State& state) {
  TIPClientTrading link;
  // Arg 1 runs compressed and Arg 0 plain. The reporter rows name both runs.
  link.Compress = state.range(0) != 0;
  link.RemoteHost = "127.0.0.1";
  link.RemotePort = Peers().peers.EchoPort();
  link.SetActive(true);
  if (!link.Connected()) {
    state.SkipWithError("echo peer not reachable");
    return;
  }
  const std::string body(64, 'r');
  std::vector<double> latencies;
  QElapsedTimer clock;
  for (auto _ : state) {
    std::int16_t code;
    const char* reply;
    std::int32_t length;
    clock.start();
    // Each sample covers one full SendData through to its reply from the echo peer.
    if (!link.SendData(301, body.data(), static_cast<std::int32_t>(body.size()), code, reply, length)) {
      state.SkipWithError("no response");
      return;
    }
    latencies.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
  }
  ReportLatencies(state, std::move(latencies));
}

// The limit: a blocking write and read of the same bytes on a plain socket.
void BM_RawSocketRoundTrip(benchmark::State& state) {
  QTcpSocket socket;
  socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket.connectToHost(QHostAddress::LocalHost, Peers().peers.EchoPort());
  if (!socket.waitForConnected(5000)) {
    state.SkipWithError("echo peer not reachable");
    return;
  }
  const std::string frame = std::string(70, 'r') + kEndMarker;
  std::vector<double> latencies;
  QElapsedTimer clock;
  for (auto _ : state) {
    clock.start();
    socket.write(frame.data(), static_cast<qint64>(frame.size()));
    qint64 received = 0;
    // Reads until at least the frame's bytes have come back, or until a 5 s wait passes with
    // nothing to read.
    while (received < static_cast<qint64>(frame.size()) && socket.waitForReadyRead(5000))
      received += socket.readAll().size();
    latencies.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
  }
  ReportLatencies(state, std::move(latencies));
}

void BM_QuoteMessagesThroughLink(benchmark::State& state) {
  TIPClientX link;
  link.Compress = true;
  link.RemoteHost = "127.0.0.1";
  link.RemotePort = Peers().peers.BlasterPort();
  int received = 0;
  link.OnRecvDataX = [&](TIPClientX*, const std::string&, int, std::uint16_t code, const char*,
                         std::int32_t length) { received += code == 401 && length == 45; };
  link.SetActive(true);
  if (!link.Connected()) {
    state.SkipWithError("quote peer not reachable");
    return;
  }
  for (auto _ : state) {
    received = 0;
    link.SendData("G", 1);
    while (received < kQuoteBurst) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kQuoteBurst, benchmark::Counter::kIsRate);
}

// The limit: splitting and inflating the same bytes in memory, without any socket.
void BM_QuoteMessagesInMemory(benchmark::State& state) {
  const std::string& burst = Peers().peers.Burst();
  const std::string marker = kEndMarker;
  for (auto _ : state) {
    int received = 0;
    std::string plain;
    // Splits the burst at each marker and inflates the bytes before it. The reused output string
    // avoids a new allocation per message.
    for (std::size_t start = 0, end; (end = burst.find(marker, start)) != std::string::npos;
         start = end + marker.size()) {
      received += DecompressBytes(std::string_view(burst).substr(start, end - start), plain);
    }
    benchmark::DoNotOptimize(received);
  }
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kQuoteBurst, benchmark::Counter::kIsRate);
}

// Registered with real time, since the peers answer on another thread.
BENCHMARK(BM_TradingRoundTrip)->Arg(1)->Arg(0)->UseRealTime();
BENCHMARK(BM_RawSocketRoundTrip)->UseRealTime();
BENCHMARK(BM_QuoteMessagesThroughLink)->UseRealTime();
BENCHMARK(BM_QuoteMessagesInMemory)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before Peers() first starts its thread and before any event
  // loop is pumped.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(
      {{"round trip, compressed", "BM_TradingRoundTrip/1/real_time", "BM_RawSocketRoundTrip/real_time"},
       {"round trip, plain", "BM_TradingRoundTrip/0/real_time", "BM_RawSocketRoundTrip/real_time"},
       {"quote burst", "BM_QuoteMessagesThroughLink/real_time", "BM_QuoteMessagesInMemory/real_time"}},
      "limit");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
