/*
 * Builds the main trading window and keeps it in step with the shared terminal context. The
 * constructor creates the actions, panels, menus, grid views and the chart area, then hooks
 * callbacks on the trading and tick objects to refresh the grids, the account line and the
 * connection health display. The quote feed starts only on the first idle timeout, which registers
 * the tick observers and starts quotes. New trades and the trade dialogs are gated by
 * health_.TradingPossible(). The account line is redrawn through a 16 ms single-shot timer, so a
 * burst of updates produces one repaint. Detach clears the callbacks the window set and stops its
 * timers, once, on close or in the destructor. Window layout is restored on non-spontaneous show
 * events and saved on close.
 */
#include "app/UfrmExplorer.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>

#include "app/UAbout.h"
#include "app/UAccountDlgX.h"
#include "app/UAccountPwd.h"
#include "app/UAccountRpt.h"
#include "app/UAppDM.h"
#include "app/UBroadcastDlg.h"
#include "app/UCustFundInOut.h"
#include "app/UStatements.h"
#include "app/UDesktopTools.h"
#include "app/UExplorerChartArea.h"
#include "app/UExplorerLayout.h"
#include "app/UPaymentPages.h"
#include "app/UStaleQuoteGrid.h"
#include "app/UStatusLine.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "core/USysDebugLog.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "model/USoftDistribution.h"
#include "net/UClientTrading.h"
#include "net/UTerminalContext.h"
#include "views/ULocalizeForm.h"
#include "views/UMessageBoxes.h"
#include "views/UOrderNewDlgEx.h"
#include "views/UOrderReceipt.h"
#include "views/UOrderSellDlgEx.h"
#include "views/UQJAccountInfoGrid.h"
#include "views/UQJHistOrderGrid.h"
#include "views/UQJOrderGridS.h"
#include "views/UQJPendOrderGridS.h"
#include "views/UQJRSSNewsGrid.h"
#include "views/UQJRatePanel.h"
#include "views/UTradePendDlg.h"

