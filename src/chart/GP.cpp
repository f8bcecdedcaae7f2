/*
 * Implements the chart widget: up to kPaneCount stacked panes, the price series held in pane 0's
 * formula. SetSeries, UpdateSeriesValue, LoadBars and ApplyBarTick change data and mostly just
 * mark runPending_. The next paint then runs the shown panes once, lays out the visible bar
 * window, renders each pane into a shared image and composes them in a back buffer. Property
 * setters copy their value into every pane's settings through ApplyPaneFlags. Input handlers
 * hit-test regions, drag pane boundaries, scroll, zoom, move a keyboard cursor and feed the
 * drawing tool. Messages and cursor bar data leave through owner callbacks.
 */
#include "chart/GP.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "chart/UChartData.h"
#include "core/UGbk.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"
#include "net/UTerminalContext.h"
#include "views/UMessageBoxes.h"
#include "views/UWindowTexts.h"

namespace {

// Indexed by TWeekStyle value; the empty last entry makes WeekStyleName return an empty name for
// that style.
const char* const kWeekNames[] = {"1分钟", "5分钟", "10分钟", "15分钟", "30分钟", "1小时",
                                  "4小时", "日线", "周线", "月线", "分笔", ""};

// Relies on wsGS1..wsGS10 being consecutive enumerators, as HitTest's wsGS1 + i also does.
bool IsPaneRegion(TWeiStyle region) { return region >= wsGS1 && region <= wsGS10; }

// The pane background: plain, or a gradient from the fill colour towards the chart colour.
void FillPane(QImage& image, QColor plain, QColor fill, TBackStyle style) {
  if (style == TBackStyle::wNone) {
    image.fill(plain);
    return;
  }
  const QRectF r = image.rect();
  QPointF from = r.center(), to = r.center();
  switch (style) {
    case TBackStyle::wLeft: from = QPointF(r.left(), 0), to = QPointF(r.right(), 0); break;
    case TBackStyle::wRight: from = QPointF(r.right(), 0), to = QPointF(r.left(), 0); break;
    case TBackStyle::wTop: from = QPointF(0, r.top()), to = QPointF(0, r.bottom()); break;
    case TBackStyle::wBottom: from = QPointF(0, r.bottom()), to = QPointF(0, r.top()); break;
    case TBackStyle::wLeftTop: from = r.topLeft(), to = r.bottomRight(); break;
    case TBackStyle::wLeftBottom: from = r.bottomLeft(), to = r.topRight(); break;
    case TBackStyle::wRightTop: from = r.topRight(), to = r.bottomLeft(); break;
    case TBackStyle::wRightBottom: from = r.bottomRight(), to = r.topLeft(); break;
    // Any other style, wCenter included, runs from the centre to the right edge. wCenter reflects
    // it, so the fill colour sits at the centre and fades to the plain colour at both sides.
    default: from = r.center(), to = QPointF(r.right(), r.center().y()); break;
  }
  QLinearGradient gradient(from, to);
  gradient.setColorAt(0, fill);
  gradient.setColorAt(1, plain);
  if (style == TBackStyle::wCenter) gradient.setSpread(QGradient::ReflectSpread);
  QPainter painter(&image);
  painter.fillRect(r, gradient);
}

}  // namespace

// Maps a period in minutes to its style; 0 is the tick chart, and a value without its own style,
// e.g. 120, falls back to 30 minutes.
TWeekStyle WeekStyleOfPeriod(int minutes) {
  switch (minutes) {
    case 1: return TWeekStyle::wsMin1;
    case 5: return TWeekStyle::wsMin5;
    case 10: return TWeekStyle::wsMin10;
    case 15: return TWeekStyle::wsMin15;
    case 30: return TWeekStyle::wsMin30;
    case 60: return TWeekStyle::wsH1;
    case 240: return TWeekStyle::wsH4;
    case 1440: return TWeekStyle::wsDay;
    case 10080: return TWeekStyle::wsWeek;
    case 43200: return TWeekStyle::wsMonth;
    case 0: return TWeekStyle::wsFenBi;
    default: return TWeekStyle::wsMin30;
  }
}

