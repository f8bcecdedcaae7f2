#include "app/UTerminalApplication.h"

#include <exception>

#include "core/USysDebugLog.h"

TTerminalApplication::TTerminalApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTerminalApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    WriteLogFmt("Application Error: %s", error.what());
  } catch (...) {
    WriteLogFmt("Application Error: %s", "unknown exception");
  }
  return false;
}
