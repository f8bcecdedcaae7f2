/*
 * Runs one seeded, mean-reverting random walk per product and turns each move into a rounded
 * quote, a minute bar and a Quote signal. The constructor builds one TProductWalk per distinct
 * symbol from MarketProfileFor. The QTimer drives OnTimer, which works out from elapsed time how
 * many steps are due and calls Step. Step, SetPrice and MovePrice all end in Publish, the only
 * writer of Last and LiveBars. History reads those minute bars and extends the walk backwards
 * before them with its own generator, so it never touches the shared random_ that every live walk
 * draws from in turn.
 */
#include "MarketPrices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "core/ToolsUtils.h"
#include "model/UProducts.h"

namespace {

// Pairs a symbol, matched without regard to case, with the levels used instead of the derived
// ones.
struct TKnownProfile {
  const char* Symbol;
  TMarketProfile Profile;
};

// Typical levels, spreads and hourly moves: metals swing two to four times as much as the
// major pairs, the managed yuan and the dollar index far less.
constexpr TKnownProfile kKnownProfiles[] = {
    {"EURUSD", {1.0850, 0.00015, 0.0012}}, {"GBPUSD", {1.2700, 0.00020, 0.0015}},
    {"AUDUSD", {0.6600, 0.00015, 0.0015}}, {"NZDUSD", {0.6100, 0.00020, 0.0016}},
    {"USDJPY", {150.00, 0.015, 0.0012}},   {"USDCHF", {0.8800, 0.00020, 0.0012}},
    {"USDCAD", {1.3600, 0.00020, 0.0010}}, {"XAUUSD", {2030.0, 0.50, 0.0025}},
    {"XAGUSD", {23.00, 0.04, 0.0045}},     {"USDX", {104.00, 0.03, 0.0008}},
    {"USDCNY", {7.2000, 0.0050, 0.0003}},  {"USDHKD", {7.8200, 0.0010, 0.0002}},
};

// Hourly volatility for any symbol missing from the table.
constexpr double kDefaultHourlyVolatility = 0.0015;
// Strength of the pull back to the anchor, per hour.
constexpr double kReversionPerHour = 0.02;
// Prices never fall below this share of the anchor.
constexpr double kPriceFloor = 0.2;
constexpr std::int64_t kSecondsOfDay = 86400;
// Synthetic history reaches back no further than the terminal keeps (five years).
constexpr std::int64_t kHistoryReachSeconds = 1820 * kSecondsOfDay;

// Scrambles the bits of a 64-bit value so that nearby seeds give unrelated generator states.
std::uint64_t Mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// Hashes the upper-cased text, so "eurusd" and "EURUSD" get the same seed.
std::uint64_t HashText(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) hash = (hash ^ static_cast<unsigned char>(std::toupper(c))) * 1099511628211ull;
  return hash;
}

// Smallest price increment for a digit count, for example 5 digits give 0.00001.
double PriceStep(int digits) { return std::pow(10.0, -digits); }

}  // namespace

// Unknown symbols get a level of 10000 pips and a two-pip spread: dUnit 0.01 gives mid 100.0,
// spread 0.02 and volatility 0.0015.
TMarketProfile MarketProfileFor(std::string_view symbol, double dUnit, double currentMid) {
  TMarketProfile profile;
  const auto known = std::find_if(std::begin(kKnownProfiles), std::end(kKnownProfiles),
                                  [&](const TKnownProfile& entry) { return SameText(entry.Symbol, symbol); });
  if (known != std::end(kKnownProfiles)) {
    profile = known->Profile;
  } else {
    // A missing or non-positive pip size falls back to 0.0001, giving mid 1.0 and spread 0.0002.
    const double pip = dUnit > 0.0 ? dUnit : 0.0001;
    profile = {pip * 10000.0, pip * 2.0, kDefaultHourlyVolatility};
  }
  // A price the product already carries (the store's last one) wins over the typical level.
  if (currentMid > 0.0) profile.StartMid = currentMid;
  return profile;
}

