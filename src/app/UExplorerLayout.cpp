/*
 * Reads and writes the main window's remembered layout in its own INI section, and fits a saved
 * rectangle onto a screen area. Load rejects the whole rectangle when any side or corner is
 * implausible, so a damaged file leaves Geometry empty. Save skips an empty rectangle but writes
 * the other keys every time.
 */
#include "app/UExplorerLayout.h"

#include <algorithm>
#include <cstdlib>

#include "core/UIniFile.h"

namespace {

// Smaller than this the window is useless; such a size comes from a damaged file.
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;
// Bounds the width and height, and the absolute value of left and top.
constexpr int kMaxExtent = 100000;

}  // namespace

TExplorerLayout TExplorerLayout::Load(const std::string& fileName) {
  const TIniFile file(fileName);
  TExplorerLayout layout;
  const char* s = kExplorerLayoutSection;
  const QRect geometry(file.ReadInteger(s, "Left", 0), file.ReadInteger(s, "Top", 0), file.ReadInteger(s, "Width", 0),
                       file.ReadInteger(s, "Height", 0));
  if (geometry.width() >= kMinWidth && geometry.height() >= kMinHeight && geometry.width() <= kMaxExtent &&
      geometry.height() <= kMaxExtent && std::abs(geometry.left()) <= kMaxExtent &&
      std::abs(geometry.top()) <= kMaxExtent) {
    layout.Geometry = geometry;
  }
  layout.Maximized = file.ReadBool(s, "Maximized", false);
  const int view = file.ReadInteger(s, "QuoteView", 0);
  // Any value other than 1 reads as the list view.
  layout.QuoteView = view == 1 ? 1 : 0;
  layout.Tab = file.ReadString(s, "Tab", "");
  return layout;
}

bool TExplorerLayout::Save(const std::string& fileName) const {
  TIniFile file(fileName);
  const char* s = kExplorerLayoutSection;
  if (!Geometry.isEmpty()) {
    file.WriteInteger(s, "Left", Geometry.left());
    file.WriteInteger(s, "Top", Geometry.top());
    file.WriteInteger(s, "Width", Geometry.width());
    file.WriteInteger(s, "Height", Geometry.height());
  }
  file.WriteBool(s, "Maximized", Maximized);
  file.WriteInteger(s, "QuoteView", QuoteView);
  file.WriteString(s, "Tab", Tab);
  return file.UpdateFile();
}

// Shrinks the rectangle to the available size, then clamps its corner inside. Example:
// (1800,100,400,300) in (0,0,1920,1080) gives left = clamp(1800, 0, 1520) = 1520.
QRect TExplorerLayout::FitInto(const QRect& geometry, const QRect& available) {
  if (geometry.isEmpty() || available.isEmpty()) return {};
  const int width = std::min(geometry.width(), available.width());
  const int height = std::min(geometry.height(), available.height());
  // right() is left+width-1, hence the +1. Because width is no larger than the available width,
  // the upper bound is never below the lower.
  const int left = std::clamp(geometry.left(), available.left(), available.right() + 1 - width);
  const int top = std::clamp(geometry.top(), available.top(), available.bottom() + 1 - height);
  return {left, top, width, height};
}
