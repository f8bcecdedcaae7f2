/*
 * Runs the program once the application object exists. It sets the program folder, icon and name,
 * then returns 0 unless DEBUG or ZAVOZ is among the switches. It then applies the style and font
 * substitutions and creates the data module, also published through AppDM. It runs the login
 * dialog, and only after a successful login shows the main window and runs the event loop. The
 * module is freed and AppDM cleared before the loop's exit code is returned.
 */
#include "app/UStartup.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QStyleFactory>
#include <QWidget>
#include <memory>

#include "app/UAppDM.h"
#include "app/UCustRegister.h"
#include "app/ULoginX.h"
#include "app/UTerminalApplication.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "views/UMessageBoxes.h"

namespace {

// The first installed family of the list, or the last entry.
QString FirstInstalled(const QStringList& families) {
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : families) {
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  // When no family is installed, the last entry is returned as it stands.
  return families.constLast();
}

}  // namespace

bool HasSwitch(const QStringList& arguments, const QString& name) {
  for (const QString& argument : arguments) {
    // An argument shorter than two characters cannot hold both a prefix and a name.
    if (argument.size() < 2) continue;
    const QChar prefix = argument.front();
    if (prefix != u'-' && prefix != u'/' && prefix != u'\\') continue;
    if (argument.mid(1).compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool ShouldRun(const QStringList& arguments) {
  return HasSwitch(arguments, QStringLiteral("DEBUG")) || HasSwitch(arguments, QStringLiteral("ZAVOZ"));
}

void SubstituteFonts() {
  const QString cjk = FirstInstalled({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
  const QString sans = FirstInstalled({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  for (const QString& name : {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"),
                              QStringLiteral("黑体"), QStringLiteral("微软雅黑")}) {
    // Chinese font names try the CJK family first, and the Latin names below try the sans family
    // first, each falling back to the other.
    QFont::insertSubstitutions(name, {cjk, sans});
  }
  for (const QString& name : {QStringLiteral("Arial"), QStringLiteral("Tahoma"), QStringLiteral("Verdana"),
                              QStringLiteral("MS Sans Serif")}) {
    QFont::insertSubstitutions(name, {sans, cjk});
  }
}

void ApplyProgramFolderOverride() {
  const QByteArray folder = qgetenv(kProgramFolderVariable);
  if (!folder.isEmpty()) SetProgramFolder(folder.toStdString());
}

int RunTerminal(TTerminalApplication& app) {
  ApplyProgramFolderOverride();
  const QString icon = QString::fromStdString(JoinPath({ProgramFolder(), kIconFile}));
  if (QFileInfo::exists(icon)) QApplication::setWindowIcon(QIcon(icon));
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  // The first argument is the program itself and is dropped before the switches are read.
  const QStringList arguments = app.arguments().mid(1);
  DebugMode = HasSwitch(arguments, QStringLiteral("DEBUG"));
  if (!ShouldRun(arguments)) return 0;

  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  SubstituteFonts();
  auto dm = std::make_unique<TAppDM>();
  AppDM = dm.get();
  const TRegistrationLink registration(*dm);
  QWidget* mainWindow = nullptr;
  bool loggedIn = false;
  {
    // The dialog lives only in this block, so it is destroyed before the main window's event loop
    // starts.
    TfrmLoginX login(*dm);
    loggedIn = login.Execute();
    if (loggedIn) mainWindow = CreateMainWindow(*dm);
  }
  // A build without the main window says what happened instead of vanishing after the login.
  if (loggedIn && !mainWindow) ShowInfo(nullptr, Utf8ToGbk("帐户数据已载入; 此版本尚无主窗口."));
  int code = 0;
  if (mainWindow) {
    mainWindow->show();
    code = QApplication::exec();
  }
  // The data module is released only after the event loop ends, because the main window was built
  // on it.
  dm.reset();
  AppDM = nullptr;
  return code;
}
