#include "app/UStartup.h"

// The main window comes with its own unit; until then the terminal ends after the login.
QWidget* CreateMainWindow(TAppDM&) { return nullptr; }
