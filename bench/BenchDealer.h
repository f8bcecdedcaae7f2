#pragma once
// The dealer's trading server in-process on loopback, named by the distribution record of a
// program folder of its own, for the benchmarks that log in.
#include <QHostAddress>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "DealerStore.h"
#include "DistributionWriter.h"
#include "MarketPrices.h"
#include "OrderEngine.h"
#include "TradeServer.h"
#include "core/ToolsUtils.h"
#include "model/USoftDistribution.h"

struct TBenchDealer {
  TBenchDealer() {
    std::string error;
    if (!Store.Open(kMemoryStore, error)) std::fprintf(stderr, "store: %s\n", error.c_str());
    Prices = std::make_unique<TMarketPrices>(Store.Products, 7);
    Engine = std::make_unique<TOrderEngine>(Store, *Prices);
    Server = std::make_unique<TTradeServer>(Store, *Engine);
    Server->Listen(QHostAddress::LocalHost, 0, error);
    TDealerEndpoints endpoints;
    endpoints.TradePort = Server->Port();
    WriteDistributionFile(JoinPath({Folder.path().toStdString(), kDistributionFileName}), endpoints, error);
  }

  TDealerStore Store;
  std::unique_ptr<TMarketPrices> Prices;
  std::unique_ptr<TOrderEngine> Engine;
  std::unique_ptr<TTradeServer> Server;
  QTemporaryDir Folder;
};