// The seed is mixed once for random_ and again per symbol, so each product's history is
// independent of the order of the products.
TMarketPrices::TMarketPrices(const TProducts& products, std::uint64_t seed, QObject* parent)
    : QObject(parent), Clock(UnixNow), random_(Mix(seed)) {
  for (const TProductItem& product : products) {
    // Find also matches data symbols, so a product whose symbol duplicates an earlier trading or
    // data symbol is skipped.
    if (product.Symbol.empty() || Find(product.Symbol)) continue;
    // The carried mid counts only when both sides are positive; otherwise 0 lets the profile's
    // level stand.
    const double carriedMid = product.Bid > 0.0 && product.Ask > 0.0 ? (product.Bid + product.Ask) / 2 : 0.0;
    const TMarketProfile profile = MarketProfileFor(product.Symbol, product.dUnit, carriedMid);
    TProductWalk walk;
    walk.Symbol = product.Symbol;
    walk.DSymbol = product.DSymbol.empty() ? product.Symbol : product.DSymbol;
    // Without a stated digit count, the decimals come from the pip size.
    walk.Digits = product.Digit > 0 ? product.Digit : DigitsOfUnit(product.dUnit);
    const double step = PriceStep(walk.Digits);
    // A product that carries a quote keeps its spread.
    const double spread = carriedMid > 0.0 ? product.Ask - product.Bid : profile.Spread;
    // Rounds the spread to the product's decimals and never lets it be smaller than one price
    // step.
    walk.Spread = std::max(step, RoundTo(spread, -walk.Digits));
    walk.HourlyVolatility = profile.HourlyVolatility;
    walk.Anchor = profile.StartMid;
    walk.Mid = profile.StartMid;
    // Per-product seed that History uses, so the synthetic past does not depend on how far random_
    // has advanced.
    walk.SeedOfSymbol = Mix(seed ^ HashText(walk.Symbol));
    walk.Last.SetSymbol(walk.Symbol);
    walk.Last.Bid = RoundPrice(walk, walk.Mid - walk.Spread / 2);
    walk.Last.Ask = RoundPrice(walk, walk.Last.Bid + walk.Spread);
    // Part of a day has passed already: start with a plausible range around the price.
    std::normal_distribution<double> normal;
    // Rough three-hour move around the start price. High and Low each get the absolute value of a
    // normal draw, so the bid always lies within the range.
    const double dayMove = walk.Mid * walk.HourlyVolatility * 3.0;
    walk.Last.High = RoundPrice(walk, walk.Last.Bid + std::abs(normal(random_)) * dayMove);
    walk.Last.Low = RoundPrice(walk, walk.Last.Bid - std::abs(normal(random_)) * dayMove);
    walks_.push_back(std::move(walk));
  }
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TMarketPrices::OnTimer);
}

TMarketPrices::~TMarketPrices() = default;

// All trading symbols are tried before any data symbol, so a trading-symbol match wins over
// another product's data symbol.
const TMarketPrices::TProductWalk* TMarketPrices::Find(std::string_view symbol) const {
  for (const TProductWalk& walk : walks_) {
    if (SameText(walk.Symbol, symbol)) return &walk;
  }
  for (const TProductWalk& walk : walks_) {
    if (SameText(walk.DSymbol, symbol)) return &walk;
  }
  return nullptr;
}

TMarketPrices::TProductWalk* TMarketPrices::Find(std::string_view symbol) {
  return const_cast<TProductWalk*>(std::as_const(*this).Find(symbol));
}

// Floors the price at one step before rounding, so a quote is never zero or negative.
double TMarketPrices::RoundPrice(const TProductWalk& walk, double price) const {
  return RoundTo(std::max(price, PriceStep(walk.Digits)), -walk.Digits);
}

bool TMarketPrices::Price(const std::string& symbol, double& bid, double& ask) const {
  const TProductWalk* walk = Find(symbol);
  if (!walk) return false;
  bid = walk->Last.Bid;
  ask = walk->Last.Ask;
  return true;
}

bool TMarketPrices::LastQuote(const std::string& symbol, TQuoteRecord& quote) const {
  const TProductWalk* walk = Find(symbol);
  if (!walk) return false;
  quote = walk->Last;
  // A product not quoted yet still gets a current time stamp.
  if (quote.Time == 0) quote.Time = static_cast<std::uint32_t>(Clock());
  return true;
}

int TMarketPrices::Digits(const std::string& symbol) const {
  const TProductWalk* walk = Find(symbol);
  return walk ? walk->Digits : -1;
}

std::vector<std::string> TMarketPrices::Symbols() const {
  std::vector<std::string> symbols;
  for (const TProductWalk& walk : walks_) symbols.push_back(walk.Symbol);
  return symbols;
}

bool TMarketPrices::SetPrice(const std::string& symbol, double bid) {
  TProductWalk* walk = Find(symbol);
  // Non-finite or non-positive bids are refused before the walk changes.
  if (!walk || !std::isfinite(bid) || bid <= 0.0) return false;
  // Stores the mid that Publish turns back into exactly this rounded bid. The quote goes out even
  // while paused, because Publish does not check paused_.
  walk->Mid = RoundPrice(*walk, bid) + walk->Spread / 2;
  Publish(*walk);
  return true;
}

bool TMarketPrices::MovePrice(const std::string& symbol, double delta) {
  // The shifted bid is checked by SetPrice, so a delta that takes it to zero or below fails.
  const TProductWalk* walk = Find(symbol);
  return walk && SetPrice(symbol, walk->Last.Bid + delta);
}