namespace {

// Delay of the single-shot idle timer that starts the quote feed after construction.
constexpr int kIdleMs = 2000;
// The account line's coalescing delay, about one frame at 60 Hz (1000 / 60 ≈ 16 ms).
constexpr int kFrameMs = 16;
// Period of the stale-quote check and the server clock refresh.
constexpr int kHealthTickMs = 1000;
// Fixed widths of the quote panel for the list view (index 0) and the tiles view (index 1);
// SetQuoteView switches between them.
constexpr int kListWidth = 350;
constexpr int kTilesWidth = 220;
// The status button starts at x = 760 and is pushed to 5 px past the account label's right edge
// when the label reaches it.
constexpr int kStatusButtonGap = 5;
constexpr int kStatusButtonX = 760;

// The clock of the quote store's arrival times.
std::int64_t MonotonicMs() {
  using namespace std::chrono;
  // A steady clock, so arrival ages do not jump when the wall clock is set.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A plain panel named as the form names it.
QWidget* Panel(const char* name, QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  return panel;
}

// Lets a child fill the panel.
template <class Child>
Child* Fill(QWidget* panel, Child* child) {
  // The layout takes the panel as parent, so each panel gets Fill only once.
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  return child;
}

}  // namespace

// Order matters: CreatePanels uses actions, CreateMenus creates miPay2_ that is hidden just below,
// CreateViews fills the panels, and the chart area needs the views, panels and pmRate_.
TfrmExplorer::TfrmExplorer(TAppDM& dm, QWidget* parent) : QMainWindow(parent), dm_(dm), context_(dm.Context()) {
  setObjectName(QStringLiteral("frmExplorer"));
  // Closing does not delete the window; closeEvent detaches it instead.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(1024, 700);
  // Exceptions reaching the event loop are logged by the application (TGuardedApplication).
  CreateActions();
  CreatePanels();
  CreateMenus();
  // A dealer without a custody page hides its entry.
  if (context_.Distribution == nullptr || context_.Distribution->TradeHost5B.empty()) miPay2_->setVisible(false);
  // Resource-driven captions come first; LocalizeTexts then uses the current tab captions as its
  // fallbacks.
  if (context_.Resources) LocalizeForm(*context_.Resources, this);
  LocalizeTexts();
  UpdateTitle();

  // Only set here; no quote arrives until TimerIdle registers the observer.
  tickObserver_.OnTickUpdate = [this](TTickUpdateObserver*, const TQuoteRecord& quote) { HandleQuote(quote); };
  CreateViews();
  BindTradingEvents();
  BindLinkEvents();
  chartArea_ = std::make_unique<TExplorerChartArea>(
      dm_, context_, *this, TExplorerChartParts{pnChart_, pnSell_, pnBuy_, btnSell_, btnBuy_, lblChartKHint_});
  chartArea_->OnNewOrder = [this](const std::string& symbol) { ShowNewOrderDialog(symbol, false); };
  // The chart area reads the selection on demand, so it sees the latest symbol picked in either
  // quote view.
  chartArea_->SelectedSymbol = [this] { return selectedSymbol_; };
  chartArea_->OnLinkState = [this](TChartLinkState state) {
    health_.SetState(TLinkKind::Chart, TConnectionHealth::FromChartLink(state));
  };
  rateGrid_->OnSymbolNewChart = [this](QObject*, const std::string& symbol) { chartArea_->OpenSymbolChart(symbol); };
  // Lands after the separator that CreateMenus leaves at the end of pmRate_.
  pmRate_->addAction(chartArea_->ChartAction());
  // The chart area of the window is created here, between the views and the broadcast window.
  // The broadcast window stays hidden until broadcasts arrive or the user asks for it.
  broadcastDlg_ = new TfrmBroadcastDlg(context_, this);
  broadcastDlg_->setObjectName(QStringLiteral("frmBroadcastDlg"));

  idleTimer_.setObjectName(QStringLiteral("Timer_Idle"));
  idleTimer_.setParent(this);
  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(kIdleMs);
  connect(&idleTimer_, &QTimer::timeout, this, [this] { TimerIdle(); });
  // Fires once, after the event loop runs, to start the feed in TimerIdle.
  idleTimer_.start();

  // Not started here; UpdateStatusLine starts it, so later calls within 16 ms share one flush.
  statusTimer_.setSingleShot(true);
  statusTimer_.setInterval(kFrameMs);
  connect(&statusTimer_, &QTimer::timeout, this, [this] { FlushStatusLine(); });
  healthTimer_.setInterval(kHealthTickMs);
  connect(&healthTimer_, &QTimer::timeout, this, [this] {
    CheckStaleQuotes();
    ShowServerClock();
  });
  healthTimer_.start();
  // Health changes redraw the link labels and banner and re-enable or disable the trade actions;
  // the call below draws the initial state.
  health_.OnChanged = [this] { ShowHealth(); };
  ShowHealth();
  ShowServerClock();
}

// Covers the case where the window is destroyed without a close event.
TfrmExplorer::~TfrmExplorer() { Detach(); }

void TfrmExplorer::Detach() {
  // closeEvent and the destructor both call Detach; the flag makes the second call do nothing.
  if (detached_) return;
  detached_ = true;
  idleTimer_.stop();
  statusTimer_.stop();
  healthTimer_.stop();
  // Drops the quote registration made in TimerIdle, and the callback below goes as well.
  tickRegistration_.Reset();
  tickObserver_.OnTickUpdate = nullptr;
  if (newsGrid_) newsGrid_->StopNews();
  if (TClientTrading* trading = context_.Trading) {
    for (TClientTrading::TNotifyEvent* event :
       {&trading->OnProductsChanged, &trading->OnCustomerChanged, &trading->OnOpenBillsChanged,
        &trading->OnPendBillsChanged, &trading->OnHistorysChanged, &trading->OnMailsChanged, &trading->OnLoginEnded,
        &trading->OnLinkDropped, &trading->OnReconnecting, &trading->OnReconnected, &trading->OnReLoggedIn}) {
      *event = nullptr;
    }
    // Kept out of the list above because its handler also takes the error text.
    trading->OnReLoginFailed = nullptr;
  }
  if (context_.Ticks) {
    context_.Ticks->OnLinkDropped = nullptr;
    context_.Ticks->OnReconnecting = nullptr;
    context_.Ticks->OnReconnected = nullptr;
  }
}

// ---- Creation.

void TfrmExplorer::CreateActions() {
  struct TActionDef {
    const char* Name;
    const char* Caption;
    void (TfrmExplorer::*Handler)();
  };
  // A null Handler gets no generic connection. Three of those entries, the two reports and exit,
  // are connected below with their own lambdas; the rest stay unconnected here.
  static const TActionDef kActions[] = {
      {"actAccountInfo", "账户信息", &TfrmExplorer::AccountInfo},
      {"actTrade_New", "市价订单", &TfrmExplorer::TradeNew},
      {"actTrade_New2", "市价订单", &TfrmExplorer::TradeNew2},
      {"accTrade_OrderSumm", "产品小结", nullptr},
      {"actAccountPwd", "设置密码", &TfrmExplorer::AccountPassword},
      {"actAccountFundInOut", "出入金申请", nullptr},
      {"actAccountApply", "其他申请", nullptr},
      {"actAccountRpt1", "客户报表", nullptr},
      {"actAccountRpt2", "活动报表", nullptr},
      {"actAccountRefresh", "账户刷新", &TfrmExplorer::AccountRefresh},
      {"actSysExit", "退出系统", nullptr},
      {"actViewStatus", "状态栏", nullptr},
      {"actViewMarket", "市场报价", nullptr},
      {"actViewTerminal", "交易终端", nullptr},
      {"actTrade_CloseALL", "平仓所有", &TfrmExplorer::TradeCloseAll},
      {"actTrade_Close", "平仓", &TfrmExplorer::TradeClose},
      {"actTrade_StopLimitDel", "修改或删除订单", &TfrmExplorer::TradeStopLimitDel},
      {"actSysMessages", "系统信息", &TfrmExplorer::SysMessages},
      {"actSysAbout", "关于平台", &TfrmExplorer::SysAbout},
      {"actTradePend_New", "委托订单", &TfrmExplorer::TradePendNew},
      {"actTradePend_New2", "委托订单", &TfrmExplorer::TradePendNew2},
  };
  for (const TActionDef& def : kActions) {
    auto* action = new QAction(QString::fromUtf8(def.Caption), this);
    action->setObjectName(QString::fromLatin1(def.Name));
    // The member pointer is captured by value, so each lambda calls its own handler.
    if (def.Handler) connect(action, &QAction::triggered, this, [this, handler = def.Handler] { (this->*handler)(); });
  }
  connect(Action("actAccountRpt1"), &QAction::triggered, this, [this] { AccountStatement(false); });
  connect(Action("actAccountRpt2"), &QAction::triggered, this, [this] { AccountStatement(true); });
  connect(Action("actSysExit"), &QAction::triggered, this, [this] { close(); });
  // Shown once the system parameters say the dealer takes it.
  Action("actTrade_CloseALL")->setVisible(context_.BatchCloseAll);
}

// Looks up direct children by object name and returns null for an unknown name; every name passed
// elsewhere has to appear in kActions.
QAction* TfrmExplorer::Action(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void TfrmExplorer::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  auto addMenu = [&](const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
  };
  QMenu* file = addMenu("N1", "文件");
  file->addAction(Action("actAccountPwd"));
  file->addSeparator();
  file->addAction(Action("actAccountRefresh"));
  file->addAction(Action("actSysMessages"));
  file->addSeparator();
  file->addAction(Action("actSysExit"));

  QMenu* trade = addMenu("N2", "在线交易");
  trade->addAction(Action("actTrade_New"));
  trade->addAction(Action("actTradePend_New"));

  QMenu* funds = addMenu("N3", "资金管理");
  miPay2_ = funds->addAction(QStringLiteral("农行托管"));
  miPay2_->setObjectName(QStringLiteral("miPay2"));
  miPay_ = funds->addAction(QStringLiteral("银商转账"));
  miPay_->setObjectName(QStringLiteral("miPay"));
  // Both payment entries need the distribution and the logged-in customer; without either, a click
  // does nothing.
  connect(miPay2_, &QAction::triggered, this, [this] {
    if (context_.Distribution && context_.Customer) OpenPaymentPage(CustodyTarget(*context_.Distribution, *context_.Customer));
  });
  connect(miPay_, &QAction::triggered, this, [this] {
    if (context_.Distribution && context_.Customer) {
      OpenPaymentPage(BankTransferTarget(*context_.Distribution, *context_.Customer));
    }
  });

  QMenu* reports = addMenu("N4", "账户报表");
  reports->addAction(Action("actAccountRpt1"));
  reports->addAction(Action("actAccountRpt2"));

  QMenu* tools = addMenu("N5", "交易工具");
  QAction* calculator = tools->addAction(QStringLiteral("计算器"));
  calculator->setObjectName(QStringLiteral("miCalculator"));
  connect(calculator, &QAction::triggered, this, [this] { StartDesktopTool(true); });
  QAction* editor = tools->addAction(QStringLiteral("记事本"));
  editor->setObjectName(QStringLiteral("miNotepad"));
  connect(editor, &QAction::triggered, this, [this] { StartDesktopTool(false); });

  bar->addAction(Action("actSysAbout"));

  QToolBar* toolbar = addToolBar(QStringLiteral("ToolBar1"));
  toolbar->setObjectName(QStringLiteral("ToolBar1"));
  toolbar->setMovable(false);
  for (const char* name : {"actTrade_New", "actTradePend_New", "actTrade_Close", "actTrade_StopLimitDel",
                           "actAccountInfo", "actAccountRefresh", "actSysMessages"}) {
    toolbar->addAction(Action(name));
  }

  // Popped up by the order grid's context menu in CreateViews.
  pmOrderGrid_ = new QMenu(this);
  pmOrderGrid_->setObjectName(QStringLiteral("pmOrderGrid"));
  for (const char* name : {"actTrade_New2", "actTrade_Close", "actTrade_CloseALL", "actTrade_StopLimitDel"}) {
    pmOrderGrid_->addAction(Action(name));
  }
  pmRate_ = new QMenu(this);
  pmRate_->setObjectName(QStringLiteral("pmRate"));
  pmRate_->addAction(Action("actTrade_New"));
  pmRate_->addAction(Action("actTradePend_New"));
  // The chart entry follows the separator once the chart area exists.
  pmRate_->addSeparator();
}

void TfrmExplorer::CreatePanels() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("pnMain"));
  auto* mainLayout = new QVBoxLayout(central);
  mainLayout->setContentsMargins(2, 2, 2, 2);
  mainLayout->setSpacing(2);

  lblBanner_ = new QLabel(central);
  lblBanner_->setObjectName(QStringLiteral("lblBanner"));
  lblBanner_->setProperty(kTagProperty, kKeepCaptionTag);
  lblBanner_->setAlignment(Qt::AlignCenter);
  lblBanner_->setStyleSheet(QStringLiteral("QLabel { background: #FFE08A; color: #7A2E00; font-weight: bold; "
                                           "padding: 4px; border: 1px solid #C08000; }"));
  lblBanner_->hide();
  mainLayout->addWidget(lblBanner_);

  auto* split = new QSplitter(Qt::Horizontal, central);
  split->setObjectName(QStringLiteral("splMain"));
  split->setChildrenCollapsible(false);
  mainLayout->addWidget(split, 1);

  // Fixed width, so the splitter's stretch goes to the right side only.
  pnQuote_ = Panel("pnQuote", split);
  auto* quoteLayout = new QVBoxLayout(pnQuote_);
  quoteLayout->setContentsMargins(0, 0, 0, 0);
  quoteLayout->setSpacing(2);
  cmbProListType_ = new QComboBox(pnQuote_);
  cmbProListType_->setObjectName(QStringLiteral("cmbProListType"));
  cmbProListType_->addItems({QStringLiteral("产品列表"), QStringLiteral("产品格子")});
  quoteLayout->addWidget(cmbProListType_);
  quoteStack_ = new QStackedWidget(pnQuote_);
  quoteStack_->setObjectName(QStringLiteral("pnQuoteViews"));
  pnTickGrid_ = Panel("pnTickGrid", quoteStack_);
  pnRatePanel_ = Panel("pnRatePanel", quoteStack_);
  quoteStack_->addWidget(pnTickGrid_);
  quoteStack_->addWidget(pnRatePanel_);
  quoteLayout->addWidget(quoteStack_, 1);
  pnQuote_->setFixedWidth(kListWidth);
  // A change of the combo box, by the user or by SetQuoteView, switches the stacked view.
  connect(cmbProListType_, &QComboBox::currentIndexChanged, this, [this](int index) { SetQuoteView(index); });

  auto* right = new QSplitter(Qt::Vertical, split);
  right->setObjectName(QStringLiteral("splRight"));
  right->setChildrenCollapsible(false);
  split->setStretchFactor(1, 1);

  // The chart area: the hint line and the quick-trade panels above the chart panel.
  auto* chartArea = Panel("pnChartArea", right);
  auto* chartLayout = new QVBoxLayout(chartArea);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->setSpacing(2);
  auto* chartBar = Panel("pnChartBar", chartArea);
  auto* chartBarLayout = new QHBoxLayout(chartBar);
  chartBarLayout->setContentsMargins(2, 0, 2, 0);
  lblChartKHint_ = new QLabel(chartBar);
  lblChartKHint_->setObjectName(QStringLiteral("lblChartKHint"));
  chartBarLayout->addWidget(lblChartKHint_, 1);
  // Creates a hidden panel holding one button inside the chart bar, returns the panel and hands
  // the button back through the reference.
  auto quickTrade = [&](const char* panelName, const char* buttonName, QPushButton*& button) {
    QWidget* panel = Panel(panelName, chartBar);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    button = new QPushButton(panel);
    button->setObjectName(QString::fromLatin1(buttonName));
    layout->addWidget(button);
    chartBarLayout->addWidget(panel);
    panel->hide();  // shown by the chart area once a chart is open
    return panel;
  };
  pnSell_ = quickTrade("pnSell", "btnSell", btnSell_);
  pnBuy_ = quickTrade("pnBuy", "btnBuy", btnBuy_);
  chartLayout->addWidget(chartBar);
  pnChart_ = Panel("pnChart", chartArea);
  pnChart_->setAutoFillBackground(true);
  pnChart_->setMinimumHeight(120);
  chartLayout->addWidget(pnChart_, 1);

  auto* lower = Panel("pnTrade", right);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->setSpacing(0);
  pgcTrade_ = new QTabWidget(lower);
  pgcTrade_->setObjectName(QStringLiteral("pgcTrade"));
  struct TTabDef {
    const char* Name;
    const char* Caption;
  };
  // Tab order matters: CreateViews fills widgets 0 to 4 by index, while LocalizeTexts and
  // RestoreLayout match the tabs by object name.
  for (const TTabDef& tab : {TTabDef{"tbsTrade", "持仓订单"}, TTabDef{"tbsPendTrade", "委托订单"},
                             TTabDef{"tbsHist", "历史订单"}, TTabDef{"tblsNew", "新闻"}, TTabDef{"tblAccount", "账户"}}) {
    pgcTrade_->addTab(Panel(tab.Name, pgcTrade_), QString::fromUtf8(tab.Caption));
  }
  lowerLayout->addWidget(pgcTrade_, 1);

  // The account line, with the button that keeps clear of it.
  pnStatusLine_ = Panel("pnStatusLine", lower);
  pnStatusLine_->setFixedHeight(24);
  lblCustInfo_ = new QLabel(pnStatusLine_);
  lblCustInfo_->setObjectName(QStringLiteral("lblCustInfo"));
  lblCustInfo_->setProperty(kTagProperty, kKeepCaptionTag);
  lblCustInfo_->setTextFormat(Qt::RichText);
  lblCustInfo_->move(4, 4);
  sButton2_ = new QPushButton(pnStatusLine_);
  sButton2_->setObjectName(QStringLiteral("sButton2"));
  sButton2_->setText(Action("actAccountInfo")->text());
  // The button triggers the action, so it opens the same account window as the menu and toolbar.
  connect(sButton2_, &QPushButton::clicked, Action("actAccountInfo"), &QAction::trigger);
  sButton2_->adjustSize();
  sButton2_->move(kStatusButtonX, 1);
  lowerLayout->addWidget(pnStatusLine_);
  // Chart area against trade tabs in a 3 : 2 ratio.
  right->setStretchFactor(0, 3);
  right->setStretchFactor(1, 2);
  setCentralWidget(central);

  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  // One label per link; ShowHealth casts indexes 0 to 2 to TLinkKind.
  for (int link = 0; link < 3; ++link) {
    linkLabels_[link] = new QLabel(bar);
    linkLabels_[link]->setObjectName(QStringLiteral("lblLink%1").arg(link));
    linkLabels_[link]->setProperty(kTagProperty, kKeepCaptionTag);
    bar->addPermanentWidget(linkLabels_[link]);
  }
  lblServerTime_ = new QLabel(bar);
  lblServerTime_->setObjectName(QStringLiteral("lblServerTime"));
  lblServerTime_->setProperty(kTagProperty, kKeepCaptionTag);
  bar->addPermanentWidget(lblServerTime_);
}

