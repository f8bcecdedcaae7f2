/*
 * A chart tab: it owns a TChartDataContainer, which fetches bar history from the chart-data server
 * and turns live quotes into bar updates, and a TGP control that shows those bars. OpenChart sends
 * the request and starts a single-shot answer timer. The container's OnHistoryLoaded callback then
 * either fills the chart afresh, restoring drawings from the store, or, for a loaded chart whose
 * reply was merged, maps the view and drawings onto the new bars. Link callbacks and the timer
 * keep the link state and link problem current. loaded_ gates tick forwarding and drawing
 * stashing, and requesting_ marks reconnects caused by the chart's own requests.
 */
#include "chart/UfrmStockChart.h"

#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "chart/UChartWorkspace.h"
#include "core/UGbk.h"
#include "net/UTickContainer.h"
#include "views/UWindowTexts.h"

namespace {

// Colour handed to every drawing tool started through BeginDrawing.
constexpr TColor kDrawingColor = 0xC0C0C0;

// A reason for the hint line, from the window table (8-bit, as Problem() holds it).
QString ChartText(const char* key, const char* defaultUtf8) { return WindowText("frmStockChart", key, defaultUtf8); }

}  // namespace

// Linear search of a fixed table, so 240 gives "H4". A period not in the table, such as 3, gives
// "", and ChartCaption then ends with a bare comma.
std::string ChartPeriodName(int minutes) {
  static constexpr std::array<std::pair<int, const char*>, 11> kNames = {{{1, "M1"},
                                                                          {5, "M5"},
                                                                          {10, "M10"},
                                                                          {15, "M15"},
                                                                          {30, "M30"},
                                                                          {60, "H1"},
                                                                          {120, "H2"},
                                                                          {240, "H4"},
                                                                          {1440, "D1"},
                                                                          {10080, "W1"},
                                                                          {43200, "MN"}}};
  for (const auto& [period, name] : kNames)
    if (period == minutes) return name;
  return {};
}

// TGP is built with the default period_ of 30 before any OpenChart. The callbacks set here capture
// this, which is why the destructor clears them again.
TfrmStockChart::TfrmStockChart(QWidget* parent)
    : QWidget(parent), container_(std::make_unique<TChartDataContainer>()) {
  setObjectName(QStringLiteral("frmStockChart"));
  resize(743, 406);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Chart = new TGP(nullptr, std::string(), period_, this);
  layout->addWidget(Chart);
  container_->OnHistoryLoaded = [this](TChartDataContainer*) { HistoryLoaded(); };
  // Ticks that arrive before the history has been loaded update only the container; the chart sees
  // bar updates once loaded_ is set.
  container_->OnBarTick = [this](TChartDataContainer*, const TQuoteRecord& quote, bool newBar, TChartData* bar) {
    if (loaded_ && bar) Chart->ApplyBarTick(quote, newBar, *bar);
  };
  // One timeout per request: each sent request restarts it, and HistoryLoaded stops it.
  answerTimer_.setSingleShot(true);
  connect(&answerTimer_, &QTimer::timeout, this, [this] {
    // The answer came in time, or a merged reload is being waited for by a loaded chart; either
    // way nothing is reported.
    if (loaded_) return;
    // The next request connects afresh instead of waiting on the same silent link.
    container_->Link().SetActive(false);
    SetLinkState(TChartLinkState::Silent);
    SetLinkProblem(QStringToGbk(ChartText("NoDataSilent", "无图表数据: 图表数据服务器没有应答")));
  });
  TIPClientBase& link = container_->Link();
  link.OnLinkDropped = [this](TIPClientBase*, const std::string&, int) { SetLinkState(TChartLinkState::Dropped); };
  link.OnReconnecting = [this](TIPClientBase*, const std::string&, int) {
    SetLinkState(TChartLinkState::Reconnecting);
  };
  link.OnReconnected = [this](TIPClientBase*, const std::string&, int) {
    // The repeat request is deferred to the event loop, so it is sent after this link callback has
    // returned.
    SetLinkState(TChartLinkState::Connected);
    // Bars missed while the link was down come only with the history; a reconnect made by a
    // request of our own carries that request already.
    if (!requesting_) QTimer::singleShot(0, this, [this] { RequestAgain(); });
  };
  // Bar details are reported with the display symbol, not the data symbol used for the request.
  Chart->OnShowKLineEvent = [this](TGP*, double open, double high, double low, double close, const QDateTime& dt) {
    if (OnBarInfo) OnBarInfo(this, symbol_, open, high, low, close, dt);
  };
  // A failing indicator is named in the chart's problem, not in a message box per paint.
  Chart->OnMessage = [this](TGP*, const std::string&) { UpdateProblem(); };
  Chart->OnIndicatorsRebuilt = [this](TGP*) { UpdateProblem(); };
}