void TMarketPrices::Start(double quotesPerSecondPerProduct) {
  Stop();
  // A zero, negative or non-finite rate leaves the market stopped.
  if (!std::isfinite(quotesPerSecondPerProduct) || quotesPerSecondPerProduct <= 0.0) return;
  rate_ = quotesPerSecondPerProduct;
  // Step counting restarts with the clock, so OnTimer's due count begins at zero.
  stepsDone_ = 0;
  elapsed_.start();
  // Fast rates catch up several steps per timeout instead of asking for sub-millisecond timers.
  timer_.start(std::max(1, static_cast<int>(std::lround(1000.0 / rate_))));
}

void TMarketPrices::Stop() {
  timer_.stop();
  rate_ = 0.0;
}

void TMarketPrices::Pause() { paused_ = true; }

void TMarketPrices::Resume() {
  if (!paused_) return;
  paused_ = false;
  // No burst of the quotes missed while paused.
  stepsDone_ = static_cast<std::int64_t>(elapsed_.elapsed() * rate_ / 1000.0);
}

void TMarketPrices::OnTimer() {
  // Steps that should have happened by now: at rate 4 and 2500 ms elapsed, 10.
  const auto due = static_cast<std::int64_t>(elapsed_.elapsed() * rate_ / 1000.0);
  if (paused_) {
    stepsDone_ = due;
    return;
  }
  // A stalled event loop is not made up for with more than a second of quotes.
  stepsDone_ = std::max(stepsDone_, due - static_cast<std::int64_t>(std::ceil(rate_)));
  // After a 10 s stall at rate 4, due is 40 and stepsDone_ 5, so the max moves it to 36 and only 4
  // steps run.
  for (; stepsDone_ < due; ++stepsDone_) Step(1.0 / rate_);
}

void TMarketPrices::Step(double seconds) {
  std::normal_distribution<double> normal;
  // Negative time is treated as none, which leaves only the reversion of zero and no noise.
  const double hours = std::max(seconds, 0.0) / 3600.0;
  for (TProductWalk& walk : walks_) {
    // The noise scales with the square root of time: EURUSD at one step per second moves about
    // 1.085 × 0.0012 / 60 ≈ 0.00002 per step.
    const double sigma = walk.Mid * walk.HourlyVolatility * std::sqrt(hours);
    // The pull back is 2% of the gap to the anchor per hour, scaled to the step's length.
    walk.Mid += kReversionPerHour * hours * (walk.Anchor - walk.Mid) + sigma * normal(random_);
    // Keeps the mid at no less than a fifth of the anchor.
    walk.Mid = std::max(walk.Mid, walk.Anchor * kPriceFloor);
    Publish(walk);
  }
}

void TMarketPrices::Publish(TProductWalk& walk) {
  const std::int64_t now = Clock();
  TQuoteRecord& quote = walk.Last;
  const double previousBid = quote.Bid;
  quote.Bid = RoundPrice(walk, walk.Mid - walk.Spread / 2);
  quote.Ask = RoundPrice(walk, quote.Bid + walk.Spread);
  // Direction is +1, -1 or 0 by the sign of the bid's change.
  quote.Direction = static_cast<std::int8_t>((quote.Bid > previousBid) - (quote.Bid < previousBid));
  quote.Time = static_cast<std::uint32_t>(now);
  // Day number of the clock's seconds divided by 86400. On the first publish Day is still -1, so
  // the range set in the constructor is kept.
  const std::int64_t day = now / kSecondsOfDay;
  if (walk.Day != day && walk.Day >= 0) {
    quote.High = quote.Bid;
    quote.Low = quote.Bid;
  }
  walk.Day = day;
  quote.High = std::max(quote.High, quote.Bid);
  quote.Low = std::min(quote.Low, quote.Bid);

  // The M1 bar start of the quote's time decides whether this quote extends the newest bar or
  // opens a new one.
  const std::uint32_t minute = ChartBarStart(kPeriodM1, quote.Time);
  if (walk.LiveBars.empty() || walk.LiveBars.back().Time != minute) {
    // A price set from outside starts its bar where the previous one ended.
    const double open = walk.LiveBars.empty() ? previousBid : walk.LiveBars.back().Close;
    walk.LiveBars.push_back({minute, open, std::min(open, quote.Bid), std::max(open, quote.Bid), quote.Bid});
    // Drops the oldest minute once more than two weeks are kept.
    if (walk.LiveBars.size() > kMaxLiveBars) walk.LiveBars.pop_front();
  } else {
    TLiveBar& bar = walk.LiveBars.back();
    bar.High = std::max(bar.High, quote.Bid);
    bar.Low = std::min(bar.Low, quote.Bid);
    bar.Close = quote.Bid;
  }
  emit Quote(quote);
}

