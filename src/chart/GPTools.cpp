// The drawing tools of the chart (press, drag with a preview, release), and the stored
// drawings as a file of their own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "chart/AddString.h"
#include "chart/GP.h"
#include "chart/UPanePainter.h"
#include "core/USafeFile.h"

namespace {

// DrawingsFromText accepts a file only when its first line equals this text exactly, after a
// trailing carriage return has been dropped.
constexpr const char* kDrawingsMagic = "VorantChartDrawings 1";
// LoadDrawings turns a larger file away before any parsing, at 4 MiB.
constexpr std::uintmax_t kMaxDrawingsFileSize = 4 * 1024 * 1024;
// This cap is checked only while loading: the 5001st drawing for one pane fails the whole load.
constexpr int kMaxDrawingsPerPane = 5000;
// CompleteDrawing cuts a new text to this many bytes, and the loader rejects a Name or Text that
// is longer.
constexpr std::size_t kMaxDrawingText = 1000;

// Texts travel on one line: backslash, tab and line breaks are escaped.
std::string Escape(const std::string& text) {
  // Each backslash is doubled before the other escapes are added, so Unescape can tell a literal
  // backslash from an escape. A real tab becomes backslash plus t, so SplitTabs never splits
  // inside a text.
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// This is the inverse of Escape. It fails on a lone trailing backslash or on any escape other than
// the four that Escape writes, and then out holds only what was decoded before the bad escape.
bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// The result always has at least one field. An empty line gives one empty field, "a<tab><tab>b"
// gives three fields with an empty middle one, and a trailing tab adds an empty last field.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// strtoll must consume the whole text, so trailing junk fails. The 20-character cap still fits the
// longest signed 64-bit value. value is written even when the range check then fails.
bool ParseInt(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return end == text.c_str() + text.size() && value >= low && value <= high;
}

// NaN, infinities and magnitudes above 3.0e38 are refused so the cast to float stays finite. value
// changes only on success.
bool ParseFloat(const std::string& text, float& value) {
  if (text.empty() || text.size() > 40) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  value = static_cast<float>(v);
  return true;
}

// Nine significant digits are enough for any float to read back through strtod to the same float,
// so a save followed by a load keeps prices unchanged.
std::string FloatText(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

}  // namespace

// BeginDrawing silently ignores every tool number outside these eight.
bool TGP::IsDrawingTool(int tool) {
  switch (tool) {
    case 2: case 7: case 10: case 11: case 17: case 19: case 20: case 24: return true;
    default: return false;
  }
}

void TGP::BeginDrawing(int tool, TColor color) {
  if (!IsDrawingTool(tool)) return;
  drawingMode_ = true;
  tool_ = tool;
  // Colour 0 means the chart's own line colour.
  toolColor_ = color == 0 ? lineColor_ : color;
  pointsPlaced_ = 0;
  for (QPoint& p : points_) p = QPoint(0, 0);
  setCursor(Qt::CrossCursor);
}

void TGP::CancelDrawing() {
  drawingMode_ = false;
  pointsPlaced_ = 0;
  setCursor(Qt::ArrowCursor);
  update();
}

// The point is clamped to the price pane's plot, using the inclusive right and bottom edges. An
// empty plot leaves the point as it is.
QPoint TGP::ClampToPlot(const QPoint& point) const {
  const QRect plot = Pane(0).PlotRect();
  if (plot.isEmpty()) return point;
  return QPoint(std::clamp(point.x(), plot.left(), plot.right()), std::clamp(point.y(), plot.top(), plot.bottom()));
}

bool TGP::ToolPress(const QPoint& point) {
  // The figure starts in the price pane; the mouse stays inside its plot until the release.
  toolPane_ = 0;
  points_[0] = ClampToPlot(point);
  // Both points start equal, so a release without a move gives a zero-length figure.
  points_[1] = points_[0];
  pointsPlaced_ = 1;
  update();
  return true;
}

void TGP::ToolMove(const QPoint& point) {
  // Moves made before a press change nothing.
  if (pointsPlaced_ > 0) points_[1] = ClampToPlot(point);
}

bool TGP::ToolRelease(const QPoint& point) {
  if (pointsPlaced_ > 0) {
    points_[1] = ClampToPlot(point);
    pointsPlaced_ = 2;
  } else {
    // In an indicator pane the release alone places the figure; its second point stays (0, 0).
    if (currentPane_ < 0 || !(weiStyle_ >= wsGS1 && weiStyle_ <= wsGS10)) return false;
    toolPane_ = currentPane_;
    points_[0] = point;
    points_[1] = QPoint(0, 0);
    pointsPlaced_ = 1;
  }
  CompleteDrawing();
  return true;
}

XXLine TGP::DrawingFromPoints(const TChartPane& pane, const QPoint points[3]) const {
  XXLine line;
  line.ToolType = tool_;
  line.Color = toolColor_;
  line.PenWidth = 1;
  line.PenStyle = 0;
  line.PointsRequired = 0;
  const QRect plot = pane.PlotRect();
  for (int k = 0; k < 3; ++k) {
    // A pixel x becomes a bar index counted from leftBar_. For example, with plot left at 50, x at
    // 130 and scale_ at 8, ClampToPixel receives 10.0, and the result is added to leftBar_.
    line.Bars[k] = ClampToPixel((points[k].x() - plot.left()) / static_cast<double>(scale_)) + leftBar_;
    const double value = pane.ValueAtY(points[k].y());
    // A price that is not finite, or too large for a float, is stored as 0.
    line.Prices[k] = std::isfinite(value) && std::fabs(value) < 3.0e38 ? static_cast<float>(value) : 0.0f;
  }
  return line;
}

void TGP::CompleteDrawing() {
  // The tool and pane are copied before the drawing state is reset, because the text dialog below
  // runs while drawing mode is already off.
  const int tool = tool_;
  const int pane = toolPane_;
  QPoint points[3] = {points_[0], points_[1], points_[2]};
  XXLine line = DrawingFromPoints(Pane(pane), points);
  drawingMode_ = false;
  pointsPlaced_ = 0;
  setCursor(Qt::ArrowCursor);
  if (tool == 24) {
    std::string text;
    TColor color = line.Color;
    int fontSize = 8;
    // OnAskText, when set, replaces the standard text dialog. A cancelled dialog or an empty text
    // drops the figure entirely.
    const bool ok = OnAskText ? OnAskText(this, text, color, fontSize)
                              : TAddStr::Ask(this, text, color, fontSize);
    if (!ok || text.empty()) {
      update();
      return;
    }
    line.Text = text.substr(0, kMaxDrawingText);
    line.Color = color;
    line.FontSize = fontSize;
  }
  Pane(pane).AddDrawing(line);
  update();
}

// ------------------------------------------------------------------ drawings file

std::string TGP::DrawingsText() const {
  // The format is the magic line, then for each pane that has drawings a "pane", tab, index line
  // followed by one line per drawing with 13 tab-separated fields. Empty panes are not written at
  // all.
  std::ostringstream out;
  out << kDrawingsMagic << "\n";
  for (int i = 0; i < kPaneCount; ++i) {
    const auto& drawings = Pane(i).Drawings;
    if (drawings.empty()) continue;
    out << "pane\t" << i << "\n";
    for (const XXLine& d : drawings) {
      // PenStyle is widened to int so it is written as a number, not as a raw character.
      out << d.ToolType << '\t' << d.Color << '\t' << static_cast<int>(d.PenStyle) << '\t' << d.PenWidth << '\t'
          << d.FontSize;
      for (int k = 0; k < 3; ++k) out << '\t' << d.Bars[k];
      for (int k = 0; k < 3; ++k) out << '\t' << FloatText(d.Prices[k]);
      out << '\t' << Escape(d.Name) << '\t' << Escape(d.Text) << "\n";
    }
  }
  return out.str();
}

bool TGP::DrawingsFromText(const std::string& text, std::string& error) {
  // Parsed drawings go into this local array first. Every pane is replaced only after the whole
  // text parses, so any error leaves the chart's drawings untouched.
  std::array<std::vector<XXLine>, kPaneCount> panes;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  int pane = -1;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    // Stripping the carriage return lets files with Windows line endings load.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1) {
      if (line != kDrawingsMagic) return fail("not a chart drawings file");
      continue;
    }
    if (line.empty()) continue;
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "pane") {
      long long index = 0;
      // A pane line must have exactly two fields. A repeated index appends to that pane's list.
      if (f.size() != 2 || !ParseInt(f[1], 0, kPaneCount - 1, index)) return fail("bad pane number");
      pane = static_cast<int>(index);
      continue;
    }
    if (pane < 0) return fail("drawing before any pane");
    if (f.size() != 13) return fail("a drawing has 13 fields, this line " + std::to_string(f.size()));
    XXLine d;
    long long v[8];
    // These are the ranges for tool, colour, pen style, pen width, font size and the three bars,
    // in field order. Bars may reach kMaxBarCount before the first bar and twice that count after
    // it.
    const long long lows[8] = {1, 0, 0, 1, 1, -kMaxBarCount, -kMaxBarCount, -kMaxBarCount};
    const long long highs[8] = {24, 0xFFFFFF, 4, 20, 200, 2 * kMaxBarCount, 2 * kMaxBarCount, 2 * kMaxBarCount};
    for (int k = 0; k < 8; ++k)
      if (!ParseInt(f[static_cast<std::size_t>(k)], lows[k], highs[k], v[k])) return fail("bad number in field " + std::to_string(k + 1));
    d.ToolType = static_cast<int>(v[0]);
    d.Color = static_cast<std::uint32_t>(v[1]);
    d.PenStyle = static_cast<std::uint8_t>(v[2]);
    d.PenWidth = static_cast<int>(v[3]);
    d.FontSize = static_cast<int>(v[4]);
    for (int k = 0; k < 3; ++k) d.Bars[k] = static_cast<int>(v[5 + k]);
    for (int k = 0; k < 3; ++k)
      if (!ParseFloat(f[static_cast<std::size_t>(8 + k)], d.Prices[k])) return fail("bad price in field " + std::to_string(9 + k));
    if (!Unescape(f[11], d.Name) || !Unescape(f[12], d.Text) || d.Text.size() > kMaxDrawingText || d.Name.size() > kMaxDrawingText)
      return fail("bad text");
    auto& list = panes[static_cast<std::size_t>(pane)];
    if (static_cast<int>(list.size()) >= kMaxDrawingsPerPane) return fail("too many drawings in one pane");
    list.push_back(d);
  }
  // An empty text fails, but a text holding only the magic line succeeds and clears every pane.
  if (lineNumber == 0) return fail("not a chart drawings file");
  for (int i = 0; i < kPaneCount; ++i) Pane(i).Drawings = std::move(panes[static_cast<std::size_t>(i)]);
  update();
  return true;
}

bool TGP::SaveDrawings(const std::string& path, std::string& error) const {
  // On failure the caller gets only this message.
  if (WriteFileAtomically(path, DrawingsText())) return true;
  error = "cannot write " + path;
  return false;
}

bool TGP::LoadDrawings(const std::string& path, std::string& error) {
  std::string bytes;
  // The read is bounded by kMaxDrawingsFileSize. Every outcome other than Ok or TooLarge is
  // reported as unreadable.
  switch (ReadFileBounded(path, kMaxDrawingsFileSize, bytes)) {
    case TFileRead::Ok: break;
    case TFileRead::TooLarge: error = path + " is too large for a drawings file"; return false;
    default: error = "cannot read " + path; return false;
  }
  if (!DrawingsFromText(bytes, error)) {
    // Parse errors already carry their line number; the path is put in front of it.
    error = path + ", " + error;
    return false;
  }
  return true;
}
