/*
 * Routes every Qt event dispatch through DispatchCatching, so an exception thrown by a handler is
 * logged and never leaves notify.
 */
#include "app/UTerminalApplication.h"

#include <exception>

#include "core/USysDebugLog.h"

bool DispatchCatching(const std::function<bool()>& dispatch) {
  try {
    return dispatch();
  } catch (const std::exception& error) {
    WriteLogFmt("Application Error: %s", error.what());
  } catch (...) {
    WriteLogFmt("Application Error: %s", "unknown exception");
  }
  // Reached only after a logged exception; the event then counts as not handled.
  return false;
}

TTerminalApplication::TTerminalApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTerminalApplication::notify(QObject* receiver, QEvent* event) {
  return DispatchCatching([&] { return QApplication::notify(receiver, event); });
}
