#pragma once
// The terminal's application object: nothing that escapes an event handler may end the
// terminal, so every exception is caught at the dispatch and written to the debug log.
#include <QApplication>
#include <functional>

// Runs one dispatch; an exception it throws is logged as "Application Error: %s" and the
// event counts as not handled.
bool DispatchCatching(const std::function<bool()>& dispatch);

class TTerminalApplication : public QApplication {
 public:
  TTerminalApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
