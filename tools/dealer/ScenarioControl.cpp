/*
 * Turns a named scenario command and its text parameters into either a change to the market prices
 * or a call to one of the trading hooks. Run looks the name up in a static table of lambdas and
 * wraps the parameters in a TArguments that records the first missing or malformed value. It then
 * lets the lambda fill the answer. Each lambda reads all its parameters before one Ok check, then
 * checks that its hook is bound, converts customer-facing texts from UTF-8 to GBK and calls the
 * hook. On success the lambda overwrites the answer with a summary.
 */
#include "ScenarioControl.h"

#include <charconv>
#include <cmath>
#include <map>

#include "MarketPrices.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"

namespace {

// Looks up parameters by name and collects what is missing or malformed.
class TArguments {
 public:
  // Holds only a reference to the caller's parameters, so it must not outlive them; Run keeps it
  // on its own stack frame.
  explicit TArguments(const TScenarioParams& params) : params_(params) {}

  // Linear search with SameText, so when a name is given twice the first one wins; returns null
  // when the name is absent.
  const std::string* Find(const std::string& name) const {
    for (const auto& [key, value] : params_) {
      if (SameText(key, name)) return &value;
    }
    return nullptr;
  }
  // An absent or empty value records "missing <name>" but still returns a string (empty when
  // absent), so callers can read further parameters before a single Ok check.
  std::string Text(const std::string& name) {
    const std::string* value = Find(name);
    if (!value || value->empty()) Fail("missing " + name);
    return value ? *value : std::string();
  }
  std::string Optional(const std::string& name) const {
    const std::string* value = Find(name);
    return value ? *value : std::string();
  }
  // The whole trimmed text must parse with from_chars; trailing characters, overflow or a
  // non-finite result fail. An empty text is not reported again, since Text already recorded it,
  // and yields 0.0. For example " 1.25 " gives 1.25, while "1.25x" fails.
  double Number(const std::string& name) {
    const std::string text = Trim(Text(name));
    double value = 0.0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && (status != std::errc() || end != text.data() + text.size() || !std::isfinite(value))) {
      Fail(name + " is not a number: " + text);
    }
    return value;
  }
  const TScenarioParams& All() const { return params_; }
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // Keeps only the first reason, so the answer names the earliest problem found.
  void Fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
  }

 private:
  const TScenarioParams& params_;
  std::string error_;
};

// Formats "SYMBOL bid ask" with the symbol's own digit count, as the answer after a price change.
std::string Quoted(const TMarketPrices& prices, const std::string& symbol) {
  double bid = 0.0, ask = 0.0;
  prices.Price(symbol, bid, ask);
  const int digits = prices.Digits(symbol);
  return symbol + " " + FormatPrice(digits, false, "", bid) + " " + FormatPrice(digits, false, "", ask);
}

using TCommand = std::function<bool(TMarketPrices&, const TScenarioHooks&, TArguments&, std::string&)>;

// Sets the answer for an unbound hook and returns false, so a command can return its result
// directly.
bool NotBound(const char* what, std::string& answer) {
  answer = std::string(what) + " is not available on this dealer";
  return false;
}

// Deposits and withdrawals take a positive amount; the sign says which one it is.
TCommand FundCommand(double sign, const char* verb) {
  // The amount must be positive, and sign turns it into the signed value the Deposit hook expects:
  // withdraw with amount 50 passes -50. The answer repeats the unsigned amount with two decimals.
  return [sign, verb](TMarketPrices&, const TScenarioHooks& hooks, TArguments& args, std::string& answer) {
    const std::string cust = args.Text("cust");
    const double amount = args.Number("amount");
    if (!args.Ok()) return false;
    if (amount <= 0.0) {
      answer = "amount must be positive";
      return false;
    }
    if (!hooks.Deposit) return NotBound("funds", answer);
    if (!hooks.Deposit(cust, sign * amount, Utf8ToGbk(args.Optional("remark")), answer)) return false;
    answer = std::string(verb) + " " + FormatAmount(2, false, "", amount) + " for " + cust;
    return true;
  };
}

// Changes published fields of one record named by keyName; every other parameter names a field.
using TRecordHook = std::function<bool(const std::string&, const TScenarioParams&, std::string&)>;
// The hook is a member pointer into TScenarioHooks, so one builder serves both product and
// company. The key parameter is matched by SameText and left out of the fields. Every other
// parameter is passed on in the given order, with its value converted to GBK. With symbol=EURUSD
// and Pips=5, the hook receives key EURUSD and one field Pips=5.
TCommand RecordCommand(const char* what, const char* keyName, TRecordHook TScenarioHooks::*hook) {
  return [what, keyName, hook](TMarketPrices&, const TScenarioHooks& hooks, TArguments& args, std::string& answer) {
    const std::string key = args.Text(keyName);
    if (!args.Ok()) return false;
    if (!(hooks.*hook)) return NotBound(what, answer);
    TScenarioParams fields;
    for (const auto& [name, value] : args.All()) {
      if (!SameText(name, keyName)) fields.emplace_back(name, Utf8ToGbk(value));
    }
    // A key alone would change nothing, so it is refused rather than reported as a change.
    if (fields.empty()) {
      answer = std::string("no ") + what + " field given";
      return false;
    }
    if (!(hooks.*hook)(key, fields, answer)) return false;
    answer = std::string(what) + " " + key + " changed";
    return true;
  };
}

// The longest history a correction resends.
constexpr double kMaxHistoryDays = 3660.0;

