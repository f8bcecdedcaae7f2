/*
 * Renders one chart pane into an image. Paint lays out margins and the visible bar range, finds
 * the cursor bar, collects draw entries and the series that set the scale, computes the scale,
 * then draws axes, title, last-price marker, entries, high/low labels, date axis, stored drawings
 * and cursor in that order, switching clipping between the whole image and the plot. Coordinates
 * go through X, Y and ClampToPixel, which bound pixel values. Layout, ComputeScale and
 * ChooseLabelFormat fill member state the drawing steps read, and Paint copies the layout and
 * scale back into the pane.
 */
#include "chart/UPanePainter.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "formula/FormulaCompiler.h"
#include "views/UWindowTexts.h"

namespace {

// Width in pixels of each side axis that is shown.
constexpr int kAxisWidth = 55;
// Height reserved at the bottom of the image for the date row.
constexpr int kDateRowHeight = 18;
// Bound for ClampToPixel, so pixel values stay well within int before the cast.
constexpr double kPixelLimit = 1000000.0;
const QColor kButtonFace(240, 240, 240);

std::string Printf(const char* format, double value) {
  char text[400];  // "%f" of the largest double takes 316 characters
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Only formats built here ("%<w>.<d>f") reach this.
std::string PrintfChecked(const std::string& format, double value) {
  // A non-finite value prints as 0.
  return Printf(format.c_str(), std::isfinite(value) ? value : 0.0);
}

QString Q(const std::string& gbk) { return GbkToQString(gbk); }

// Largest and smallest over a window, exact comparisons.
bool IsEmpty(double value) { return value == kEmptyValue || !std::isfinite(value); }

// A series value as a whole number within bounds (dates, times); NaN counts as the lower bound.
long long ClampWhole(double value, long long low, long long high) {
  // The negated comparison also catches NaN, which fails every comparison. Example: 1234.9 within
  // 0 and 99991231 gives 1234.
  if (!(value >= static_cast<double>(low))) return low;
  if (value >= static_cast<double>(high)) return high;
  return static_cast<long long>(value);
}


}  // namespace

// NaN maps to 0; infinities and huge values are clamped to the pixel limit before the cast.
int ClampToPixel(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -kPixelLimit, kPixelLimit));
}

// Parses "kind=args::attributes": the kind is trimmed and lower-cased, text after "::" goes to
// Attributes, and the rest is split on commas. Example: "SYLINE=ma5::color" gives kind "syline",
// argument "ma5" and attributes "color". Text without "=" yields only a kind.
TDrawEntry TDrawEntry::Parse(const std::string& text) {
  TDrawEntry entry;
  const std::size_t equals = text.find('=');
  entry.Kind = AsciiLowerCase(Trim(text.substr(0, equals)));
  if (equals == std::string::npos) return entry;
  std::string rest = text.substr(equals + 1);
  const std::size_t attributes = rest.find("::");
  if (attributes != std::string::npos) {
    entry.Attributes = rest.substr(attributes + 2);
    rest.erase(attributes);
  }
  entry.Args = TFormulaCompiler::SplitFields(rest, ',');
  return entry;
}

TPanePainter::TPanePainter(TChartPane& pane, QImage& image)
    : pane_(pane), gs_(pane.Formula()), set_(pane.Settings), image_(image) {}

// ---------------------------------------------------------------- geometry

int TPanePainter::X(int bar) const { return ClampToPixel(barWidth_ * (bar - first_)) + leftAxis_; }
// Centre of the bar's whole slot; BodyCentre uses the narrower body width instead.
int TPanePainter::Centre(int bar) const { return X(bar) + ClampToPixel(barWidth_ / 2); }
int TPanePainter::BodyCentre(int bar) const { return X(bar) + bodyWidth_ / 2; }

// Screen y grows downward, so a value rises from plotBottom_ by k_ pixels per unit above bottom_.
int TPanePainter::Y(double value) const {
  return plotBottom_ - ClampToPixel((value - bottom_) * k_);
}

// Inverse of Y, measured from the top: plotTop_ maps to top_; a zero scale returns bottom_.
double TPanePainter::ValueAt(int y) const {
  if (k_ == 0.0) return bottom_;
  return top_ - (y - plotTop_) / k_;
}

// Sets the plot rectangle from the margins and axes, then the bar width and the visible range
// first_ to last_.
void TPanePainter::Layout(int firstBar, double barWidth) {
  width_ = image_.width();
  height_ = image_.height();
  p_.setFont(set_.Font);
  // th_ is a text row height with two pixels of padding; half of it is the margin where the title
  // or date row is hidden.
  th_ = QFontMetrics(set_.Font).height() + 2;
  topMargin_ = set_.ShowTitle ? th_ : th_ / 2;
  bottomMargin_ = set_.ShowDateAxis ? kDateRowHeight : th_ / 2;
  leftAxis_ = set_.ShowLeftAxis ? kAxisWidth : 0;
  rightAxis_ = set_.ShowRightAxis ? kAxisWidth : 0;
  plotLeft_ = leftAxis_;
  plotRight_ = std::max(plotLeft_, width_ - rightAxis_);
  plotTop_ = topMargin_;
  plotBottom_ = std::max(plotTop_, height_ - bottomMargin_);
  barCount_ = gs_.BarCount();
  const int plotWidth = plotRight_ - plotLeft_;
  int visible = 0;
  // Intraday panes always start at bar 0 and spread either all bars or a fixed 240 slots across
  // the plot width.
  if (set_.Intraday) {
    first_ = 0;
    const int barSlots = set_.FitAllBars ? std::max(barCount_, 1) : 240;
    barWidth_ = static_cast<double>(plotWidth) / barSlots;
    visible = set_.FitAllBars ? barCount_ : 240;
  } else {
    // A non-finite or non-positive bar width falls back to one pixel per bar.
    barWidth_ = std::isfinite(barWidth) && barWidth > 0.0 ? barWidth : 1.0;
    visible = ClampToPixel(plotWidth / barWidth_);
    first_ = std::max(firstBar, 0);
    // A first bar beyond the data shows the newest bars.
    if (first_ >= barCount_) first_ = std::max(0, barCount_ - visible);
  }
  if (barWidth_ <= 0.0) barWidth_ = 1.0;
  // last_ is first_ plus the visible count, capped at the bar count, minus one, summed in 64 bits.
  // Example: first 100, 50 visible and 120 bars give 119. With no bars last_ is -1, so every loop
  // from first_ to last_ is empty.
  last_ = static_cast<int>(std::min<long long>(static_cast<long long>(first_) + visible, barCount_)) - 1;
  // Bodies leave a one-pixel gap above 2 pixels per bar and two pixels above 8. Example: a width
  // of 10 gives a body of 8.
  double body = barWidth_;
  if (barWidth_ > 2) body -= 1;
  if (barWidth_ > 8) body -= 1;
  bodyWidth_ = std::max(1, ClampToPixel(body));
  // Without this only the axis area and the title text are drawn: the image is too short or there
  // are no bars.
  drawAll_ = height_ >= topMargin_ + bottomMargin_ + 5 && barCount_ > 0;
}

