#pragma once
// One pane of a chart: the formula object that computes it, the user's stored drawings, the
// display settings, and what the last paint found (plot rectangle, visible bars, value range,
// cursor) so that the chart control can hit-test, capture drawings and map pixels to values.
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formula/gongsi.h"

// A stored drawing: a trend line, a Fibonacci or Gann figure or a text.
struct XXLine {
  int ToolType = 0;  // 2 trend line, 7 arc, 10 golden section, 11 percentage lines,
                     // 17 Fibonacci time lines, 19 speed-resistance, 20 Gann angles, 24 text
  std::string Name;
  std::uint32_t Color = 0xC0C0C0;  // $00BBGGRR
  int PointsRequired = 0;
  std::uint8_t PenStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  int PenWidth = 1;
  int FontSize = 8;
  std::string Text;  // 8-bit
  int Bars[3] = {0, 0, 0};
  float Prices[3] = {0.0f, 0.0f, 0.0f};
};

// How the pane looks; the chart sets them.
struct TPaneSettings {
  bool ShowTitle = true;
  bool TitleHighlight = false;
  bool ShowLeftAxis = false;
  bool ShowRightAxis = true;
  bool ShowDateAxis = false;
  bool Intraday = false;
  bool FitAllBars = false;
  bool MainPane = false;
  bool UseRefValue = false;
  bool ShowHighLow = false;
  bool AmericanBars = false;
  bool Bars3D = false;
  bool ShowCursor = false;
  bool HighQuality = false;
  std::uint32_t FrameColor = 0x000080;
  std::uint32_t Background = 0x000000;
  int AdjustMode = 0;   // 0 none, 1 back-adjusted, 2 forward-adjusted
  int PeriodCode = 11;  // 0 … 10: 1, 5, 10, 15, 30 min, 1 h, 4 h, day, week, month, tick
  int Digits = -1;      // the product's price decimals; the price pane's labels show at least these
  QFont Font = QFont(QStringLiteral("Arial"), 8);
};

// A value label of a pane's axis as the last paint wrote it.
struct TAxisLabel {
  QRect Box;  // in the chart's coordinates
  QString Text;
};

// The keyboard drives the cursor (the cursor column is then a bar index).
constexpr int kKeyboardCursorRow = -2;
constexpr int kNoCursorRow = -1;

class TChartPane {
 public:
  // A pane with a parent reads the parent pane's input series.
  explicit TChartPane(TChartPane* parent = nullptr);
  ~TChartPane();
  TChartPane(const TChartPane&) = delete;
  TChartPane& operator=(const TChartPane&) = delete;

  TGS& Formula() { return *formula_; }
  const TGS& Formula() const { return *formula_; }

  TPaneSettings Settings;
  // The pane's top-left corner in the chart's coordinates; reported rectangles include it.
  QPoint Origin;

  void SetDisplayFlags(bool showTitle, bool showDateAxis, bool showLeftAxis, bool showRightAxis);

  // ---- Program.
  // Compiles the text (which runs it once over the bars); false with the error in Hint.
  bool Compile(const std::string& text);
  // Runs the program again (new bars or a changed series).
  int Run();

  // ---- Stored drawings.
  std::vector<XXLine> Drawings;
  void AddDrawing(const XXLine& drawing) { Drawings.push_back(drawing); }
  void ClearDrawings() { Drawings.clear(); }

  // Draws the pane into the image, which has the pane's size. firstBar < 0 counts as 0;
  // cursorRow is the mouse y in the pane, kNoCursorRow or kKeyboardCursorRow; cursorColumn
  // the mouse x, or the cursor bar in keyboard mode; barWidth the pitch in pixels.
  void Paint(QImage& image, int firstBar, int cursorRow, int cursorColumn, double barWidth);

  // ---- What the last paint found.
  QRect PlotRect() const;  // in the chart's coordinates
  double BarWidth() const { return barWidth_; }
  int FirstBar() const { return firstBar_; }
  int LastVisibleBar() const { return lastBar_; }
  int CursorBar() const { return cursorBar_; }
  double CursorValue() const { return cursorValue_; }
  float ScaleTop() const { return scaleTop_; }
  float ScaleBottom() const { return scaleBottom_; }
  // Value at a y of the chart's coordinates, and back, by the last paint's scale.
  double ValueAtY(int chartY) const;
  int YOfValue(double value) const;
  // Bar index under an x of the chart's coordinates (unclamped), and the left x of a bar.
  int BarAtX(int chartX) const;
  int XOfBar(int bar) const;
  bool ContainsPlotPoint(const QPoint& chartPoint) const { return PlotRect().contains(chartPoint); }
  // The value labels of the axes, and the box of the last price beside the right axis (empty
  // when none was drawn), in the chart's coordinates.
  const std::vector<TAxisLabel>& AxisLabels() const { return axisLabels_; }
  QRect CloseMarkerBox() const { return closeMarker_.isNull() ? QRect() : closeMarker_.translated(Origin); }

  // ---- Messages raised while the pane runs or paints: each shown once per program.
  // The messages not yet handed out; the chart shows them after the paint.
  std::vector<std::string> TakeMessages();
  // Everything reported for the current program (8-bit), for the pane's hint.
  const std::string& Hint() const { return hint_; }
  // The first failure of the current program (compile error, stopped run, missing name), or "".
  const std::string& Fault() const { return fault_; }
  // Queues a message (already-known texts are ignored).
  void Report(const std::string& message);
  // Reports a failure of the program: also kept as Fault() unless one is known already.
  void ReportFault(const std::string& message);
  // Forgets everything reported (a program replaced without compiling a new one).
  void ForgetReports();

  // The indicators whose program the pane runs, for naming them in a fault ("MA", "MACD").
  std::string Label;

 private:
  friend class TPanePainter;
  void NoteProgram();
  // A run that stopped short of the end is a fault of the program; with anyMessage so is a
  // message the run left without stopping.
  void ReportStop(bool anyMessage);

  std::unique_ptr<TGS> formula_;
  double barWidth_ = 0.0;
  int firstBar_ = 0;
  int lastBar_ = -1;
  int cursorBar_ = -1;
  double cursorValue_ = kEmptyValue;
  float scaleTop_ = 0.0f;
  float scaleBottom_ = 0.0f;
  QRect plot_;  // pane coordinates
  std::vector<TAxisLabel> axisLabels_;
  QRect closeMarker_;  // pane coordinates
  std::string program_;
  std::set<std::string> reported_;
  std::vector<std::string> pending_;
  std::string hint_;
  std::string fault_;
};
