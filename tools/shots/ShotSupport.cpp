/*
 * Builds a screenshot session from the command line and the environment. It loads the chosen
 * language's text table, installs it as the windows' texts, and saves widgets as PNG files. Failed
 * saves are counted so that Result gives main its exit code. The destructor uninstalls the texts
 * only while they are still this session's table.
 */
#include "ShotSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/UStartup.h"
#include "views/UWindowTexts.h"

namespace {

// An unset variable, a non-numeric value or anything above 65535 (for example "70000") all give 0,
// which TDealerPorts treats as not known.
std::uint16_t PortFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  bool ok = false;
  const uint port = QString::fromLatin1(value).toUInt(&ok);
  return ok && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

}  // namespace

TShotSession::TShotSession(int argc, char** argv) : outDir_(QStringLiteral("build/shots")) {
  // The bound i + 1 < argc means an option given last with no value is ignored. A repeated option
  // keeps its last value.
  for (int i = 1; i + 1 < argc; ++i) {
    const QString option = QString::fromLocal8Bit(argv[i]);
    if (option == QStringLiteral("--out")) outDir_ = QString::fromLocal8Bit(argv[i + 1]);
    if (option == QStringLiteral("--language")) language_ = argv[i + 1];
  }
  // The language is checked once, after parsing, so an unknown --language value falls back to
  // Simplified with a warning.
  if (language_ != "Simplified" && language_ != "Traditional" && language_ != "English") {
    std::fprintf(stderr, "shots: unknown language %s, taking Simplified\n", language_.c_str());
    language_ = "Simplified";
  }
  // The look and the fonts the terminal sets up at start.
  QApplication::setStyle(QStringLiteral("Fusion"));
  SubstituteFonts();
  LoadLanguage(texts_);
  SetWindowTexts(&texts_);
  QDir().mkpath(outDir_);
  dealer_.Trade = PortFromEnvironment("VORANT_SHOT_TRADE_PORT");
  dealer_.Quote = PortFromEnvironment("VORANT_SHOT_QUOTE_PORT");
  dealer_.History = PortFromEnvironment("VORANT_SHOT_HISTORY_PORT");
  dealer_.Http = PortFromEnvironment("VORANT_SHOT_HTTP_PORT");
}

TShotSession::~TShotSession() {
  // Another table may have been installed since the constructor ran, as shot_account does with its
  // own resources. In that case it is left in place.
  if (WindowTexts() == &texts_) SetWindowTexts(nullptr);
}

std::string TShotSession::LanguageFile() const {
  return LanguageFileName(QCoreApplication::applicationDirPath().toStdString(), language_);
}

void TShotSession::LoadLanguage(TSYSResources& table) const {
  table.FileName = LanguageFile();
  table.Reload();
}

QString TShotSession::Pick(const char* simplified, const char* traditional, const char* english) const {
  if (language_ == "English") return QString::fromUtf8(english);
  return QString::fromUtf8(language_ == "Traditional" ? traditional : simplified);
}

// The do-while processes events at least once, even when ms is 0. Each pass handles events for at
// most 20 ms before the deadline is checked again.
void TShotSession::Settle(int ms) {
  QDeadlineTimer deadline(ms);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  } while (!deadline.hasExpired());
}

// The widget is shown and raised before settling so that its first paints have run before the
// grab. A failed write adds to failures_, which Result turns into exit code 1.
bool TShotSession::Save(QWidget& widget, const QString& name, int settleMs) {
  widget.show();
  widget.raise();
  Settle(settleMs);
  const QString path = QDir(outDir_).filePath(name + QStringLiteral(".png"));
  if (!widget.grab().toImage().save(path, "PNG")) {
    std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(path));
    ++failures_;
    return false;
  }
  std::printf("shots: %s\n", qPrintable(path));
  return true;
}
