// Photographs the login dialog in the session's language with the network panel closed and
// open, and after a failed login with the message the user then reads, against the dealer
// simulator.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "DistributionWriter.h"
#include "ShotSupport.h"
#include "app/UAppDM.h"
#include "app/ULoginX.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "views/UMessageBoxes.h"
#include "views/UWindowTexts.h"

namespace {

// A program folder naming the dealer the shot session started, with the shipped language files.
bool PrepareFolder(const QString& folder, const TDealerPorts& ports) {
  TDealerEndpoints endpoints;
  // When the dealer ports are unknown, the endpoints keep their defaults.
  if (ports.Known()) {
    endpoints.TradePort = ports.Trade;
    endpoints.QuotePort = ports.Quote;
    endpoints.HistoryPort = ports.History;
    endpoints.HttpPort = ports.Http;
  }
  std::string error;
  // Only a failure to write the distribution file aborts preparation. The return values of the
  // language file copies are ignored.
  if (!WriteDistributionFile(JoinPath({folder.toStdString(), kDistributionFileName}), endpoints, error)) return false;
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const QString& name : bin.entryList({QStringLiteral("*.lng")}, QDir::Files)) {
    QFile::copy(bin.filePath(name), QDir(folder).filePath(name));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TShotSession session(argc, argv);
  QTemporaryDir folder;
  if (!folder.isValid() || !PrepareFolder(folder.path(), session.Dealer())) return 1;
  // The program folder is set to the temporary folder before the data module is constructed.
  SetProgramFolder(folder.path().toStdString());
  TAppTimeouts timeouts;
  timeouts.Request = 3000;
  timeouts.Connect = 2000;
  TAppDM dm(timeouts, false);
  // The global points at a local object and is cleared again before main returns, so it never
  // outlives dm.
  AppDM = &dm;

  // The dialog's language list: English, Simplified, Traditional.
  const int language = session.English() ? 0 : session.Language() == "Simplified" ? 1 : 2;
  {
    TfrmLoginX form(dm);
    form.cmblanguage->setCurrentIndex(language);
    // Applies the chosen language to the form before it is photographed.
    form.cmblanguageChange();
    form.cmbUser->setEditText(QStringLiteral("800001"));
    form.cmbtype->setCurrentIndex(0);
    session.Save(form, QStringLiteral("login"));
    // The second shot of this form is taken after this click.
    form.BitBtn1Click();
    session.Save(form, QStringLiteral("login_network"));
  }

  TfrmLoginX form(dm);
  form.cmblanguage->setCurrentIndex(language);
  form.cmblanguageChange();
  form.cmbUser->setEditText(QStringLiteral("800001"));
  form.edtPwd->setText(QStringLiteral("wrong"));
  form.cmbtype->setCurrentIndex(0);
  form.show();
  std::unique_ptr<QMessageBox> box;
  {
    // Only the first hook is supplied. It catches the message as a QMessageBox held in box instead
    // of showing it, and the hooks stay in force only until the end of this block.
    TScopedMessageBoxHooks hooks({[&](QWidget* owner, const std::string& text) {
                                    box = std::make_unique<QMessageBox>(QMessageBox::Information, WindowText("MessageBox", "Info", "信息"),
                                                                        GbkToQString(text), QMessageBox::Ok, owner);
                                  },
                                  nullptr, nullptr});
    // The login is attempted with the wrong password set above.
    form.BitBtn4Click();
  }
  session.Save(form, QStringLiteral("login_failed"));
  // The message shot is taken only if the hook was called during the failed login.
  if (box) session.Save(*box, QStringLiteral("login_failed_message"));
  AppDM = nullptr;
  return session.Result();
}
