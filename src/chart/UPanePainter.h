#pragma once
// Draws one chart pane: layout and margins, visible bars, the vertical scale, axes, the title
// row, every kind of drawing-list entry, high/low labels, the date axis, the stored drawings
// and the cursor. One painter serves one paint.
#include <QColor>
#include <QPainter>
#include <QPen>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/UChartPane.h"
#include "views/UViewColors.h"  // ColorFromTColor: $00BBGGRR to a colour

// A real to a pixel coordinate: truncated toward zero and held far inside the int range, so
// absurd values never overflow a cast.
int ClampToPixel(double value);

// The title text: name (or symbol), period and adjustment, the indicator's name (8-bit).
std::string PaneTitle(const TGS& gs, const TPaneSettings& settings);

// One bar's value in the title row: the axis's decimals, more where the value is small against
// the axis steps (a MACD of -0.0002 on an axis of 0.001 steps), so it keeps three digits.
std::string TitleValueText(double value, int axisDecimals);

// A drawing-list argument: a series, or a number that stands for every bar.
struct TPaneValues {
  const Tbian* Series = nullptr;
  double Scalar = 0.0;
  bool Valid = false;
  double At(int bar) const {
    if (!Series) return Scalar;
    return bar >= 0 && bar < Series->Count ? Series->Values[static_cast<std::size_t>(bar)]
                                           : kEmptyValue;
  }
};

// One entry of the drawing list, split into kind, arguments and attributes.
struct TDrawEntry {
  std::string Kind;
  std::vector<std::string> Args;
  std::string Attributes;
  static TDrawEntry Parse(const std::string& text);
};

class TPanePainter {
 public:
  TPanePainter(TChartPane& pane, QImage& image);
  void Paint(int firstBar, int cursorRow, int cursorColumn, double barWidth);

  // ---- Geometry of this paint (pane coordinates).
  int X(int bar) const;           // left of a bar
  int Centre(int bar) const;      // bar centre: lines pass here
  int BodyCentre(int bar) const;  // wicks and sticks stand here
  int Y(double value) const;
  double ValueAt(int y) const;

 private:
  void Layout(int firstBar, double barWidth);
  void FindCursorBar(int cursorRow, int cursorColumn);
  void CollectScale();
  void ComputeScale();
  void ChooseLabelFormat();
  std::string Label(double value) const;  // ÷ divisor, label format, with its sign

  void FillAxisArea();
  void DrawAxes();
  void DrawTitle();
  void DrawCloseMarker();
  void DrawEntries();
  void DrawEntry(const TDrawEntry& entry);
  void DrawLine(const TDrawEntry& entry);
  void DrawKLine(const TDrawEntry& entry);
  void DrawStickLine(const TDrawEntry& entry);
  void DrawColorStick(const TDrawEntry& entry);
  void DrawVolStick(const TDrawEntry& entry);
  void DrawPartLine(const TDrawEntry& entry);
  void DrawPloyLine(const TDrawEntry& entry);
  void DrawIcons(const TDrawEntry& entry);
  void DrawTexts(const TDrawEntry& entry);
  void DrawTwr(const TDrawEntry& entry);
  void DrawBtx(const TDrawEntry& entry);
  void DrawCloseCircles();
  void DrawHighLowLabels();
  void DrawDateAxis();
  void DrawStoredDrawings();
  void DrawCursor(int cursorRow, int cursorColumn);

  // Helpers.
  TPaneValues Resolve(const std::string& name);
  QColor ArgColor(const TDrawEntry& entry, std::size_t index) const;
  void ResetPen();
  void SetAntialiased(bool on);
  void Box(int x, int y1, int y2, int width, const QColor& color);  // filled, 3D-aware
  QRect ValueBox(int x, int y, const QString& text, bool alignRight, const QColor& fill,
                 const QColor& outline, const QColor& textColor, bool keepInPlot);
  QRect ValueBoxRect(int x, int y, const QString& text, bool alignRight, bool keepInPlot) const;
  // The last close when the main pane marks it (inside the scale), else false.
  bool CloseMarkerValue(double& value) const;
  bool PriceBarsDrawn() const;

  // Stored drawings (UPaneDrawings.cpp).
  void DrawStored(const XXLine& line);
  QPoint StoredPoint(const XXLine& line, int k) const;
  void ExtendedLine(const QPoint& from, const QPoint& through);
  void LevelLines(const QPoint& p1, const QPoint& p2, const std::vector<double>& ratios);
  void FibonacciLines(const QPoint& p2);
  void SpeedLines(const QPoint& p1, const QPoint& p2);
  void GannAngles(const QPoint& p1, const QPoint& p2);
  void Arc(const QPoint& p1, const QPoint& p2);

  TChartPane& pane_;
  TGS& gs_;
  const TPaneSettings& set_;
  QImage& image_;
  QPainter p_;

  int width_ = 0, height_ = 0;
  int th_ = 0;  // text height of "H" + 2
  int topMargin_ = 0, bottomMargin_ = 0, leftAxis_ = 0, rightAxis_ = 0;
  int plotLeft_ = 0, plotRight_ = 0, plotTop_ = 0, plotBottom_ = 0;
  int barCount_ = 0, first_ = 0, last_ = -1;
  double barWidth_ = 1.0;
  int bodyWidth_ = 1;
  bool drawAll_ = false;
  bool stickPane_ = false;
  std::vector<TDrawEntry> entries_;
  std::vector<const Tbian*> scaleSeries_;
  double top_ = 0.0, bottom_ = 0.0, k_ = 0.0;
  double divisor_ = 1.0;
  std::string labelFormat_ = "%8.2f";
  int labelDecimals_ = 2;
  int cursorBar_ = -1;
  int cursorX_ = -1;
  QColor background_;
};
