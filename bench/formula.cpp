// The charts' hot path: every shown pane recomputes all its bars on every quote. Compiles
// the whole default library into child panes of one price pane and measures a full
// recomputation of all of them, against copying as many values as the run writes (memcpy);
// and twelve common indicators as formulas against the same written as plain loops.
// Run by ./vorant.sh bench from the build's bin folder, where Chart.ind is copied.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RatioReporter.h"
#include "core/ToolsUtils.h"
#include "formula/FuncStr.h"
#include "formula/gongsi.h"

namespace {

// Random-walk bars of a currency pair.
void FeedBars(TGS& gs, int count) {
  // The columns are filled in the order of the names used below: date, time, open, high, low,
  // close.
  std::vector<double> columns[6];
  unsigned state = 7;
  // The fixed seed makes every run produce the same bars. The top 24 bits of the 32-bit state
  // divided by 2^24 give a value in [0, 1).
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  double price = 1.2345;
  for (int i = 0; i < count; ++i) {
    // The close moves by at most ±0.002 from the open, and the next bar opens at this close.
    const double open = price, close = open + (next() - 0.5) * 0.004;
    // The date column grows by one every 96 bars. The time is 15-minute steps in HHMM form; for
    // example, i = 7 gives 7 / 4 × 100 + 3 × 15 = 145.
    const double values[6] = {20240102.0 + i / 96, double(i % 96 / 4 * 100 + i % 4 * 15), open,
                              std::max(open, close) + next() * 0.0015,
                              std::min(open, close) - next() * 0.0015, close};
    for (int k = 0; k < 6; ++k) columns[k].push_back(values[k]);
    price = close;
  }
  const char* names[6] = {"date", "time", "open", "high", "low", "close"};
  for (int k = 0; k < 6; ++k) gs.SetSeries(names[k], columns[k].data(), count);
}

// Every child pane is built with a pointer to Price. Price is declared first, so it is destroyed
// after the panes that read it.
struct TLibraryPanes {
  TGS Price;
  std::vector<std::unique_ptr<TGS>> Panes;
  long long ValuesWritten = 0;  // per full recomputation
};

// Fails when the file does not load, the library is empty, or any indicator does not compile. On
// success it sums the lengths of every result line of every pane into ValuesWritten.
bool CompileLibrary(TLibraryPanes& panes, int bars) {
  TIndicators library;
  if (!library.LoadLibrary(JoinPath({ProgramFolder(), "Chart.ind"})) || library.Count() == 0)
    return false;
  FeedBars(panes.Price, bars);
  for (const TIndicator& indicator : library) {
    // The pane is owned by the list before it is compiled, so a failed compile still leaves it
    // released with the rest.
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
  // One iteration runs every pane once, which is one full recomputation of the library.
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
  // The buffers hold exactly as many doubles as one recomputation writes, so the copy moves the
  // same number of values.
  std::vector<double> from(static_cast<std::size_t>(panes.ValuesWritten), 1.0), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(double));
    benchmark::DoNotOptimize(to.data());
    // ClobberMemory makes the copied values count as read, so the copy is not dropped.
    benchmark::ClobberMemory();
  }
}

