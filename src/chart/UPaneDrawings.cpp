// The user's stored drawings on a pane: trend lines, arcs, golden sections, percentage lines,
// Fibonacci time lines, speed-resistance lines, Gann angles and texts.
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/UPanePainter.h"
#include "core/UGbk.h"

namespace {

// Golden-section levels as fractions of the way from the first point's value to the second's;
// fractions above 1 lie beyond the second point.
const double kGoldenRatios[] = {0.236, 0.382, 0.5, 0.618, 0.809, 1.382, 1.618, 2.0, 2.382, 2.618};
// Percentage-tool levels, in the same form.
const double kPercentRatios[] = {0.25, 0.333, 0.5};

// Formats up to two numbers into Latin-1 text; a non-finite value prints as 0, so a label never
// shows inf or nan.
QString Formatted(const char* format, double a, double b = 0.0) {
  char text[700];
  std::snprintf(text, sizeof text, format, std::isfinite(a) ? a : 0.0, std::isfinite(b) ? b : 0.0);
  return QString::fromLatin1(text);
}

// Where the line from `from` in the direction (dx, dy) meets the first of the horizontal
// edge it heads for and the left or right edge.
QPoint ToBorder(const QPoint& from, double dx, double dy, int left, int right, int top, int bottom) {
  const double edgeY = dy < 0 ? top : bottom;
  // t scales the direction vector to reach that edge; every caller returns early when dx or dy is
  // zero.
  double t = (edgeY - from.y()) / dy;
  double x = from.x() + dx * t;
  // When the crossing lies past a side edge, the line leaves through that side first and the point
  // is recomputed there. Example: from (100,50) with direction (10,-5) and top 0, t is 10 and x is
  // 200; with the right edge at 150 the side wins, t becomes 5 and the point is (150,25).
  if (x < left || x > right) {
    const double edgeX = x < left ? left : right;
    t = (edgeX - from.x()) / dx;
    return QPoint(ClampToPixel(edgeX), ClampToPixel(from.y() + dy * t));
  }
  return QPoint(ClampToPixel(x), ClampToPixel(edgeY));
}

}  // namespace

// Draws each stored drawing of the pane in list order, each with its own colour, width and pen
// style.
void TPanePainter::DrawStoredDrawings() {
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine};
  for (const XXLine& line : pane_.Drawings) {
    const QColor color = ColorFromTColor(line.Color);
    // Widths are clamped to 1..20, and a style number of 5 or more falls back to solid.
    p_.setPen(QPen(color, std::clamp(line.PenWidth, 1, 20), kStyles[line.PenStyle < 5 ? line.PenStyle : 0]));
    p_.setBrush(Qt::NoBrush);
    // Antialiasing is requested for every drawing and switched off after the loop; SetAntialiased
    // grants it only when the pane asks for high quality.
    SetAntialiased(true);
    DrawStored(line);
  }
  SetAntialiased(false);
}

QPoint TPanePainter::StoredPoint(const XXLine& line, int k) const {
  // Maps the k-th stored point from bar index and price to pixels: bars count from first_, centred
  // on the body, offset by the left axis. Bars before first_ give negative x, outside the plot
  // clip Paint sets.
  const double x = barWidth_ * (static_cast<double>(line.Bars[k]) - first_) + bodyWidth_ / 2.0;
  return QPoint(ClampToPixel(x) + leftAxis_, Y(line.Prices[k]));
}

// Draws from `from` through `through` until the plot border.
void TPanePainter::ExtendedLine(const QPoint& from, const QPoint& through) {
  // A horizontal or vertical pair draws nothing; ToBorder needs both components non-zero.
  if (from.x() == through.x() || from.y() == through.y()) return;
  const QPoint end = ToBorder(from, through.x() - from.x(), through.y() - from.y(), plotLeft_,
                              plotRight_, plotTop_, plotBottom_);
  p_.drawLine(from, end);
}

