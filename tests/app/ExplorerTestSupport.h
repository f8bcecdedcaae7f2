#pragma once
// The main window over a logged-in demo account of the in-process dealer, and the helpers its
// tests share: answering message boxes, reading what the window shows.
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>

#include "AppDealer.h"
#include "TradingRig.h"
#include "app/UfrmExplorer.h"
#include "model/USoftDistribution.h"
#include "net/UTerminalContext.h"

namespace apptest {

inline constexpr const char* kPractice = "800001";
inline constexpr const char* kPracticePassword = "demo123";

// Started before the trading objects and stopped after them.
struct TDealerSide {
  explicit TDealerSide(double quoteRate) : dealer(quoteRate) {}
  TAppDealer dealer;
};

// Answers every message box that opens with the given button, once `ready` holds (always when
// unset), and remembers the texts it saw.
class TBoxAnswerer {
 public:
  explicit TBoxAnswerer(QMessageBox::StandardButton button, std::function<bool()> ready = {});
  ~TBoxAnswerer();
  const QStringList& Texts() const { return texts_; }

 private:
  QTimer timer_;
  QStringList texts_;
};

class TExplorerRig : protected TDealerSide, public TTradingRig {
 public:
  explicit TExplorerRig(double quoteRate = 20.0);
  ~TExplorerRig();

  // Logs in and loads the account in the start-up's nine steps; false with the reason.
  bool LogIn(const std::string& custId, const std::string& password, std::string& error);
  // Creates the window (not shown), with the idle tick after idleMs.
  TfrmExplorer& OpenWindow(int idleMs = 1);
  TfrmExplorer& Window() { return *window_; }
  void CloseWindow() { window_.reset(); }
  // A market order of the logged-in account, posted straight to the dealer; waits for it.
  bool OpenPosition(const std::string& symbol, int side, int lots);
  bool Scenario(const std::string& command, const std::vector<std::pair<std::string, std::string>>& params);
  TAppDealer& Dealer() { return dealer; }

  TTerminalContext context;
  TSoftDistribution distribution;
  TCompanyItem topCompany;
  QTemporaryDir folder;
  bool terminated = false;

 private:
  std::unique_ptr<TfrmExplorer> window_;
};

}  // namespace apptest
