/*
 * Manages the chart tabs as a QTabWidget whose pages each hold one chart frame. SetUpFrame wires
 * every frame to the terminal's connection settings, the shared tick source, the shared drawing
 * store and the single indicator library owned here. It also routes the frame's events to this
 * object's callbacks. OpenSymbolChart activates a tab already showing the same symbol and period,
 * or takes over a lone empty tab, before it adds a new one. Workspace and SaveWorkspace turn the
 * open tabs and their stashed drawings into what TChartWorkspace and TChartDrawingStore store.
 */
#include "chart/UChartXMng.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "chart/UIndicatorsCfg.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "core/UClientConfig.h"
#include "core/USysDebugLog.h"
#include "core/UUserFiles.h"
#include "net/UProxyHandshake.h"
#include "net/UTerminalContext.h"

TQJChartTabSheet::TQJChartTabSheet(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  // With no margins, the frame fills the whole tab page.
  layout->setContentsMargins(0, 0, 0, 0);
  Frame = new TfrmStockChart(this);
  layout->addWidget(Frame);
}

TQJChartXMng::TQJChartXMng(const TTerminalContext* context, QWidget* parent)
    : QTabWidget(parent), context_(context), library_(std::make_unique<TIndicators>()) {
  setObjectName(QStringLiteral("ChartXMng"));
  setTabPosition(QTabWidget::South);
  setTabsClosable(true);
  setDocumentMode(true);
  setStyleSheet(QStringLiteral("QTabBar::tab:selected { background: #F7F6F5; }"));
  // A damaged library leaves it empty with the reason in LastError; charts still show bars.
  library_->LoadLibrary(ReadableFilePath("Chart.ind"));
  connect(this, &QTabWidget::currentChanged, this, [this](int) { ActiveChanged(); });
  connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) { CloseRequested(index); });
}

TQJChartXMng::~TQJChartXMng() {
  // The frames' charts point at the library; they go first, without raising tab changes.
  blockSignals(true);
  while (count() > 0) {
    QWidget* page = widget(0);
    // removeTab only detaches the page, so it is deleted explicitly, together with its child
    // frame.
    removeTab(0);
    delete page;
  }
}

// A null page or a page that is not a sheet gives nullptr.
TQJChartTabSheet* TQJChartXMng::Sheet(int index) const { return dynamic_cast<TQJChartTabSheet*>(widget(index)); }

TfrmStockChart* TQJChartXMng::ActiveChart() const {
  TQJChartTabSheet* sheet = Sheet(currentIndex());
  return sheet ? sheet->Frame : nullptr;
}

TChartLinkState TQJChartXMng::LinkState() const {
  const TfrmStockChart* frame = ActiveChart();
  return frame ? frame->LinkState() : TChartLinkState::NotStarted;
}

TQJChartTabSheet* TQJChartXMng::AddSheet(const std::string& symbol, int period) {
  // The sheet is created without a parent; addTab later reparents it into the tab widget.
  auto* sheet = new TQJChartTabSheet();
  sheet->Symbol = symbol;
  sheet->Period = period;
  return sheet;
}

void TQJChartXMng::SetUpFrame(TfrmStockChart& frame, bool barInfo) {
  TChartDataContainer& data = frame.Container();
  // Without a context or config, the connection fields keep the container's defaults.
  if (context_ && context_->Config) {
    const TClientConfig& config = *context_->Config;
    data.Host = config.TickCenter_Host;
    data.Port = config.TickCenter_Port;
    data.FirewallType = FirewallTypeOf(config.ProxyIs);
    data.FirewallHost = config.ProxyHost;
    data.FirewallPort = config.ProxyPort;
    data.FirewallUser = config.ProxyUser;
    data.FirewallPassword = config.ProxyPassword;
  }
  data.DayStart = DayStart;
  data.DayEnd = DayEnd;
  frame.TimeZone = ServerTimeZone;
  // The lambdas look up the manager's callbacks at call time, so callbacks set after a frame is
  // wired still reach it, and an unset callback drops the event.
  frame.OnSymbolTrade = [this](QObject* sender, const std::string& symbol) {
    if (OnSymbolTrade) OnSymbolTrade(sender, symbol);
  };
  // Empty tabs get no bar-info forwarding; only charts opened on a symbol do.
  if (barInfo)
    frame.OnBarInfo = [this](TfrmStockChart* sender, const std::string& symbol, double open, double high, double low,
                             double close, const QDateTime& dt) {
      if (OnSymbolShowKLineEvent) OnSymbolShowKLineEvent(sender, symbol, open, high, low, close, dt);
    };
  frame.Ticks = context_ ? context_->Ticks : nullptr;
  // All frames write into the one store, a member that lives as long as the manager.
  frame.Drawings = &drawings_;
  frame.HistoryTimeoutMs = HistoryTimeoutMs;
  frame.OnProblem = [this](TfrmStockChart* sender) {
    if (OnChartProblem) OnChartProblem(sender);
  };
  frame.OnLinkState = [this](TfrmStockChart* sender) {
    if (OnChartLinkState) OnChartLinkState(sender);
  };
  frame.BindLibrary(library_.get());
}

