#include "views/UMessageBoxes.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "core/UGbk.h"

namespace {
TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}
}  // namespace

TMessageBoxScope::TMessageBoxScope(TMessageBoxHook hook) : previous_(std::move(Hook())) { Hook() = std::move(hook); }

TMessageBoxScope::~TMessageBoxScope() { Hook() = std::move(previous_); }

void ShowInfo(QWidget* owner, const std::string& text) {
  if (Hook()) {
    Hook()(TMessageKind::Info, text);
    return;
  }
  QMessageBox::information(owner, QStringLiteral("信息"), GbkToQString(text), QMessageBox::Ok);
}

bool AskYesNo(QWidget* owner, const std::string& text) {
  if (Hook()) return Hook()(TMessageKind::Question, text);
  return QMessageBox::question(owner, QStringLiteral("询问"), GbkToQString(text),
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
  QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url)));
}
