#pragma once
// The simulated market: one seeded random walk per product, the single source of the current
// bid and ask for the order engine, the quote server and the chart-data server.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model/UChartWire.h"
#include "model/UQuoteRecord.h"

class TProducts;

// How a product's price behaves: where it starts, how wide its spread is and how much it
// moves. Prices are absolute; volatility is the standard deviation of one hour's relative move.
struct TMarketProfile {
  double StartMid = 0.0;
  double Spread = 0.0;
  double HourlyVolatility = 0.0;
};

// The profile of a symbol: a known product kind, or one derived from the pip size and any
// price the product already carries.
TMarketProfile MarketProfileFor(std::string_view symbol, double dUnit, double currentMid);

// Bars kept from the live walk, one per minute: two weeks.
constexpr std::size_t kMaxLiveBars = 14 * 24 * 60;

class TMarketPrices : public QObject {
  Q_OBJECT

 public:
  TMarketPrices(const TProducts& products, std::uint64_t seed, QObject* parent = nullptr);
  ~TMarketPrices() override;

  // Seconds since 1970 of the local wall clock; tests replace it before the first quote.
  std::function<std::int64_t()> Clock;

  // Current prices of a product by trading or data symbol (any case); false when unknown.
  bool Price(const std::string& symbol, double& bid, double& ask) const;
  // The last quote of a product; false when unknown.
  bool LastQuote(const std::string& symbol, TQuoteRecord& quote) const;
  // Scenario moves: put the bid at a price (ask follows at the spread) or shift it, and
  // publish the quote at once, also while paused. False for an unknown symbol or a price
  // that would not stay positive.
  bool SetPrice(const std::string& symbol, double bid);
  bool MovePrice(const std::string& symbol, double delta);

  // Publishes quotesPerSecondPerProduct quotes of every product each second (0 stops).
  void Start(double quotesPerSecondPerProduct);
  void Stop();
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }
  double Rate() const { return rate_; }
  // One step of the walk for every product, as if `seconds` had passed; publishes them.
  void Step(double seconds);

  std::vector<std::string> Symbols() const;
  // Up to maxBars bars of the period for a product (trading or data symbol), oldest first.
  // Bars since the market started are the walk's own; older ones continue it backwards,
  // reproducibly for the same seed. The newest bar ends at the current bid.
  std::vector<TChartBarRecord> History(const std::string& symbol, std::int32_t period,
                                       std::size_t maxBars) const;
  // Price decimals of a product; -1 when unknown.
  int Digits(const std::string& symbol) const;

 signals:
  void Quote(const TQuoteRecord& quote);

 private:
  struct TLiveBar {
    std::uint32_t Time = 0;
    double Open = 0.0;
    double Low = 0.0;
    double High = 0.0;
    double Close = 0.0;
  };
  struct TProductWalk {
    std::string Symbol;
    std::string DSymbol;
    int Digits = 0;
    double Spread = 0.0;        // rounded to whole price steps, at least one
    double HourlyVolatility = 0.0;
    double Anchor = 0.0;        // the mid the walk is pulled back to
    double Mid = 0.0;
    std::int64_t Day = -1;      // day of High and Low
    std::uint64_t SeedOfSymbol = 0;
    TQuoteRecord Last;
    std::deque<TLiveBar> LiveBars;
  };

  const TProductWalk* Find(std::string_view symbol) const;
  TProductWalk* Find(std::string_view symbol);
  double RoundPrice(const TProductWalk& walk, double price) const;
  // Makes the quote of the walk's current mid, records it and emits it.
  void Publish(TProductWalk& walk);
  void OnTimer();

  std::vector<TProductWalk> walks_;
  std::mt19937_64 random_;
  QTimer timer_;
  QElapsedTimer elapsed_;
  double rate_ = 0.0;
  std::int64_t stepsDone_ = 0;
  bool paused_ = false;
};