void TfrmExplorer::CreateViews() {
  TSYSResources* resources = context_.Resources;
  TProducts* products = context_.Products;

  rateGrid_ = Fill(pnTickGrid_, new TStaleQuoteGrid(pnTickGrid_));
  rateGrid_->setObjectName(QStringLiteral("RateGrid"));
  ratePanel_ = Fill(pnRatePanel_, new TQJRatePanel(pnRatePanel_));
  ratePanel_->setObjectName(QStringLiteral("RatePanel"));
  orderGrid_ = Fill(pgcTrade_->widget(0), new TQJOrderGridS(pgcTrade_->widget(0)));
  orderGrid_->setObjectName(QStringLiteral("OrderGrid"));
  pendGrid_ = Fill(pgcTrade_->widget(1), new TQJPendOrderGridS(pgcTrade_->widget(1)));
  pendGrid_->setObjectName(QStringLiteral("PendGrid"));
  histGrid_ = Fill(pgcTrade_->widget(2), new TQJHistOrderGrid(pgcTrade_->widget(2)));
  histGrid_->setObjectName(QStringLiteral("HistGrid"));
  newsGrid_ = Fill(pgcTrade_->widget(3), new TQJRSSNewsGrid(pgcTrade_->widget(3)));
  newsGrid_->setObjectName(QStringLiteral("NewsGrid"));
  accountGrid_ = Fill(pgcTrade_->widget(4), new TQJAccountInfoGrid(pgcTrade_->widget(4)));
  accountGrid_->setObjectName(QStringLiteral("AccountGrid"));

  // Shared by the list and the tiles. It stores the symbol and its product name, and the name is
  // empty when the symbol is unknown or no products are loaded.
  auto selectSymbol = [this](QObject*, const std::string& symbol) {
    selectedSymbol_ = symbol;
    TProductItem* product = context_.Products ? context_.Products->ProductBySymbol(symbol) : nullptr;
    selectedSymbolName_ = product ? product->sName : std::string();
  };
  auto tradeSymbol = [this](QObject*, const std::string& symbol, TTradeType) { ShowNewOrderDialog(symbol, false); };
  rateGrid_->OnSymbolSelected = selectSymbol;
  rateGrid_->OnSymbolTrade = tradeSymbol;
  ratePanel_->OnSymbolSelected = selectSymbol;
  ratePanel_->OnSymbolTrade = tradeSymbol;
  orderGrid_->OnBillCloseTradeEvent = [this](QObject*, const std::string& billId) { ShowCloseDialog(billId); };
  orderGrid_->OnBillSelected = [this](QObject*, const std::string& billId, const std::string& sType) {
    selectedBillId_ = billId;
    selectedBillType_ = sType;
  };
  // The pend type is ignored: the modify dialog decides itself.
  orderGrid_->OnBillStopLimit = [this](QObject*, const std::string& billId, TTradePendType) {
    ShowModifyDialog(billId);
  };
  pendGrid_->OnBillPendViewEvent = [this](QObject*, const std::string& billId) { ShowPendingDialog(billId); };

  // Every grid in the same order: look, resources and products, titles, then its data.
  for (TQJColGrid* grid : std::initializer_list<TQJColGrid*>{rateGrid_, orderGrid_, pendGrid_, histGrid_,
                                                             accountGrid_, newsGrid_}) {
    grid->ApplyLook();
    grid->Resources = resources;
  }
  orderGrid_->Products = products;
  pendGrid_->Products = products;
  histGrid_->Products = products;
  // A second pass, so every grid has its look, resources and, where taken, products before it
  // loads its titles.
  for (TQJColGrid* grid : std::initializer_list<TQJColGrid*>{rateGrid_, orderGrid_, pendGrid_, histGrid_,
                                                             accountGrid_, newsGrid_}) {
    grid->LoadTitles();
  }
  ratePanel_->SYSResources = resources;
  // Products are loaded before the bill and customer collections are bound.
  RefreshProducts();
  if (context_.OpenBills) orderGrid_->BindBills(*context_.OpenBills);
  if (context_.Customer) orderGrid_->BindCustomer(*context_.Customer);
  if (context_.PendBills) pendGrid_->BindBills(*context_.PendBills);
  if (context_.Historys) histGrid_->BindHistory(*context_.Historys);
  if (context_.Customer) accountGrid_->BindCustomer(*context_.Customer);
  if (context_.Distribution) {
    // Only a known simplified-language resource table selects the simplified news feed.
    const bool simplified = resources && resources->LanguageCode() == kLanguageSimplified;
    newsGrid_->Url = NewsFeedUrl(context_.Distribution->CompHomepage, simplified);
  }

  // Without the custom policy, customContextMenuRequested is never emitted.
  for (QWidget* view : std::initializer_list<QWidget*>{rateGrid_, orderGrid_}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  connect(rateGrid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmRate_->popup(rateGrid_->viewport()->mapToGlobal(at)); });
  connect(orderGrid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmOrderGrid_->popup(orderGrid_->viewport()->mapToGlobal(at)); });
}