std::string WeekStyleName(TWeekStyle style) {
  const int index = static_cast<int>(style);
  // An empty built-in name gives an empty string without a lookup. Otherwise the text is looked up
  // under key PeriodN, N being the enum index, with the built-in name as default, then converted
  // to 8-bit.
  if (kWeekNames[index][0] == '\0') return {};
  return QStringToGbk(WindowText("GP", "Period" + std::to_string(index), kWeekNames[index]));
}

// ------------------------------------------------------------------ construction

TGP::TGP(QWidget* parent) : QWidget(parent) { Init(); }

// Sets up a chart for one symbol. When the context's product table finds the symbol, it supplies
// the display name and digit count; otherwise the symbol itself and 0 digits are used.
TGP::TGP(const TTerminalContext* context, const std::string& symbol, int periodMinutes, QWidget* parent)
    : QWidget(parent) {
  Init();
  // What a chart tab sets.
  scale_ = prevScale_ = 6;
  SetTechWindows(1);
  showHighLow_ = false;
  showBar3d_ = false;
  showHint_ = true;
  lineColor_ = 0x404040;
  SetFill(kColorBlue, TBackStyle::wNone);
  SetChartColor(0x000000);
  std::string name = symbol;
  int digits = 0;
  TProductItem* product = nullptr;
  if (context && context->Products && context->Products->FindBySymbol(symbol, product) && product) {
    if (!product->sName.empty()) name = product->sName;
    digits = product->Digit;
  }
  SetDigits(digits);
  // The digits are clamped to 0..10 in the number format, e.g. 5 digits give "%7.5f".
  formatStr_ = "%7." + std::to_string(std::clamp(digits, 0, 10)) + "f";
  SetStock(name, symbol);
  SetZhouQi(WeekStyleOfPeriod(periodMinutes));
  ApplyPaneFlags();
}

