#pragma once
// The main window over a logged-in demo account of the in-process dealer, reached through the
// data module as the program reaches it.
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppDealer.h"
#include "app/UAppDM.h"
#include "app/UfrmExplorer.h"

class TCustomerItem;

namespace explorertest {

inline constexpr const char* kPractice = "800001";
inline constexpr const char* kPracticePassword = "demo123";

// Started first, stopped last.
struct TDealerSide {
  explicit TDealerSide(double quoteRate) : dealer(quoteRate) {}
  TAppDealer dealer;
};

// A program folder with the files that name the dealer; the terminal runs in debug mode there.
struct TFolderSide {
  explicit TFolderSide(const TAppDealer& dealer);
  ~TFolderSide();
  QTemporaryDir folder;
};

class TExplorerRig : protected TDealerSide, protected TFolderSide {
 public:
  explicit TExplorerRig(double quoteRate = 20.0);
  ~TExplorerRig();

  // LoginUser and LoadAccountData of the data module; false with the reason.
  bool LogIn(const std::string& custId, const std::string& password, std::string& error);
  // Creates the window (not shown), with the idle tick after idleMs.
  TfrmExplorer& OpenWindow(int idleMs = 1);
  TfrmExplorer& Window() { return *window_; }
  void CloseWindow() { window_.reset(); }
  // A market order of the logged-in account, posted straight to the dealer; waits for it.
  bool OpenPosition(const std::string& symbol, int side, int lots);
  bool Scenario(const std::string& command, const std::vector<std::pair<std::string, std::string>>& params);
  TAppDealer& Dealer() { return dealer; }
  std::string FolderPath() const { return folder.path().toStdString(); }

  TAppDM dm;
  bool terminated = false;

 private:
  std::unique_ptr<TfrmExplorer> window_;
};

}  // namespace explorertest
