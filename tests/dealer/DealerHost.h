#pragma once
// An in-process dealer behind an interface that needs none of its headers. The terminal's
// network headers and the dealer's wire header each declare their own names for the same
// protocol constants, so a test that drives the dealer with the terminal's own trading
// component keeps the two in separate sources.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/UQuoteRecord.h"

namespace dealertest {

struct TDealer;

class TDealerHost {
 public:
  TDealerHost();
  ~TDealerHost();
  std::uint16_t TradePort() const;
  // Runs a scenario command against the dealer's trading side; the answer says what was done.
  bool RunScenario(const std::string& command, const std::vector<std::pair<std::string, std::string>>& params,
                   std::string& answer);
  // The dealer's market: its current quote of a symbol, and every quote it publishes from now
  // on (a scenario move, a step of the walk) handed to the handler.
  bool LastQuote(const std::string& symbol, TQuoteRecord& quote) const;
  void OnQuote(std::function<void(const TQuoteRecord& quote)> handler);

 private:
  std::unique_ptr<TDealer> dealer_;
};

// A fixture's first base: the dealer starts before the trading objects and stops after them.
struct TDealerSide {
  TDealerHost dealer;
};

}  // namespace dealertest
