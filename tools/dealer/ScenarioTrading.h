#pragma once
// Binds the scenario commands that reach customers to the trade server and its store.
#include "ScenarioControl.h"

class TDealerStore;
class TTradeServer;

void BindScenarioTrading(TScenarioHooks& hooks, TTradeServer& trade, TDealerStore& store);