void TGP::Init() {
  setObjectName(QStringLiteral("Chart"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(QFont(QStringLiteral("Arial"), 8));
  setMinimumSize(0, 0);
  panes_[0] = std::make_unique<TChartPane>();
  // All kPaneCount panes are created up front and kept; SetTechWindows only changes how many are
  // shown and run.
  for (int i = 1; i < kPaneCount; ++i) panes_[static_cast<std::size_t>(i)] = std::make_unique<TChartPane>(panes_[0].get());
  panes_[0]->Settings.MainPane = true;
  ApplyPaneFlags();
}

TGP::~TGP() = default;

// ------------------------------------------------------------------ bars

int TGP::BarCount() const { return panes_[0]->Formula().BarCount(); }

// Clears the names, period label, scroll position and keyboard cursor, empties pane 0's data and
// resets every pane with no reference value. The current window becomes pane 1 when at least two
// panes show, else pane 0.
void TGP::ResetChart() {
  stkName_.clear();
  stkLabel_.clear();
  week_.clear();
  leftBar_ = 0;
  keyboardBar_ = -1;
  panes_[0]->Formula().Clear();
  for (auto& pane : panes_) {
    pane->Formula().Reset();
    pane->Formula().RefValue = kEmptyValue;
  }
  currentWindow_ = std::min(1, techWindows_ - 1);
  // Equal pitches stop the next Layout from treating the pitch as changed and shifting leftBar_.
  prevScale_ = scale_;
  update();
}

// Only the first techWindows_ panes run; hidden panes are run by SetTechWindows when they are
// shown again.
void TGP::RunShownPanes() {
  for (int i = 0; i < techWindows_; ++i) panes_[static_cast<std::size_t>(i)]->Run();
}

// A series registered among the formula's inputs under the name is refilled in place; otherwise
// SetSeries creates it. Only a refreshing call schedules a run.
void TGP::SetSeries(const std::string& name, const double* values, int count, bool refresh) {
  // A null array or a negative count gives an empty series, and values past kMaxBarCount are cut
  // off.
  count = std::clamp(count, 0, kMaxBarCount);
  if (values == nullptr) count = 0;
  TGS& data = panes_[0]->Formula();
  // The series is replaced whole, never appended to.
  if (Tbian* existing = data.FindSeries(AsciiLowerCase(name)); existing && data.Inputs().Find(existing->Name) == existing)
    existing->Fill(values, count);
  else
    data.SetSeries(name, values, count);
  if (!refresh) return;
  // leftBar_ 0, the reset state, is pushed past the last bar so that Layout clamps it to show the
  // newest bars. With 500 bars and 100 visible, that gives a left bar of 400.
  if (leftBar_ == 0) leftBar_ = BarCount() + 1;
  runPending_ = true;
  update();
}

void TGP::UpdateSeriesValue(const std::string& name, bool append, double value, bool refresh) {
  panes_[0]->Formula().AddValue(name, append, value);
  if (!refresh) return;
  // Each refreshing update jumps to the end of the data so the newest bar stays in view.
  leftBar_ = BarCount() + 1;
  // The panes compute once per paint, not once per quote: a chart on screen follows a busy
  // feed at the display rate, and a chart in a hidden tab computes when it is shown again.
  runPending_ = true;
  update();
}

// Keeps the name, label and period across ResetChart, which clears them, then hands each series
// over. Only the last SetSeries refreshes, so the panes run once for the whole load.
void TGP::LoadBars(TChartDataContainer& data) {
  const std::string name = stkName_, label = stkLabel_;
  const TWeekStyle period = zhouQi_;
  ResetChart();
  const auto series = ChartHandOverSeries(data);
  for (std::size_t k = 0; k < series.size(); ++k)
    SetSeries(kChartSeriesNames[k], series[k].data(), static_cast<int>(series[k].size()),
              k + 1 == series.size());
  SetStock(name, label);
  SetZhouQi(period);
  RebuildIndicators();
}

// On a new bar the first three series are appended without a refresh. The remaining series are
// appended on a new bar or updated in place otherwise, and only the last one refreshes.
void TGP::ApplyBarTick(const TQuoteRecord& quote, bool newBar, const TChartData& bar) {
  lastBid_ = quote.Bid;
  if (newBar) {
    for (std::size_t k = 0; k < 3; ++k) UpdateSeriesValue(kChartSeriesNames[k], true, ChartSeriesValue(bar, k), false);
  }
  for (std::size_t k = 3; k < kChartSeriesNames.size(); ++k)
    UpdateSeriesValue(kChartSeriesNames[k], newBar, ChartSeriesValue(bar, k), k + 1 == kChartSeriesNames.size());
}

void TGP::ClearDrawings() {
  for (auto& pane : panes_) pane->ClearDrawings();
  update();
}

void TGP::MapDrawingBars(const std::function<int(int)>& map) {
  for (auto& pane : panes_)
    for (XXLine& line : pane->Drawings)
      for (int& bar : line.Bars) bar = std::clamp(map(bar), -kMaxBarCount, 2 * kMaxBarCount);
  update();
}

// ------------------------------------------------------------------ properties

void TGP::ApplyPaneFlags() {
  // Only the last shown pane carries the date axis, and only pane 0 may hide its title; every pane
  // gets the right axis and never the left.
  const int last = techWindows_ - 1;
  for (int i = 0; i < kPaneCount; ++i) {
    TPaneSettings& s = panes_[static_cast<std::size_t>(i)]->Settings;
    s.ShowTitle = i == 0 ? showTop_ : true;
    s.ShowDateAxis = i == last && showBottom_;
    s.ShowLeftAxis = false;
    s.ShowRightAxis = true;
    s.ShowHighLow = showHighLow_;
    s.AmericanBars = kStyle_ == TKStyple::ksAmericia;
    s.Bars3D = showBar3d_;
    s.ShowCursor = showCursor_;
    s.HighQuality = high_;
    s.FrameColor = lineColor_;
    s.Background = color_;
    s.AdjustMode = static_cast<int>(quanStyle_);
    s.PeriodCode = static_cast<int>(zhouQi_);
    s.Digits = digits_;
    // Pane 0 takes prevClose_ as its reference value; the other panes keep their own.
    panes_[static_cast<std::size_t>(i)]->Formula().RefValue =
        i == 0 ? prevClose_ : panes_[static_cast<std::size_t>(i)]->Formula().RefValue;
  }
}

void TGP::SetLeftBar(int value) {
  // Values outside 0..BarCount()-1 are ignored; on an empty chart every value is.
  if (value < 0 || value >= BarCount()) return;
  leftBar_ = value;
  update();
}

void TGP::SetScale(int value) {
  // Pitches of 1 or less are ignored here; Layout and ZoomOut can still reach 1.
  if (value <= 1) return;
  scale_ = value;
  update();
}

void TGP::SetTechWindows(int value) {
  // Counts outside 1..kPaneCount and the current count are ignored. Newly shown panes run at once:
  // going from 2 to 4 runs panes 2 and 3. The current window moves up if it is now hidden, and the
  // heights are recomputed.
  if (value < 1 || value > kPaneCount || value == techWindows_) return;
  const int old = techWindows_;
  techWindows_ = value;
  for (int i = old; i < value; ++i) panes_[static_cast<std::size_t>(i)]->Run();
  if (currentWindow_ >= value) currentWindow_ = value - 1;
  ApplyPaneFlags();
  ComputeHeights();
  update();
}

void TGP::SetQuanStyle(TQuanStyle value) {
  quanStyle_ = value;
  ApplyPaneFlags();
  // The adjust mode goes into the pane settings, and the shown panes rerun at once rather than at
  // the next paint.
  RunShownPanes();
  update();
}

void TGP::SetKStyle(TKStyple value) { SetPaneProperty(kStyle_, value); }

void TGP::SetZhouQi(TWeekStyle value) {
  zhouQi_ = value;
  week_ = WeekStyleName(value);
  ApplyPaneFlags();
  update();
}

void TGP::SetShowCursor(bool value) {
  showCursor_ = value;
  // Hiding the cursor also drops the keyboard cursor, so Render goes back to the mouse position.
  if (!value) keyboardBar_ = -1;
  ApplyPaneFlags();
  update();
}

void TGP::SetShowHighLow(bool value) { SetPaneProperty(showHighLow_, value); }

void TGP::SetShowBar3d(bool value) { SetPaneProperty(showBar3d_, value); }

void TGP::SetShowTop(bool value) { SetPaneProperty(showTop_, value); }

void TGP::SetShowBottom(bool value) { SetPaneProperty(showBottom_, value); }

void TGP::SetHigh(bool value) { SetPaneProperty(high_, value); }

void TGP::SetLineColor(TColor value) { SetPaneProperty(lineColor_, value); }

void TGP::SetChartColor(TColor value) { SetPaneProperty(color_, value); }

// The fill is read by FillPane at paint time only, so the pane settings are not touched.
void TGP::SetFill(TColor color, TBackStyle style) {
  fillColor_ = color;
  fillStyle_ = style;
  update();
}

void TGP::SetPrevClose(double value) { SetPaneProperty(prevClose_, value); }

void TGP::SetDigits(int value) { SetPaneProperty(digits_, value); }

void TGP::SetStock(const std::string& name, const std::string& label) {
  stkName_ = name;
  stkLabel_ = label;
  update();
}

// ------------------------------------------------------------------ layout

int TGP::LeftAxis() const { return panes_[0]->Settings.ShowLeftAxis ? kAxisWidth : 0; }
int TGP::RightAxis() const { return panes_[0]->Settings.ShowRightAxis ? kAxisWidth : 0; }

int TGP::PaneTop(int index) const {
  int top = 0;
  // Sum of the heights of the panes above index, with index capped at kPaneCount.
  for (int i = 0; i < index && i < kPaneCount; ++i) top += heights_[static_cast<std::size_t>(i)];
  return top;
}

// Splits the chart height into techWindows_+1 units: pane 0 gets two, every other shown pane one,
// and the last shown pane takes the remainder. For example, 403 pixels over 3 panes gives unit 100
// and heights 200, 100, 103.
void TGP::ComputeHeights() {
  const int h = std::max(0, ChartHeight());
  const int unit = h / (techWindows_ + 1);
  heights_.fill(0);
  heights_[0] = 2 * unit;
  for (int i = 1; i < techWindows_; ++i) heights_[static_cast<std::size_t>(i)] = unit;
  heights_[static_cast<std::size_t>(techWindows_ - 1)] += h - (techWindows_ + 1) * unit;
  heightsSet_ = true;
  layoutHeight_ = h;
}

// Scales each shown pane in proportion. A positive shortfall under one unit goes to the last pane;
// any other mismatch recomputes the default split. For example, 200/100/103 going from 403 to 500
// gives 248, 124, 127, summing to 499, and the last pane gets the missing 1.
void TGP::ScaleHeights(int oldHeight, int newHeight) {
  if (!heightsSet_ || oldHeight <= 0) {
    ComputeHeights();
    return;
  }
  int sum = 0;
  for (int i = 0; i < techWindows_; ++i) {
    int& h = heights_[static_cast<std::size_t>(i)];
    // The product is formed in 64 bits before the division.
    h = static_cast<int>(static_cast<long long>(h) * newHeight / oldHeight);
    sum += h;
  }
  layoutHeight_ = newHeight;
  const int shortfall = newHeight - sum;
  if (shortfall > 0 && shortfall < newHeight / (techWindows_ + 1))
    heights_[static_cast<std::size_t>(techWindows_ - 1)] += shortfall;
  else if (shortfall != 0)
    ComputeHeights();
}

void TGP::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ScaleHeights(layoutHeight_, ChartHeight());
}

void TGP::Layout(int width) {
  const int l = LeftAxis(), r = RightAxis();
  // Bars that fit at scale_ pixels each, after a 50-pixel margin. For example, 600 plot pixels at
  // pitch 6 give (600-50)/6 = 91 bars. When fewer than 4 fit, the pitch is halved and the margin
  // dropped.
  int visible = (width - l - r - 50) / scale_;
  if (visible < 4) {
    scale_ = std::max(scale_ / 2, 1);
    visible = (width - l - r) / scale_;
  }
  // Keep the newest visible bar where it was when the width or the pitch changed.
  if (prevWidth_ > 0 && width != prevWidth_)
    leftBar_ = prevLeftBar_ + (prevWidth_ - l - r) / prevScale_ - visible;
  // A pitch change shifts by the same rule using the current width, keeping the bar at
  // prevLeftBar_ plus the old visible count as the last one shown.
  if (scale_ != prevScale_) leftBar_ = prevLeftBar_ + (width - l - r) / prevScale_ - visible;
  const int count = BarCount();
  // Then the window is clamped to end at the last bar and never start below 0.
  if (count < visible + leftBar_) leftBar_ = std::max(0, count - visible);
  leftBar_ = std::max(0, leftBar_);
  // These record this layout for the comparisons of the next call.
  prevWidth_ = width;
  prevScale_ = scale_;
  prevLeftBar_ = leftBar_;
  visibleBars_ = std::max(0, visible);
}

// ------------------------------------------------------------------ painting

void TGP::paintEvent(QPaintEvent*) {
  // Render rebuilds the back buffer on every paint; a null buffer (chart too small) is painted in
  // the plain chart colour.
  Render();
  QPainter painter(this);
  if (backBuffer_.isNull())
    painter.fillRect(rect(), ColorFromTColor(color_));
  else
    painter.drawImage(0, 0, backBuffer_);
}

// The order of steps matters. Heights follow the current size, pending series are run, and the
// layout fixes leftBar_ and visibleBars_; only then are the panes painted with those values.
void TGP::Render() {
  const int w = ChartWidth(), h = ChartHeight();
  // A width of 9 or less, or no height, drops the buffer.
  if (w <= 9 || h <= 0) {
    backBuffer_ = QImage();
    return;
  }
  if (!heightsSet_ || layoutHeight_ != h) ScaleHeights(layoutHeight_, h);
  if (runPending_) {
    runPending_ = false;
    RunShownPanes();
  }
  if (backBuffer_.size() != QSize(w, h)) backBuffer_ = QImage(w, h, QImage::Format_RGB32);
  backBuffer_.fill(ColorFromTColor(color_));

  // Name, symbol and period text are copied into pane 0's formula at each paint.
  TGS& data = panes_[0]->Formula();
  data.Name = stkName_;
  data.Symbol = stkLabel_;
  data.PeriodName = week_;
  panes_[0]->Settings.TitleHighlight = hasFocus();

  const int l = LeftAxis(), r = RightAxis();
  // A mouse over either axis is reset to (-1,-1), as if it were outside.
  if (mouse_.x() < l || mouse_.x() > w - r) mouse_ = QPoint(-1, -1);
  Layout(w);

  // The figure being drawn shows in its pane as it will be stored.
  const bool preview = drawingMode_ && pointsPlaced_ > 0 && tool_ != 24;
  if (preview) {
    // The second point follows the mouse, clamped to the plot, or keeps the stored point while the
    // mouse is outside. The temporary figure is popped again after the panes are painted.
    QPoint points[3] = {points_[0], mouse_.x() >= 0 ? ClampToPlot(mouse_) : points_[1], QPoint()};
    Pane(toolPane_).Drawings.push_back(DrawingFromPoints(Pane(toolPane_), points));
  }

  QPainter chart(&backBuffer_);
  int top = 0;
  const bool keyboard = keyboardBar_ >= 0;
  for (int i = 0; i < techWindows_; ++i) {
    const int ph = heights_[static_cast<std::size_t>(i)];
    TChartPane& pane = Pane(i);
    pane.Origin = QPoint(0, top);
    if (ph > 0) {
      // One pane image is reused for all panes and reallocated only when a pane's size differs
      // from it.
      if (paneImage_.size() != QSize(w, ph)) paneImage_ = QImage(w, ph, QImage::Format_RGB32);
      FillPane(paneImage_, ColorFromTColor(color_), ColorFromTColor(fillColor_), fillStyle_);
      // With a keyboard cursor, the row is the keyboard sentinel and the column is a bar index.
      // Otherwise the column is the mouse x, and the row is the mouse y within this pane, or
      // kNoCursorRow when the mouse is at or above its top.
      const int row = keyboard ? kKeyboardCursorRow : (mouse_.y() > top ? mouse_.y() - top : kNoCursorRow);
      const int column = keyboard ? keyboardBar_ : mouse_.x();
      pane.Paint(paneImage_, leftBar_, row, column, scale_);
      chart.drawImage(0, top, paneImage_);
    }
    top += ph;
  }
  chart.end();
  if (preview) Pane(toolPane_).Drawings.pop_back();
  RaiseBarInfo();
  DeliverMessages();
}

// Reports the cursor bar only when date and time exist for it and lie within 0..99991231 and
// 0..2359. The date splits as ymd/10000 year, ymd/100%100 month and ymd%100 day, and the time as
// hm/100 hour and hm%100 minute. A missing price series reports 0.
void TGP::RaiseBarInfo() {
  if (!OnShowKLineEvent) return;
  TGS& data = panes_[0]->Formula();
  const int i = panes_[0]->CursorBar();
  const Tbian* date = data.FindSeries("date");
  const Tbian* time = data.FindSeries("time");
  if (i < 0 || i >= BarCount() || !date || !time || i >= date->Count || i >= time->Count) return;
  auto value = [&](const char* name) {
    const Tbian* s = data.FindSeries(name);
    return s && i < s->Count ? s->Values[static_cast<std::size_t>(i)] : 0.0;
  };
  const double d = date->Values[static_cast<std::size_t>(i)], t = time->Values[static_cast<std::size_t>(i)];
  if (!std::isfinite(d) || !std::isfinite(t) || d < 0 || d > 99991231 || t < 0 || t > 2359) return;
  const long long ymd = static_cast<long long>(d), hm = static_cast<long long>(t);
  const QDateTime dt(QDate(static_cast<int>(ymd / 10000), static_cast<int>(ymd / 100 % 100), static_cast<int>(ymd % 100)),
                     QTime(static_cast<int>(hm / 100), static_cast<int>(hm % 100)));
  OnShowKLineEvent(this, value("open"), value("high"), value("low"), value("close"), dt);
}

// Moves every pane's messages into messages_ and queues one zero-delay timer; paints before it
// fires only add to the queue.
void TGP::DeliverMessages() {
  for (auto& pane : panes_)
    for (std::string& message : pane->TakeMessages()) messages_.push_back(std::move(message));
  if (messages_.empty() || messageQueued_) return;
  // Never from inside the paint: the box (or the owner's handler) runs once the paint is over.
  messageQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    messageQueued_ = false;
    std::vector<std::string> messages;
    // The queue is swapped out first, so messages raised while handlers run start a new batch.
    messages.swap(messages_);
    for (const std::string& message : messages) {
      if (OnMessage)
        OnMessage(this, message);
      else
        ShowInfo(this, message);
    }
  });
}