// With kKeyboardCursorRow the column is a bar index and x is derived from it; otherwise the column
// is a pixel x and the bar is derived from it.
void TPanePainter::FindCursorBar(int cursorRow, int cursorColumn) {
  cursorBar_ = -1;
  cursorX_ = -1;
  if (barCount_ == 0) return;
  if (cursorRow == kKeyboardCursorRow) {
    cursorBar_ = cursorColumn;
    if (set_.Intraday) {
      cursorX_ = X(cursorColumn);
    } else {
      // The keyboard cursor's x is clamped to the visible bars and sits at the slot centre, one
      // pixel left for wide bars; cursorBar_ keeps the unclamped column.
      const int bar = std::clamp(cursorColumn, first_, std::max(first_, last_));
      cursorX_ = X(bar) + ClampToPixel(barWidth_ / 2) - (barWidth_ > 8 ? 1 : 0);
    }
    return;
  }
  cursorX_ = cursorColumn;
  // Example: x 155 with a 55-pixel left axis, bar width 5 and first_ 300 gives bar 320, then
  // capped at the last bar.
  int bar = ClampToPixel((cursorColumn - leftAxis_) / barWidth_) + (set_.Intraday ? 0 : first_);
  bar = std::max(bar, set_.Intraday ? 0 : first_);
  cursorBar_ = std::min(bar, barCount_ - 1);
}

bool TPanePainter::PriceBarsDrawn() const {
  // DrawK 1 forces price bars, and -1 leaves them to a main pane that is not intraday; any other
  // value hides them.
  return gs_.DrawK == 1 || (gs_.DrawK == -1 && set_.MainPane && !set_.Intraday);
}

// A name resolves first as a series, then as a scalar; an empty or unknown name leaves Valid
// false.
TPaneValues TPanePainter::Resolve(const std::string& name) {
  TPaneValues values;
  if (name.empty()) return values;
  if (const Tbian* series = gs_.ResolveSeries(name)) {
    values.Series = series;
    values.Valid = true;
  } else {
    values.Valid = gs_.ResolveScalar(name, values.Scalar);
  }
  return values;
}

// ---------------------------------------------------------------- scale

void TPanePainter::CollectScale() {
  entries_.clear();
  scaleSeries_.clear();
  stickPane_ = false;
  for (const std::string& text : gs_.DrawList) entries_.push_back(TDrawEntry::Parse(text));
  const bool priceBars = PriceBarsDrawn();
  // The price bars go first, behind every line.
  if (priceBars && gs_.FindSeries("open") && gs_.FindSeries("high") && gs_.FindSeries("low") &&
      gs_.FindSeries("close") && (entries_.empty() || entries_.front().Kind != "drawkline"))
    entries_.insert(entries_.begin(), TDrawEntry::Parse("drawkline=high,low,open,close"));

  // Adds a series to the scale only when the name resolves to one; scalars and unknown names leave
  // the scale alone.
  auto add = [this](const std::string& name) {
    if (const Tbian* series = gs_.ResolveSeries(name)) scaleSeries_.push_back(series);
  };
  for (const TDrawEntry& entry : entries_) {
    // Any entry with a "stick," attribute, or a volume stick, makes ComputeScale include zero.
    if (entry.Attributes.find("stick,") != std::string::npos || entry.Kind == "volstick")
      stickPane_ = true;
    const auto& args = entry.Args;
    auto arg = [&](std::size_t k) { return k < args.size() ? args[k] : std::string(); };
    // Which arguments set the scale depends on the kind: both ends of a stick, all four bar
    // prices, the price argument of icons, texts and ployline, and the first argument of every
    // other kind.
    if (entry.Kind == "stickline") {
      add(arg(0));
      add(arg(1));
    } else if (entry.Kind == "drawkline") {
      for (std::size_t k = 0; k < 4; ++k) add(arg(k));
    } else if (entry.Kind == "drawicon" || entry.Kind == "drawtext") {
      // An icon or text position that is neither a series nor a scalar is reported to the pane as
      // an undefined variable.
      if (const Tbian* series = gs_.ResolveSeries(arg(1))) {
        scaleSeries_.push_back(series);
      } else {
        double scalar = 0.0;
        if (!gs_.ResolveScalar(arg(1), scalar))
          pane_.ReportFault(QStringToGbk(WindowText("GP", "UndefinedVariable", "变量名: %1 没有定义!").arg(Q(arg(1)))));
      }
    } else if (entry.Kind == "ployline") {
      add(arg(1));
    } else {
      add(arg(0));
    }
  }
  // The raw price series join the scale too, even when the bar entry named other series.
  if (priceBars)
    for (const char* name : {"open", "close", "high", "low"}) add(name);
}

void TPanePainter::ComputeScale() {
  // Starts from sentinels that any real value replaces.
  double top = -10000000000.0, bottom = 10000000000.0;
  // An intraday main pane can anchor its scale on the reference value, which then always lies
  // within the scale.
  const bool fromRef = set_.Intraday && set_.UseRefValue && set_.MainPane && gs_.RefValue != kEmptyValue;
  if (fromRef) top = bottom = gs_.RefValue;
  bool any = fromRef;
  for (const Tbian* series : scaleSeries_) {
    const int end = std::min(last_, series->Count - 1);
    for (int i = std::max(first_, 0); i <= end; ++i) {
      const double v = series->Values[static_cast<std::size_t>(i)];
      if (IsEmpty(v)) continue;
      top = std::max(top, v);
      bottom = std::min(bottom, v);
      any = true;
    }
  }
  if (!any) top = bottom = 0.0;  // nothing to show: as an all-zero pane
  // Stick panes include zero so every stick grows from a visible baseline.
  if (stickPane_ && bottom > 0) bottom = 0;
  // Half a percent of padding below on intraday main panes, and above on every pane. Example: 100
  // to 200 becomes 99.5 to 201 on an intraday main pane.
  if (set_.MainPane && set_.Intraday) bottom *= 0.995;
  top *= 1.005;
  // Values that truncate to zero at four decimals snap: top to 0 and bottom to -0.001, so a pane
  // near zero still has a span.
  if (std::trunc(top * 10000) == 0) top = 0;
  if (std::trunc(bottom * 10000) == 0) bottom = -0.001;
  // A flat negative pane would otherwise scale upside down.
  if (!(top > bottom)) top = bottom + std::max(0.001, std::fabs(bottom) * 0.01);
  top_ = top;
  bottom_ = bottom;
  const int h = plotBottom_ - plotTop_;
  // k_ is pixels per unit of value; a zero plot height gives 0, and a non-finite result is
  // replaced by 0.
  k_ = h / (top - bottom);
  if (!std::isfinite(k_)) k_ = 0.0;
  ChooseLabelFormat();
}

void TPanePainter::ChooseLabelFormat() {
  // The digit count of top_ printed with no decimals chooses the format.
  const int length = static_cast<int>(Printf("%.0f", top_).size());
  divisor_ = 1.0;
  // Thirteen or more digits keep two decimals and no divisor.
  if (length >= 13) {
    labelFormat_ = "%8.2f";
    labelDecimals_ = 2;
    return;
  }
  // Eight to twelve digits are scaled down to seven by a power of ten, which DrawAxes shows.
  // Example: 123456789 has nine digits, so the divisor is 100.
  if (length > 7) divisor_ = std::pow(10.0, length - 7);
  if (length >= 6) {
    labelFormat_ = "%7.0f";
    labelDecimals_ = 0;
    return;
  }
  // Two decimals suit stock prices; currency prices and small indicator values need as many
  // as it takes for neighbouring axis labels to differ, and prices at least their product's.
  const int h = plotBottom_ - plotTop_;
  const int intervals = std::max(1, h / 35);
  const double step = (top_ - bottom_) / intervals;
  int decimals = 2;
  // Example: a span of 0.02 over 4 intervals gives a step of 0.005; -log10 is about 2.3, so 3
  // decimals, within the range 2 to 8.
  if (step > 0 && std::isfinite(step)) decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 2, 8);
  // A main pane shows at least its product's digits, capped at 8.
  if (set_.MainPane && set_.Digits > decimals) decimals = std::min(set_.Digits, 8);
  // The integer digit count becomes the field width.
  labelFormat_ = "%" + std::to_string(length) + "." + std::to_string(decimals) + "f";
  labelDecimals_ = decimals;
}

