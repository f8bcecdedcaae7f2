#include "DealerHost.h"

#include "DealerTestSupport.h"
#include "ScenarioControl.h"
#include "ScenarioTrading.h"

namespace dealertest {

TDealerHost::TDealerHost() : dealer_(std::make_unique<TDealer>()) {}

TDealerHost::~TDealerHost() = default;

std::uint16_t TDealerHost::TradePort() const { return dealer_->Server->Port(); }

bool TDealerHost::RunScenario(const std::string& command,
                              const std::vector<std::pair<std::string, std::string>>& params, std::string& answer) {
  TScenarioControl scenario(*dealer_->Prices);
  BindScenarioTrading(scenario.Hooks, *dealer_->Server, dealer_->Store);
  return scenario.Run(command, params, answer);
}

}  // namespace dealertest