// ------------------------------------------------------------------ mouse

void TGP::HitTest(const QPoint& point) {
  weiStyle_ = wsNoneRegion;
  currentPane_ = -1;
  dragBoundary_ = -1;
  const int w = ChartWidth(), h = ChartHeight(), l = LeftAxis(), r = RightAxis();
  const bool inStrip = point.y() >= h - kStripHeight && point.x() >= l;
  if (techWindows_ == 1) {
    currentPane_ = 0;
    weiStyle_ = inStrip ? wsTab : wsGS1;
  } else if (inStrip) {
    weiStyle_ = wsTab;
  } else {
    int top = 0;
    for (int i = 0; i < techWindows_ && currentPane_ < 0; ++i) {
      const int ph = heights_[static_cast<std::size_t>(i)];
      if (point.y() >= top + 1 && point.y() <= top + ph - 2 && point.x() < w - r) {
        currentPane_ = i;
        weiStyle_ = static_cast<TWeiStyle>(wsGS1 + i);
      }
      top += ph;
    }
    if (currentPane_ < 0 && point.x() >= l && point.x() < w - r) {
      for (int i = 0; i + 1 < techWindows_; ++i) {
        const int boundary = PaneTop(i + 1);
        if (std::abs(point.y() - boundary) <= 1) {
          weiStyle_ = wsKSize;
          dragBoundary_ = i;
          break;
        }
      }
    }
  }
  setCursor(weiStyle_ == wsKSize ? Qt::SplitVCursor : Qt::ArrowCursor);
}