void TfrmExplorer::RefreshProducts() {
  if (context_.Products == nullptr) return;
  rateGrid_->LoadProducts(*context_.Products);
  ratePanel_->LoadProducts(*context_.Products);
}

void TfrmExplorer::BindTradingEvents() {
  TClientTrading* trading = context_.Trading;
  if (trading == nullptr) return;
  trading->OnProductsChanged = [this](TClientTrading*) { RefreshProducts(); };
  trading->OnCustomerChanged = [this](TClientTrading*) {
    UpdateTitle();
    accountGrid_->Refresh();
    UpdateStatusLine();
  };
  trading->OnOpenBillsChanged = [this](TClientTrading*) {
    orderGrid_->Refresh();
    UpdateStatusLine();
  };
  trading->OnPendBillsChanged = [this](TClientTrading*) { pendGrid_->Refresh(); };
  trading->OnHistorysChanged = [this](TClientTrading*) { histGrid_->Refresh(); };
  trading->OnMailsChanged = [this](TClientTrading*) {
    // Opens the broadcast window only when at least one mail is held.
    if (context_.Mails && context_.Mails->Count() > 0) SysMessages();
  };
  // The server ending the login closes the window and ends the program.
  trading->OnLoginEnded = [this](TClientTrading*) { ForceExit(); };
}