void TQJChartXMng::NewEmptyChart() {
  // At five tabs, nothing happens.
  if (count() >= kMaxCharts) return;
  TQJChartTabSheet* sheet = AddSheet(std::string(), 30);
  SetUpFrame(*sheet->Frame, false);
  setCurrentIndex(addTab(sheet, QString()));
  UpdateCloseButtons();
}

bool TQJChartXMng::OpenSymbolChart(const std::string& name, const std::string& symbol, const std::string& dataSymbol,
                                   int digits, int period) {
  // The limit is checked before the search, so with five tabs open even a request for a chart
  // already open returns false.
  if (count() >= kMaxCharts) return false;
  for (int i = 0; i < count(); ++i) {
    TQJChartTabSheet* sheet = Sheet(i);
    // For example, symbol "es" with period 30 matches a tab "ES" at 30, which is just activated.
    if (sheet && sheet->Period == period && SameText(sheet->Symbol, symbol)) {
      setCurrentIndex(i);
      UpdateCloseButtons();
      return true;
    }
  }
  // The lone empty tab from NewEmptyChart is taken over instead of adding a tab beside it. This
  // happens only when it is the only tab.
  TQJChartTabSheet* sheet = count() == 1 && Sheet(0) && Sheet(0)->Symbol.empty() ? Sheet(0) : nullptr;
  const bool reused = sheet != nullptr;
  if (!reused) sheet = AddSheet(symbol, period);
  sheet->Symbol = symbol;
  sheet->Period = period;
  // A reused frame is wired again, this time with bar-info forwarding.
  SetUpFrame(*sheet->Frame, true);
  TfrmStockChart& frame = *sheet->Frame;
  frame.OpenChart(name, symbol, dataSymbol, digits, period);
  const std::string templateFile = TemplateFile.empty() ? ReadableFilePath("chartind.dat") : TemplateFile;
  for (const std::string& indicator : LoadChartTemplate(templateFile)) frame.AddTemplateIndicator(indicator);
  const QString caption = GbkToQString(frame.ChartCaption());
  // A reused sheet is already in the widget and only needs its empty caption replaced.
  const int index = reused ? indexOf(sheet) : addTab(sheet, caption);
  setTabText(index, caption);
  setCurrentIndex(index);
  UpdateCloseButtons();
  return true;
}

void TQJChartXMng::UpdateCloseButtons() {
  for (int i = 0; i < count(); ++i)
    if (QWidget* button = tabBar()->tabButton(i, QTabBar::RightSide)) button->setVisible(count() > 1);
}

void TQJChartXMng::ChangeActivePeriod(int period) {
  TfrmStockChart* frame = ActiveChart();
  // An empty tab has no product, so the request is ignored. sheet->Period keeps the opening
  // period, while the frame shows the new one.
  if (!frame || frame->Symbol().empty()) return;
  frame->ChangePeriod(period);
  setTabText(currentIndex(), GbkToQString(frame->ChartCaption()));
}

void TQJChartXMng::ActiveChanged() {
  UpdateCloseButtons();
  TfrmStockChart* frame = ActiveChart();
  if (OnChartActiveEvent && frame) OnChartActiveEvent(frame->Name(), frame->Period());
}

void TQJChartXMng::CloseRequested(int index) {
  if (count() <= 1) return;
  QWidget* page = widget(index);
  removeTab(index);
  delete page;
  UpdateCloseButtons();
}

void TQJChartXMng::ConfigureIndicators() {
  TfrmIndicatorsCfg dialog(this);
  // On cancel, nothing is saved or rebuilt.
  if (!dialog.Execute(*library_, true)) return;
  // Saved where it was read, unless that is a read-only program folder.
  if (!library_->SaveLibrary(CurrentUserFiles().SavePathOf(library_->LibraryFile)))
    WriteLog("Indicator library: " + library_->LastError);
  RebuildAllIndicators();
}

void TQJChartXMng::RebuildAllIndicators() {
  for (int i = 0; i < count(); ++i)
    if (TQJChartTabSheet* sheet = Sheet(i)) sheet->Frame->RebuildIndicators();
}

void TQJChartXMng::BroadcastTick(const TQuoteRecord& quote) {
  for (int i = 0; i < count(); ++i)
    if (TQJChartTabSheet* sheet = Sheet(i)) sheet->Frame->AddTick(quote);
}

TChartWorkspace TQJChartXMng::Workspace() const {
  TChartWorkspace workspace;
  for (int i = 0; i < count(); ++i) {
    const TQJChartTabSheet* sheet = Sheet(i);
    // Empty tabs are skipped, so Active counts only stored tabs. Tabs [empty, A, B] with B active
    // give Active 1, and an active empty tab leaves Active 0.
    if (!sheet || sheet->Symbol.empty()) continue;
    if (i == currentIndex()) workspace.Active = static_cast<int>(workspace.Tabs.size());
    workspace.Tabs.push_back({sheet->Symbol, sheet->Period, sheet->Frame->Period()});
  }
  return workspace;
}

bool TQJChartXMng::SaveWorkspace(const std::string& file, std::string& error) {
  for (int i = 0; i < count(); ++i)
    if (TQJChartTabSheet* sheet = Sheet(i)) sheet->Frame->StashDrawings();
  const bool drawingsSaved = drawings_.Save(error);
  // The workspace is written even when the drawings failed, and its error then replaces theirs.
  return Workspace().Save(file, error) && drawingsSaved;
}
