// The charts' hot path: every shown pane recomputes all its bars on every quote. Compiles
// the whole default library into child panes of one price pane and measures a full
// recomputation of all of them, against copying as many values as the run writes (memcpy).
// Run by ./vorant.sh bench from the build's bin folder, where Chart.ind is copied.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "core/ToolsUtils.h"
#include "formula/FuncStr.h"
#include "formula/gongsi.h"

namespace {

// Random-walk bars of a currency pair.
void FeedBars(TGS& gs, int count) {
  std::vector<double> columns[6];
  unsigned state = 7;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  double price = 1.2345;
  for (int i = 0; i < count; ++i) {
    const double open = price, close = open + (next() - 0.5) * 0.004;
    const double values[6] = {20240102.0 + i / 96, double(i % 96 / 4 * 100 + i % 4 * 15), open,
                              std::max(open, close) + next() * 0.0015,
                              std::min(open, close) - next() * 0.0015, close};
    for (int k = 0; k < 6; ++k) columns[k].push_back(values[k]);
    price = close;
  }
  const char* names[6] = {"date", "time", "open", "high", "low", "close"};
  for (int k = 0; k < 6; ++k) gs.SetSeries(names[k], columns[k].data(), count);
}

struct TLibraryPanes {
  TGS Price;
  std::vector<std::unique_ptr<TGS>> Panes;
  long long ValuesWritten = 0;  // per full recomputation
};

bool CompileLibrary(TLibraryPanes& panes, int bars) {
  TIndicators library;
  if (!library.LoadLibrary(JoinPath({ProgramFolder(), "Chart.ind"})) || library.Count() == 0)
    return false;
  FeedBars(panes.Price, bars);
  for (const TIndicator& indicator : library) {
    panes.Panes.push_back(std::make_unique<TGS>(&panes.Price));
    if (!panes.Panes.back()->Compile(indicator.ToProgramText())) return false;
  }
  for (const auto& pane : panes.Panes)
    for (int k = 0; k < pane->Results().Count(); ++k) panes.ValuesWritten += pane->Results()[k].Count;
  return true;
}

void BM_RecomputeLibrary(benchmark::State& state) {
  TLibraryPanes panes;
  if (!CompileLibrary(panes, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the default library did not load or compile");
    return;
  }
  for (auto _ : state)
    for (const auto& pane : panes.Panes) benchmark::DoNotOptimize(pane->Run());
  state.counters["indicators"] = static_cast<double>(panes.Panes.size());
  state.counters["values"] = static_cast<double>(panes.ValuesWritten);
}

// The limit: copying as many doubles as one recomputation writes.
void BM_CopyAsManyValues(benchmark::State& state) {
  TLibraryPanes panes;
  if (!CompileLibrary(panes, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the default library did not load or compile");
    return;
  }
  std::vector<double> from(static_cast<std::size_t>(panes.ValuesWritten), 1.0), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(double));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void BM_CompileAndRunLibrary(benchmark::State& state) {
  for (auto _ : state) {
    TLibraryPanes panes;
    if (!CompileLibrary(panes, static_cast<int>(state.range(0)))) {
      state.SkipWithError("the default library did not load or compile");
      return;
    }
  }
}

}  // namespace

BENCHMARK(BM_RecomputeLibrary)->Arg(1500)->Arg(19999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAsManyValues)->Arg(1500)->Arg(19999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAndRunLibrary)->Arg(1500)->Arg(19999)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"recompute 1500 bars", "BM_RecomputeLibrary/1500", "BM_CopyAsManyValues/1500"},
                          {"recompute 19999 bars", "BM_RecomputeLibrary/19999",
                           "BM_CopyAsManyValues/19999"}},
                         "memcpy of the values written");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
