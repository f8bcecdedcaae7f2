// Moving averages and smoothing: MA, EMA, EXPMA, SMA, DMA, WMA, XMA, FORECAST, SLOPE.
// A window length N ≤ 0 divides by zero in these formulas; such calls give 0 at every bar.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/UGbk.h"
#include "formula/BuiltinsSupport.h"
#include "formula/gongsi.h"

namespace builtins {
namespace {

bool ZeroForEmptyWindow(int count, int n, double* r) {
  if (n > 0) return false;
  std::fill_n(r, count, 0.0);
  return true;
}

// Mean of the last n values; of all values so far while fewer than n exist.
void MovingAverage(const double* x, int count, int n, double* r) {
  if (ZeroForEmptyWindow(count, n, r)) return;
  TrailingSums(x, count, n, TIdentity{}, [r](int i, double sum, int values) { r[i] = sum / values; });
}

// R[i] = (2·X[i] + w·R[i−1]) / (w + 2) with w = i − 1 while warming up, then N − 1. Past the
// warm-up, over finite values of ordinary size, each step is a mean with the fixed weights
// 2 / (N + 1) and (N − 1) / (N + 1): multiplied instead of divided, which keeps the results
// within a few units in the last place and the chain from bar to bar short.
void ExponentialAverage(const double* x, int count, int n, double* r) {
  if (ZeroForEmptyWindow(count, n, r) || count == 0) return;
  r[0] = x[0];
  const bool weighted = AllWithin(x, count, kOrdinaryMagnitude);
  for (int i = 1; i < count; ++i) {
    if (i >= n && weighted) {
      const double a = 2.0 / (n + 1.0), b = (n - 1.0) / (n + 1.0);
      for (; i < count; ++i) r[i] = a * x[i] + b * r[i - 1];
      return;
    }
    const double weight = i < n ? i - 1 : n - 1;
    r[i] = (2.0 * x[i] + weight * r[i - 1]) / (weight + 2.0);
  }
}

// Weights 1 … k from the oldest to the newest of the last k = min(i + 1, N) values. The
// weighted sum slides: each step adds N·X[i] and takes away the plain sum of the window
// before it; both sums are computed afresh now and then, when the guard finds them stale and
// while the weighted sum overflows.
void WeightedAverage(const double* x, int count, int n, double* r) {
  if (ZeroForEmptyWindow(count, n, r)) return;
  TWindowGuard guard;
  double weighted = 0.0, plain = 0.0;
  for (int i = 0; i < count; ++i) {
    const double entering = guard.Enter(x[i]);
    if (i < n) {
      weighted += (i + 1) * entering;
      plain += entering;
    } else {
      weighted += n * entering - plain;
      plain += entering - guard.Leave(x[i - n]);
      if (i % n == 0 || guard.Stale() || !std::isfinite(weighted)) {
        guard.Restart();
        weighted = plain = 0.0;
        for (int t = 1; t <= n; ++t) {
          const double value = guard.Enter(x[i - n + t]);
          weighted += t * value;
          plain += value;
        }
      }
    }
    const double k = std::min(i + 1, n);
    r[i] = guard.Total(weighted) / (k * (k + 1) / 2);
  }
}

// Centred window: bars i + h − N … i + N − h with h = N div 2 + 1, held to the series.
void CentredAverage(const double* x, int count, int n, double* r) {
  if (ZeroForEmptyWindow(count, n, r)) return;
  const int h = n / 2 + 1;
  TPlainSum sum(x);
  for (int i = 0; i < count; ++i) {
    const int lo = std::max(0, i + h - n);
    const int hi = std::min(count - 1, i + n - h);
    r[i] = sum.Move(lo, hi) / (hi - lo + 1);
  }
}

void Forecast(const double* x, int count, int n, double* r) {
  std::vector<double> average(static_cast<std::size_t>(count));
  WeightedAverage(x, count, n, r);
  MovingAverage(x, count, n, average.data());
  for (int i = 0; i < count; ++i) r[i] = 3.0 * r[i] - 2.0 * average[static_cast<std::size_t>(i)];
}

// Sum of k² for the integers a … b (a ≤ b).
double SumOfSquares(long long a, long long b) {
  auto upTo = [](long long m) { return static_cast<double>(m * (m + 1) * (2 * m + 1) / 6); };
  if (a > 0) return upTo(b) - upTo(a - 1);
  return upTo(b) + upTo(-a);
}

// f × b / c with f the window's middle, b its sum and c the spread of positions around f;
// the window is bars 0 … i while i < N, then the N bars before bar i. c = 0 gives 0.
void Slope(const double* x, int count, int n, double* r) {
  if (ZeroForEmptyWindow(count, n, r)) return;
  const long long fullMiddle = (n + 1) / 2;
  const double fullSpread = SumOfSquares(fullMiddle - n, fullMiddle - 1);
  TPlainSum sum(x);
  for (int i = 0; i < count; ++i) {
    double middle, total, spread;
    if (i < n) {
      middle = (i + 2) / 2;
      total = sum.Move(0, i);
      spread = SumOfSquares((i + 2) / 2 - i, (i + 2) / 2);
    } else {
      middle = static_cast<double>(fullMiddle);
      total = sum.Move(i - n, i - 1);
      spread = fullSpread;
    }
    r[i] = spread == 0.0 ? 0.0 : Finite(middle * total / spread);
  }
}

// SMA(X,N,M): R[0] = X[0] / N, R[i] = (M·X[i] + (N − M)·R[i−1]) / N; N = 0 gives 0.
bool SmoothedAverage(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  static const std::string kNotDefined = Utf8ToGbk("没有定义!");
  TCall call(owner, target, args);
  int n = 0, m = 0;
  for (auto [k, value] : {std::pair{1, &n}, std::pair{2, &m}})
    if (!call.Int(k, *value, false)) {
      owner.AppendError(call.Arg(k) + kNotDefined);
      return false;
    }
  if (!call.Series(0, false)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r) return false;
  const double* x = call.In(0);
  if (n == 0) {
    std::fill_n(r, count, 0.0);
    return true;
  }
  if (count == 0) return true;
  r[0] = Finite(x[0] / n);
  if (0 <= m && m <= n && AllWithin(x, count, kOrdinaryMagnitude)) {
    // A mean with the weights M / N and (N − M) / N at every step (see ExponentialAverage).
    const double a = double(m) / n, b = double(n - m) / n;
    for (int i = 1; i < count; ++i) r[i] = a * x[i] + b * r[i - 1];
    return true;
  }
  for (int i = 1; i < count; ++i) r[i] = Finite((double(m) * x[i] + double(n - m) * r[i - 1]) / n);
  return true;
}

// DMA(X,A): a real weight A; R[0] = X[0], R[i] = A·X[i] + (1 − A)·R[i−1].
bool DynamicAverage(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  double weight = 0.0;
  if (!call.Scalar(1, weight) || !call.Series(0)) return false;
  const int count = call.CountOf(0);
  double* r = call.Result(count);
  if (!r || count == 0) return r != nullptr;
  const double* x = call.In(0);
  r[0] = x[0];
  for (int i = 1; i < count; ++i) r[i] = Finite(weight * x[i] + (1.0 - weight) * r[i - 1]);
  return true;
}

}  // namespace

const THandlerTable& SmoothingHandlers() {
  static const THandlerTable kTable = {
      {"ma", WindowCall<MovingAverage>},      {"ema", WindowCall<ExponentialAverage>},
      {"expma", WindowCall<ExponentialAverage>}, {"sma", SmoothedAverage},
      {"dma", DynamicAverage},                {"wma", WindowCall<WeightedAverage>},
      {"xma", WindowCall<CentredAverage>},    {"forecast", WindowCall<Forecast>},
      {"slope", WindowCall<Slope>}};
  return kTable;
}

}  // namespace builtins
