/*
 * Places a chart manager in the main window's chart panel and keeps the window's controls in step
 * with whichever chart tab is active. The constructor binds the manager's callbacks to the hint
 * line, the link-state hook and the new-order hook. It then builds the named actions and the
 * exclusive period group on the window, and opens one empty chart. ActiveChanged is the common
 * refresh after a tab change or a chart open: it updates the problem text, the link state and the
 * checked period. Quotes reach the charts through TakeQuote and the Sell/Buy buttons through
 * FollowQuote. The workspace is saved at quit and on destruction once SetWorkspaceBeside has named
 * its file.
 */
#include "app/UExplorerChartArea.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>
#include <filesystem>
#include <string_view>

#include "app/UAppDM.h"
#include "app/UConnectionHealth.h"
#include "chart/UChartXMng.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "core/USysDebugLog.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"
#include "model/USYSParams.h"
#include "net/UTerminalContext.h"

namespace {

// In minutes. New charts start at this period, and its action is the one checked at first.
constexpr int kDefaultChartPeriod = 30;

// ChartProduct returns null for these symbols, so no chart is ever opened for them.
bool HasNoChart(const std::string& symbol) { return SameText(symbol, "USDX") || SameText(symbol, "USDCNY"); }

// Puts the label first in the panel's box layout. When the panel has some other layout, the label
// is only parented to the panel and nothing places it.
QLabel* PanelCaption(QWidget* panel, const char* name) {
  auto* label = new QLabel(panel);
  label->setObjectName(QString::fromLatin1(name));
  if (auto* layout = qobject_cast<QBoxLayout*>(panel->layout())) layout->insertWidget(0, label);
  return label;
}

}  // namespace

TExplorerChartArea::TExplorerChartArea(TAppDM& dm, TTerminalContext& context, QMainWindow& window,
                                       const TExplorerChartParts& parts)
    : context_(context), parts_(parts) {
  auto* layout = new QVBoxLayout(parts_.pnChart);
  layout->setContentsMargins(0, 0, 0, 0);
  manager_ = new TQJChartXMng(&context_, parts_.pnChart);
  layout->addWidget(manager_);
  // Without system parameters the manager keeps its own time zone and day bounds.
  if (context_.SysParams) {
    manager_->ServerTimeZone = context_.SysParams->ServerTimeZone();
    manager_->DayStart = dm.SysDayStartTime();
    manager_->DayEnd = dm.SysDayEndTime();
  }
  manager_->OnSymbolTrade = [this](QObject*, const std::string& symbol) {
    if (OnNewOrder) OnNewOrder(symbol);
  };
  manager_->OnSymbolShowKLineEvent = [this](QObject*, const std::string&, double open, double high, double low,
                                            double close, const QDateTime& dt) {
    ShowBarInfo(open, high, low, close, dt);
  };
  // Problems and link changes from background tabs are dropped; only the active chart's reach the
  // hint line and the status hook.
  manager_->OnChartProblem = [this](TfrmStockChart* frame) {
    if (frame == manager_->ActiveChart()) ShowProblem();
  };
  manager_->OnChartLinkState = [this](TfrmStockChart* frame) {
    if (frame == manager_->ActiveChart()) ShowLinkState();
  };
  manager_->OnChartActiveEvent = [this](const std::string&, int) { ActiveChanged(); };
  // A long hint is cut at the quick-trade panels; it never widens the window.
  parts_.lblChartKHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lblSell_ = PanelCaption(parts_.pnSell, "lblSell");
  lblBuy_ = PanelCaption(parts_.pnBuy, "lblBuy");
  // The program may end without deleting the window; the charts are kept either way.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, manager_, [this] { SaveWorkspace(); });
  // ActiveChanged reads periods_, which CreateActions creates, so the actions are built before the
  // first chart exists.
  CreateActions(window);
  manager_->NewEmptyChart();
  // The empty chart has no problem of its own, so this shows the indicator library's last error at
  // once, if there is one.
  ShowProblem();
}

// A chart without a symbol (the empty tab) leaves the checked period as it was.
void TExplorerChartArea::ActiveChanged() {
  ShowProblem();
  ShowLinkState();
  // The checked period is the active chart's.
  if (const TfrmStockChart* frame = manager_->ActiveChart(); frame && !frame->Symbol().empty())
    for (QAction* action : periods_->actions()) action->setChecked(action->data().toInt() == frame->Period());
}

QString TExplorerChartArea::ProblemText() const {
  const TfrmStockChart* frame = manager_->ActiveChart();
  // The active chart's own problem wins over the library error. With neither, the text is empty,
  // and ShowProblem then clears the hint.
  if (const std::string problem = frame ? frame->Problem() : std::string(); !problem.empty())
    return GbkToQString(problem);
  if (!manager_->Library().LastError.empty())
    return QStringLiteral("Chart.ind: ") + GbkToQString(manager_->Library().LastError);
  return {};
}