std::string TPanePainter::Label(double value) const {
  // Values below zero keep their sign: MACD, momentum and the like live on both sides of it.
  return PrintfChecked(labelFormat_, value / divisor_);
}

// ---------------------------------------------------------------- frame, axes, title

void TPanePainter::ResetPen() {
  // Every draw entry starts from a white one-pixel solid pen and no brush.
  p_.setPen(QPen(Qt::white, 1, Qt::SolidLine));
  p_.setBrush(Qt::NoBrush);
}

void TPanePainter::SetAntialiased(bool on) {
  // The pane's high-quality setting gates every antialiasing request.
  p_.setRenderHint(QPainter::Antialiasing, on && set_.HighQuality);
}

void TPanePainter::FillAxisArea() {
  // Only one axis is filled: the left one when shown, otherwise the right.
  const int x = leftAxis_ > 0 ? 0 : plotRight_;
  const int w = leftAxis_ > 0 ? leftAxis_ : rightAxis_;
  if (w <= 0) return;
  // The axis colour is the background shifted by 60 per channel, wrapping past 255.
  const QColor fill((background_.red() + 60) % 256, (background_.green() + 60) % 256,
                    (background_.blue() + 60) % 256);
  p_.fillRect(QRect(x, 0, w, height_), fill);
  p_.setPen(ColorFromTColor(set_.FrameColor));
  p_.setBrush(Qt::NoBrush);
  p_.drawRect(QRect(x, 0, w - 1, height_ - 1));
}

