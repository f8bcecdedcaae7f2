/*
 * Runs a complete dealer inside the test process for the main window's tests. The in-memory store,
 * the price generator and the order engine are built once and last as long as the object. The
 * trade, quote, scenario and HTTP servers are rebuilt on each Listen. Vanish drops the servers
 * while the store and prices remain, and ComeBack listens again on the ports recorded by the first
 * Listen, so a terminal can reconnect to the same address.
 */
#include "AppDealer.h"

#include <QHostAddress>
#include <stdexcept>

#include "DealerStore.h"
#include "DistributionWriter.h"
#include "HttpServer.h"
#include "MarketPrices.h"
#include "OrderEngine.h"
#include "QuoteServer.h"
#include "ScenarioControl.h"
#include "ScenarioTrading.h"
#include "TradeServer.h"

namespace explorertest {

// The parts live behind a forward-declared struct so the header needs none of the dealer's
// headers. Store comes first because the other parts are built over it.
struct TAppDealerParts {
  TDealerStore Store;
  std::unique_ptr<TMarketPrices> Prices;
  std::unique_ptr<TOrderEngine> Engine;
  std::unique_ptr<TTradeServer> Trade;
  std::unique_ptr<TQuoteServer> Quotes;
  std::unique_ptr<TScenarioControl> Scenario;
  std::unique_ptr<THttpServer> Http;
};

TAppDealer::TAppDealer(double quoteRate) : parts_(std::make_unique<TAppDealerParts>()) {
  std::string error;
  // The constructor throws rather than leave a half-built dealer.
  if (!parts_->Store.Open(kMemoryStore, error)) throw std::runtime_error(error);
  parts_->Prices = std::make_unique<TMarketPrices>(parts_->Store.Products, 7);
  parts_->Engine = std::make_unique<TOrderEngine>(parts_->Store, *parts_->Prices);
  // The ports start at 0 here, so the first Listen takes whatever free loopback ports are offered.
  if (!Listen()) throw std::runtime_error("the dealer could not listen");
  // Prices begin moving only once the servers are listening.
  parts_->Prices->Start(quoteRate);
}

TAppDealer::~TAppDealer() {
  // Prices are stopped before the servers are reset.
  parts_->Prices->Stop();
  Vanish();
}

bool TAppDealer::Listen() {
  std::string error;
  TAppDealerParts& p = *parts_;
  // Fresh server objects are made on every call, and the scenario hooks are rebound to the new
  // trade server.
  p.Trade = std::make_unique<TTradeServer>(p.Store, *p.Engine);
  p.Quotes = std::make_unique<TQuoteServer>(*p.Prices);
  p.Scenario = std::make_unique<TScenarioControl>(*p.Prices);
  BindScenarioTrading(p.Scenario->Hooks, *p.Trade, p.Store);
  p.Http = std::make_unique<THttpServer>(*p.Prices, *p.Scenario);
  const QHostAddress loopback = QHostAddress::LocalHost;
  // On ComeBack the ports recorded earlier are passed in again. The checks short-circuit, so if
  // the trade port fails the other two are not tried, and the error text is discarded.
  if (!p.Trade->Listen(loopback, tradePort_, error) || !p.Quotes->Listen(loopback, quotePort_, error) ||
      !p.Http->Listen(loopback, httpPort_, error)) {
    return false;
  }
  // Records the ports actually bound, which matters on the first call when 0 was requested.
  tradePort_ = p.Trade->Port();
  quotePort_ = p.Quotes->Port();
  httpPort_ = p.Http->Port();
  return true;
}

bool TAppDealer::RunScenario(const std::string& command,
                             const std::vector<std::pair<std::string, std::string>>& params, std::string& answer) {
  return parts_->Scenario->Run(command, params, answer);
}

bool TAppDealer::WriteTerminalFiles(const std::string& folder, std::string& error) const {
  TDealerEndpoints endpoints;
  endpoints.TradePort = tradePort_;
  endpoints.QuotePort = quotePort_;
  // This dealer has no history server, so it is written as port 0.
  endpoints.HistoryPort = 0;
  endpoints.HttpPort = httpPort_;
  return WriteCntConfigFile(folder + "/CntConfig.ini", endpoints, error) &&
         WriteDistributionFile(folder + "/Distribution.dst", endpoints, error);
}

void TAppDealer::Vanish() {
  // Teardown runs in the reverse order of Listen: HTTP uses the scenario, and the scenario's hooks
  // use the trade server.
  parts_->Http.reset();
  parts_->Scenario.reset();
  parts_->Quotes.reset();
  parts_->Trade.reset();
}

bool TAppDealer::ComeBack() { return Listen(); }

}  // namespace explorertest
