#pragma once
// What the main window remembers between runs: its place and size, whether it was maximized,
// the quote view (list or tiles) and the open tab. Kept in its own section of "user.cfg",
// beside the sections the configuration writes.
#include <QRect>
#include <string>

inline constexpr const char* kExplorerLayoutSection = "frmExplorer";

struct TExplorerLayout {
  QRect Geometry;  // empty: the window's own default
  bool Maximized = false;
  int QuoteView = 0;  // 0 list, 1 tiles
  std::string Tab;    // object name of the open tab

  // Reads the section; missing or unusable values keep their defaults.
  static TExplorerLayout Load(const std::string& fileName);
  // Writes the section, keeping everything else in the file; false when it cannot be written.
  bool Save(const std::string& fileName) const;
  // The geometry moved and shrunk so that it lies on the available area; empty when it cannot.
  static QRect FitInto(const QRect& geometry, const QRect& available);
};