void TfrmExplorer::BindLinkEvents() {
  if (TClientTrading* trading = context_.Trading) {
    trading->OnLinkDropped = [this](TClientTrading*) { health_.SetState(TLinkKind::Trade, TLinkState::Dropped); };
    trading->OnReconnecting = [this](TClientTrading*) {
      health_.SetState(TLinkKind::Trade, TLinkState::Reconnecting);
    };
    trading->OnReconnected = [this](TClientTrading* sender) {
      // A nonzero LoginKind leaves the link in ReLoggingIn until OnReLoggedIn or OnReLoginFailed
      // arrives; otherwise it counts as connected at once.
      health_.SetState(TLinkKind::Trade, sender->LoginKind != 0 ? TLinkState::ReLoggingIn : TLinkState::Connected);
    };
    trading->OnReLoggedIn = [this](TClientTrading*) {
      health_.SetState(TLinkKind::Trade, TLinkState::Connected);
      // What changed while the link was down arrives as pushes.
      AccountRefresh();
    };
    trading->OnReLoginFailed = [this](TClientTrading*, const std::string& errorText) {
      health_.SetLoggedOut(errorText);
    };
  }
  if (TTickContainer* ticks = context_.Ticks) {
    ticks->OnLinkDropped = [this](TTickContainer*) { health_.SetState(TLinkKind::Quote, TLinkState::Dropped); };
    ticks->OnReconnecting = [this](TTickContainer*) {
      health_.SetState(TLinkKind::Quote, TLinkState::Reconnecting);
    };
    ticks->OnReconnected = [this](TTickContainer*) { health_.SetState(TLinkKind::Quote, TLinkState::Connected); };
  }
}

// ---- The first idle tick and the quotes.

void TfrmExplorer::TimerIdle() {
  idleTimer_.stop();
  // Buy and sell captions for the chart area, with GBK defaults when the resource table lacks
  // them.
  if (context_.Resources) {
    sellText_ = context_.Resources->GetRes("", "Sell", Utf8ToGbk("卖出"));
    buyText_ = context_.Resources->GetRes("", "Buy", Utf8ToGbk("买入"));
  }
  // The collections take each quote before this window does.
  dm_.RegisterTickObservers();
  if (context_.Ticks) tickRegistration_ = TObserverRegistration(*context_.Ticks, tickObserver_);
  // A nonzero start time marks the feed as started; CheckStaleQuotes does nothing while it is
  // zero.
  feedStartMs_ = MonotonicMs();
  dm_.StartQuotes(true);
  if (context_.Ticks) {
    // Starts from the tick link's current state, since the reconnect callbacks only report later
    // changes.
    health_.SetState(TLinkKind::Quote, context_.Ticks->Connected() ? TLinkState::Connected : TLinkState::Dropped);
  }
  // Sent once the quote feed has been started.
  if (context_.Trading) context_.Trading->PostClientReady();
  // The chart area opens its first chart here.
  chartArea_->SellText = sellText_;
  chartArea_->BuyText = buyText_;
  chartArea_->SetWorkspaceBeside(LayoutFile);
  chartArea_->OpenFirstChart();
  newsGrid_->StartNews();
  Action("actTrade_CloseALL")->setVisible(context_.BatchCloseAll);
}

