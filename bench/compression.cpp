// Payload compression as the framed link uses it, against plain zlib on the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <map>
#include <random>
#include <string>

#include "core/ToolsUtils.h"

namespace {

// Quote-like payloads: mostly digits and a few symbols, so they compress like the real ones.
std::string MakePayload(std::size_t size) {
  std::mt19937 random(42);
  static const char kAlphabet[] = "EURUSD0123456789.....\0\0\0\0";
  std::string bytes(size, '\0');
  for (char& c : bytes) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
  return bytes;
}

void BM_CompressStream(benchmark::State& state) {
  const std::string payload = MakePayload(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    TMemoryStream stream(payload);
    benchmark::DoNotOptimize(CompressStream(stream, kCompressionDefault));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Zlib_compress2(benchmark::State& state) {
  const std::string payload = MakePayload(static_cast<std::size_t>(state.range(0)));
  std::string out(compressBound(payload.size()), '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(payload.data()), payload.size(), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_DecompressStream(benchmark::State& state) {
  const std::string packed = CompressBytes(MakePayload(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    TMemoryStream stream(packed);
    benchmark::DoNotOptimize(DecompressStream(stream));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Zlib_uncompress(benchmark::State& state) {
  const std::string payload = MakePayload(static_cast<std::size_t>(state.range(0)));
  const std::string packed = CompressBytes(payload).substr(4);
  std::string out(payload.size(), '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(packed.data()), packed.size());
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// 45 bytes is one quote record, 450 a quote message of ten, 8192 a full record buffer.
BENCHMARK(BM_CompressStream)->Arg(45)->Arg(450)->Arg(8192);
BENCHMARK(BM_Zlib_compress2)->Arg(45)->Arg(450)->Arg(8192);
BENCHMARK(BM_DecompressStream)->Arg(45)->Arg(450)->Arg(8192);
BENCHMARK(BM_Zlib_uncompress)->Arg(45)->Arg(450)->Arg(8192);

// Prints ours ÷ plain zlib for each pair after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* size : {"45", "450", "8192"}) {
      PrintRatio("compress  ", "BM_CompressStream/", "BM_Zlib_compress2/", size);
      PrintRatio("decompress", "BM_DecompressStream/", "BM_Zlib_uncompress/", size);
    }
  }

 private:
  void PrintRatio(const char* what, const std::string& ours, const std::string& peer,
                  const char* size) {
    const auto a = times_.find(ours + size);
    const auto b = times_.find(peer + size);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return;
    std::printf("ratio %s %5s bytes: ours / plain zlib = %.2f\n", what, size, a->second / b->second);
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
