/*
 * Assembles the explorer test rig: a dealer at a given quote rate, a temporary program folder
 * holding the terminal files that dealer writes, and a data module with short timeouts and quick
 * keep-alives on its trading and tick links. Base classes construct in declaration order, so the
 * dealer exists before its files are written and before the data module is built. Helpers log in,
 * open the window, post market orders and run dealer scenarios.
 */
#include "ExplorerTestSupport.h"

#include <stdexcept>

#include "TestSupport.h"
#include "TradingRig.h"
#include "core/ToolsUtils.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "net/UClientTrading.h"
#include "net/UTickContainer.h"
#include "views/UQJRSSNewsGrid.h"

namespace explorertest {

namespace {

TAppTimeouts ShortTimeouts() {
  TAppTimeouts timeouts;
  timeouts.Request = 3000;
  timeouts.Connect = 1000;
  timeouts.UpdaterPause = 0;
  return timeouts;
}

}  // namespace

TFolderSide::TFolderSide(const TAppDealer& dealer) {
  std::string error;
  if (!dealer.WriteTerminalFiles(folder.path().toStdString(), error)) throw std::runtime_error(error);
  SetProgramFolder(folder.path().toStdString());
  DebugMode = true;
}

TFolderSide::~TFolderSide() {
  // Undoes the shared debug mode and program folder the constructor set, so the next rig starts
  // from neither.
  DebugMode = false;
  SetProgramFolder("");
}

TExplorerRig::TExplorerRig(double quoteRate)
    : TDealerSide(quoteRate), TFolderSide(dealer), dm(ShortTimeouts(), false) {
  for (TIPClientBase* link : {static_cast<TIPClientBase*>(&dm.Trading->Link()),
                              static_cast<TIPClientBase*>(&dm.Ticks->Link())}) {
    link->KeepAliveInterval = 200;
    link->ConnectTimeOut = 1000;
  }
}

TExplorerRig::~TExplorerRig() { window_.reset(); }

bool TExplorerRig::LogIn(const std::string& custId, const std::string& password, std::string& error) {
  std::int32_t line = 0;
  std::int32_t server = 0;
  return dm.LoginUser(custId, password, 0, line, server, error) && dm.LoadAccountData(error);
}

TfrmExplorer& TExplorerRig::OpenWindow(int idleMs) {
  window_ = std::make_unique<TfrmExplorer>(dm);
  window_->TerminateApplication = [this](int) { terminated = true; };
  window_->IdleTimer().start(idleMs);
  window_->NewsGrid().PassMs = 20;
  return *window_;
}

bool TExplorerRig::OpenPosition(const std::string& symbol, int side, int lots) {
  const TCustBillItem order = MarketOrderOf(*dm.Customer, symbol, side, lots);
  std::string error;
  // Counting open bills before posting lets the wait succeed only once the dealer's new position
  // has arrived.
  const int before = dm.OpenBills->Count();
  return dm.Trading->PostNewOrder(order, error) &&
         testsupport::WaitUntil([&] { return dm.OpenBills->Count() > before; });
}

bool TExplorerRig::Scenario(const std::string& command,
                            const std::vector<std::pair<std::string, std::string>>& params) {
  std::string answer;
  return dealer.RunScenario(command, params, answer);
}

}  // namespace explorertest