// Built once on first use as a function-local static; std::map keeps the names sorted, which is
// also the order Commands returns.
const std::map<std::string, TCommand>& CommandTable() {
  static const std::map<std::string, TCommand> table = {
      {"price",
       [](TMarketPrices& prices, const TScenarioHooks&, TArguments& args, std::string& answer) {
         const std::string symbol = args.Text("symbol");
         const double bid = args.Number("bid");
         if (!args.Ok()) return false;
         if (!prices.SetPrice(symbol, bid)) {
           answer = "cannot set " + symbol + " to that price";
           return false;
         }
         answer = Quoted(prices, symbol);
         return true;
       }},
      {"move",
       [](TMarketPrices& prices, const TScenarioHooks&, TArguments& args, std::string& answer) {
         const std::string symbol = args.Text("symbol");
         const double delta = args.Number("delta");
         if (!args.Ok()) return false;
         if (!prices.MovePrice(symbol, delta)) {
           answer = "cannot move " + symbol + " by that much";
           return false;
         }
         answer = Quoted(prices, symbol);
         return true;
       }},
      {"pause",
       [](TMarketPrices& prices, const TScenarioHooks&, TArguments&, std::string& answer) {
         prices.Pause();
         answer = "quotes paused";
         return true;
       }},
      {"resume",
       [](TMarketPrices& prices, const TScenarioHooks&, TArguments&, std::string& answer) {
         prices.Resume();
         answer = "quotes resumed";
         return true;
       }},
      {"rate",
       [](TMarketPrices& prices, const TScenarioHooks&, TArguments& args, std::string& answer) {
         const double rate = args.Number("rate");
         if (!args.Ok()) return false;
         // Both ends are inclusive, so zero is accepted and passed to Start like any other rate.
         if (rate < 0.0 || rate > 1000.0) {
           answer = "rate must lie between 0 and 1000 quotes per second";
           return false;
         }
         prices.Start(rate);
         answer = "quote rate " + FormatAmount(2, false, "", rate);
         return true;
       }},
      {"broadcast",
       [](TMarketPrices&, const TScenarioHooks& hooks, TArguments& args, std::string& answer) {
         // cust is optional: absent, empty or "all" in any letter case all become an empty id,
         // which the hook reads as every logged-in customer.
         std::string to = args.Optional("cust");
         if (SameText(to, "all")) to.clear();
         const std::string subject = args.Text("subject");
         const std::string content = args.Optional("content");
         if (!args.Ok()) return false;
         if (!hooks.Broadcast) return NotBound("broadcast", answer);
         // Without content, the subject doubles as the message body.
         if (!hooks.Broadcast(to, Utf8ToGbk(subject), Utf8ToGbk(content.empty() ? subject : content), answer)) return false;
         answer = "message sent to " + (to.empty() ? std::string("every customer") : to);
         return true;
       }},
      {"endlogin",
       [](TMarketPrices&, const TScenarioHooks& hooks, TArguments& args, std::string& answer) {
         const std::string cust = args.Text("cust");
         if (!args.Ok()) return false;
         if (!hooks.EndLogin) return NotBound("endlogin", answer);
         if (!hooks.EndLogin(cust, answer)) return false;
         answer = "login of " + cust + " ended";
         return true;
       }},
      {"sysparam",
       [](TMarketPrices&, const TScenarioHooks& hooks, TArguments& args, std::string& answer) {
         const std::string id = args.Text("id");
         // Looked up directly rather than through Text, so an explicitly empty value is accepted
         // and passed on, while an absent one fails.
         const std::string* value = args.Find("value");
         if (!value) args.Fail("missing value");
         if (!args.Ok()) return false;
         if (!hooks.SetSysParam) return NotBound("sysparam", answer);
         if (!hooks.SetSysParam(id, Utf8ToGbk(*value), answer)) return false;
         answer = "parameter " + id + " set";
         return true;
       }},
      {"product", RecordCommand("product", "symbol", &TScenarioHooks::SetProduct)},
      {"company", RecordCommand("company", "id", &TScenarioHooks::SetCompany)},
      {"history",
       [](TMarketPrices&, const TScenarioHooks& hooks, TArguments& args, std::string& answer) {
         const std::string cust = args.Text("cust");
         // days defaults to one when absent, and when given it must parse. The check below
         // excludes zero and allows up to kMaxHistoryDays.
         const double days = args.Find("days") ? args.Number("days") : 1.0;
         if (!args.Ok()) return false;
         if (!(days > 0.0 && days <= kMaxHistoryDays)) {
           answer = "days must lie between 0 and 3660";
           return false;
         }
         if (!hooks.CorrectHistory) return NotBound("history", answer);
         if (!hooks.CorrectHistory(cust, days, answer)) return false;
         answer = "history of " + cust + " sent";
         return true;
       }},
      {"deposit", FundCommand(1.0, "deposited")},
      {"withdraw", FundCommand(-1.0, "withdrew")},
  };
  return table;
}

}  // namespace

// Unknown names fail before any parameter is read. After the command runs, a recorded argument
// error replaces whatever the command wrote, and a failure that left no answer gets "<command>
// failed".
bool TScenarioControl::Run(const std::string& command, const TScenarioParams& params, std::string& answer) {
  const auto& table = CommandTable();
  const auto found = table.find(command);
  if (found == table.end()) {
    answer = "unknown command: " + command;
    return false;
  }
  TArguments args(params);
  answer.clear();
  const bool done = found->second(prices_, Hooks, args, answer);
  if (!args.Ok()) answer = args.Error();
  if (!done && answer.empty()) answer = command + " failed";
  return done;
}

// Lists the table keys in the map's sorted order.
std::vector<std::string> TScenarioControl::Commands() {
  std::vector<std::string> names;
  for (const auto& entry : CommandTable()) names.push_back(entry.first);
  return names;
}