void TGP::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint point = event->position().toPoint();
  press_ = point;
  mouse_ = point;
  HitTest(point);
  // In drawing mode a left press on pane 0 starts a figure only when no point is placed yet; the
  // press is consumed either way.
  if (drawingMode_ && event->button() == Qt::LeftButton && weiStyle_ == wsGS1) {
    if (pointsPlaced_ == 0) ToolPress(point);
    return;
  }
  // A press on the tab strip is consumed without selecting a pane.
  if (weiStyle_ == wsTab) return;
  if (IsPaneRegion(weiStyle_)) {
    currentWindow_ = weiStyle_ - wsGS1;
    update();
  }
  QWidget::mousePressEvent(event);
}

// Moves the boundary below pane above to y, trading height between the two neighbours so their
// sum, and every other pane, stay unchanged.
void TGP::DragBoundary(int y) {
  const int above = dragBoundary_;
  if (above < 0 || above + 1 >= techWindows_) return;
  const int top = PaneTop(above);
  const int total = heights_[static_cast<std::size_t>(above)] + heights_[static_cast<std::size_t>(above + 1)];
  const int upper = y - top;
  // Each pane keeps more than 20 pixels; a move that would break this is ignored.
  if (upper < kMinPaneHeight || total - upper < kMinPaneHeight) return;
  heights_[static_cast<std::size_t>(above)] = upper;
  heights_[static_cast<std::size_t>(above + 1)] = total - upper;
}

