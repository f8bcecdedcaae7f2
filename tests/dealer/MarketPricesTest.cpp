/*
 * Exercises TMarketPrices, the random walk that prices the demo products, through a fixture that
 * supplies a settable clock and records every Quote signal. Tests either drive the walk by hand
 * with Step, advancing the fixture's now alongside, or run it on a timer with Start, Pause, Resume
 * and Stop. They then check the quotes, the Price lookup, scenario edits made with SetPrice and
 * MovePrice, and the bar history served for each chart period. Every price must sit on its
 * product's decimal grid, and every bar must obey the chart-period rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "MarketPrices.h"
#include "MarketTestSupport.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"

using markettest::At;

namespace {

// True when the price has no more decimals than the product shows.
bool OnGrid(double price, int digits) {
  // Scaling turns the allowed decimals into the integer part. For example, 1.2346 at 4 digits
  // gives 12346.0, which is on the grid, while 1.23456 gives 12345.6, which is not. The 1e-6
  // tolerance absorbs binary rounding of decimal values.
  const double scaled = price * std::pow(10.0, digits);
  return std::abs(scaled - std::round(scaled)) < 1e-6;
}

class MarketPricesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    products = markettest::DemoProducts();
    // Seed 7 fixes the walk, so every run sees the same prices.
    prices = std::make_unique<TMarketPrices>(*products, 7);
    // The clock reads the fixture's now field, so tests control quote times and day changes by
    // changing that field.
    prices->Clock = [this] { return now; };
    QObject::connect(prices.get(), &TMarketPrices::Quote, [this](const TQuoteRecord& quote) { quotes.push_back(quote); });
  }

  std::unique_ptr<TProducts> products;
  std::unique_ptr<TMarketPrices> prices;
  std::int64_t now = At(2024, 3, 6, 10, 15, 20);
  std::vector<TQuoteRecord> quotes;
};

TEST_F(MarketPricesTest, QuotesAreSaneAndOnThePriceGrid) {
  const std::map<std::string, int> digits = {{"EURUSD", 4}, {"USDJPY", 2}, {"XAUUSD", 2}, {"XAGUSD", 3}};
  for (int i = 0; i < 200; ++i) {
    now += 1;
    prices->Step(1.0);
  }
  // Each Step publishes one quote per product: 200 steps × 4 products = 800 quotes.
  ASSERT_EQ(quotes.size(), 800u);
  EXPECT_EQ(quotes.back().Time, now);
  for (const TQuoteRecord& quote : quotes) {
    const std::string symbol(quote.SymbolText());
    ASSERT_TRUE(digits.count(symbol)) << symbol;
    const int d = digits.at(symbol);
    EXPECT_GT(quote.Bid, 0.0);
    EXPECT_GT(quote.Ask, quote.Bid);
    EXPECT_TRUE(OnGrid(quote.Bid, d) && OnGrid(quote.Ask, d)) << symbol << " " << quote.Bid;
    EXPECT_LE(quote.Low, quote.Bid);
    EXPECT_GE(quote.High, quote.Bid);
    EXPECT_GE(quote.Direction, -1);
    EXPECT_LE(quote.Direction, 1);
    // Together with the next check, this requires every quote time to fall within the 200 seconds
    // that the loop advanced now by.
    EXPECT_GT(static_cast<std::int64_t>(quote.Time), now - 200);
    EXPECT_LE(static_cast<std::int64_t>(quote.Time), now);
  }
  double bid = 0, ask = 0;
  // The lookup ignores case: "xauusd" finds XAUUSD.
  ASSERT_TRUE(prices->Price("xauusd", bid, ask));
  EXPECT_GT(bid, 1000.0);
  EXPECT_GE(ask - bid, 0.3);
  ASSERT_TRUE(prices->Price("EURUSD.D", bid, ask));  // the data symbol finds the product too
  EXPECT_NEAR(bid, 1.085, 0.05);
  // The EURUSD spread is expected to be about two units of 0.0001.
  EXPECT_NEAR(ask - bid, 0.0002, 0.00011);
  EXPECT_FALSE(prices->Price("NOPE", bid, ask));
}

TEST_F(MarketPricesTest, TheSameSeedGivesTheSameWalk) {
  // Builds a separate walk over the same products with the given seed and collects its bids over
  // 50 one-minute steps. now is not advanced here.
  auto walk = [this](std::uint64_t seed) {
    TMarketPrices other(*products, seed);
    other.Clock = [this] { return now; };
    std::vector<double> bids;
    QObject::connect(&other, &TMarketPrices::Quote, [&](const TQuoteRecord& quote) { bids.push_back(quote.Bid); });
    for (int i = 0; i < 50; ++i) other.Step(60.0);
    return bids;
  };
  EXPECT_EQ(walk(7), walk(7));
  EXPECT_NE(walk(7), walk(8));
}

TEST_F(MarketPricesTest, GoldMovesMoreThanTheEuro) {
  std::map<std::string, std::vector<double>> series;
  QObject::connect(prices.get(), &TMarketPrices::Quote,
                   [&](const TQuoteRecord& quote) { series[std::string(quote.SymbolText())].push_back(quote.Bid); });
  // 2000 one-minute steps give 1999 log returns per symbol.
  for (int i = 0; i < 2000; ++i) prices->Step(60.0);
  auto volatility = [&](const std::string& symbol) {
    const std::vector<double>& bids = series[symbol];
    double sum = 0, sumSquares = 0;
    for (std::size_t i = 1; i < bids.size(); ++i) {
      const double r = std::log(bids[i] / bids[i - 1]);
      sum += r;
      sumSquares += r * r;
    }
    const double n = static_cast<double>(bids.size() - 1);
    // This is the standard deviation of the log returns, computed as the square root of the mean
    // of the squares minus the square of the mean. Being scale-free, it lets symbols at very
    // different price levels be compared.
    return std::sqrt(sumSquares / n - (sum / n) * (sum / n));
  };
  EXPECT_GT(volatility("XAUUSD"), 1.5 * volatility("EURUSD"));
  EXPECT_GT(volatility("XAGUSD"), volatility("XAUUSD"));
}

TEST_F(MarketPricesTest, SetAndMovePricePublishAtOnce) {
  prices->Pause();
  ASSERT_TRUE(prices->SetPrice("eurusd", 1.23456));
  ASSERT_EQ(quotes.size(), 1u);
  EXPECT_EQ(quotes[0].SymbolText(), "EURUSD");
  // 1.23456 is rounded to EURUSD's 4 decimals, giving 1.2346, and the ask adds a spread of 2 ×
  // 0.0001 to reach 1.2348.
  EXPECT_DOUBLE_EQ(quotes[0].Bid, 1.2346);
  EXPECT_DOUBLE_EQ(quotes[0].Ask, 1.2348);
  EXPECT_EQ(quotes[0].Direction, 1);
  EXPECT_DOUBLE_EQ(quotes[0].High, 1.2346);
  // MovePrice shifts the bid by the given amount: 1.2346 − 0.01 = 1.2246. That is a fall, so
  // Direction is −1.
  ASSERT_TRUE(prices->MovePrice("EURUSD", -0.01));
  EXPECT_DOUBLE_EQ(quotes.back().Bid, 1.2246);
  EXPECT_EQ(quotes.back().Direction, -1);
  double bid = 0, ask = 0;
  ASSERT_TRUE(prices->Price("EURUSD", bid, ask));
  EXPECT_DOUBLE_EQ(bid, 1.2246);
  // Zero, negative and NaN prices, an unknown symbol, and a move below zero (1.2246 − 5) are all
  // refused and publish nothing. The quote count therefore stays at the two above.
  EXPECT_FALSE(prices->SetPrice("EURUSD", 0.0));
  EXPECT_FALSE(prices->SetPrice("EURUSD", -1.0));
  EXPECT_FALSE(prices->SetPrice("EURUSD", std::nan("")));
  EXPECT_FALSE(prices->SetPrice("NOPE", 1.0));
  EXPECT_FALSE(prices->MovePrice("EURUSD", -5.0));
  EXPECT_EQ(quotes.size(), 2u);
}

TEST_F(MarketPricesTest, DayHighAndLowStartAgainOnANewDay) {
  prices->SetPrice("USDJPY", 151.00);
  prices->SetPrice("USDJPY", 149.00);
  // The day's high and low keep both of the earlier prices.
  EXPECT_GE(quotes.back().High, 151.00);
  EXPECT_LE(quotes.back().Low, 149.00);
  // Five seconds past midnight of the next day, the first quote of the new day restarts the high
  // and low from its own bid.
  now = At(2024, 3, 7, 0, 0, 5);
  prices->SetPrice("USDJPY", 150.00);
  EXPECT_DOUBLE_EQ(quotes.back().High, 150.00);
  EXPECT_DOUBLE_EQ(quotes.back().Low, 150.00);
}

TEST_F(MarketPricesTest, TimedQuotesFollowTheRateAndStopWhilePaused) {
  // On the timer path, quotes are stamped with the real clock.
  prices->Clock = UnixNow;
  prices->Start(100.0);
  // At a rate of 100, at least 40 quotes must arrive within 3 seconds.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return quotes.size() >= 40; }, 3000));
  prices->Pause();
  // Waiting 50 ms lets any quote already queued before the pause arrive before the count is taken.
  testsupport::WaitUntil([] { return false; }, 50);
  const std::size_t paused = quotes.size();
  testsupport::WaitUntil([] { return false; }, 150);
  EXPECT_EQ(quotes.size(), paused);
  prices->Resume();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return quotes.size() >= paused + 20; }, 3000));
  prices->Stop();
}

TEST_F(MarketPricesTest, HistoryFollowsTheBarRulesOfEveryPeriod) {
  // 300 steps of 10 seconds add 50 minutes of live walk.
  for (int i = 0; i < 300; ++i) {
    now += 10;
    prices->Step(10.0);
  }
  double bid = 0, ask = 0;
  ASSERT_TRUE(prices->Price("XAUUSD", bid, ask));
  for (std::int32_t period : kChartPeriods) {
    const std::vector<TChartBarRecord> bars = prices->History("XAUUSD.D", period, 500);
    ASSERT_FALSE(bars.empty()) << period;
    EXPECT_LE(bars.size(), 500u);
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const TChartBarRecord& bar = bars[i];
      // Each bar's time must equal its own period start, and bar times must rise strictly.
      EXPECT_EQ(ChartBarStart(period, bar.Time), bar.Time) << period;
      if (i > 0) {
        EXPECT_GT(bar.Time, bars[i - 1].Time) << period;
      }
      EXPECT_GT(bar.Low, 0.0);
      EXPECT_LE(bar.Low, std::min(bar.Open, bar.Close)) << period << " bar " << i;
      EXPECT_GE(bar.High, std::max(bar.Open, bar.Close)) << period << " bar " << i;
      EXPECT_TRUE(OnGrid(bar.Open, 2) && OnGrid(bar.High, 2) && OnGrid(bar.Low, 2) && OnGrid(bar.Close, 2));
    }
    // The last bar is the one holding now, and its close is the current bid, so history and live
    // quotes join without a gap.
    EXPECT_EQ(bars.back().Time, ChartBarStart(period, static_cast<std::uint32_t>(now))) << period;
    EXPECT_DOUBLE_EQ(bars.back().Close, bid) << period;
    // Nothing older than the terminal keeps.
    EXPECT_GE(static_cast<std::int64_t>(bars.front().Time), now - 5 * 366 * 86400) << period;
  }
  // A full 2000 M1 bars are served even though the walk ran only 50 minutes, so the bars before
  // the walk come from the generated history.
  EXPECT_EQ(prices->History("XAUUSD", kPeriodM1, 2000).size(), 2000u);
  // Five years of 366 days cover about 61 months, so there must be fewer than 62 monthly bars.
  EXPECT_LT(prices->History("XAUUSD", kPeriodMN, 2000).size(), 62u);
  EXPECT_TRUE(prices->History("NOPE", kPeriodM1, 100).empty());
}

// Walked backwards, the history still reverts to the product's level: a sign slip once let the
// older daily bars of a long chart run off to 1e33.
TEST_F(MarketPricesTest, LongHistoryStaysNearTheProductsLevel) {
  for (const char* symbol : {"EURUSD", "USDJPY", "XAUUSD", "XAGUSD"}) {
    double bid = 0, ask = 0;
    ASSERT_TRUE(prices->Price(symbol, bid, ask)) << symbol;
    for (std::int32_t period : kChartPeriods) {
      for (const TChartBarRecord& bar : prices->History(symbol, period, 1500)) {
        // Every bar, up to 1500 per period, must stay within a factor of 5 of the current bid.
        ASSERT_GT(bar.Low, bid / 5) << symbol << " period " << period;
        ASSERT_LT(bar.High, bid * 5) << symbol << " period " << period;
      }
    }
  }
}

TEST_F(MarketPricesTest, HistoryIsTheSameOnEveryRequestAndContainsTheLiveWalk) {
  // 120 steps of 30 seconds give one hour of live walk.
  for (int i = 0; i < 120; ++i) {
    now += 30;
    prices->Step(30.0);
  }
  // Two identical requests must return the same bar times and closes.
  const auto first = prices->History("EURUSD", kPeriodM5, 300);
  const auto second = prices->History("EURUSD", kPeriodM5, 300);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].Time, second[i].Time);
    EXPECT_EQ(first[i].Close, second[i].Close);
  }
  // The M1 bars of the last hour hold every live bid of the walk.
  const auto minutes = prices->History("EURUSD", kPeriodM1, 70);
  // 70 minute bars span more than the hour walked, so the minute bar of every EURUSD quote must be
  // found.
  for (const TQuoteRecord& quote : quotes) {
    if (quote.SymbolText() != "EURUSD") continue;
    const std::uint32_t start = ChartBarStart(kPeriodM1, quote.Time);
    const auto bar = std::find_if(minutes.begin(), minutes.end(), [&](const auto& b) { return b.Time == start; });
    ASSERT_NE(bar, minutes.end());
    EXPECT_LE(bar->Low, quote.Bid);
    EXPECT_GE(bar->High, quote.Bid);
  }
}

}  // namespace
