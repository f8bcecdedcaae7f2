/*
 * Finds and launches a desktop helper program. Each candidate list is searched in order on the
 * executable search path, and the first name found is started as a detached process with no
 * arguments.
 */
#include "app/UDesktopTools.h"

#include <QProcess>
#include <QStandardPaths>

const std::vector<std::string>& CalculatorPrograms() {
  static const std::vector<std::string> programs = {"gnome-calculator", "kcalc", "galculator", "mate-calc",
                                                    "qalculate-gtk", "xcalc"};
  return programs;
}

const std::vector<std::string>& TextEditorPrograms() {
  static const std::vector<std::string> programs = {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
                                                    "xed", "pluma", "featherpad", "leafpad"};
  return programs;
}

// Order matters: when several are installed, the earlier name wins. An empty list, or one with
// nothing installed, gives an empty path.
std::string FindFirstProgram(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(name));
    if (!path.isEmpty()) return path.toStdString();
  }
  return {};
}

bool StartFirstProgram(const std::vector<std::string>& names) {
  const std::string path = FindFirstProgram(names);
  // The && short-circuits, so nothing is started when no name was found; the result is also false
  // when the detached start itself fails.
  return !path.empty() && QProcess::startDetached(QString::fromStdString(path), {});
}
