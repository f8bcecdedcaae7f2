// vorant: the trading terminal.
#include <QCoreApplication>

#include "app/UStartup.h"
#include "app/UTerminalApplication.h"

int main(int argc, char* argv[]) {
  // The embedded browser shares its OpenGL contexts with the windows; set before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  TTerminalApplication app(argc, argv);
  return RunTerminal(app);
}
