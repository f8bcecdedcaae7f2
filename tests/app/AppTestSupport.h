#pragma once
// Program folders and data modules for the start-up tests; a practice account logged in to an
// in-process dealer and loaded as the start-up loads it; and a catcher for the addresses opened.
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <QUrl>
#include <string>
#include <vector>

#include "DealerHost.h"
#include "TradingRig.h"
#include "app/UAppDM.h"

class TSoftDistribution;

namespace apptest {

inline constexpr const char* kPractice = "800001";
inline constexpr const char* kPracticePassword = "demo123";

struct TDealerSession : dealertest::TDealerSide, TTradingRig {
  TDealerSession() { config.Trade_Port = dealer.TradePort(); }
  // Logs the practice account in and loads it as the start-up does.
  bool LogIn(std::string& error) { return TTradingRig::LogIn(kPractice, kPracticePassword, error); }
  // A market order of the practice account; the position's bill number, or "" on failure.
  std::string Open(const std::string& symbol, std::int32_t side, std::int32_t qty);
  // Closes qty lots of the open position.
  bool Close(const std::string& billId, std::int32_t qty);
};

// Catches the addresses the program opens in the desktop's browser while it lives.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  TUrlCatcher();
  ~TUrlCatcher() override;
  std::vector<QString> Urls;

 public slots:
  void Open(const QUrl& url);
};

// Time-outs short enough that a silent server costs a fraction of a second.
TAppTimeouts ShortTimeouts();

class TProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const;
  std::string LogText() const;
  // Edits the Distribution.dst of the folder (an empty record when there is none).
  void EditDistribution(const std::function<void(TSoftDistribution&)>& edit);
  // The data module over the folder as it is now, registered as AppDM.
  TAppDM& CreateDM();

  QTemporaryDir folder_;
  std::unique_ptr<TAppDM> dm_;
};

}  // namespace apptest
