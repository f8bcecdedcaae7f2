/*
 * Routes message boxes and browser starts through one process-wide hook set, falling back to Qt's
 * boxes and QDesktopServices when a hook is empty.
 */
#include "views/UMessageBoxes.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <utility>

#include "core/UGbk.h"
#include "views/UWindowTexts.h"

namespace {

TMessageBoxHooks& Hooks() {
  static TMessageBoxHooks hooks;
  return hooks;
}

}  // namespace

const TMessageBoxHooks& MessageBoxHooks() { return Hooks(); }

// The current hooks move into previous_ and come back on destruction, so nested scopes must end in
// reverse order.
TScopedMessageBoxHooks::TScopedMessageBoxHooks(TMessageBoxHooks hooks) : previous_(std::move(Hooks())) {
  Hooks() = std::move(hooks);
}

TScopedMessageBoxHooks::~TScopedMessageBoxHooks() { Hooks() = std::move(previous_); }

// previous_ is a copy and Open is not replaced, so the browser hook in force stays active; the
// hook's result for Info is ignored.
TMessageBoxScope::TMessageBoxScope(TMessageBoxHook hook) : previous_(Hooks()) {
  Hooks().Info = [hook](QWidget*, const std::string& text) { hook(TMessageKind::Info, text); };
  Hooks().Ask = [hook](QWidget*, const std::string& text) { return hook(TMessageKind::Question, text); };
}

TMessageBoxScope::~TMessageBoxScope() { Hooks() = std::move(previous_); }

void ShowInfo(QWidget* owner, const std::string& text) {
  if (Hooks().Info) {
    Hooks().Info(owner, text);
    return;
  }
  QMessageBox::information(owner, WindowText("MessageBox", "Info", "信息"), GbkToQString(text), QMessageBox::Ok);
}

bool AskYesNo(QWidget* owner, const std::string& text) {
  if (Hooks().Ask) return Hooks().Ask(owner, text);
  return QMessageBox::question(owner, WindowText("MessageBox", "Ask", "询问"), GbkToQString(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::string NormalizeURL(const std::string& address) {
  if (address.empty()) return {};
  if (address.find("http") != std::string::npos) return address;
  return "http://" + address;
}

void OpenURL(const std::string& address) {
  const std::string url = NormalizeURL(address);
  if (url.empty()) return;
  if (Hooks().Open) {
    Hooks().Open(url);
    return;
  }
  // fromEncoded reads the text as an already-encoded URL.
  QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url)));
}