void TPanePainter::DrawStored(const XXLine& line) {
  const QPoint p1 = StoredPoint(line, 0), p2 = StoredPoint(line, 1);
  switch (line.ToolType) {
    case 2: {
      // Tool 2 draws one line through p1 with the slope from p1 to p2, out to both borders; the
      // direction is normalised so a lies above p1 and b below it.
      if (p1.x() == p2.x() || p1.y() == p2.y()) return;
      const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
      const QPoint a = ToBorder(p1, -dx * (dy > 0 ? 1 : -1), -std::fabs(dy), plotLeft_, plotRight_, plotTop_, plotBottom_);
      const QPoint b = ToBorder(p1, dx * (dy > 0 ? 1 : -1), std::fabs(dy), plotLeft_, plotRight_, plotTop_, plotBottom_);
      p_.drawLine(a, b);
      return;
    }
    case 7: Arc(p1, p2); return;
    case 10: LevelLines(p1, p2, std::vector<double>(std::begin(kGoldenRatios), std::end(kGoldenRatios))); return;
    case 11: LevelLines(p1, p2, std::vector<double>(std::begin(kPercentRatios), std::end(kPercentRatios))); return;
    // Fibonacci time lines use only the second point's bar.
    case 17: FibonacciLines(p2); return;
    case 19: SpeedLines(p1, p2); return;
    case 20: GannAngles(p1, p2); return;
    case 24:
      // Text tools draw their 8-bit text at the first point in the drawing's pen colour.
      p_.drawText(p1, GbkToQString(line.Text));
      return;
    default: return;
  }
}

void TPanePainter::Arc(const QPoint& p1, const QPoint& p2) {
  // Draws half an ellipse with radii dx and dy on which p1 is one end of the arc and p2 its
  // middle. Example: p2 below and left of p1 gives the left half of an ellipse whose top is p1 and
  // whose leftmost point is p2.
  const int dx = std::abs(p2.x() - p1.x()), dy = std::abs(p2.y() - p1.y());
  const int x1 = p1.x(), y1 = p1.y();
  QRect ellipse;
  int start = 0;
  if (p2.y() > y1) {
    if (p2.x() < x1) ellipse = QRect(x1 - dx, y1, 2 * dx, 2 * dy), start = 90;  // left half
    else ellipse = QRect(x1, y1 - dy, 2 * dx, 2 * dy), start = 180;              // lower half
  } else {
    if (p2.x() < x1) ellipse = QRect(x1 - 2 * dx, y1 - dy, 2 * dx, 2 * dy), start = 0;  // upper half
    else ellipse = QRect(x1 - dx, y1 - 2 * dy, 2 * dx, 2 * dy), start = 270;           // right half
  }
  // Qt angles are in sixteenths of a degree, counter-clockwise from three o'clock; every case
  // sweeps 180 degrees.
  p_.drawArc(ellipse, start * 16, 180 * 16);
}

void TPanePainter::LevelLines(const QPoint& p1, const QPoint& p2, const std::vector<double>& ratios) {
  const int hHeight = QFontMetrics(p_.font()).height();
  // Levels are computed in values, not pixels, so they follow the pane's scale.
  const double v1 = ValueAt(p1.y()), v2 = ValueAt(p2.y());
  const QPen pen = p_.pen();
  // Puts each label's text box directly above its line: the baseline sits one text height minus
  // the ascent above y.
  auto label = [&](int y, const QString& text) { p_.drawText(QPoint(plotLeft_ + 2, y - hHeight - 1 + QFontMetrics(p_.font()).ascent()), text); };
  p_.drawLine(plotLeft_, p1.y(), plotRight_, p1.y());
  label(p1.y(), Formatted("  Base %6.3f", v1));
  p_.drawLine(plotLeft_, p2.y(), plotRight_, p2.y());
  label(p2.y(), Formatted("100.0%% %6.3f", v2));
  QPen dotted = pen;
  dotted.setStyle(Qt::DotLine);
  p_.setPen(dotted);
  for (double r : ratios) {
    // Example: base 10, second point 20 and ratio 0.618 give 16.18; a ratio above 1 lands beyond
    // the second point.
    const double level = v1 + r * (v2 - v1);
    const int y = Y(level);
    // Levels on or beyond the plot's top or bottom edge are skipped.
    if (y <= plotTop_ || y >= plotBottom_) continue;
    p_.drawLine(plotLeft_, y, plotRight_, y);
    label(y, Formatted("%5.1f%% %6.3f", r * 100, level));
  }
  p_.setPen(pen);
}