// The quote views and the chart take every quote. Orders, account figures and the account line are
// only updated when one of the bill collections is marked Changed.
void TfrmExplorer::HandleQuote(const TQuoteRecord& quote) {
  rateGrid_->UpdateTick(quote);
  ratePanel_->UpdateTick(quote);
  // The chart area takes the quote here.
  chartArea_->TakeQuote(quote);
  const bool openChanged = context_.OpenBills && context_.OpenBills->Changed;
  const bool pendChanged = context_.PendBills && context_.PendBills->Changed;
  if (openChanged || pendChanged) {
    // Recalculates the customer before the grids and the line read its figures.
    if (context_.Customer) context_.Customer->RecalcIfChanged(false);
    orderGrid_->UpdateTick(quote);
    accountGrid_->UpdateValues();
    UpdateStatusLine();
  }
  // The chart area's quick-trade buttons follow the quote here.
  chartArea_->FollowQuote(quote);
}

// ---- Title and account line.

void TfrmExplorer::LocalizeTexts() {
  TSYSResources* resources = context_.Resources;
  for (int i = 0; i < pgcTrade_->count(); ++i) {
    const std::string name = pgcTrade_->widget(i)->objectName().toStdString();
    // The current caption, possibly already localized by LocalizeForm, is the fallback for the key
    // named after the tab's object name.
    pgcTrade_->setTabText(i, ExplorerText(resources, name.c_str(), pgcTrade_->tabText(i).toUtf8().constData()));
  }
  cmbProListType_->setItemText(0, ExplorerText(resources, "ProListType0", "产品列表"));
  cmbProListType_->setItemText(1, ExplorerText(resources, "ProListType1", "产品格子"));
  // A language file may replace the pattern, which still has to carry %1 to %7 for StatusLineText.
  statusFormat_ = ExplorerText(resources, "StatusLine", DefaultStatusLineFormat().toUtf8().constData());
}

void TfrmExplorer::UpdateTitle() {
  const TCustomerItem* customer = context_.Customer;
  if (customer == nullptr) return;
  const std::string softName = context_.Distribution ? context_.Distribution->SoftName : std::string();
  // itype 0 is a practice account; any other value counts as live.
  const char* kind = customer->itype == 0 ? "PRACTICE" : "LIVE";
  const std::string kindText =
      context_.Resources ? context_.Resources->GetRes("", kind, Utf8ToGbk(customer->itype == 0 ? "模拟账户" : "真实账户"))
                         : Utf8ToGbk(customer->itype == 0 ? "模拟账户" : "真实账户");
  // For software name S, kind text K, account A and first name N the title reads "S (K) A(N)".
  setWindowTitle(QStringLiteral("%1 (%2) %3(%4)")
                     .arg(GbkToQString(softName), GbkToQString(kindText), GbkToQString(customer->CustId),
                          GbkToQString(customer->FirstName)));
}

// An integer parameter, returned as double for the red-line comparison.
double TfrmExplorer::ForceSellLevel() const {
  return context_.SysParams ? context_.SysParams->GetIntParam(kParamAccountForceSell, kDefaultAccountForceSell)
                            : kDefaultAccountForceSell;
}

void TfrmExplorer::UpdateStatusLine() {
  // The grid summary updates at once, while the line itself waits for the timer.
  orderGrid_->UpdateSummary();
  if (!statusTimer_.isActive()) statusTimer_.start();
}

void TfrmExplorer::FlushStatusLine() {
  if (context_.Customer == nullptr) return;
  const QString markup = ::StatusLineMarkup(*context_.Customer, ForceSellLevel(), statusFormat_);
  // Updated on every flush, even when the markup is unchanged.
  statusRed_ = StatusLineIsRed(context_.Customer->MarginLevel(), ForceSellLevel());
  // Unchanged markup skips the relabel, resize and button move.
  if (markup == statusMarkup_) return;
  statusMarkup_ = markup;
  lblCustInfo_->setText(markup);
  lblCustInfo_->adjustSize();
  PlaceStatusButton();
}

QString TfrmExplorer::StatusLineMarkup() const { return statusMarkup_; }

// Only moves the button right. With the label at x 4 and width 800, its right edge 804 passes 760
// and the button moves to 809; a shorter label later leaves it there.
void TfrmExplorer::PlaceStatusButton() {
  sButton2_->adjustSize();  // its caption may have changed language since it was made
  const int labelRight = lblCustInfo_->x() + lblCustInfo_->width();
  if (labelRight > sButton2_->x()) sButton2_->move(labelRight + kStatusButtonGap, sButton2_->y());
}

// ---- Connection health.

void TfrmExplorer::ShowHealth() {
  for (int link = 0; link < 3; ++link) {
    const auto kind = static_cast<TLinkKind>(link);
    linkLabels_[link]->setText(health_.LinkText(context_.Resources, kind));
    linkLabels_[link]->setStyleSheet(
        QStringLiteral("QLabel { color: %1; padding: 0 6px; }").arg(TConnectionHealth::StateColor(health_.State(kind)).name()));
  }
  lblBanner_->setText(health_.BannerText(context_.Resources));
  lblBanner_->setVisible(health_.BannerVisible());
  EnableTradeActions();
}

// Empty while the banner is hidden.
QString TfrmExplorer::BannerText() const { return lblBanner_->isVisible() ? lblBanner_->text() : QString(); }

void TfrmExplorer::EnableTradeActions() {
  const bool possible = health_.TradingPossible();
  for (const char* name : {"actTrade_New", "actTrade_New2", "actTradePend_New", "actTradePend_New2", "actTrade_Close",
                           "actTrade_CloseALL", "actTrade_StopLimitDel"}) {
    Action(name)->setEnabled(possible);
  }
}