std::vector<TChartBarRecord> TMarketPrices::History(const std::string& symbol, std::int32_t period,
                                                    std::size_t maxBars) const {
  std::vector<TChartBarRecord> bars;
  const TProductWalk* walk = Find(symbol);
  if (!walk || maxBars == 0) return bars;

  // The walk's own minutes, gathered into bars of the period (newest last).
  std::vector<TChartBarRecord> live;
  // LiveBars is oldest first, so minutes of the same period bar arrive one after another and fold
  // into live.back().
  for (const TLiveBar& minute : walk->LiveBars) {
    const std::uint32_t start = ChartBarStart(period, minute.Time);
    if (live.empty() || live.back().Time != start) {
      live.push_back({start, minute.Open, minute.Low, minute.High, minute.Close, {}});
    } else {
      TChartBarRecord& bar = live.back();
      bar.Low = std::min(bar.Low, minute.Low);
      bar.High = std::max(bar.High, minute.High);
      bar.Close = minute.Close;
    }
  }

  // Before them, the walk continued backwards from where the live part begins: seeded by the
  // product and period so the same chart comes back on every request.
  const bool hasLive = !walk->LiveBars.empty();
  // Without live bars, the synthetic past ends at the current time and the last bid.
  const auto anchorTime = static_cast<std::uint32_t>(hasLive ? walk->LiveBars.front().Time : Clock());
  double close = hasLive ? walk->LiveBars.front().Open : walk->Last.Bid;
  const std::int64_t oldest = static_cast<std::int64_t>(anchorTime) - kHistoryReachSeconds;
  // A fresh generator from the product's seed and the period, so repeated calls with the same
  // anchor give the same bars.
  std::mt19937_64 random(Mix(walk->SeedOfSymbol ^ static_cast<std::uint64_t>(period)));
  std::normal_distribution<double> normal;
  // Treats the period as minutes, with at least one, so a 60 period scales the walk by one hour.
  const double hours = std::max(period, 1) / 60.0;
  const double sigma = walk->Anchor * walk->HourlyVolatility * std::sqrt(hours);
  // Reversion per bar is capped at half the gap, so long periods do not overshoot the anchor.
  const double pull = std::min(0.5, kReversionPerHour * hours);

  std::vector<TChartBarRecord> synthetic;
  // One bar more than needed, because the synthetic bar of the anchor's period is merged into the
  // first live bar. maxBars 100 with 3 live bars asks for 98 and ends with 100.
  const std::size_t wanted = maxBars > live.size() ? maxBars - live.size() + 1 : 1;
  std::uint32_t start = ChartBarStart(period, anchorTime);
  // Stops at the five-year reach, at time zero, or when ChartBarStart no longer moves back.
  while (synthetic.size() < wanted && static_cast<std::int64_t>(start) >= oldest) {
    double open = close - sigma * normal(random) + pull * (walk->Anchor - close);  // back towards the anchor
    open = std::max(open, walk->Anchor * kPriceFloor);
    TChartBarRecord bar{start, RoundPrice(*walk, open), 0.0, 0.0, RoundPrice(*walk, close), {}};
    bar.High = RoundPrice(*walk, std::max(open, close) + std::abs(normal(random)) * sigma / 2);
    bar.Low = RoundPrice(*walk, std::min(open, close) - std::abs(normal(random)) * sigma / 2);
    // Rounding and the floor in RoundPrice can lift Low, so it is pulled down to cover the open
    // and the close.
    bar.Low = std::min(bar.Low, std::min(bar.Open, bar.Close));
    synthetic.push_back(bar);
    close = open;
    if (start == 0) break;
    const std::uint32_t previous = ChartBarStart(period, start - 1);
    if (previous >= start) break;
    start = previous;
  }
  // Bars were made newest first; the result is oldest first.
  std::reverse(synthetic.begin(), synthetic.end());

  // The synthetic bar of the anchor's period and the first live bar are one bar.
  if (!synthetic.empty() && !live.empty() && synthetic.back().Time == live.front().Time) {
    TChartBarRecord& joint = live.front();
    joint.Open = synthetic.back().Open;
    joint.High = std::max(joint.High, synthetic.back().High);
    joint.Low = std::min(joint.Low, synthetic.back().Low);
    synthetic.pop_back();
  }
  bars = std::move(synthetic);
  bars.insert(bars.end(), live.begin(), live.end());
  // Keeps the newest maxBars bars.
  if (bars.size() > maxBars) bars.erase(bars.begin(), bars.end() - static_cast<std::ptrdiff_t>(maxBars));
  return bars;
}