void TGP::mouseMoveEvent(QMouseEvent* event) {
  // Moves are ignored without focus, so hovering an unfocused chart changes nothing.
  if (!hasFocus()) return;
  const QPoint point = event->position().toPoint();
  mouse_ = point;
  keyboardBar_ = -1;
  if (drawingMode_ && pointsPlaced_ > 0) {
    ToolMove(point);
    update();
    return;
  }
  if (event->buttons() == Qt::NoButton) {
    HitTest(point);
    if (showCursor_) update();
    return;
  }
  // Dragging needs the left button held and a recorded press; press_ is (-1,-1) after a release or
  // focus loss.
  if (!(event->buttons() & Qt::LeftButton) || press_.x() < 0) return;
  if (dragBoundary_ >= 0) {
    DragBoundary(point.y());
  } else {
    // Scrolls one bar per pixel: a 10-pixel move right lowers leftBar_ by 10. press_ follows the
    // mouse, so each move adds only its own delta.
    leftBar_ = std::max(0, leftBar_ + press_.x() - point.x());
    press_.setX(point.x());
  }
  update();
}

void TGP::mouseReleaseEvent(QMouseEvent* event) {
  press_ = QPoint(-1, -1);
  dragBoundary_ = -1;
  if (drawingMode_ && event->button() == Qt::LeftButton) {
    ToolRelease(event->position().toPoint());
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TGP::mouseDoubleClickEvent(QMouseEvent* event) {
  HitTest(event->position().toPoint());
  // Double-clicking pane 0 toggles the cursor when hints are on and no drawing is active. The
  // owner's handler then runs with the region in every case.
  if (showHint_ && weiStyle_ == wsGS1 && !drawingMode_) SetShowCursor(!showCursor_);
  if (ONGPDBClick) ONGPDBClick(this, weiStyle_);
}

void TGP::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  const bool up = delta > 0;
  // The owner's up or down handler, when set, replaces the zoom for that direction.
  if (up && ONMouseWheelUp)
    ONMouseWheelUp(this);
  else if (!up && ONMouseWheelDown)
    ONMouseWheelDown(this);
  else if (up)
    ZoomIn();
  else
    ZoomOut();
  event->accept();
}

void TGP::contextMenuEvent(QContextMenuEvent* event) {
  if (!showMenu_) return;
  // The region is hit-tested before the menu pops up.
  HitTest(event->pos());
  Menu().popup(event->globalPos());
}

void TGP::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TGP::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // The menu borrows the focus while it is open: the cursor stays for its commands.
  if (menu_ && menu_->isVisible()) return;
  mouse_ = QPoint(-1, -1);
  press_ = QPoint(-1, -1);
  update();
}