void TPanePainter::DrawAxes() {
  const QColor frame = ColorFromTColor(set_.FrameColor);
  p_.setPen(frame);
  p_.drawLine(plotLeft_, plotTop_, plotRight_, plotTop_);
  if (leftAxis_ > 0) p_.drawLine(plotLeft_, plotTop_, plotLeft_, height_);
  p_.drawLine(plotRight_, plotTop_, plotRight_, height_);
  const int h = plotBottom_ - plotTop_;
  // About one label per 35 pixels; a shorter plot uses one per text row, at most 8. The count is
  // never zero, so the divisions below always have a divisor.
  int intervals = h / 35;
  if (intervals == 0) intervals = std::min(8, h / (th_ + 6) + 1);
  QFont labelFont(QStringLiteral("Tahoma"));
  labelFont.setPointSize(8);
  p_.setFont(labelFont);
  const int labelHeight = QFontMetrics(labelFont).height();
  // The last-price box beside the axis is drawn later; labels under it would be unreadable.
  QRect leftMarker, rightMarker;
  // Works out where the close marker will go, so axis labels that would overlap it are skipped.
  if (double close = 0.0; CloseMarkerValue(close)) {
    const QString text = QString::fromStdString(Trim(Label(close)));
    if (leftAxis_ > 0) leftMarker = ValueBoxRect(leftAxis_ - 1, Y(close), text, true, true);
    if (rightAxis_ > 0) rightMarker = ValueBoxRect(plotRight_ + 1, Y(close), text, false, true);
  }
  for (int j = 0; j <= intervals; ++j) {
    // Evenly spaced from plotTop_ to plotBottom_ inclusive, giving intervals + 1 labels.
    const int y = plotTop_ + h * j / intervals;
    p_.setPen(frame);
    p_.drawLine(plotRight_, y, plotRight_ + 8, y);
    // Four minor ticks between each pair of major ticks on the right edge.
    if (j < intervals)
      for (int m = 1; m < 5; ++m) {
        const int ym = y + h * m / (intervals * 5);
        p_.drawLine(plotRight_, ym, plotRight_ + 4, ym);
      }
    const double value = top_ - (top_ - bottom_) * j / intervals;
    const QString text = QString::fromStdString(Label(value));
    // Labels are centred six pixels above their tick and kept inside the image.
    const int textTop = std::clamp(y - 6 - labelHeight / 2, 0, std::max(0, height_ - labelHeight));
    p_.setPen(kButtonFace);
    const auto put = [&](const QRect& box, int flags, const QRect& marker) {
      if (box.intersects(marker)) return;
      p_.drawText(box, flags, text);
      // Each drawn label is recorded in the pane's coordinates with its trimmed text.
      pane_.axisLabels_.push_back({box.translated(pane_.Origin), text.trimmed()});
    };
    if (leftAxis_ > 0)
      put(QRect(0, textTop, leftAxis_ - 2, labelHeight), Qt::AlignRight | Qt::AlignVCenter, leftMarker);
    if (rightAxis_ > 0)
      put(QRect(plotRight_ + 6, textTop, rightAxis_ - 6, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, rightMarker);
  }
  // When ChooseLabelFormat scaled the labels, the factor appears in a red box at the bottom of the
  // left axis, counted in ten-thousands from 10000 up.
  if (divisor_ > 1 && leftAxis_ > 0) {
    const long long divisor = static_cast<long long>(divisor_);
    const QString text = divisor > 9999 ? WindowText("GP", "AxisTenThousands", "×%1万").arg(divisor / 10000)
                                        : QStringLiteral("×%1").arg(divisor);
    const QRect box(1, height_ - labelHeight - 2, leftAxis_ - 3, labelHeight);
    p_.fillRect(box, Qt::red);
    p_.setPen(Qt::white);
    p_.drawText(box, Qt::AlignCenter, text);
  }
  // Restores the pane font that the label font replaced.
  p_.setFont(set_.Font);
}

// The title is the name or else the symbol, then the period with a suffix for adjustment modes 1
// and 2, then the upper-cased technical name padded with spaces.
std::string PaneTitle(const TGS& gs, const TPaneSettings& settings) {
  std::string title = gs.Name.empty() ? gs.Symbol : gs.Name;
  if (!settings.Intraday && !gs.PeriodName.empty()) {
    title += "(" + gs.PeriodName;
    if (settings.AdjustMode == 1) title += QStringToGbk(WindowText("GP", "AdjustedBack", ".后复权"));
    if (settings.AdjustMode == 2) title += QStringToGbk(WindowText("GP", "AdjustedForward", ".前复权"));
    title += ")";
  }
  if (!gs.TechName.empty()) title += " " + UpperCase(gs.TechName) + " ";
  return title;
}

// Aims for three significant digits, never fewer decimals than the axis and at most 8 unless the
// axis has more. Example: 0.0123 gives floor(log10) -2 and wants 4 decimals; 1234.5 wants -1, so
// it keeps 2 axis decimals as 1234.50.
std::string TitleValueText(double value, int axisDecimals) {
  if (!std::isfinite(value)) value = 0.0;
  int decimals = axisDecimals;
  const double magnitude = std::fabs(value);
  if (magnitude > 0.0) {
    const int wanted = 2 - static_cast<int>(std::floor(std::log10(magnitude)));
    decimals = std::clamp(wanted, axisDecimals, std::max(axisDecimals, 8));
  }
  return Printf(("%." + std::to_string(decimals) + "f").c_str(), value);
}

void TPanePainter::DrawTitle() {
  const std::string title = PaneTitle(gs_, set_);
  if (!set_.ShowTitle) return;
  const QFontMetrics metrics(set_.Font);
  int x = leftAxis_ + 2;
  const QString text = Q(title);
  const QRect box(x, 2, metrics.horizontalAdvance(text), metrics.height());
  if (set_.TitleHighlight) p_.fillRect(box, ColorFromTColor(0x800040));
  // The title text uses the background's inverse colour.
  p_.setPen(QColor(255 - background_.red(), 255 - background_.green(), 255 - background_.blue()));
  p_.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
  x += box.width();
  // Line values are shown only when the pane has data.
  if (!drawAll_) return;
  const bool atCursor = set_.ShowCursor && cursorBar_ >= 0 && cursorBar_ <= last_;
  // Values are read at the cursor bar while it is visible, else at the last visible bar.
  const int bar = atCursor ? cursorBar_ : last_;
  for (const TDrawEntry& entry : entries_) {
    // Each syline entry adds a "NAME:value" part in its line colour.
    if (entry.Kind != "syline" || entry.Args.empty()) continue;
    const TLineStyle style = gs_.LineStyleOf(entry.Attributes);
    const TPaneValues values = Resolve(entry.Args[0]);
    // An unresolved name keeps its label with no value.
    const std::string valueText = values.Valid ? TitleValueText(values.At(bar), labelDecimals_) : "";
    const QString part = Q(UpperCase(entry.Args[0]) + ":" + Trim(valueText));
    x += 3;
    p_.setPen(ColorFromTColor(style.Color));
    const int w = metrics.horizontalAdvance(part);
    p_.drawText(QRect(x, 2, w, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, part);
    x += w;
  }
}

QRect TPanePainter::ValueBoxRect(int x, int y, const QString& text, bool alignRight, bool keepInPlot) const {
  const QFontMetrics metrics(set_.Font);
  const int w = metrics.horizontalAdvance(text) + 4, h = metrics.height() + 2;
  int top = y - h / 2;
  // keepInPlot holds the box within the plot rows; otherwise it only stays seven pixels below the
  // image top and above the bottom.
  if (keepInPlot) top = std::clamp(top, plotTop_, std::max(plotTop_, plotBottom_ - h));
  else top = std::clamp(top, 7, std::max(7, height_ - h));
  // With alignRight, x is the box's right edge.
  return QRect(alignRight ? x - w : x, top, w, h);
}

QRect TPanePainter::ValueBox(int x, int y, const QString& text, bool alignRight, const QColor& fill,
                             const QColor& outline, const QColor& textColor, bool keepInPlot) {
  const QRect box = ValueBoxRect(x, y, text, alignRight, keepInPlot);
  p_.fillRect(box, fill);
  p_.setPen(outline);
  p_.setBrush(Qt::NoBrush);
  p_.drawRect(box.adjusted(0, 0, -1, -1));
  p_.setPen(textColor);
  p_.drawText(box, Qt::AlignCenter, text);
  return box;
}

bool TPanePainter::CloseMarkerValue(double& value) const {
  const Tbian* close = gs_.FindSeries("close");
  // Only the main pane has a marker, and only while the last visible close lies within the scale.
  if (!set_.MainPane || !close || last_ < 0 || last_ >= close->Count) return false;
  value = close->Values[static_cast<std::size_t>(last_)];
  return value >= bottom_ && value <= top_;
}

void TPanePainter::DrawCloseMarker() {
  double value = 0.0;
  if (!CloseMarkerValue(value)) return;
  const int y = Y(value);
  p_.setPen(ColorFromTColor(0xFF0000));
  p_.drawLine(plotLeft_, y, plotRight_, y);
  const QString text = QString::fromStdString(Trim(Label(value)));
  if (leftAxis_ > 0) ValueBox(leftAxis_ - 1, y, text, true, Qt::white, kButtonFace, Qt::black, true);
  if (rightAxis_ > 0) pane_.closeMarker_ = ValueBox(plotRight_ + 1, y, text, false, Qt::white, kButtonFace, Qt::black, true);
}

// ---------------------------------------------------------------- the paint

void TPanePainter::Paint(int firstBar, int cursorRow, int cursorColumn, double barWidth) {
  // A null image draws nothing and leaves the pane's stored state as it was.
  if (image_.isNull()) return;
  background_ = ColorFromTColor(set_.Background);
  // Outputs of a paint are reset before the drawing steps refill them.
  pane_.cursorValue_ = kEmptyValue;
  pane_.axisLabels_.clear();
  pane_.closeMarker_ = QRect();
  p_.begin(&image_);
  Layout(firstBar, barWidth);
  FindCursorBar(cursorRow, cursorColumn);
  CollectScale();
  if (drawAll_) ComputeScale();
  FillAxisArea();
  // Intraday panes get no value axis labels.
  if (drawAll_ && !set_.Intraday) DrawAxes();
  // Title and marker may use the whole image; entries are later clipped to the plot, one pixel
  // wider and taller so lines on its right and bottom edges show.
  p_.setClipRect(QRect(0, 0, width_, height_));
  DrawTitle();
  if (drawAll_) {
    DrawCloseMarker();
    p_.setClipRect(QRect(plotLeft_, plotTop_, plotRight_ - plotLeft_ + 1, plotBottom_ - plotTop_ + 1));
    DrawEntries();
    if (!set_.Intraday && set_.ShowHighLow && PriceBarsDrawn()) DrawHighLowLabels();
    // The date row lies below the plot, so clipping is off while it is drawn.
    p_.setClipping(false);
    if (!set_.Intraday && set_.ShowDateAxis) DrawDateAxis();
    p_.setClipRect(QRect(plotLeft_, plotTop_, plotRight_ - plotLeft_ + 1, plotBottom_ - plotTop_ + 1));
    DrawStoredDrawings();
    p_.setClipping(false);
    // The keyboard cursor is drawn even when the cursor setting is off.
    if (set_.ShowCursor || cursorRow == kKeyboardCursorRow) DrawCursor(cursorRow, cursorColumn);
  }
  p_.end();

  // The pane keeps this paint's layout and visible range.
  pane_.plot_ = QRect(plotLeft_, plotTop_, plotRight_ - plotLeft_, plotBottom_ - plotTop_);
  pane_.barWidth_ = barWidth_;
  pane_.firstBar_ = first_;
  pane_.lastBar_ = last_;
  pane_.cursorBar_ = cursorBar_;
  // Clamped before the float cast so huge doubles do not turn into infinity.
  pane_.scaleTop_ = static_cast<float>(std::clamp(top_, -3.0e38, 3.0e38));
  pane_.scaleBottom_ = static_cast<float>(std::clamp(bottom_, -3.0e38, 3.0e38));
}

// ---------------------------------------------------------------- drawing-list entries

QColor TPanePainter::ArgColor(const TDrawEntry& entry, std::size_t index) const {
  // A missing or empty colour argument draws white.
  if (index >= entry.Args.size() || entry.Args[index].empty()) return Qt::white;
  return ColorFromTColor(gs_.ColorOf(entry.Args[index]));
}

void TPanePainter::DrawEntries() {
  // Close circles replace candles when price bars are wanted but open, high or low is missing,
  // provided bars are wider than a pixel.
  if (!PriceBarsDrawn() || !(gs_.FindSeries("open") && gs_.FindSeries("high") && gs_.FindSeries("low"))) {
    if (PriceBarsDrawn() && gs_.FindSeries("close") && barWidth_ > 1) DrawCloseCircles();
  }
  for (const TDrawEntry& entry : entries_) {
    ResetPen();
    DrawEntry(entry);
  }
  SetAntialiased(false);
}

void TPanePainter::DrawEntry(const TDrawEntry& entry) {
  const std::string& kind = entry.Kind;
  // Unknown kinds are ignored.
  if (kind == "syline") DrawLine(entry);
  else if (kind == "drawkline") DrawKLine(entry);
  else if (kind == "stickline") DrawStickLine(entry);
  else if (kind == "colorstick") DrawColorStick(entry);
  else if (kind == "volstick") DrawVolStick(entry);
  else if (kind == "partline") DrawPartLine(entry);
  else if (kind == "ployline") DrawPloyLine(entry);
  else if (kind == "drawicon") DrawIcons(entry);
  else if (kind == "drawtext") DrawTexts(entry);
  else if (kind == "twr") DrawTwr(entry);
  else if (kind == "btx") DrawBtx(entry);
}

void TPanePainter::DrawLine(const TDrawEntry& entry) {
  if (entry.Args.empty()) return;
  const TLineStyle style = gs_.LineStyleOf(entry.Attributes);
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine};
  // The pen style indexes a five-entry table, so style.Pen has to be 0 to 4.
  QPen pen(ColorFromTColor(style.Color), style.Width, kStyles[static_cast<int>(style.Pen)]);
  // A one-pixel line takes the raster engine's fast path.
  pen.setCosmetic(style.Width <= 1);
  p_.setPen(pen);
  const TPaneValues values = Resolve(entry.Args[0]);
  if (!values.Valid) return;
  // A scalar draws one horizontal line across the plot.
  if (!values.Series) {
    const int y = Y(values.Scalar);
    p_.drawLine(plotLeft_, y, plotRight_, y);
    return;
  }
  SetAntialiased(true);
  QPolygon run;
  // Empty values break the line: each run of consecutive valid points is its own polyline, and a
  // single point draws nothing.
  auto flush = [&] {
    if (run.size() > 1) p_.drawPolyline(run);
    run.clear();
  };
  for (int i = first_; i <= last_; ++i) {
    const double v = values.At(i);
    if (IsEmpty(v)) {
      flush();
      continue;
    }
    run << QPoint(Centre(i), Y(v));
  }
  flush();
  SetAntialiased(false);
}

void TPanePainter::Box(int x, int y1, int y2, int width, const QColor& color) {
  int top = std::min(y1, y2), bottom = std::max(y1, y2);
  // A zero-height box becomes two pixels tall so it stays visible.
  if (bottom == top) bottom = top + 2;
  const QRect box(x, top, std::max(width, 1), bottom - top);
  // 3D boxes shade from the colour to black across their width and mark their bottom edge.
  if (set_.Bars3D && width > 1) {
    QLinearGradient gradient(box.left(), 0, box.right() + 1, 0);
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, Qt::black);
    p_.fillRect(box, gradient);
    p_.setPen(color);
    p_.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
  } else {
    p_.fillRect(box, color);
  }
}