// Window functions over windows as long as the chart: their cost per bar must not grow with
// the window.
void BM_LongWindowFunctions(benchmark::State& state) {
  TGS gs;
  FeedBars(gs, 19999);
  const std::string window = std::to_string(state.range(0));
  // Six window functions share one window length. For example, range 1000 gives STD(CLOSE,1000) …
  // SUM(CLOSE,1000) over 19999 bars, so the time can be compared across window lengths.
  const std::string program = "A:=STD(CLOSE," + window + ");B:=AVEDEV(CLOSE," + window +
                              ");C1:=SUMBARS(CLOSE," + window + ");D:=EXIST(CLOSE>OPEN," + window +
                              ");E:=HHV(HIGH," + window + ");F:=SUM(CLOSE," + window + ");";
  if (!gs.Compile(program)) {
    state.SkipWithError("the program did not compile");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(gs.Run());
}

// Each iteration loads the file, feeds the bars and compiles every indicator again; the panes are
// destroyed at the end of the iteration.
void BM_CompileAndRunLibrary(benchmark::State& state) {
  for (auto _ : state) {
    TLibraryPanes panes;
    if (!CompileLibrary(panes, static_cast<int>(state.range(0)))) {
      state.SkipWithError("the default library did not load or compile");
      return;
    }
  }
}


// ---------------------------------------------------------------- twelve common indicators
// MA ×4, MACD, BOLL, KDJ, RSI, CCI, ROC, W&R and DMI as the library writes them, against the
// same indicators written directly as loops over the bars (the limit). The loops follow the
// built-ins' rules (warm-up bars, division by zero gives 0) so that both give the same values.

const char* const kCommonIndicators[] = {"MA", "MACD", "BOLL", "KDJ", "RSI",
                                         "CCI", "ROC", "W&R", "DMI"};

// These are plain copies of the three columns the loops read. Count comes from Close alone.
struct TBarArrays {
  std::vector<double> High, Low, Close;
  int Count() const { return static_cast<int>(Close.size()); }
};

// Copies only the first Count values of each series named high, low and close.
TBarArrays BarArraysOf(const TGS& price) {
  TBarArrays bars;
  for (auto [name, column] : {std::pair{"high", &bars.High}, std::pair{"low", &bars.Low},
                              std::pair{"close", &bars.Close}}) {
    const Tbian* series = price.FindSeries(name);
    column->assign(series->Values.begin(), series->Values.begin() + series->Count);
  }
  return bars;
}

// One output line of the loops, by the name the library gives it.
using TLoopOutputs = std::vector<std::pair<std::string, std::vector<double>>>;

// Holds a reference to the bars, so they must outlive the object. The 25 output lines keep a fixed
// order that Out(k) indexes: 0–3 MA, 4–6 MACD, 7–9 BOLL, 10–12 KDJ, 13–15 RSI, 16 CCI, 17–18 ROC,
// 19–20 W&R, 21–24 DMI. The seven scratch buffers are shared, and each method writes its scratch
// before reading it.
class TIndicatorLoops {
 public:
  explicit TIndicatorLoops(const TBarArrays& bars) : bars_(bars), n_(bars.Count()) {
    // These names are what SameAsLoops looks up among the library's result lines, and their order
    // fixes the Out indices.
    for (const char* name : {"ma1", "ma2", "ma3", "ma4", "dif", "dea", "macd", "mid", "upper",
                             "lower", "k", "d", "j", "rsi1", "rsi2", "rsi3", "cci", "roc",
                             "maroc", "wr1", "wr2", "pdi", "mdi", "adx", "adxr"})
      outputs_.emplace_back(name, std::vector<double>(static_cast<std::size_t>(n_)));
    for (auto& buffer : scratch_) buffer.resize(static_cast<std::size_t>(n_));
  }

  void Run() {
    const double* c = bars_.Close.data();
    MovingAverage(c, 5, Out(0));
    MovingAverage(c, 10, Out(1));
    MovingAverage(c, 20, Out(2));
    MovingAverage(c, 60, Out(3));
    Macd(c);
    Boll(c);
    Kdj();
    Rsi(c);
    Cci();
    Roc(c);
    WilliamsR(10, Out(19));
    WilliamsR(6, Out(20));
    Dmi();
  }

  const TLoopOutputs& Outputs() const { return outputs_; }

 private:
  double* Out(int k) { return outputs_[static_cast<std::size_t>(k)].second.data(); }
  double* Scratch(int k) { return scratch_[static_cast<std::size_t>(k)].data(); }
  // A zero divisor gives 0, which matches the built-ins' rule stated above.
  static double Divide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

  // During warm-up the divisor is i + 1. For example, period 5 at i = 2 averages three values.
  // From i = period on, the oldest value leaves the sum.
  void MovingAverage(const double* x, int period, double* r) const {
    double sum = 0.0;
    for (int i = 0; i < n_; ++i) {
      sum += x[i];
      if (i >= period) sum -= x[i - period];
      r[i] = sum / std::min(i + 1, period);
    }
  }

  // This is the same sliding sum without the division, so the first period − 1 bars sum fewer
  // values.
  void MovingSum(const double* x, int period, double* r) const {
    double sum = 0.0;
    for (int i = 0; i < n_; ++i) {
      sum += x[i];
      if (i >= period) sum -= x[i - period];
      r[i] = sum;
    }
  }

  // Past the warm-up both averages multiply by their fixed weights.
  void Ema(const double* x, int period, double* r) const {
    // During warm-up, bar i weighs the previous result by i − 1; for example, r[1] = x[1] and r[2]
    // = (2·x[2] + r[1]) / 3. Past warm-up, period 12 uses a = 2/13 and b = 11/13.
    r[0] = x[0];
    const double a = 2.0 / (period + 1.0), b = (period - 1.0) / (period + 1.0);
    for (int i = 1; i < n_; ++i) {
      const double weight = i - 1;
      r[i] = i < period ? (2.0 * x[i] + weight * r[i - 1]) / (weight + 2.0) : a * x[i] + b * r[i - 1];
    }
  }

  void Sma(const double* x, int period, int weight, double* r) const {
    // The first value is divided by the period. For example, Sma(rsv,3,1) starts at rsv[0]/3 and
    // then takes x/3 + 2/3 of the previous result.
    r[0] = x[0] / period;
    const double a = double(weight) / period, b = double(period - weight) / period;
    for (int i = 1; i < n_; ++i) r[i] = a * x[i] + b * r[i - 1];
  }

  // Highest high and lowest low over the bars max(0, i − period) … i.
  void Extremes(int period, double* highest, double* lowest) const {
    const double* h = bars_.High.data();
    const double* l = bars_.Low.data();
    // up and down serve as index queues with moving heads. Each index is pushed and removed at
    // most once, so one call costs O(n) whatever the period.
    std::vector<int> up(static_cast<std::size_t>(n_)), down(static_cast<std::size_t>(n_));
    int upHead = 0, upTail = 0, downHead = 0, downTail = 0;
    for (int i = 0; i < n_; ++i) {
      while (upTail > upHead && h[up[upTail - 1]] < h[i]) --upTail;
      up[upTail++] = i;
      while (downTail > downHead && l[down[downTail - 1]] > l[i]) --downTail;
      down[downTail++] = i;
      // Indices that fall before the window leave from the head. The window spans period + 1 bars
      // once i > period.
      const int first = i > period ? i - period : 0;
      while (up[upHead] < first) ++upHead;
      while (down[downHead] < first) ++downHead;
      highest[i] = h[up[upHead]];
      lowest[i] = l[down[downHead]];
    }
  }

  // DIF = EMA12 − EMA26, DEA = EMA(DIF,9), and MACD = 2 × (DIF − DEA). Scratch 0 and 1 hold the
  // two EMAs.
  void Macd(const double* c) {
    double* fast = Scratch(0);
    double* slow = Scratch(1);
    Ema(c, 12, fast);
    Ema(c, 26, slow);
    double* dif = Out(4);
    for (int i = 0; i < n_; ++i) dif[i] = fast[i] - slow[i];
    Ema(dif, 9, Out(5));
    const double* dea = Out(5);
    double* macd = Out(6);
    for (int i = 0; i < n_; ++i) macd[i] = (dif[i] - dea[i]) * 2.0;
  }

  // MA(C,20) with bands two population deviations of the 20 closes ending at each bar; the
  // first full window also stands for the bars before it. Sums of the values less a shift
  // near the window keep the deviation exact; the shift follows every 20 bars.
  void Boll(const double* c) {
    constexpr int kWindow = 20;
    double* mid = Out(7);
    double* upper = Out(8);
    double* lower = Out(9);
    MovingAverage(c, kWindow, mid);
    double shift = 0.0, sum = 0.0, squares = 0.0;
    // With 20 bars or fewer this loop never runs and the bands keep their earlier contents, which
    // are zeros after construction.
    for (int i = kWindow; i < n_; ++i) {
      // On bars 20, 40, 60 and so on, the shift becomes the current close and both sums are
      // rebuilt over bars i − 19 … i. On the other bars one close enters and one leaves; for
      // example, at i = 25 close 25 enters and close 5 leaves, both relative to the close of bar
      // 20.
      if ((i - kWindow) % kWindow == 0) {
        shift = c[i];
        sum = squares = 0.0;
        for (int j = i - kWindow + 1; j <= i; ++j) {
          sum += c[j] - shift;
          squares += (c[j] - shift) * (c[j] - shift);
        }
      } else {
        const double in = c[i] - shift, out = c[i - kWindow] - shift;
        sum += in - out;
        squares += in * in - out * out;
      }
      // This is the population variance Σd²/20 − (Σd/20)², which does not change with the shift.
      // The max guards against a rounding result just below zero.
      const double deviation = std::sqrt(std::max(0.0, squares - sum * sum / kWindow) / kWindow);
      upper[i] = mid[i] + 2.0 * deviation;
      lower[i] = mid[i] - 2.0 * deviation;
      if (i == kWindow)
        for (int j = 0; j < kWindow; ++j) {
          upper[j] = mid[j] + 2.0 * deviation;
          lower[j] = mid[j] - 2.0 * deviation;
        }
    }
  }

  void Kdj() {
    double* highest = Scratch(0);
    double* lowest = Scratch(1);
    double* rsv = Scratch(2);
    Extremes(9, highest, lowest);
    const double* c = bars_.Close.data();
    // RSV is (C − lowest) / (highest − lowest) × 100 over the 10 bars Extremes(9) covers, and 0
    // when that range is flat.
    for (int i = 0; i < n_; ++i) rsv[i] = Divide(c[i] - lowest[i], highest[i] - lowest[i]) * 100.0;
    Sma(rsv, 3, 1, Out(10));
    Sma(Out(10), 3, 1, Out(11));
    const double* k = Out(10);
    const double* d = Out(11);
    double* j = Out(12);
    // J = 3K − 2D; for example, K = 60 and D = 50 give J = 80.
    for (int i = 0; i < n_; ++i) j[i] = 3.0 * k[i] - 2.0 * d[i];
  }

  void Rsi(const double* c) {
    double* rises = Scratch(0);
    double* moves = Scratch(1);
    for (int i = 0; i < n_; ++i) {
      // Bar 0 is compared with itself, so its change is 0 and its RSI is Divide(0, 0) × 100 = 0.
      const double change = c[i] - c[i > 0 ? i - 1 : 0];
      rises[i] = change > 0.0 ? change : 0.0;
      moves[i] = std::fabs(change);
    }
    const int periods[3] = {6, 12, 24};
    for (int k = 0; k < 3; ++k) {
      double up = rises[0] / periods[k], all = moves[0] / periods[k];
      double* r = Out(13 + k);
      r[0] = Divide(up, all) * 100.0;
      for (int i = 1; i < n_; ++i) {
        // Rises and absolute moves are each smoothed as (x + (p − 1) × previous) / p, and RSI is
        // their ratio × 100.
        up = (rises[i] + (periods[k] - 1) * up) / periods[k];
        all = (moves[i] + (periods[k] - 1) * all) / periods[k];
        r[i] = Divide(up, all) * 100.0;
      }
    }
  }

  // (TYP − MA(TYP,14)) / (0.015 × the summed absolute deviation of 14 values / 14).
  void Cci() {
    constexpr int kPeriod = 14;
    const double* h = bars_.High.data();
    const double* l = bars_.Low.data();
    const double* c = bars_.Close.data();
    double* typical = Scratch(0);
    double* average = Scratch(1);
    double* deviation = Scratch(2);
    for (int i = 0; i < n_; ++i) typical[i] = (h[i] + l[i] + c[i]) / 3.0;
    MovingAverage(typical, kPeriod, average);
    // The mean deviation is recomputed over the 14 values ending at each bar. The first window,
    // bars 1 … 14, is computed at i = 14, and fill_n copies that sum back to bars 0 … 13.
    for (int i = kPeriod; i < n_; ++i) {
      const double* w = typical + i - kPeriod + 1;
      double mean = 0.0;
      for (int j = 0; j < kPeriod; ++j) mean += w[j];
      mean /= kPeriod;
      double sum = 0.0;
      for (int j = 0; j < kPeriod; ++j) sum += std::fabs(w[j] - mean);
      deviation[i] = sum;
      if (i == kPeriod) std::fill_n(deviation, kPeriod, sum);
    }
    double* r = Out(16);
    for (int i = 0; i < n_; ++i)
      r[i] = Divide(typical[i] - average[i], 0.015 * deviation[i] / kPeriod);
  }

  void Roc(const double* c) {
    double* roc = Out(17);
    for (int i = 0; i < n_; ++i) {
      // The first 12 bars compare with bar 0, so bar 0 gives 0. MAROC is MA(ROC,6).
      const double before = c[i >= 12 ? i - 12 : 0];
      roc[i] = Divide(c[i] - before, before) * 100.0;
    }
    MovingAverage(roc, 6, Out(18));
  }

  void WilliamsR(int period, double* r) {
    double* highest = Scratch(0);
    double* lowest = Scratch(1);
    Extremes(period, highest, lowest);
    const double* c = bars_.Close.data();
    // W&R = 100 × (highest − C) / (highest − lowest). The period-10 line is wr1 and the period-6
    // line is wr2.
    for (int i = 0; i < n_; ++i) r[i] = Divide(100.0 * (highest[i] - c[i]), highest[i] - lowest[i]);
  }

  void Dmi() {
    constexpr int kPeriod = 14, kSmoothing = 6;
    const double* h = bars_.High.data();
    const double* l = bars_.Low.data();
    const double* c = bars_.Close.data();
    double* range = Scratch(0);
    double* up = Scratch(1);
    double* down = Scratch(2);
    for (int i = 0; i < n_; ++i) {
      const int before = i > 0 ? i - 1 : 0;
      // True range is the largest of high − low and the distances of the high and the low from the
      // previous close.
      range[i] = std::max(std::max(h[i] - l[i], std::fabs(h[i] - c[before])),
                          std::fabs(l[i] - c[before]));
      const double hd = h[i] - h[before], ld = l[before] - l[i];
      // A move counts only if it is positive and larger than the opposite move; for example, hd =
      // 0.003 and ld = 0.001 give up = 0.003 and down = 0. Equal moves count as neither.
      up[i] = hd > 0.0 && hd > ld ? hd : 0.0;
      down[i] = ld > 0.0 && ld > hd ? ld : 0.0;
    }
    double* rangeSum = Scratch(4);
    double* upSum = Scratch(5);
    double* downSum = Scratch(6);
    MovingSum(range, kPeriod, rangeSum);
    MovingSum(up, kPeriod, upSum);
    MovingSum(down, kPeriod, downSum);
    double* pdi = Out(21);
    double* mdi = Out(22);
    double* strength = Scratch(3);
    for (int i = 0; i < n_; ++i) {
      // PDI and MDI are the 14-bar sums of the directional moves per 100 of the 14-bar true range.
      pdi[i] = Divide(upSum[i] * 100.0, rangeSum[i]);
      mdi[i] = Divide(downSum[i] * 100.0, rangeSum[i]);
      strength[i] = Divide(std::fabs(mdi[i] - pdi[i]), mdi[i] + pdi[i]) * 100.0;
    }
    double* adx = Out(23);
    MovingAverage(strength, kSmoothing, adx);
    double* adxr = Out(24);
    // ADXR averages ADX with ADX six bars earlier; the first six bars use bar 0.
    for (int i = 0; i < n_; ++i) adxr[i] = (adx[i] + adx[i >= kSmoothing ? i - kSmoothing : 0]) / 2.0;
  }

  const TBarArrays& bars_;
  const int n_;
  TLoopOutputs outputs_;
  // Seven buffers; Dmi uses all of indices 0–6, and the other methods use only 0–2.
  std::vector<double> scratch_[7];
};

// Unlike CompileLibrary, failure is per name: the first missing or failing indicator stops the
// build and is named in error.
bool CompileCommonIndicators(TLibraryPanes& panes, int bars, std::string& error) {
  TIndicators library;
  if (!library.LoadLibrary(JoinPath({ProgramFolder(), "Chart.ind"}))) {
    error = "the default library did not load";
    return false;
  }
  FeedBars(panes.Price, bars);
  for (const char* name : kCommonIndicators) {
    const TIndicator* indicator = library.FindIndicator(name);
    panes.Panes.push_back(std::make_unique<TGS>(&panes.Price));
    if (!indicator || !panes.Panes.back()->Compile(indicator->ToProgramText())) {
      error = std::string(name) + " did not compile";
      return false;
    }
  }
  return true;
}

// Both ways must give the same lines (1e-9 relative, at least absolute) before timing them.
bool SameAsLoops(const TLibraryPanes& panes, const TIndicatorLoops& loops, std::string& error) {
  // For each loop line, the first pane whose results contain that name is used, and its length
  // must equal the bar count.
  for (const auto& [name, values] : loops.Outputs()) {
    const Tbian* series = nullptr;
    for (const auto& pane : panes.Panes)
      if (!series) series = pane->Results().Find(name);
    if (!series || series->Count != static_cast<int>(values.size())) {
      error = "no line " + name;
      return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double a = series->Values[i], b = values[i];
      // The tolerance is 1e-9 × max(1, |b|). For example, b = 50 allows 5e-8, and b = 0.2 allows
      // 1e-9.
      if (std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(b))) {
        error = name + " differs at bar " + std::to_string(i) + ": " + std::to_string(a) +
                " against " + std::to_string(b);
        return false;
      }
    }
  }
  return true;
}