// ------------------------------------------------------------------ keyboard

void TGP::ZoomIn() {
  // Doubles the pitch only while six times it stays below the chart width. At width 300, pitch 32
  // may double to 64, and then 384 stops further doubling.
  if (scale_ * 6 >= ChartWidth()) return;
  scale_ *= 2;
  update();
}

void TGP::ZoomOut() {
  // Halving stops at 1.
  if (scale_ < 2) return;
  scale_ = std::max(scale_ / 2, 1);
  update();
}

void TGP::MoveKeyboardCursor(int step) {
  const int count = BarCount();
  if (count == 0) return;
  int bar = keyboardBar_;
  // With no keyboard cursor, moving left starts from the last bar and moving right from leftBar_.
  // The bar is then clamped to the data, and the view scrolls just enough to keep it visible. For
  // example, leftBar_ 100, 50 visible, cursor on 149 and step +1 give bar 150 and leftBar_ 101.
  if (bar < 0) bar = step < 0 ? count - 1 : leftBar_;
  bar = std::clamp(bar + step, 0, count - 1);
  if (bar < leftBar_) leftBar_ = bar;
  if (visibleBars_ > 0 && bar >= leftBar_ + visibleBars_) leftBar_ = bar - visibleBars_ + 1;
  // The layout must not pull the left bar back on the next paint.
  prevLeftBar_ = leftBar_;
  SetShowCursor(true);
  keyboardBar_ = bar;
}