TfrmStockChart::~TfrmStockChart() {
  // Runs first, while loaded_, symbol_ and the chart's drawings are still those of the shown
  // product.
  StashDrawings();
  // The link may still deliver while the chart goes; nothing is left to receive it.
  container_->OnHistoryLoaded = nullptr;
  container_->OnBarTick = nullptr;
  TIPClientBase& link = container_->Link();
  link.OnLinkDropped = nullptr;
  link.OnReconnecting = nullptr;
  link.OnReconnected = nullptr;
  Chart->OnMessage = nullptr;
  Chart->OnIndicatorsRebuilt = nullptr;
}

void TfrmStockChart::OpenChart(const std::string& name, const std::string& symbol, const std::string& dataSymbol,
                               int digits, int period) {
  // Must come before symbol_ and period_ are overwritten, because the store is keyed by the old
  // product and period.
  StashDrawings();
  // Marks the chart as waiting for a full load, so the next history reply takes the fresh-load
  // path and ticks stop reaching the chart.
  loaded_ = false;
  name_ = name;
  symbol_ = symbol;
  dataSymbol_ = dataSymbol;
  digits_ = digits;
  period_ = period;
  THistoryRecord request;
  request.Symbol = dataSymbol;
  request.Period = period;
  request.Digits = digits;
  request.TimeZone = TimeZone;
  container_->SetRequest(request);
  container_->Symbol = symbol;
  // An old link reason must not outlive the new request; both branches below raise the updated
  // problem.
  linkProblem_.clear();
  // Connecting is shown only when a connect will actually happen; an open link goes straight to
  // Connected once the request is sent.
  if (!container_->Link().Connected()) SetLinkState(TChartLinkState::Connecting);
  // Any reconnect that fires inside RequestHistory sees requesting_ set and does not schedule a
  // second request.
  requesting_ = true;
  const bool sent = container_->RequestHistory();
  requesting_ = false;
  if (sent) {
    SetLinkState(TChartLinkState::Connected);
    answerTimer_.start(HistoryTimeoutMs);
    UpdateProblem();
  } else {
    answerTimer_.stop();
    SetLinkState(TChartLinkState::Unreachable);
    // The unreachable reason names the configured server as "host:port".
    const QString server = GbkToQString(container_->Host + ":" + std::to_string(container_->Port));
    SetLinkProblem(QStringToGbk(ChartText("NoDataUnreachable", "无图表数据: 无法连接图表数据服务器 %1").arg(server)));
  }
}

void TfrmStockChart::RequestAgain() {
  // An empty tab or a link that is still down has nothing to ask.
  if (dataSymbol_.empty() || !container_->Link().Connected()) return;
  requesting_ = true;
  // A loaded chart keeps its bars and has the answer merged in; one still waiting asks anew.
  const bool sent = loaded_ ? container_->RefreshHistory() : container_->RequestHistory();
  requesting_ = false;
  // A loaded chart already has bars, so a silent refresh is not timed out.
  if (sent && !loaded_) answerTimer_.start(HistoryTimeoutMs);
}

void TfrmStockChart::SetLinkProblem(const std::string& problem) {
  linkProblem_ = problem;
  UpdateProblem();
}

void TfrmStockChart::SetLinkState(TChartLinkState state) {
  // Repeated reports of the same state, such as several drops in a row, raise OnLinkState only
  // once.
  if (state == linkState_) return;
  linkState_ = state;
  if (OnLinkState) OnLinkState(this);
}

std::string TfrmStockChart::Problem() const {
  std::string problem;
  // Joins the non-empty reasons in a fixed order. A link reason "A" and an indicator reason "C"
  // give "A  |  C".
  for (const std::string& part : {linkProblem_, drawingsProblem_, Chart->IndicatorProblem()})
    if (!part.empty()) problem += (problem.empty() ? std::string() : std::string("  |  ")) + part;
  return problem;
}

void TfrmStockChart::UpdateProblem() {
  std::string problem = Problem();
  // Comparing with the last raised text keeps repeated indicator messages per paint from raising
  // OnProblem each time.
  if (problem == raisedProblem_) return;
  raisedProblem_ = std::move(problem);
  if (OnProblem) OnProblem(this);
}

void TfrmStockChart::ChangePeriod(int period) {
  // Reopening stashes the drawings under the old period and requests the new one from scratch.
  if (period != period_) OpenChart(name_, symbol_, dataSymbol_, digits_, period);
}

void TfrmStockChart::AddTick(const TQuoteRecord& quote) { container_->AddTick(quote); }

