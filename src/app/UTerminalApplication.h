#pragma once
// The terminal's application object: nothing that escapes an event handler may end the
// terminal, so every exception is caught at the dispatch and written to the debug log.
#include <QApplication>

class TTerminalApplication : public QApplication {
 public:
  TTerminalApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