void TPanePainter::DrawKLine(const TDrawEntry& entry) {
  if (entry.Args.size() < 4) return;
  const TPaneValues high = Resolve(entry.Args[0]), low = Resolve(entry.Args[1]),
                    open = Resolve(entry.Args[2]), close = Resolve(entry.Args[3]);
  if (!high.Valid || !low.Valid || !open.Valid || !close.Valid) return;
  const QColor rising = ColorFromTColor(0x0000FF), falling = ColorFromTColor(0x00C900);
  const QColor cyan = ColorFromTColor(0xFFFF00);
  double highest = -1e308, lowest = 1e308;
  int highestBar = -1, lowestBar = -1;
  // Collected per colour and drawn in a few calls: a pane holds up to thousands of bars.
  QVector<QLine> lines[2];  // rising, falling
  QVector<QRect> bodies[2];
  const bool gradient = set_.Bars3D && bodyWidth_ >= 2;
  for (int i = first_; i <= last_; ++i) {
    const double h = high.At(i), l = low.At(i), o = open.At(i), c = close.At(i);
    // A bar with any empty price is skipped and does not count toward the extremes.
    if (IsEmpty(h) || IsEmpty(l) || IsEmpty(o) || IsEmpty(c)) continue;
    if (h > highest) highest = h, highestBar = i;
    if (l < lowest) lowest = l, lowestBar = i;
    // Close above open counts as rising; equal or lower counts as falling.
    const int side = c > o ? 0 : 1;
    const int x = X(i), centre = BodyCentre(i);
    if (set_.AmericanBars) {
      // American bars: a vertical high-low line, a left tick at the open and a right tick at the
      // close.
      lines[side] << QLine(centre, Y(h), centre, Y(l)) << QLine(x, Y(o), centre, Y(o))
                  << QLine(centre, Y(c), x + bodyWidth_, Y(c));
      continue;
    }
    // The higher of open and close maps to the smaller y, the body's top; wicks run from the high
    // to the top and from the bottom to the low.
    const int yTop = Y(std::max(o, c)), yBottom = Y(std::min(o, c));
    lines[side] << QLine(centre, Y(h), centre, yTop) << QLine(centre, yBottom, centre, Y(l));
    // A body is at least one pixel tall.
    bodies[side] << QRect(x, yTop, bodyWidth_, std::max(1, yBottom - yTop));
  }
  for (int side = 0; side < 2; ++side) {
    const QColor color = set_.AmericanBars ? ColorFromTColor(side == 0 ? 0xFF0000 : 0x804000)
                                           : side == 0 ? rising : falling;
    p_.setPen(color);
    p_.drawLines(lines[side]);
    if (gradient) {
      for (const QRect& body : bodies[side]) {
        QLinearGradient fill(body.left(), 0, body.right() + 1, 0);
        fill.setColorAt(0, side == 0 ? rising : cyan);
        fill.setColorAt(1, Qt::black);
        p_.fillRect(body, fill);
      }
    } else if (side == 0) {
      // Rising bodies are hollow: the background inside a red outline.
      p_.setBrush(background_);
      QVector<QRect> outlines;
      outlines.reserve(bodies[0].size());
      // Outlines are shrunk by a pixel because a pen-drawn rectangle covers one pixel more than
      // its size.
      for (const QRect& body : bodies[0]) outlines << body.adjusted(0, 0, -1, -1);
      p_.drawRects(outlines);
      p_.setBrush(Qt::NoBrush);
    } else {
      p_.setPen(Qt::NoPen);
      p_.setBrush(color);
      p_.drawRects(bodies[1]);
      p_.setBrush(Qt::NoBrush);
    }
  }
  // The extremes of the visible bars.
  p_.setPen(cyan);
  if (highestBar >= 0) {
    const QPoint from(BodyCentre(highestBar), Y(highest));
    const QPoint bend = from + QPoint(15, 20), end = bend + QPoint(45, 0);
    p_.drawLine(from, bend);
    p_.drawLine(bend, end);
    p_.drawText(end + QPoint(2, 4), QString::fromStdString(Trim(Label(highest))));
  }
  if (lowestBar >= 0) {
    const QPoint from(BodyCentre(lowestBar), Y(lowest));
    p_.drawLine(from, from + QPoint(60, 0));
    p_.drawText(from + QPoint(2, -2), QString::fromStdString(Trim(Label(lowest))));
  }
}

