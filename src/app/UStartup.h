#pragma once
// The program entry's steps: switches, program folder, icon, title, fonts, the data module,
// the login dialog and the main window.
#include <QString>
#include <QStringList>

class QWidget;
class TAppDM;
class TTerminalApplication;

inline constexpr const char* kApplicationTitle = "Vorant Trade System";
inline constexpr const char* kIconFile = "zor.ico";
// Names another program folder (tests, demos); read once at start.
inline constexpr const char* kProgramFolderVariable = "VORANT_PROGRAM_FOLDER";

// True when an argument is the switch after "-", "/" or "\", compared without regard to case.
bool HasSwitch(const QStringList& arguments, const QString& name);
// The terminal runs only with "DEBUG" or "ZAVOZ".
bool ShouldRun(const QStringList& arguments);
// Maps the font names the windows use ("宋体", "Arial", ...) to installed fonts.
void SubstituteFonts();
// Takes the program folder from kProgramFolderVariable when it is set.
void ApplyProgramFolderOverride();

// The main window after a successful login; null while the terminal has none. Its window
// owns itself (deleted on close) and runs until the user closes it.
QWidget* CreateMainWindow(TAppDM& dm);

// The whole entry after the application object exists; the process's exit code.
int RunTerminal(TTerminalApplication& app);