void TPanePainter::FibonacciLines(const QPoint& p2) {
  // The second point's bar is found by counting whole bar widths from the plot's left edge; lines
  // then fall at offsets of fib - 1 bars from it.
  const int bars = ClampToPixel((p2.x() - plotLeft_) / barWidth_);
  const int x0 = ClampToPixel(bars * barWidth_ + barWidth_ / 2) + plotLeft_ - 1;
  const long long step = ClampToPixel(barWidth_);
  const QFontMetrics metrics(p_.font());
  long long previous = 0, fib = 1;  // 1, 1, 2, 3, 5, …
  bool first = true;
  while (true) {
    const long long x = x0 + step * (fib - 1);
    if (x >= plotRight_ || x < plotLeft_) break;
    p_.drawLine(static_cast<int>(x), plotTop_, static_cast<int>(x), plotBottom_);
    p_.drawText(QPoint(static_cast<int>(x) + 2, plotTop_ + metrics.ascent()), QString::number(fib));
    if (step == 0 && !first) break;  // bars narrower than a pixel: every line falls on the first
    if (first) {
      first = false;  // the first line is drawn twice
      previous = 0;
      continue;
    }
    const long long next = previous + fib;
    previous = fib;
    fib = next;
  }
}

void TPanePainter::SpeedLines(const QPoint& p1, const QPoint& p2) {
  // The tool needs its second point to the right of the first.
  if (p1.x() >= p2.x()) return;
  const QPen pen = p_.pen();
  QPen dotted = pen;
  dotted.setStyle(Qt::DotLine);
  p_.setPen(dotted);
  // The 3:1 and 3:2 lines pass the second point's bar at one and two thirds of its height change;
  // integer division drops the remainder.
  const int third = (p2.y() - p1.y()) / 3;
  const QPoint a(p2.x(), p1.y() + third), b(p2.x(), p1.y() + third * 2);
  ExtendedLine(p1, a);
  p_.drawText(a, QStringLiteral("3:1"));
  ExtendedLine(p1, b);
  p_.drawText(b, QStringLiteral("3:2"));
  p_.setPen(pen);
  // The full line to the second point is drawn with the drawing's own pen.
  ExtendedLine(p1, p2);
}

void TPanePainter::GannAngles(const QPoint& p1, const QPoint& p2) {
  if (p1.x() >= p2.x()) return;
  const QPen pen = p_.pen();
  // A vertical line from p1 toward the side p2 lies on and a horizontal line to the right edge
  // frame the fan.
  p_.drawLine(p1, QPoint(p1.x(), p2.y() < p1.y() ? plotTop_ : plotBottom_));
  p_.drawLine(p1, QPoint(plotRight_, p1.y()));
  ExtendedLine(p1, p2);
  QPen dotted = pen;
  dotted.setStyle(Qt::DotLine);
  p_.setPen(dotted);
  for (int n : {2, 3, 4, 8}) {
    const QString text = QStringLiteral("%1:1").arg(n);
    // For each n, a cuts the rise to 1/n at p2's bar and b cuts the run to 1/n at p2's height.
    // Example: p1 (0,100), p2 (40,20) and n 4 give a (40,80) and b (10,20).
    const QPoint a(p2.x(), p1.y() + (p2.y() - p1.y()) / n), b(p1.x() + (p2.x() - p1.x()) / n, p2.y());
    ExtendedLine(p1, a);
    p_.drawText(a, text);
    ExtendedLine(p1, b);
    p_.drawText(b, text);
  }
  p_.setPen(pen);
}