void TPanePainter::DrawStickLine(const TDrawEntry& entry) {
  if (entry.Args.size() < 2) return;
  const TPaneValues a = Resolve(entry.Args[0]), b = Resolve(entry.Args[1]);
  if (!a.Valid || !b.Valid) return;
  QVector<QLine> lines[2];  // rising, falling
  for (int i = first_; i <= last_; ++i) {
    const double va = a.At(i), vb = b.At(i);
    if (IsEmpty(va) || IsEmpty(vb)) continue;
    // Sticks where the first value is above the second take colour argument 2, the rest argument
    // 3.
    lines[va > vb ? 0 : 1] << QLine(BodyCentre(i), Y(va), BodyCentre(i), Y(vb));
  }
  for (int side = 0; side < 2; ++side) {
    p_.setPen(ArgColor(entry, 2 + static_cast<std::size_t>(side)));
    p_.drawLines(lines[side]);
  }
}

void TPanePainter::DrawColorStick(const TDrawEntry& entry) {
  if (entry.Args.empty()) return;
  const TPaneValues x = Resolve(entry.Args[0]);
  const QColor positive = ArgColor(entry, 1), negative = ArgColor(entry, 2);
  // Sticks grow from the zero line, which is drawn even when the value does not resolve.
  const int zero = Y(0.0);
  p_.setPen(Qt::white);
  p_.drawLine(plotLeft_, zero, plotRight_, zero);
  if (!x.Valid) return;
  QVector<QLine> sticks[2];  // positive, negative
  for (int i = first_; i <= last_; ++i) {
    const double v = x.At(i);
    if (IsEmpty(v)) continue;
    // 3D mode fills boxes as it goes; otherwise lines are collected and drawn per sign.
    if (set_.Bars3D)
      Box(X(i), zero, Y(v), bodyWidth_, v > 0 ? positive : negative);
    else
      sticks[v > 0 ? 0 : 1] << QLine(BodyCentre(i), zero, BodyCentre(i), Y(v));
  }
  p_.setPen(positive);
  p_.drawLines(sticks[0]);
  p_.setPen(negative);
  p_.drawLines(sticks[1]);
}

void TPanePainter::DrawVolStick(const TDrawEntry& entry) {
  if (entry.Args.size() < 3) return;
  const TPaneValues volume = Resolve(entry.Args[0]), open = Resolve(entry.Args[1]),
                    close = Resolve(entry.Args[2]);
  if (!volume.Valid || !open.Valid || !close.Valid) return;
  const QColor rising = ArgColor(entry, 3), falling = ArgColor(entry, 4);
  for (int i = first_; i <= last_; ++i) {
    const double v = volume.At(i);
    if (IsEmpty(v)) continue;
    // Rising when the close is above the open at the same bar.
    const bool up = close.At(i) > open.At(i);
    const QColor color = up ? rising : falling;
    const int y = Y(v);
    // Bars under a pixel and intraday sub panes draw single lines; otherwise 3D boxes, hollow
    // rising bars or filled falling ones.
    if ((set_.Intraday && !set_.MainPane) || barWidth_ < 1) {
      p_.setPen(color);
      p_.drawLine(BodyCentre(i), plotBottom_, BodyCentre(i), y);
    } else if (set_.Bars3D) {
      Box(X(i), plotBottom_, y, bodyWidth_, color);
    } else if (up) {
      p_.setPen(color);
      // The outline is one pixel narrower because the pen adds a pixel on the right.
      p_.drawRect(QRect(X(i), std::min(y, plotBottom_), bodyWidth_ - 1, std::abs(plotBottom_ - y)));
    } else {
      p_.fillRect(QRect(X(i), std::min(y, plotBottom_), bodyWidth_, std::max(1, std::abs(plotBottom_ - y))), color);
    }
  }
}

void TPanePainter::DrawPartLine(const TDrawEntry& entry) {
  if (entry.Args.empty()) return;
  const TPaneValues x = Resolve(entry.Args[0]);
  if (!x.Valid) return;
  const QColor rising = ArgColor(entry, 1), falling = ArgColor(entry, 2);
  SetAntialiased(true);
  // Starts one bar in so each segment has a previous value, reaching back before the first visible
  // bar; each segment's colour says whether it rises.
  for (int i = std::max(first_ + 1, 1); i <= last_; ++i) {
    const double a = x.At(i - 1), b = x.At(i);
    if (IsEmpty(a) || IsEmpty(b)) continue;
    p_.setPen(b > a ? rising : falling);
    p_.drawLine(Centre(i - 1), Y(a), Centre(i), Y(b));
  }
  SetAntialiased(false);
}

void TPanePainter::DrawPloyLine(const TDrawEntry& entry) {
  if (entry.Args.size() < 2) return;
  const TPaneValues condition = Resolve(entry.Args[0]), price = Resolve(entry.Args[1]);
  if (!condition.Valid || !price.Valid) return;
  int start = -1;
  // Looks back from first_ for the latest bar with a true condition and a price, so the line can
  // enter the view from off screen.
  for (int i = std::min(first_, barCount_ - 1); i >= 0; --i)
    if (condition.At(i) != 0 && !IsEmpty(price.At(i))) {
      start = i;
      break;
    }
  p_.setPen(Qt::white);
  SetAntialiased(true);
  QPolygon line;
  if (start >= 0) line << QPoint(Centre(start), Y(price.At(start)));
  // Every visible bar that meets the condition adds a point, skipping the start point already
  // added.
  for (int i = first_; i <= last_; ++i)
    if (i != start && condition.At(i) != 0 && !IsEmpty(price.At(i))) line << QPoint(Centre(i), Y(price.At(i)));
  if (line.size() > 1) p_.drawPolyline(line);
  SetAntialiased(false);
}

// Icons "IC1" to "IC21": arrows, dots and marks in a few colours, drawn once.
static QImage IconImage(int number) {
  // Numbers outside 1 to 21 give a null image, which DrawIcons treats as nothing to draw.
  if (number < 1 || number > 21) return {};
  // Each icon is drawn once into a static cache; slot 0 is unused.
  static QImage cache[22];
  QImage& icon = cache[number];
  if (!icon.isNull()) return icon;
  icon = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  static const QColor kColors[] = {Qt::red, QColor(0, 170, 0), Qt::yellow, Qt::cyan, Qt::magenta,
                                   QColor(255, 128, 0), Qt::white};
  // Colour cycles every 7 numbers and the shape changes every 7: 1 to 7 up arrows, 8 to 14 down
  // arrows, 15 to 21 dots. Example: 9 is a down arrow in the second colour.
  const QColor color = kColors[(number - 1) % 7];
  p.setPen(QPen(color.darker(150), 1));
  p.setBrush(color);
  switch ((number - 1) / 7) {
    case 0:  // up arrow
      p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 9), QPoint(11, 9), QPoint(11, 15),
                              QPoint(5, 15), QPoint(5, 9), QPoint(1, 9)}));
      break;
    case 1:  // down arrow
      p.drawPolygon(QPolygon({QPoint(8, 15), QPoint(15, 7), QPoint(11, 7), QPoint(11, 1),
                              QPoint(5, 1), QPoint(5, 7), QPoint(1, 7)}));
      break;
    default:  // dot
      p.drawEllipse(QRect(2, 2, 12, 12));
      break;
  }
  return icon;
}

void TPanePainter::DrawIcons(const TDrawEntry& entry) {
  if (entry.Args.size() < 3) return;
  const TPaneValues condition = Resolve(entry.Args[0]), price = Resolve(entry.Args[1]);
  double number = 0.0;
  if (!condition.Valid || !price.Valid || !gs_.ResolveScalar(entry.Args[2], number)) return;
  // The icon number may be any scalar; it is clamped and truncated to an int.
  const QImage icon = IconImage(std::isfinite(number) ? ClampToPixel(number) : 0);
  if (icon.isNull()) return;
  for (int i = first_; i <= last_; ++i)
    if (condition.At(i) == 1 && !IsEmpty(price.At(i))) p_.drawImage(QPoint(X(i), Y(price.At(i))), icon);
}