void TfrmExplorer::CheckStaleQuotes() {
  // Skips until the feed has started and both the products and ticks exist.
  if (context_.Ticks == nullptr || context_.Products == nullptr || feedStartMs_ == 0) return;
  rateGrid_->MarkStaleRows(*context_.Products, *context_.Ticks, MonotonicMs(), feedStartMs_, StaleQuoteMs);
}

void TfrmExplorer::ShowServerClock() {
  if (context_.SysParams == nullptr) return;
  const TDateTime now = context_.SysParams->ServerNow();
  lblServerTime_->setText(ExplorerText(context_.Resources, "ServerTime", "服务器时间") + QStringLiteral(" ") +
                          QString::fromStdString(FormatDateTimeSep("yyyy.mm.dd hh:nn:ss", '.', now)));
}

// ---- Quote views.

void TfrmExplorer::SetQuoteView(int view) {
  // Any value other than 1, including one read from a stale layout file, selects the list.
  const int index = view == 1 ? 1 : 0;
  quoteStack_->setCurrentIndex(index);
  pnQuote_->setFixedWidth(index == 1 ? kTilesWidth : kListWidth);
  // The combo's signal calls this again, but then the index matches and the call ends.
  if (cmbProListType_->currentIndex() != index) cmbProListType_->setCurrentIndex(index);
}

int TfrmExplorer::QuoteView() const { return quoteStack_->currentIndex(); }

// ---- Selections.

bool TfrmExplorer::IsOpenPosition(const std::string& billId) const {
  TCustBillItem* bill = nullptr;
  // An empty id is rejected without a lookup.
  return !billId.empty() && context_.OpenBills && context_.OpenBills->FindByBillId(billId, bill);
}

bool TfrmExplorer::IsPendingOrder(const std::string& billId) const {
  TCustBillItem* bill = nullptr;
  return !billId.empty() && context_.PendBills && context_.PendBills->FindByBillId(billId, bill);
}

std::string TfrmExplorer::FirstOpenBillId() const {
  if (context_.OpenBills == nullptr) return {};
  // The lock is held while the first item is read and its id copied, and an empty collection
  // yields an empty id.
  const TCollectionLock lock(*context_.OpenBills);
  const TCustBillItem* first = context_.OpenBills->Items(0);
  return first ? first->BillId : std::string();
}

// ---- Dialogs.

void TfrmExplorer::ShowNewOrderDialog(const std::string& symbol, bool pendingPage) {
  TProductItem* product = context_.Products ? context_.Products->ProductBySymbol(symbol) : nullptr;
  // The symbol must name a product with State 1, and trading must be possible.
  if (product == nullptr || product->State != 1 || !health_.TradingPossible()) return;
  // The symbol is copied: a push may replace the product list while the dialog runs.
  const std::string target = symbol;
  TfrmOrderNewDlgEx dialog(context_, this);
  if (pendingPage) dialog.ShowPendingOrder(target);
  else dialog.ShowMarketOrder(target);
}

void TfrmExplorer::ShowCloseDialog(const std::string& billId) {
  if (!IsOpenPosition(billId) || !health_.TradingPossible()) return;
  // billId may be selectedBillId_ itself, which grid selection callbacks can overwrite while the
  // modal dialog runs.
  const std::string target = billId;
  TfrmOrderSellDlgEx dialog(context_, this);
  dialog.ShowCloseOrder(target);
}

void TfrmExplorer::ShowModifyDialog(const std::string& billId) {
  if (!IsOpenPosition(billId) || !health_.TradingPossible()) return;
  const std::string target = billId;
  TfrmOrderSellDlgEx dialog(context_, this);
  dialog.ShowModifyOrder(target);
}

void TfrmExplorer::ShowPendingDialog(const std::string& billId) {
  if (!IsPendingOrder(billId) || !health_.TradingPossible()) return;
  TOrderReceiptValues receipt;
  std::string errorText;
  bool changed = false;
  {
    TfrmTradePendDlg dialog(context_, this);
    changed = dialog.EditPendingOrder(billId, receipt, errorText);
  }
  // The server may have ended the login while the dialog was open.
  if (!changed || forcedExit_) return;
  TfrmOrderReceipt receiptDialog(this);
  receiptDialog.Fill(receipt.Title, receipt.BillId, receipt.Qty, receipt.Price);
  receiptDialog.exec();
}

// ---- Action handlers.

void TfrmExplorer::TradeNew() { ShowNewOrderDialog(rateGrid_->SelectedSymbol(), false); }

void TfrmExplorer::TradeNew2() {
  TCustBillItem* bill = nullptr;
  // Uses the selected open position's symbol; with no open position selected it falls back to the
  // quote grid's selection.
  if (IsOpenPosition(selectedBillId_) && context_.OpenBills->FindByBillId(selectedBillId_, bill) && bill) {
    const std::string symbol = bill->Symbol;
    ShowNewOrderDialog(symbol, false);
    return;
  }
  TradeNew();
}

void TfrmExplorer::TradePendNew() { ShowNewOrderDialog(selectedSymbol_, true); }

// Does nothing unless an open position is selected.
void TfrmExplorer::TradePendNew2() {
  TCustBillItem* bill = nullptr;
  if (IsOpenPosition(selectedBillId_) && context_.OpenBills->FindByBillId(selectedBillId_, bill) && bill) {
    const std::string symbol = bill->Symbol;
    ShowNewOrderDialog(symbol, true);
  }
}

// An open selection is closed. An empty selection falls back to the first open position. Any other
// selection, such as a pending order, does nothing.
void TfrmExplorer::TradeClose() {
  if (IsOpenPosition(selectedBillId_)) {
    ShowCloseDialog(selectedBillId_);
  } else if (selectedBillId_.empty()) {
    const std::string first = FirstOpenBillId();
    if (!first.empty()) ShowCloseDialog(first);
  }
}

// Open positions go to the modify dialog and pending orders to the pending dialog. An empty
// selection falls back to the first open position.
void TfrmExplorer::TradeStopLimitDel() {
  if (IsOpenPosition(selectedBillId_)) {
    ShowModifyDialog(selectedBillId_);
  } else if (IsPendingOrder(selectedBillId_)) {
    ShowPendingDialog(selectedBillId_);
  } else if (selectedBillId_.empty()) {
    const std::string first = FirstOpenBillId();
    if (!first.empty()) ShowModifyDialog(first);
  }
}

