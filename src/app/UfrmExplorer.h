#pragma once
// The terminal's main window: quote list and tiles, the open, pending, history, news and
// account tabs, the account line, the menus and actions that open the trading and account
// dialogs, and the state of the links. It is shown after a login and lives until exit.
#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/UConnectionHealth.h"
#include "net/UTickContainer.h"
#include "net/UTickUpdateObserver.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QWidget;
class TExplorerChartArea;
class TQJAccountInfoGrid;
class TQJHistOrderGrid;
class TQJOrderGridS;
class TQJPendOrderGridS;
class TQJRSSNewsGrid;
class TQJRatePanel;
class TStaleQuoteGrid;
class TStatementReport;
class TfrmBroadcastDlg;
class TAppDM;
struct TPaymentTarget;
struct TQuoteRecord;
struct TTerminalContext;

class TfrmExplorer : public QMainWindow {
 public:
  explicit TfrmExplorer(TAppDM& dm, QWidget* parent = nullptr);
  ~TfrmExplorer() override;

  // Dialogs the actions and views open.
  void ShowNewOrderDialog(const std::string& symbol, bool pendingPage);
  void ShowCloseDialog(const std::string& billId);
  void ShowModifyDialog(const std::string& billId);
  void ShowPendingDialog(const std::string& billId);
  void UpdateStatusLine();
  void UpdateTitle();

  // The quote fan-out's entry: the views, the account and the status line follow the quote.
  void HandleQuote(const TQuoteRecord& quote);
  // The server ended the login: the program ends at once, without a question.
  void ForceExit();
  bool ForcedExit() const { return forcedExit_; }

  // The quote views: 0 the list, 1 the tiles.
  void SetQuoteView(int view);
  int QuoteView() const;

  // The selections the actions work on.
  const std::string& SelectedSymbol() const { return selectedSymbol_; }
  const std::string& SelectedBillId() const { return selectedBillId_; }

  // The views and parts of the window, for the chart area and for tests.
  TStaleQuoteGrid& RateGrid() const { return *rateGrid_; }
  TExplorerChartArea& ChartArea() const { return *chartArea_; }
  TQJRatePanel& RatePanel() const { return *ratePanel_; }
  TQJOrderGridS& OrderGrid() const { return *orderGrid_; }
  TQJPendOrderGridS& PendGrid() const { return *pendGrid_; }
  TQJHistOrderGrid& HistGrid() const { return *histGrid_; }
  TQJAccountInfoGrid& AccountGrid() const { return *accountGrid_; }
  TQJRSSNewsGrid& NewsGrid() const { return *newsGrid_; }
  QTimer& IdleTimer() { return idleTimer_; }
  TfrmBroadcastDlg& BroadcastDlg() const { return *broadcastDlg_; }
  TConnectionHealth& Health() { return health_; }
  QAction* Action(const char* name) const;
  // The markup the account line renders now (painted at most once a frame).
  QString StatusLineMarkup() const;
  bool StatusLineRed() const { return statusRed_; }
  QString BannerText() const;

  // A product whose last quote is older than this shows grey prices; tests shorten it.
  std::int64_t StaleQuoteMs = 60000;
  // Where the window's layout is kept between runs; empty: nowhere (tests).
  std::string LayoutFile;
  // Shows a statement; empty: the preview (or the designer) runs modally. Tests record it.
  std::function<void(TStatementReport& report, bool designer)> OnShowStatement;
  // Ends the program (every nested loop, modal dialogs included); tests record the call instead.
  std::function<void(int exitCode)> TerminateApplication = [](int exitCode) { QCoreApplication::exit(exitCode); };

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreatePanels();
  void CreateViews();
  void BindTradingEvents();
  // Leaves the quote fan-out and the notifications; the window then touches no data module object.
  void Detach();
  void BindLinkEvents();
  void TimerIdle();
  void RefreshProducts();
  // Texts LocalizeForm does not reach: tab captions, list entries, the account line's pattern.
  void LocalizeTexts();
  void FlushStatusLine();
  void PlaceStatusButton();
  void ShowHealth();
  void CheckStaleQuotes();
  void ShowServerClock();

  // Action handlers.
  void TradeNew();
  void TradeNew2();
  void TradePendNew();
  void TradePendNew2();
  void TradeClose();
  void TradeStopLimitDel();
  void TradeCloseAll();
  void AccountRefresh();
  void AccountInfo();
  void AccountPassword();
  void AccountStatement(bool activity);
  void SysMessages();
  void SysAbout();
  void OpenPaymentPage(const TPaymentTarget& target);
  void StartDesktopTool(bool calculator);
  void EnableTradeActions();

  bool IsOpenPosition(const std::string& billId) const;
  bool IsPendingOrder(const std::string& billId) const;
  // The first open position's number, or "".
  std::string FirstOpenBillId() const;
  double ForceSellLevel() const;
  void RestoreLayout();
  void SaveLayout() const;

  TAppDM& dm_;
  TTerminalContext& context_;
  TConnectionHealth health_;

  // Panels and controls, named as the form names them.
  QWidget* pnQuote_ = nullptr;
  QStackedWidget* quoteStack_ = nullptr;
  QWidget* pnTickGrid_ = nullptr;
  QWidget* pnRatePanel_ = nullptr;
  QWidget* pnChart_ = nullptr;
  QWidget* pnSell_ = nullptr;
  QWidget* pnBuy_ = nullptr;
  QPushButton* btnSell_ = nullptr;
  QPushButton* btnBuy_ = nullptr;
  QPushButton* sButton2_ = nullptr;
  QWidget* pnStatusLine_ = nullptr;
  QLabel* lblCustInfo_ = nullptr;
  QLabel* lblChartKHint_ = nullptr;
  QLabel* lblBanner_ = nullptr;
  QLabel* linkLabels_[3] = {nullptr, nullptr, nullptr};
  QLabel* lblServerTime_ = nullptr;
  QComboBox* cmbProListType_ = nullptr;
  QTabWidget* pgcTrade_ = nullptr;
  QMenu* pmOrderGrid_ = nullptr;
  QMenu* pmRate_ = nullptr;
  QAction* miPay_ = nullptr;
  QAction* miPay2_ = nullptr;

  // Views, owned by their panels.
  TStaleQuoteGrid* rateGrid_ = nullptr;
  TQJRatePanel* ratePanel_ = nullptr;
  TQJOrderGridS* orderGrid_ = nullptr;
  TQJPendOrderGridS* pendGrid_ = nullptr;
  TQJHistOrderGrid* histGrid_ = nullptr;
  TQJAccountInfoGrid* accountGrid_ = nullptr;
  TQJRSSNewsGrid* newsGrid_ = nullptr;
  TfrmBroadcastDlg* broadcastDlg_ = nullptr;

  TTickUpdateObserver tickObserver_;
  TObserverRegistration tickRegistration_;
  QTimer idleTimer_;
  // The account line is composed at most once a frame, however many quotes change it.
  QTimer statusTimer_;
  QTimer healthTimer_;
  bool statusRed_ = false;
  QString statusMarkup_;
  QString statusFormat_;

  std::string selectedSymbol_;
  std::string selectedSymbolName_;
  std::string selectedBillId_;
  std::string selectedBillType_;
  std::string sellText_, buyText_;
  std::int64_t feedStartMs_ = 0;
  bool forcedExit_ = false;
  bool detached_ = false;
  std::unique_ptr<TExplorerChartArea> chartArea_;
};
