// Payload compression as the framed link uses it, against plain zlib on the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>

#include "RatioReporter.h"
#include "core/ToolsUtils.h"

namespace {

// Quote-like payloads: mostly digits and a few symbols, so they compress like the real ones.
std::string MakePayload(std::size_t size) {
  // A fixed seed, so every run and every size draws the same byte sequence, and the compress and
  // decompress benchmarks of one size work on identical payloads.
  std::mt19937 random(42);
  // sizeof counts the literal's closing NUL, so subtracting one leaves 25 drawable characters (6
  // letters, 10 digits, 5 dots, 4 embedded zeros), and the zeros can still be drawn.
  static const char kAlphabet[] = "EURUSD0123456789.....\0\0\0\0";
  std::string bytes(size, '\0');
  for (char& c : bytes) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
  return bytes;
}

void BM_CompressStream(benchmark::State& state) {
  const std::string payload = MakePayload(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // A fresh stream each iteration, so every pass reads the payload from its start.
    TMemoryStream stream(payload);
    benchmark::DoNotOptimize(CompressStream(stream, kCompressionDefault));
  }
  // Throughput is counted on uncompressed bytes here and in the other three benchmarks, so their
  // rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Zlib_compress2(benchmark::State& state) {
  const std::string payload = MakePayload(static_cast<std::size_t>(state.range(0)));
  // compressBound is zlib's worst case, so compress2 never runs out of room; the buffer is
  // allocated once, outside the timed loop.
  std::string out(compressBound(payload.size()), '\0');
  for (auto _ : state) {
    // compress2 overwrites size with the packed length, so it must be reset to the capacity before
    // every call.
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
  // Drops the first four bytes of CompressBytes' output before uncompress is handed the rest; out
  // is sized to the exact unpacked length.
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<RatioReporter::TRatio> ratios;
  // These strings must match the Args above, since they build the reported names such as
  // "BM_Zlib_compress2/450".
  for (const std::string size : {"45", "450", "8192"}) {
    char label[64];
    // %5s right-aligns the size, so the labels line up (45 prints as "   45").
    std::snprintf(label, sizeof label, "compress   %5s bytes", size.c_str());
    ratios.push_back({label, "BM_CompressStream/" + size, "BM_Zlib_compress2/" + size});
    std::snprintf(label, sizeof label, "decompress %5s bytes", size.c_str());
    ratios.push_back({label, "BM_DecompressStream/" + size, "BM_Zlib_uncompress/" + size});
  }
  RatioReporter reporter(ratios, "plain zlib");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