void TPanePainter::DrawTexts(const TDrawEntry& entry) {
  if (entry.Args.size() < 3) return;
  const TPaneValues condition = Resolve(entry.Args[0]), price = Resolve(entry.Args[1]);
  if (!condition.Valid || !price.Valid) return;
  // The third argument is the literal text, not a name to resolve.
  const QString text = Q(entry.Args[2]);
  // The text keeps the font colour of the entry before.
  for (int i = first_; i <= last_; ++i)
    if (condition.At(i) == 1 && !IsEmpty(price.At(i))) p_.drawText(QPoint(X(i), Y(price.At(i))), text);
}

void TPanePainter::DrawTwr(const TDrawEntry& entry) {
  if (entry.Args.empty()) return;
  const TPaneValues x = Resolve(entry.Args[0]);
  if (!x.Valid) return;
  const QColor red = ColorFromTColor(0x0000FF), green = ColorFromTColor(0x00FF00);
  // Each bar draws a box from the previous value to the current one; from three bars after first_
  // on, a peak or trough at the previous bar adds a box from it to the larger of its neighbours.
  for (int i = first_ + 1; i <= last_; ++i) {
    const double a0 = x.At(i), a1 = x.At(i - 1);
    Box(X(i), Y(a1), Y(a0), bodyWidth_, a0 >= a1 ? red : green);
    if (i < first_ + 3 || i < 2) continue;
    const double a2 = x.At(i - 2);
    if (a1 >= a2 && a1 > a0) Box(X(i), Y(a1), Y(std::max(a0, a2)), bodyWidth_, red);
    else if (a1 < a2 && a1 <= a0) Box(X(i), Y(a1), Y(std::max(a0, a2)), bodyWidth_, green);
  }
}

void TPanePainter::DrawBtx(const TDrawEntry& entry) {
  if (entry.Args.empty()) return;
  const TPaneValues x = Resolve(entry.Args[0]);
  if (!x.Valid) return;
  // Needs four earlier bars, so it starts at bar 4 or first_; M and m are the largest and smallest
  // of the last four values, and each test adds one coloured box.
  for (int i = std::max(first_, 4); i <= last_; ++i) {
    const double a0 = x.At(i), a1 = x.At(i - 1), a2 = x.At(i - 2), a3 = x.At(i - 3), a4 = x.At(i - 4);
    const double M = std::max({a0, a1, a2, a3}), m = std::min({a0, a1, a2, a3});
    const int xi = X(i);
    if ((a0 == M && (a2 <= a1 || a3 <= a1)) || (a1 == M && (a2 == m || a3 == m) && a2 <= a0) ||
        (a2 == M && a3 == m && a1 <= a0) || (a3 == M && a1 <= a0 && a2 <= a0))
      Box(xi, Y(a1), Y(a0), bodyWidth_, ColorFromTColor(0x0221F7));
    if (a1 == M && a0 == m) Box(xi, Y(a2), Y(a0), bodyWidth_, ColorFromTColor(0x009900));
    if (a0 == M && a1 == m) Box(xi, Y(a2), Y(a0), bodyWidth_, ColorFromTColor(0xEE00EE));
    if ((a0 == m && (a1 < a2 || a1 < a3)) || (a1 == m && (a2 == m || a3 == m) && a0 < a2) ||
        (a2 == m && a3 == m && a0 < a1) || (a3 == m && a0 < a1 && a0 < a2))
      Box(xi, Y(a1), Y(a0), bodyWidth_, ColorFromTColor(0x03F163));
    if ((a1 == m && a2 <= a0) ||
        (((a2 == m && a1 <= a3) || (a3 == m && a1 <= a2)) && a2 < a4 && a1 <= a0))
      Box(xi, Y(a1), Y(a2), bodyWidth_, ColorFromTColor(0xFCFCFC));
    if ((a1 == M && a0 < a2) ||
        (((a2 == M && a3 < a1) || (a3 == M && a2 < a1)) && a4 <= a2 && a0 < a1))
      Box(xi, Y(a1), Y(a2), bodyWidth_, ColorFromTColor(0x00FFFF));
  }
}

// Circles use the body width as diameter; a close above the previous close picks the first colour.
void TPanePainter::DrawCloseCircles() {
  const Tbian* close = gs_.FindSeries("close");
  for (int i = first_; i <= last_; ++i) {
    const double c = close->Values[static_cast<std::size_t>(i)];
    if (IsEmpty(c)) continue;
    const bool up = i > 0 && c > close->Values[static_cast<std::size_t>(i - 1)];
    p_.setPen(ColorFromTColor(up ? 0x0000FF : 0xFFFF00));
    p_.setBrush(Qt::NoBrush);
    p_.drawEllipse(QRect(X(i), Y(c) - bodyWidth_ / 2, bodyWidth_, bodyWidth_));
  }
}

// ---------------------------------------------------------------- high/low labels, date axis

void TPanePainter::DrawHighLowLabels() {
  Tbian* high = gs_.FindSeries("high");
  Tbian* low = gs_.FindSeries("low");
  Tbian* close = gs_.FindSeries("close");
  // Without high or low, both fall back to close.
  if (!high || !low) high = low = close;
  if (!high || last_ < first_) return;
  const int visible = last_ - first_ + 1;
  // The comparison window reaches w bars on each side: a twentieth of the visible bars, at least
  // 10.
  const int w = std::max(10, visible / 20);
  QFont font = set_.Font;
  font.setPointSize(12);
  p_.setFont(font);
  const QFontMetrics metrics(font);
  // Reads past a series' end count as empty.
  auto value = [](const Tbian* s, int i) { return i < s->Count ? s->Values[static_cast<std::size_t>(i)] : kEmptyValue; };
  auto label = [&](int i, double v, bool isHigh) {
    const QString text = QString::fromStdString(Printf("%.2f", v));
    const QPoint point(BodyCentre(i), Y(v));
    QRect box(0, 0, metrics.horizontalAdvance(text) + 2, metrics.height());
    box.moveCenter(QPoint(point.x(), isHigh ? point.y() - box.height() / 2 - 2 : point.y() + box.height() / 2 + 2));
    const QRect plot(plotLeft_, plotTop_, plotRight_ - plotLeft_, plotBottom_ - plotTop_);
    // A label that would leave the plot moves beside the point, to the right if there is room,
    // else to the left, and is clamped vertically.
    if (!plot.contains(box)) {
      // Inside the plot, shifted sideways, with a leader line to the point.
      box.moveLeft(point.x() + (point.x() + box.width() + 8 < plotRight_ ? 8 : -8 - box.width()));
      box.moveTop(std::clamp(box.top(), plotTop_, std::max(plotTop_, plotBottom_ - box.height())));
      p_.setPen(Qt::yellow);
      p_.drawLine(point, QPoint(box.left() < point.x() ? box.right() : box.left(), box.center().y()));
    }
    p_.fillRect(box, Qt::white);
    p_.setPen(ColorFromTColor(isHigh ? 0x0080FF : 0x008000));
    p_.drawText(box, Qt::AlignCenter, text);
  };
  // A bar is labelled when its high is the largest within w bars on either side; otherwise its low
  // may be labelled when it is the smallest. Equal highs each get a label.
  for (int i = first_; i <= last_; ++i) {
    const int from = std::max(first_, i - w), to = std::min(last_, i + w);
    double largest = -1e308, smallest = 1e308;
    for (int j = from; j <= to; ++j) {
      if (!IsEmpty(value(high, j))) largest = std::max(largest, value(high, j));
      if (!IsEmpty(value(low, j))) smallest = std::min(smallest, value(low, j));
    }
    if (!IsEmpty(value(high, i)) && value(high, i) == largest) label(i, largest, true);
    else if (!IsEmpty(value(low, i)) && value(low, i) == smallest) label(i, smallest, false);
  }
  p_.setFont(set_.Font);
}