void TfrmExplorer::TradeCloseAll() {
  // Needs the trading link, a customer, the dealer's batch-close setting and a usable connection.
  if (context_.Trading && context_.Customer && context_.BatchCloseAll && health_.TradingPossible()) {
    context_.Trading->PostCloseAll(context_.Customer->CustId);
  }
}

void TfrmExplorer::AccountRefresh() { dm_.RefreshAccount(); }

void TfrmExplorer::AccountInfo() { ShowAccountInfo(context_, this); }

void TfrmExplorer::AccountPassword() { ShowChangePassword(context_, this); }

void TfrmExplorer::AccountStatement(bool activity) {
  TDateTime start = 0.0;
  TDateTime end = 0.0;
  // A forced exit while the period dialog was open ends the request.
  if (!AskStatementPeriod(context_, start, end, this) || forcedExit_) return;
  // A fresh object per request, so the layout file is read again each time; OnShowStatement
  // replaces the default preview when set.
  TStatements statements(context_, this);
  if (OnShowStatement) statements.OnShow = OnShowStatement;
  if (activity) statements.PrintActivityStatement(start, end);
  else statements.PrintAccountStatement(start, end);
}

void TfrmExplorer::SysMessages() {
  if (broadcastDlg_) broadcastDlg_->ShowBroadcasts();
}

void TfrmExplorer::SysAbout() { ShowAbout(context_, this); }

void TfrmExplorer::OpenPaymentPage(const TPaymentTarget& target) {
  switch (target.Kind) {
    case TPaymentKind::None: return;
    case TPaymentKind::FundDialog: ShowPaymentPage(context_, target.Address, this); return;
    case TPaymentKind::UrlOpener:
      // An address that fails its check falls through to the log and the message below.
      if (IsWebAddress(NormalizeURL(target.Address))) {
        OpenURL(target.Address);
        return;
      }
      break;
    case TPaymentKind::Browser:
      if (IsWebAddress(target.Address)) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(target.Address)));
        return;
      }
      break;
  }
  WriteLog("Payment page refused, not a web address: " + target.Address);
  ShowInfo(this, QStringToGbk(ExplorerText(context_.Resources, "PayPageInvalid", "付款页面地址无效。")));
}

void TfrmExplorer::StartDesktopTool(bool calculator) {
  // Returns on the first program that starts; the message appears only when none does.
  if (StartFirstProgram(calculator ? CalculatorPrograms() : TextEditorPrograms())) return;
  ShowInfo(this, QStringToGbk(calculator ? ExplorerText(context_.Resources, "NoCalculator", "没有找到计算器程序。")
                                         : ExplorerText(context_.Resources, "NoTextEditor", "没有找到文本编辑器程序。")));
}

// ---- Showing, closing and the forced exit.

void TfrmExplorer::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous shows, such as a restore from minimized, keep the current layout.
  if (event->spontaneous()) return;
  RestoreLayout();
  UpdateStatusLine();
  // Flushes at once so the first paint has the line; the pending timer then finds the same markup
  // and does nothing.
  FlushStatusLine();
}

void TfrmExplorer::closeEvent(QCloseEvent* event) {
  // A forced exit skips the confirmation.
  if (!forcedExit_) {
    const std::string title = QStringToGbk(QGuiApplication::applicationDisplayName());
    std::string question = context_.Resources
                               ? context_.Resources->GetRes("", "ResSigoffSysConfirmMessage", "Are you sure exit the %s ?")
                               : std::string("Are you sure exit the %s ?");
    const std::size_t at = question.find("%s");
    // Only the first %s is replaced by the application's display name.
    if (at != std::string::npos) question.replace(at, 2, title);
    // ForceExit may run while the question is open; then the close goes ahead whatever the answer.
    if (!AskYesNo(this, question) && !forcedExit_) {
      event->ignore();
      return;
    }
  }
  // Saved before Detach, while the window still holds its state.
  SaveLayout();
  // The data module may go before the window itself is deleted.
  Detach();
  event->accept();
}

void TfrmExplorer::ForceExit() {
  // The close() below re-enters closeEvent with the flag already set, and further login-end calls
  // are ignored.
  if (forcedExit_) return;
  forcedExit_ = true;
  WriteLog("Login ended by the server: exit");
  close();
  // Optional; when it is unset, only the window closes.
  if (TerminateApplication) TerminateApplication(0);
}

// ---- Layout memory.

void TfrmExplorer::RestoreLayout() {
  if (LayoutFile.empty()) return;
  const TExplorerLayout layout = TExplorerLayout::Load(LayoutFile);
  const QScreen* screen = this->screen();
  // The saved geometry is fitted to the screen's available area, and an empty result keeps the
  // current size.
  const QRect geometry = TExplorerLayout::FitInto(layout.Geometry, screen ? screen->availableGeometry() : QRect());
  if (!geometry.isEmpty()) setGeometry(geometry);
  // Maximized after the normal geometry is set, so an un-maximize returns to the saved size.
  if (layout.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
  SetQuoteView(layout.QuoteView);
  if (!layout.Tab.empty()) {
    for (int i = 0; i < pgcTrade_->count(); ++i) {
      // Tabs are matched by object name, so a renamed tab is simply not restored.
      if (pgcTrade_->widget(i)->objectName() == QString::fromStdString(layout.Tab)) pgcTrade_->setCurrentIndex(i);
    }
  }
}

void TfrmExplorer::SaveLayout() const {
  if (LayoutFile.empty()) return;
  TExplorerLayout layout;
  // The normal geometry, so a maximized window saves its restored size.
  layout.Geometry = normalGeometry();
  layout.Maximized = isMaximized();
  layout.QuoteView = QuoteView();
  layout.Tab = pgcTrade_->currentWidget() ? pgcTrade_->currentWidget()->objectName().toStdString() : std::string();
  // A failed save is only logged.
  if (!layout.Save(LayoutFile)) WriteLog("Window layout not saved: " + LayoutFile);
}
