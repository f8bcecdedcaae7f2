/*
 * Exercises the scenario command interpreter over a demo product list and a price feed, with the
 * trading hooks replaced by a recorder. SetUp builds the products, then the prices over them, then
 * the control over the prices, and binds TTradingCalls into the control's hooks, so each trading
 * command becomes one text line in Calls. Market commands are checked on the price feed directly.
 * Bad parameters must fail with a fixed answer and leave both the price and the recorder
 * untouched, and a refusing or missing hook must come back as the answer.
 */
#include <gtest/gtest.h>

#include "MarketPrices.h"
#include "MarketTestSupport.h"
#include "ScenarioControl.h"
#include "core/UGbk.h"

namespace {

// Records what the trading side was asked to do.
struct TTradingCalls {
  // One line per accepted hook call, in call order, so a test can compare the whole list with
  // expected strings.
  std::vector<std::string> Calls;
  // When set, every hook fails with a fixed error and records nothing.
  bool Refuse = false;

  // Each hook formats its arguments into one line; SetProduct appends name=value pairs in the
  // order that the fields container yields them.
  void Bind(TScenarioHooks& hooks) {
    hooks.Broadcast = [this](const std::string& cust, const std::string& subject, const std::string& content, std::string& error) {
      return Record("broadcast " + cust + "|" + subject + "|" + content, error);
    };
    hooks.EndLogin = [this](const std::string& cust, std::string& error) { return Record("endlogin " + cust, error); };
    hooks.SetSysParam = [this](const std::string& id, const std::string& value, std::string& error) {
      return Record("sysparam " + id + "=" + value, error);
    };
    hooks.SetProduct = [this](const std::string& symbol, const TScenarioParams& fields, std::string& error) {
      std::string text = "product " + symbol;
      for (const auto& [name, value] : fields) text += " " + name + "=" + value;
      return Record(text, error);
    };
    // The amount goes through std::to_string and so gets six decimals: 2500 is recorded as
    // 2500.000000.
    hooks.Deposit = [this](const std::string& cust, double amount, const std::string& remark, std::string& error) {
      return Record("deposit " + cust + " " + std::to_string(amount) + " " + remark, error);
    };
  }
  bool Record(const std::string& call, std::string& error) {
    if (Refuse) {
      error = "refused by the store";
      return false;
    }
    Calls.push_back(call);
    return true;
  }
};

class ScenarioControlTest : public ::testing::Test {
 protected:
  // The order matters because the prices borrow the products and the control borrows the prices;
  // the members are declared in the same order, so they are destroyed in reverse.
  void SetUp() override {
    products = markettest::DemoProducts();
    prices = std::make_unique<TMarketPrices>(*products, 1);
    control = std::make_unique<TScenarioControl>(*prices);
    trading.Bind(control->Hooks);
  }

  // The answer text of the last command stays in answer for the checks that follow.
  bool Run(const std::string& command, const TScenarioParams& params) { return control->Run(command, params, answer); }