std::string TfrmStockChart::ChartCaption() const { return name_ + "," + ChartPeriodName(period_); }

std::vector<std::uint32_t> TfrmStockChart::ChartBarTimes(const std::vector<std::uint32_t>& held, int count) {
  // Example: five held times with count 3 give the last three; count 10 gives all five; a negative
  // count gives none.
  count = std::clamp(count, 0, static_cast<int>(held.size()));
  return {held.end() - count, held.end()};
}

void TfrmStockChart::HistoryMerged() {
  // The chart shows the newest held bars; its indices are mapped by bar time onto the new ones.
  const std::vector<std::uint32_t> before = ChartBarTimes(container_->TimesBeforeMerge(), Chart->BarCount());
  std::vector<std::uint32_t> after;
  for (int i = 0; i < container_->BarCount(); ++i) after.push_back(container_->Bar(i)->Time);
  after = ChartBarTimes(after, kChartHandOverSize);
  const int leftBar = Chart->LeftBar();
  // Taken before LoadBars, which changes BarCount. LeftBar 100 with 50 visible of 150 counts as at
  // the newest bars.
  const bool atNewest = leftBar + Chart->VisibleBars() >= Chart->BarCount();
  Chart->LoadBars(*container_);
  const auto map = [&](int index) { return MapBarIndex(before, after, index); };
  // Drawings are remapped by bar time, so they stay on the same bars even when the merge shifted
  // indices.
  Chart->MapDrawingBars(map);
  // A view scrolled back stays on its bars; one on the newest bars follows them.
  if (!atNewest) Chart->SetLeftBar(map(leftBar));
}

void TfrmStockChart::HistoryLoaded() {
  answerTimer_.stop();
  linkProblem_.clear();
  // A merged refresh keeps the drawings and their restore problem; only a fresh load resets them.
  if (loaded_ && container_->LastReplyMerged()) {
    SetLinkState(TChartLinkState::Connected);
    HistoryMerged();
    UpdateProblem();
    return;
  }
  drawingsProblem_.clear();
  SetLinkState(TChartLinkState::Connected);
  Chart->ClearDrawings();
  Chart->SetDigits(digits_);
  // With 5 digits this gives "%7.5f".
  Chart->SetFormatStr("%7." + std::to_string(digits_) + "f");
  Chart->SetZhouQi(WeekStyleOfPeriod(period_));
  Chart->SetStock(name_, symbol_);
  // Resets the chart, hands the series over and rebuilds the indicators.
  Chart->LoadBars(*container_);
  std::string drawings, error;
  // Without a store, or with nothing stored for this product and period, the chart stays without
  // drawings and no problem is raised. A failed restore names the parser's error after the
  // localized prefix.
  if (Drawings && Drawings->Get(symbol_, period_, drawings) && !Chart->DrawingsFromText(drawings, error))
    drawingsProblem_ = QStringToGbk(ChartText("DrawingsNotRestored", "画线未能恢复: ")) + error;
  // Set only after LoadBars, so the tick below and later ticks reach a chart that already has its
  // bars.
  loaded_ = true;
  TQuoteRecord quote;
  // Replaying the last known quote through the container brings the newest bar up to date without
  // waiting for the next tick.
  if (Ticks && Ticks->GetLastTick(symbol_, quote)) container_->AddTick(quote);
  UpdateProblem();
}

void TfrmStockChart::StashDrawings() {
  // An unloaded chart leaves the store untouched, so a request still waiting does not hand over
  // its empty drawing set.
  if (loaded_ && Drawings && !symbol_.empty()) Drawings->Put(symbol_, period_, Chart->DrawingsText());
}

void TfrmStockChart::ZoomIn() { Chart->ZoomIn(); }
void TfrmStockChart::ZoomOut() { Chart->ZoomOut(); }
void TfrmStockChart::CrossHairOn() { Chart->SetShowCursor(true); }
void TfrmStockChart::EditIndicators() { Chart->EditChartIndicators(); }
// Tag 1 selects ksAmericia; any other tag falls back to ksBar.
void TfrmStockChart::SetBarStyle(int tag) { Chart->SetKStyle(tag == 1 ? TKStyple::ksAmericia : TKStyple::ksBar); }
void TfrmStockChart::BeginDrawing(int tool) { Chart->BeginDrawing(tool, kDrawingColor); }
void TfrmStockChart::AddTemplateIndicator(const std::string& name) { Chart->AddChartIndicator(name, false); }
void TfrmStockChart::RebuildIndicators() { Chart->RebuildIndicators(); }
void TfrmStockChart::BindLibrary(TIndicators* library) { Chart->SetIndicatorLibrary(library); }