void TPanePainter::DrawDateAxis() {
  const Tbian* date = gs_.FindSeries("date");
  if (!date) return;
  const Tbian* time = gs_.FindSeries("time");
  const QColor frame = ColorFromTColor(set_.FrameColor);
  const int rowTop = height_ - kDateRowHeight;
  p_.setPen(frame);
  p_.drawLine(plotLeft_, rowTop, plotRight_, rowTop);
  QFont font = set_.Font;
  font.setPointSize(7);
  p_.setFont(font);
  const QFontMetrics metrics(font);
  int nextLabelX = plotLeft_;
  QVector<QLine> ticks;
  for (int i = first_; i <= last_; ++i) {
    // Ticks every 4 bars, longer every 8; only every eighth bar can get a label.
    if (i % 4 != 0) continue;
    const int x = BodyCentre(i);
    ticks << QLine(x, rowTop, x, rowTop + (i % 8 == 0 ? 5 : 3));
    // A label that would run into the one before is left out.
    if (i % 8 != 0 || x + 2 < nextLabelX) continue;
    const long long d = ClampWhole(date->Values[static_cast<std::size_t>(i)], 0, 99991231);
    const long long t = time && i < time->Count ? ClampWhole(time->Values[static_cast<std::size_t>(i)], 0, 2359) : 0;
    char text[64];
    // The date value is split as yyyymmdd by division; the time value as hhmm.
    const int year = static_cast<int>(d / 10000), month = static_cast<int>(d / 100 % 100), day = static_cast<int>(d % 100);
    // Period codes 7 and 8 show the full date, 9 year and month, and any other code day/month with
    // the time.
    if (set_.PeriodCode == 7 || set_.PeriodCode == 8)
      std::snprintf(text, sizeof text, "%d.%.2d.%.2d", year, month, day);
    else if (set_.PeriodCode == 9)
      std::snprintf(text, sizeof text, "%d.%.2d", year, month);
    else
      std::snprintf(text, sizeof text, "%d/%d %.2d:%.2d", day, month, static_cast<int>(t / 100), static_cast<int>(t % 100));
    const QString label = QString::fromLatin1(text);
    p_.drawText(QPoint(x + 2, rowTop + 14), label);
    // The next label must start past this one plus four pixels.
    nextLabelX = x + 2 + metrics.horizontalAdvance(label) + 4;
  }
  p_.drawLines(ticks);
  p_.setFont(set_.Font);
}

// ---------------------------------------------------------------- cursor

void TPanePainter::DrawCursor(int cursorRow, int cursorColumn) {
  const QColor color(255 - background_.red(), 255 - background_.green(), 255 - background_.blue());
  int row = cursorRow;
  // The keyboard cursor's horizontal line sits at the cursor bar's close on the main pane and is
  // hidden elsewhere.
  if (cursorRow == kKeyboardCursorRow) {
    row = -1;
    const Tbian* close = gs_.FindSeries("close");
    if (set_.MainPane && close && cursorBar_ >= 0 && cursorBar_ < close->Count)
      row = Y(close->Values[static_cast<std::size_t>(cursorBar_)]);
  }
  // The horizontal line and value boxes appear only strictly inside the plot.
  if (row > plotTop_ && row < plotBottom_) {
    p_.setPen(color);
    p_.drawLine(plotLeft_, row, plotRight_, row);
    const double value = ValueAt(row);
    // The value under the cursor is published to the pane.
    pane_.cursorValue_ = value;
    const QString text = QString::fromStdString(Trim(Label(value)));
    if (leftAxis_ > 0) ValueBox(leftAxis_ - 1, row, text, true, kButtonFace, Qt::white, Qt::black, false);
    if (rightAxis_ > 0) ValueBox(plotRight_ + 1, row, text, false, kButtonFace, Qt::white, Qt::black, false);
    const double ref = gs_.RefValue;
    if (set_.MainPane && set_.Intraday && rightAxis_ > 0 && std::fabs(ref) > 0.001 && ref != kEmptyValue) {
      QString refText;
      QColor refColor = Qt::red;
      // The distance from the reference shows in percent only while the reference lies within the
      // scale or the value is within 30% of it; otherwise the box is empty. It gets 1 decimal
      // above 100%, 2 above 10% and 3 below.
      if ((ref > bottom_ && ref < top_) || std::fabs(value - ref) < std::fabs(ref) * 0.3) {
        const double percent = std::fabs(value - ref) * 100 / ref;
        refColor = ref <= value ? Qt::red : Qt::green;
        refText = QString::fromStdString(
            Printf(percent > 100 ? "%.1f%%" : percent > 10 ? "%.2f%%" : "%.3f%%", percent));
      }
      // The percentage box sits one text row below the value box.
      ValueBox(plotRight_ + 1, row + th_, refText, false, Qt::blue, Qt::red, refColor, false);
    }
  }
  const int x = cursorRow == kKeyboardCursorRow ? cursorX_ : cursorColumn;
  if (x < plotLeft_) return;
  p_.setPen(color);
  p_.drawLine(x, plotTop_, x, height_);
  QString text;
  if (set_.Intraday) {
    // Intraday bars map to clock times: bars 0 to 120 run from 09:30 to 11:30, bars 121 to 240
    // from 13:01 to 15:00. Example: bar 60 gives 10:30.
    const int i = std::clamp(cursorBar_, 0, 240), s = i < 121 ? 0 : 1;
    text = QString::asprintf("%.02d:%.02d", (i - 150 * s + 30) / 60 + 4 * s + 9, (i - 150 * s + 30) % 60);
  } else if (cursorBar_ >= 0 && cursorBar_ < barCount_) {
    const Tbian* date = gs_.FindSeries("date");
    const Tbian* time = gs_.FindSeries("time");
    if (!date) return;
    const long long d = ClampWhole(date->Values[static_cast<std::size_t>(cursorBar_)], 0, 99991231);
    const long long t = time && cursorBar_ < time->Count
                            ? ClampWhole(time->Values[static_cast<std::size_t>(cursorBar_)], 0, 2359)
                            : 0;
    // Other panes show the eight-digit date and the hhmm time.
    text = QString::asprintf("%08lld %.02d:%.02d", d, static_cast<int>(t / 100), static_cast<int>(t % 100));
  } else {
    return;
  }
  const QFontMetrics metrics(set_.Font);
  // The time box is centred on the cursor line at the image bottom and kept within the plot's
  // width.
  QRect box(0, 0, metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
  box.moveCenter(QPoint(x, 0));
  box.moveBottom(height_ - 1);
  if (box.left() < plotLeft_) box.moveLeft(plotLeft_);
  if (box.right() > plotRight_) box.moveRight(plotRight_);
  p_.fillRect(box, Qt::white);
  p_.setPen(Qt::black);
  p_.drawText(box, Qt::AlignCenter, text);
}
