#include "DealerHost.h"

#include "DealerTestSupport.h"

namespace dealertest {

TDealerHost::TDealerHost() : dealer_(std::make_unique<TDealer>()) {}

TDealerHost::~TDealerHost() = default;

std::uint16_t TDealerHost::TradePort() const { return dealer_->Server->Port(); }

}  // namespace dealertest