// The loops run once, outside timing, only to check that the formula panes give the same lines.
// Only the panes are timed.
void BM_CommonIndicatorsFormulas(benchmark::State& state) {
  TLibraryPanes panes;
  std::string error;
  if (!CompileCommonIndicators(panes, static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const TBarArrays bars = BarArraysOf(panes.Price);
  TIndicatorLoops loops(bars);
  loops.Run();
  if (!SameAsLoops(panes, loops, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state)
    for (const auto& pane : panes.Panes) benchmark::DoNotOptimize(pane->Run());
}

void BM_CommonIndicatorsLoops(benchmark::State& state) {
  TLibraryPanes panes;
  std::string error;
  // The panes are compiled only to produce the same bars the formulas would read.
  if (!CompileCommonIndicators(panes, static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const TBarArrays bars = BarArraysOf(panes.Price);
  TIndicatorLoops loops(bars);
  for (auto _ : state) {
    loops.Run();
    // ClobberMemory makes the output writes count, so the loops are not dropped.
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_RecomputeLibrary)->Arg(1500)->Arg(19999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAsManyValues)->Arg(1500)->Arg(19999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonIndicatorsFormulas)->Arg(1500)->Arg(19999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonIndicatorsLoops)->Arg(1500)->Arg(19999)->Unit(benchmark::kMillisecond);
// Window lengths 20, 1000 and 10000 run over the same 19999 bars.
BENCHMARK(BM_LongWindowFunctions)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAndRunLibrary)->Arg(1500)->Arg(19999)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The run names must match the names the library builds, which end in each registration's Arg.
  RatioReporter reporter({{"recompute 1500 bars", "BM_RecomputeLibrary/1500", "BM_CopyAsManyValues/1500"},
                          {"recompute 19999 bars", "BM_RecomputeLibrary/19999",
                           "BM_CopyAsManyValues/19999"},
                          {"12 indicators, 1500 bars", "BM_CommonIndicatorsFormulas/1500",
                           "BM_CommonIndicatorsLoops/1500", "hand-written loops"},
                          {"12 indicators, 19999 bars", "BM_CommonIndicatorsFormulas/19999",
                           "BM_CommonIndicatorsLoops/19999", "hand-written loops"}},
                         "memcpy of the values written");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
