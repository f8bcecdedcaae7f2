#pragma once
// Scenario commands for tests and demos: move the market, and reach customers through the
// trading side (broadcast messages, ended logins, parameter and product changes, funds).
// The trading actions are hooks bound to the trade server by the program; an unbound hook
// makes its command fail with a clear answer.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TMarketPrices;

// Named parameters of a command, in the order given; texts are UTF-8.
using TScenarioParams = std::vector<std::pair<std::string, std::string>>;

struct TScenarioHooks {
  // Push 6514 to one customer, or to every logged-in customer when custId is empty. Texts GBK.
  std::function<bool(const std::string& custId, const std::string& subject, const std::string& content,
                     std::string& error)>
      Broadcast;
  // Push 108 to the customer's terminals.
  std::function<bool(const std::string& custId, std::string& error)> EndLogin;
  // Store the parameter and push the list (2041).
  std::function<bool(const std::string& paramId, const std::string& value, std::string& error)> SetSysParam;
  // Change published fields of a product (names as in the record) and push the list (2012).
  std::function<bool(const std::string& symbol, const TScenarioParams& fields, std::string& error)> SetProduct;
  // Change published fields of a company (names as in the record) and push it (2001) to the
  // logged-in customers of that company.
  std::function<bool(const std::string& compId, const TScenarioParams& fields, std::string& error)> SetCompany;
  // Push the customer's closed trades of the last `days` days as a corrected full list (6022).
  std::function<bool(const std::string& custId, double days, std::string& error)> CorrectHistory;
  // Book a deposit (positive) or withdrawal (negative) and push the account.
  std::function<bool(const std::string& custId, double amount, const std::string& remark, std::string& error)> Deposit;
};

class TScenarioControl {
 public:
  explicit TScenarioControl(TMarketPrices& prices) : prices_(prices) {}

  TScenarioHooks Hooks;

  // Runs one command; the answer says what was done or why not. Unknown commands, missing or
  // malformed parameters fail without changing anything.
  bool Run(const std::string& command, const TScenarioParams& params, std::string& answer);
  // The names of the commands, for the help answer.
  static std::vector<std::string> Commands();

 private:
  TMarketPrices& prices_;
};