void TExplorerChartArea::ShowProblem() { parts_.lblChartKHint->setText(ProblemText()); }

void TExplorerChartArea::ShowLinkState() {
  if (OnLinkState) OnLinkState(manager_->LinkState());
}

TExplorerChartArea::~TExplorerChartArea() {
  // Saved first, while the manager still holds every tab.
  SaveWorkspace();
  // The manager is a child of the window and outlives this object by a moment.
  manager_->OnSymbolTrade = nullptr;
  manager_->OnSymbolShowKLineEvent = nullptr;
  manager_->OnChartProblem = nullptr;
  manager_->OnChartLinkState = nullptr;
  manager_->OnChartActiveEvent = nullptr;
}

void TExplorerChartArea::CreateActions(QMainWindow& window) {
  // The window was localized before the chart area existed: its actions look up their own texts.
  // Actions named by their caption are never shown by it, and period codes read the same in
  // every language.
  auto make = [&](const char* name, const char* caption, int tag = 0, bool translated = true) {
    // An action whose caption equals its name is never looked up in the resources. For example,
    // "actChart_Right" shows its name as its text.
    translated = translated && std::string_view(name) != caption;
    auto* action = new QAction(translated ? ExplorerText(context_.Resources, name, caption) : QString::fromUtf8(caption), &window);
    action->setObjectName(QString::fromLatin1(name));
    // The tag carries the drawing tool or bar style for chart commands and the minutes for
    // periods; ActiveChanged compares it with the chart's period.
    action->setData(tag);
    return action;
  };
  // The quick-trade buttons: the new-order dialog for the active chart's product.
  for (auto [name, button] : {std::pair{"actTrade_Sell", parts_.btnSell}, std::pair{"actTrade_Buy", parts_.btnBuy}}) {
    QAction* action = make(name, name);
    // The manager is the connection's context, so the slot goes away with it. Without an active
    // symbol, no order dialog opens.
    QObject::connect(action, &QAction::triggered, manager_, [this] {
      if (OnNewOrder && !ActiveSymbol().empty()) OnNewOrder(ActiveSymbol());
    });
    // A click just triggers the action, so the button and any other trigger of the action take one
    // path.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  }
  // The window's menus and lists reach this one anywhere.
  actChart_ = make("actChart", "图表");
  QObject::connect(actChart_, &QAction::triggered, manager_, [this] {
    // Without a bound SelectedSymbol the action does nothing.
    if (SelectedSymbol) OpenSymbolChart(SelectedSymbol());
  });
  // Wraps a command so it runs only on the active chart, and not at all when there is none.
  auto onActive = [this](auto command) {
    return [this, command] {
      if (TfrmStockChart* frame = manager_->ActiveChart()) command(*frame);
    };
  };
  struct TChartActionDef {
    const char* Name;
    const char* Caption;
    int Tag;
    QKeySequence Key;
    // Receives the entry's Tag, so one drawing lambda or bar-style lambda serves several entries.
    std::function<void(TfrmStockChart&, int tag)> Command;
  };
  const auto drawing = [](TfrmStockChart& frame, int tag) { frame.BeginDrawing(tag); };
  const auto barStyle = [](TfrmStockChart& frame, int tag) { frame.SetBarStyle(tag); };
  // Entries with a null Command are still created and named but get no slot and no toolbar place
  // here.
  const TChartActionDef kChartActions[] = {
      {"actChart_CrossHairs", "十字线", 0, {}, [](TfrmStockChart& f, int) { f.CrossHairOn(); }},
      {"actChart_Remove", "删除", 0, {}, [](TfrmStockChart& f, int) { f.EditIndicators(); }},
      {"actChart_Zoomin", "放大", 0, QKeySequence(Qt::Key_Up), [](TfrmStockChart& f, int) { f.ZoomIn(); }},
      {"actChart_Zoomout", "缩小", 0, QKeySequence(Qt::Key_Down), [](TfrmStockChart& f, int) { f.ZoomOut(); }},
      {"actChart_LineTrend", "趋势线", 2, {}, drawing},
      {"actChart_GannFan", "江恩角度线", 20, {}, drawing},
      {"actChart_FibonacciArcs", "圆弧", 7, {}, drawing},
      {"actChart_FibonacciRetracements", "百分比线", 11, {}, drawing},
      {"actChart_RaffRegression", "费波拉契线", 17, {}, drawing},
      {"actChart_AddText", "文字", 24, {}, drawing},
      {"actChart_StockBar", "蜡烛图", 0, {}, barStyle},
      {"actChart_StockBar2", "竹节图", 1, {}, barStyle},
      {"actChart_Shift", "缩进", 0, {}, nullptr},
      {"actChart_Grid", "表格", 0, {}, nullptr},
      {"actChart_Right", "actChart_Right", 0, QKeySequence(Qt::Key_Right), nullptr},
      {"actChart_Left", "actChart_Left", 0, QKeySequence(Qt::Key_Left), nullptr},
      {"actChart_Reset", "恢复默认图表布局", 0, {}, nullptr},
  };
  auto* toolbar = window.addToolBar(QStringLiteral("tbChart"));
  toolbar->setObjectName(QStringLiteral("tbChart"));
  // Each entry lands in one of three places. With a key and a command it becomes a chart-panel
  // shortcut (the zoom arrows). With a command and no key it becomes a toolbar button. Without a
  // command it is only a named action, perhaps with a shortcut.
  for (const TChartActionDef& def : kChartActions) {
    QAction* action = make(def.Name, def.Caption, def.Tag);
    if (!def.Key.isEmpty()) action->setShortcut(def.Key);
    if (!def.Key.isEmpty() && def.Command) {
      // The arrows belong to the chart area; the grids keep theirs. Keys of actions without a
      // command stay with the chart control.
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      parts_.pnChart->addAction(action);
    }
    // The command and tag are copied into the slot, because def is a loop reference that does not
    // outlive the loop.
    if (def.Command)
      QObject::connect(action, &QAction::triggered, manager_,
                       onActive([command = def.Command, tag = def.Tag](TfrmStockChart& f) { command(f, tag); }));
    if (def.Command && def.Key.isEmpty()) toolbar->addAction(action);
  }
  // Like the arrow actions, it is named by its own name and is not put on the toolbar here.
  QAction* option = make("actChart_Option", "actChart_Option");
  QObject::connect(option, &QAction::triggered, manager_, [this] { manager_->ConfigureIndicators(); });
  toolbar->addSeparator();
  // Exclusive, so checking one period unchecks the rest; ActiveChanged picks the checked one by
  // tag.
  periods_ = new QActionGroup(&window);
  periods_->setExclusive(true);
  static constexpr std::pair<const char*, int> kPeriods[] = {{"M1", 1},    {"M5", 5},     {"M15", 15},
                                                             {"M30", 30},  {"H1", 60},    {"H4", 240},
                                                             {"D1", 1440}, {"W1", 10080}, {"MN", 43200}};
  for (const auto& [name, minutes] : kPeriods) {
    const std::string actionName = std::string("actChart_period_") + name;
    // Untranslated: the period code itself is the caption. For example, "H4" carries tag 240.
    QAction* action = make(actionName.c_str(), name, minutes, false);
    action->setCheckable(true);
    // Only M30 starts checked, matching kDefaultChartPeriod.
    action->setChecked(minutes == kDefaultChartPeriod);
    periods_->addAction(action);
    toolbar->addAction(action);
    // Switches only the active chart's period; the check marks move with the user's click inside
    // the exclusive group.
    QObject::connect(action, &QAction::triggered, manager_, [this, minutes] { manager_->ChangeActivePeriod(minutes); });
  }
}

TProductItem* TExplorerChartArea::ChartProduct(const std::string& symbol) const {
  // Null for an empty symbol, for the chartless indexes and when no products are loaded. Otherwise
  // it returns whatever ProductBySymbol gives, which may also be null.
  if (symbol.empty() || HasNoChart(symbol) || !context_.Products) return nullptr;
  return context_.Products->ProductBySymbol(symbol);
}

void TExplorerChartArea::OpenSymbolChart(const std::string& symbol) {
  if (TProductItem* product = ChartProduct(symbol))
    manager_->OpenSymbolChart(product->sName, product->Symbol, product->DSymbol, product->Digit, kDefaultChartPeriod);
  // Runs even when no chart was opened, so the hint and period check still follow the active tab.
  ActiveChanged();
}

void TExplorerChartArea::SetWorkspaceBeside(const std::string& file) {
  // With an empty file, workspaceFile_ stays empty, which disables both saving and restoring.
  if (file.empty()) return;
  // Example: "a/b/user.cfg" gives the workspace file "a/b/charts.cfg" and the drawings folder
  // "a/b/charts".
  const std::string folder = std::filesystem::path(file).parent_path().string();
  workspaceFile_ = JoinPath({folder, "charts.cfg"});
  manager_->DrawingStore().Folder = JoinPath({folder, "charts"});
}

void TExplorerChartArea::SaveWorkspace() {
  // Nothing is written without a file or with no tabs, so the last saved workspace stays in place.
  if (workspaceFile_.empty() || manager_->Workspace().Tabs.empty()) return;
  std::string error;
  if (!manager_->SaveWorkspace(workspaceFile_, error)) WriteLog("Chart workspace not saved: " + error);
}

bool TExplorerChartArea::RestoreWorkspace() {
  TChartWorkspace workspace;
  std::string error;
  // A missing file name skips Load entirely. The error text is logged whenever Load filled it in,
  // whether or not the read succeeded.
  const bool read = !workspaceFile_.empty() && workspace.Load(workspaceFile_, error);
  if (!error.empty()) WriteLog("Chart workspace: " + error);
  if (!read) return false;
  // Ends as the manager's current index right after the last tab opened at or before the saved
  // active position. Example: with Active 2 and tab 2's product gone, it is the index recorded for
  // tab 1. If none of those tabs opened, the result is false.
  int active = -1;
  for (std::size_t i = 0; i < workspace.Tabs.size(); ++i) {
    const TChartTabState& tab = workspace.Tabs[i];
    TProductItem* product = ChartProduct(tab.Symbol);
    if (!product) continue;  // a product the dealer no longer offers
    manager_->OpenSymbolChart(product->sName, product->Symbol, product->DSymbol, product->Digit, tab.Period);
    // The chart opens at its stored period and then switches to the period it was last shown at.
    if (tab.ShownPeriod != tab.Period) manager_->ChangeActivePeriod(tab.ShownPeriod);
    if (static_cast<int>(i) <= workspace.Active) active = manager_->currentIndex();
  }
  if (active < 0) return false;
  manager_->setCurrentIndex(active);
  ActiveChanged();
  return true;
}

void TExplorerChartArea::OpenFirstChart() {
  // Waits until there are products. Once a chart has a symbol, later calls do nothing.
  if (!context_.Products || context_.Products->Count() == 0) return;
  TfrmStockChart* active = manager_->ActiveChart();
  if (active && !active->Symbol().empty()) return;
  // Restored charts take precedence; the first product's chart is only the fallback.
  if (RestoreWorkspace()) {
    if (TProductItem* product = ChartProduct(manager_->ActiveChart()->Symbol()))
      ShowPrices(product->Bid, product->Ask, product->Digit);
    return;
  }
  // The first product in the list's order, at the default period.
  TProductItem* product = context_.Products->Items(0);
  if (!product) return;
  manager_->OpenSymbolChart(product->sName, product->Symbol, product->DSymbol, product->Digit, kDefaultChartPeriod);
  ShowPrices(product->Bid, product->Ask, product->Digit);
}

// Every quote goes to every chart, whatever its symbol.
void TExplorerChartArea::TakeQuote(const TQuoteRecord& quote) { manager_->BroadcastTick(quote); }

void TExplorerChartArea::FollowQuote(const TQuoteRecord& quote) {
  const std::string active = ActiveSymbol();
  // The active symbol is cut to kQuoteSymbolSize characters before comparing, so a longer chart
  // symbol matches on its first kQuoteSymbolSize characters.
  if (active.empty() || !SameText(quote.SymbolText(), active.substr(0, kQuoteSymbolSize))) return;
  // Digits come from the active chart, not from the quote.
  ShowPrices(quote.Bid, quote.Ask, ActiveDigits());
}

// Also sets the panel captions from SellText and BuyText. The panels appear with the first price
// and stay shown from then on.
void TExplorerChartArea::ShowPrices(double bid, double ask, int digits) {
  lblSell_->setText(GbkToQString(SellText));
  lblBuy_->setText(GbkToQString(BuyText));
  parts_.btnSell->setText(QString::fromStdString(FormatPrice(digits, false, "", bid)));
  parts_.btnBuy->setText(QString::fromStdString(FormatPrice(digits, false, "", ask)));
  parts_.pnSell->show();
  parts_.pnBuy->show();
}

void TExplorerChartArea::ShowBarInfo(double open, double high, double low, double close, const QDateTime& dt) {
  const int digits = ActiveDigits();
  auto price = [digits](double value) { return QString::fromStdString(FormatPrice(digits, false, "", value)); };
  // The placeholders %1 to %5 are open, high, low, close and time, so a translated text must keep
  // all five.
  const QString text = ExplorerText(context_.Resources, "ChartBarHint", "开: %1     高: %2     低: %3     收: %4     时间: %5")
                           .arg(price(open), price(high), price(low), price(close),
                                dt.toString(QStringLiteral("yyyy.MM.dd hh:mm")));
  // The label stretches in the bar's layout, so the quick-trade panels always stay right of it.
  if (ProblemText().isEmpty()) parts_.lblChartKHint->setText(text);
}

int TExplorerChartArea::ActiveDigits() const {
  const TfrmStockChart* frame = manager_->ActiveChart();
  // 0 digits when there is no active chart.
  return frame ? frame->Digits() : 0;
}

std::string TExplorerChartArea::ActiveSymbol() const {
  const TfrmStockChart* frame = manager_->ActiveChart();
  return frame ? frame->Symbol() : std::string();
}