bool TGP::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & Qt::AltModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) {
    // Alt+1..Alt+9 show that many panes and Alt+0 shows 10.
    SetTechWindows(key == Qt::Key_0 ? 10 : key - Qt::Key_0);
    return true;
  }
  switch (key) {
    case Qt::Key_Up: ZoomIn(); return true;
    case Qt::Key_Down: ZoomOut(); return true;
    case Qt::Key_Left:
      if (!showHint_) return false;
      MoveKeyboardCursor(-1);
      return true;
    case Qt::Key_Right:
      if (!showHint_) return false;
      MoveKeyboardCursor(1);
      return true;
    case Qt::Key_Escape:
      if (!drawingMode_) return false;
      CancelDrawing();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (!showCursor_) return false;
      const int i = panes_[0]->CursorBar();
      const TGS& data = panes_[0]->Formula();
      const Tbian* date = data.FindSeries("date");
      const Tbian* close = data.FindSeries("close");
      // Enter is consumed even when the cursor is on bar 0 or out of range. The date is reported
      // as an integer only when it is finite and fits an int.
      if (i <= 0 || i >= BarCount() || !date || !close || i >= date->Count || i >= close->Count) return true;
      const double d = date->Values[static_cast<std::size_t>(i)];
      if (OnGPDate && std::isfinite(d) && std::fabs(d) < 2e9)
        OnGPDate(this, static_cast<int>(d), static_cast<float>(close->Values[static_cast<std::size_t>(i)]));
      return true;
    }
    default: return false;
  }
}

void TGP::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

bool TGP::event(QEvent* event) {
  // While the chart has the focus its keys are its own, even where the window has shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const bool alt = key->modifiers() & Qt::AltModifier;
    // These are the keys HandleKey consumes, Left and Right only when hints are on; accepting the
    // override delivers them as key presses.
    if ((alt && k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Up || k == Qt::Key_Down ||
        (showHint_ && (k == Qt::Key_Left || k == Qt::Key_Right))) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}
