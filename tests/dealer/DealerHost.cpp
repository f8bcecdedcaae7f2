/*
 * Wraps one in-process TDealer and forwards to its parts: the trade server's port, the market
 * prices' quotes, and scenario commands bound to prices, server and store. Each scenario command
 * builds its own control object, while everything it changes stays in the shared dealer.
 */
#include "DealerHost.h"

#include "DealerTestSupport.h"
#include "ScenarioControl.h"
#include "ScenarioTrading.h"

namespace dealertest {

// TDealer's default path opens the memory store; the dealer's constructor throws if the store
// cannot open or the server cannot listen.
TDealerHost::TDealerHost() : dealer_(std::make_unique<TDealer>()) {}

// Defined here, where TDealer is a complete type, because unique_ptr needs it to destroy the
// dealer.
TDealerHost::~TDealerHost() = default;

std::uint16_t TDealerHost::TradePort() const { return dealer_->Server->Port(); }

bool TDealerHost::RunScenario(const std::string& command,
                              const std::vector<std::pair<std::string, std::string>>& params, std::string& answer) {
  // The control object lives only for this call; what it changes in prices, server or store stays.
  TScenarioControl scenario(*dealer_->Prices);
  BindScenarioTrading(scenario.Hooks, *dealer_->Server, dealer_->Store);
  return scenario.Run(command, params, answer);
}

bool TDealerHost::LastQuote(const std::string& symbol, TQuoteRecord& quote) const {
  return dealer_->Prices->LastQuote(symbol, quote);
}

void TDealerHost::OnQuote(std::function<void(const TQuoteRecord& quote)> handler) {
  // The prices object is also the context, so the lambda is dropped with it; each call adds one
  // more connection.
  QObject::connect(dealer_->Prices.get(), &TMarketPrices::Quote, dealer_->Prices.get(),
                   [handler = std::move(handler)](const TQuoteRecord& quote) { handler(quote); });
}

}  // namespace dealertest