  std::unique_ptr<TProducts> products;
  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<TScenarioControl> control;
  TTradingCalls trading;
  std::string answer;
};

TEST_F(ScenarioControlTest, MarketCommands) {
  std::vector<TQuoteRecord> quotes;
  QObject::connect(prices.get(), &TMarketPrices::Quote, [&](const TQuoteRecord& quote) { quotes.push_back(quote); });
  // While paused, only the price and move commands produce quotes, so exactly two are expected
  // below.
  ASSERT_TRUE(Run("pause", {}));
  EXPECT_TRUE(prices->Paused());
  // The symbol is matched without regard to case, and the ask is derived from the bid: 2100.25
  // gives 2100.75, a spread of 0.5 for this product.
  ASSERT_TRUE(Run("price", {{"symbol", "xauusd"}, {"bid", "2100.25"}})) << answer;
  EXPECT_EQ(answer, "xauusd 2100.25 2100.75");
  // Parameter names are matched without regard to case too, since "Symbol" is accepted; a delta of
  // -0.5 from 2100.25 gives the second quote's bid of 2099.75.
  ASSERT_TRUE(Run("move", {{"Symbol", "XAUUSD"}, {"delta", "-0.5"}})) << answer;
  ASSERT_EQ(quotes.size(), 2u);
  EXPECT_DOUBLE_EQ(quotes[1].Bid, 2099.75);
  ASSERT_TRUE(Run("resume", {}));
  EXPECT_FALSE(prices->Paused());
  ASSERT_TRUE(Run("rate", {{"rate", "5"}}));
  EXPECT_DOUBLE_EQ(prices->Rate(), 5.0);
  // A rate of 0 is accepted, because 0 lies inside the allowed range.
  ASSERT_TRUE(Run("rate", {{"rate", "0"}}));
  EXPECT_DOUBLE_EQ(prices->Rate(), 0.0);
}

TEST_F(ScenarioControlTest, BadParametersChangeNothing) {
  const struct {
    const char* Command;
    TScenarioParams Params;
    const char* Answer;
  } cases[] = {
      {"price", {{"symbol", "EURUSD"}}, "missing bid"},
      {"price", {{"bid", "1.1"}}, "missing symbol"},
      {"price", {{"symbol", "EURUSD"}, {"bid", "1.1x"}}, "bid is not a number: 1.1x"},
      {"price", {{"symbol", "EURUSD"}, {"bid", "nan"}}, "bid is not a number: nan"},
      {"price", {{"symbol", "EURUSD"}, {"bid", "-1"}}, "cannot set EURUSD to that price"},
      {"price", {{"symbol", "NOPE"}, {"bid", "1"}}, "cannot set NOPE to that price"},
      {"move", {{"symbol", "EURUSD"}, {"delta", "-9"}}, "cannot move EURUSD by that much"},
      {"rate", {{"rate", "100000"}}, "rate must lie between 0 and 1000 quotes per second"},
      {"deposit", {{"cust", "81001"}, {"amount", "0"}}, "amount must be positive"},
      {"withdraw", {{"cust", "81001"}, {"amount", "-5"}}, "amount must be positive"},
      {"deposit", {{"amount", "5"}}, "missing cust"},
      {"endlogin", {}, "missing cust"},
      {"sysparam", {{"id", "X"}}, "missing value"},
      {"product", {{"symbol", "EURUSD"}}, "no product field given"},
      {"company", {{"CName", "x"}}, "missing id"},
      {"history", {}, "missing cust"},
      {"history", {{"cust", "81001"}, {"days", "0"}}, "days must lie between 0 and 3660"},
      {"history", {{"cust", "81001"}, {"days", "x"}}, "days is not a number: x"},
      {"broadcast", {{"cust", "81001"}}, "missing subject"},
      {"launch", {}, "unknown command: launch"},
  };
  // The EURUSD bid is read before and after the table and must not change, and no hook may have
  // been called, so each failing case changes nothing.
  double bid = 0, ask = 0;
  prices->Price("EURUSD", bid, ask);
  for (const auto& c : cases) {
    EXPECT_FALSE(Run(c.Command, c.Params)) << c.Command;
    EXPECT_EQ(answer, c.Answer) << c.Command;
  }
  double after = 0;
  prices->Price("EURUSD", after, ask);
  EXPECT_EQ(after, bid);
  EXPECT_TRUE(trading.Calls.empty());
}

TEST_F(ScenarioControlTest, TradingCommandsReachTheHooksWithGbkTexts) {
  // The subject and content are given in UTF-8 and reach the hook converted to GBK; with no cust,
  // the hook gets an empty customer, which the answer reports as every customer.
  ASSERT_TRUE(Run("broadcast", {{"subject", "维护通知"}, {"content", "今晚维护"}})) << answer;
  EXPECT_EQ(answer, "message sent to every customer");
  // Given no content, the hook receives the subject as the content too, as the second expected
  // line shows.
  ASSERT_TRUE(Run("broadcast", {{"cust", "81001"}, {"subject", "Hello"}})) << answer;
  ASSERT_TRUE(Run("endlogin", {{"cust", "81001"}}));
  ASSERT_TRUE(Run("sysparam", {{"id", "Account_ForceSell"}, {"value", "50"}}));
  ASSERT_TRUE(Run("product", {{"symbol", "EURUSD"}, {"CanTrade", "0"}, {"StopPips", "25"}}));
  ASSERT_TRUE(Run("deposit", {{"cust", "81001"}, {"amount", "2500"}, {"remark", "入金"}}));
  // A withdrawal reaches the Deposit hook with the amount negated and an empty remark, while the
  // answer prints two decimals.
  ASSERT_TRUE(Run("withdraw", {{"cust", "81001"}, {"amount", "100.5"}}));
  EXPECT_EQ(answer, "withdrew 100.50 for 81001");
  const std::vector<std::string> expected = {
      "broadcast |" + Utf8ToGbk("维护通知") + "|" + Utf8ToGbk("今晚维护"),
      "broadcast 81001|Hello|Hello",
      "endlogin 81001",
      "sysparam Account_ForceSell=50",
      "product EURUSD CanTrade=0 StopPips=25",
      "deposit 81001 2500.000000 " + Utf8ToGbk("入金"),
      "deposit 81001 -100.500000 ",
  };
  EXPECT_EQ(trading.Calls, expected);
  // With Refuse set, Run fails and the hook's error text becomes the answer.
  trading.Refuse = true;
  EXPECT_FALSE(Run("endlogin", {{"cust", "81001"}}));
  EXPECT_EQ(answer, "refused by the store");
  // With the hooks cleared, the command fails with a not-available answer instead of calling an
  // empty function.
  control->Hooks = {};
  EXPECT_FALSE(Run("endlogin", {{"cust", "81001"}}));
  EXPECT_EQ(answer, "endlogin is not available on this dealer");
}

}  // namespace
