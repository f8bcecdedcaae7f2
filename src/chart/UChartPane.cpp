/*
 * Runs a pane's formula object, records its messages once per program, and converts between pixels
 * and the bars and values of the last paint. Compile and Run note the formula's source text. When
 * that text changes, the message record is reset, so each distinct text is queued once for each
 * program. TakeMessages empties the queue, while Hint and Fault keep the whole record. The friend
 * TPanePainter fills plot_, firstBar_, barWidth_ and the scale that the conversion methods read.
 * Before a paint, they see the zero defaults.
 */
#include "chart/UChartPane.h"

#include <algorithm>
#include <cmath>

#include "chart/UPanePainter.h"
#include "core/UGbk.h"

TChartPane::TChartPane(TChartPane* parent)
    : formula_(std::make_unique<TGS>(parent ? parent->formula_.get() : nullptr)) {
  // Messages passed to OnMessage go through Report, so they are deduplicated and queued like the
  // pane's own.
  formula_->OnMessage = [this](const std::string& message) { Report(message); };
}

// The callback captures this; clearing it keeps the formula object from calling back into a pane
// that is being destroyed.
TChartPane::~TChartPane() { formula_->OnMessage = nullptr; }

void TChartPane::SetDisplayFlags(bool showTitle, bool showDateAxis, bool showLeftAxis,
                                 bool showRightAxis) {
  Settings.ShowTitle = showTitle;
  Settings.ShowDateAxis = showDateAxis;
  Settings.ShowLeftAxis = showLeftAxis;
  Settings.ShowRightAxis = showRightAxis;
}

void TChartPane::NoteProgram() {
  const std::string program = formula_->SourceText();
  // A program replaced without Compile is noticed here, at the next Run or Paint.
  if (program == program_) return;
  // A new program may say everything again.
  program_ = program;
  ForgetReports();
}

void TChartPane::ForgetReports() {
  reported_.clear();
  pending_.clear();
  hint_.clear();
  fault_.clear();
}

bool TChartPane::Compile(const std::string& text) {
  // Messages of the run inside the compile belong to the new program.
  program_ = text;
  ForgetReports();
  const bool compiled = formula_->Compile(text);
  program_ = formula_->SourceText();
  // With anyMessage true, a successful compile also reports a message that its run left without
  // stopping.
  if (!compiled) ReportFault(formula_->LastError);
  else ReportStop(true);
  return compiled;
}

int TChartPane::Run() {
  NoteProgram();
  // Cleared first, so any LastError seen afterwards comes from this run.
  formula_->LastError.clear();
  const int stop = formula_->Run();
  ReportStop(false);
  return stop;
}

void TChartPane::ReportStop(bool anyMessage) {
  const int stop = formula_->StopLine();
  const std::string& message = formula_->LastError;
  if (stop >= 0 && stop < static_cast<int>(formula_->CompiledLines.size())) {
    // A stop without a message of its own is said as the engine says the stops it explains.
    ReportFault(!message.empty() ? message
                                 : Utf8ToGbk("第") + std::to_string(stop + 1) + Utf8ToGbk("行发现错误:") +
                                       formula_->CompiledLines[static_cast<std::size_t>(stop)]);
  } else if (anyMessage && !message.empty()) {
    ReportFault(message);
  }
}

void TChartPane::Report(const std::string& message) {
  // insert fails for a text already reported, so a repeat is neither queued nor added to the hint.
  if (message.empty() || !reported_.insert(message).second) return;
  pending_.push_back(message);
  if (!hint_.empty()) hint_ += "\n";
  hint_ += message;
}

void TChartPane::ReportFault(const std::string& message) {
  // The first failure is kept, and later ones only join the hint.
  if (fault_.empty()) fault_ = message;
  Report(message);
}

std::vector<std::string> TChartPane::TakeMessages() {
  std::vector<std::string> messages;
  // The swap leaves pending_ empty, so each message is handed out once.
  messages.swap(pending_);
  return messages;
}

void TChartPane::Paint(QImage& image, int firstBar, int cursorRow, int cursorColumn,
                       double barWidth) {
  NoteProgram();
  TPanePainter painter(*this, image);
  painter.Paint(firstBar, cursorRow, cursorColumn, barWidth);
}

QRect TChartPane::PlotRect() const { return plot_.translated(Origin); }

double TChartPane::ValueAtY(int chartY) const {
  const QRect plot = PlotRect();
  // A zero-height plot, as before any paint, gives kEmptyValue instead of dividing by zero.
  if (plot.height() <= 0) return kEmptyValue;
  const double top = scaleTop_, bottom = scaleBottom_;
  // This is a linear map. With top 100, bottom 50 and height 200, a y 50 pixels below the plot's
  // top gives 100 - 50*50/200 = 87.5.
  return top - (chartY - plot.top()) * (top - bottom) / plot.height();
}

int TChartPane::YOfValue(double value) const {
  const QRect plot = PlotRect();
  const double range = static_cast<double>(scaleTop_) - scaleBottom_;
  if (range == 0.0 || !std::isfinite(range)) return plot.bottom();
  // With bottom 50, top 100 and height 200, value 75 gives -25*200/50 = -100, so the result is the
  // plot's top plus 100.
  return plot.top() + plot.height() + ClampToPixel(-(value - scaleBottom_) * plot.height() / range);
}

int TChartPane::BarAtX(int chartX) const {
  // Until a paint sets the pitch, every x maps to the first bar.
  if (barWidth_ <= 0.0) return firstBar_;
  return ClampToPixel((chartX - Origin.x() - plot_.left()) / barWidth_) + firstBar_;
}

int TChartPane::XOfBar(int bar) const {
  return ClampToPixel(barWidth_ * (bar - firstBar_)) + plot_.left() + Origin.x();
}
