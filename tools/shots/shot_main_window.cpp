// Photographs the main window in the session's language after a login to the dealer simulator,
// with quotes flowing: with the quote list, with three chart tabs, with the tiles, and with the
// account line in red after the dealer's scenario commands took the margin level below the
// warning level.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <cstdio>
#include <string>

#include "DistributionWriter.h"
#include "ShotSupport.h"
#include "TradingRig.h"
#include "app/UAppDM.h"
#include "app/UStartup.h"
#include "app/UExplorerChartArea.h"
#include "app/UfrmExplorer.h"
#include "core/ToolsUtils.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/USYSResources.h"
#include "net/UClientTrading.h"
#include "views/UMessageBoxes.h"

namespace {

bool Fail(const std::string& what) {
  std::fprintf(stderr, "shot_main_window: %s\n", what.c_str());
  return false;
}

// A program folder naming the dealer the shot session started, with the shipped language files.
bool PrepareFolder(const QString& folder, const TDealerPorts& ports) {
  TDealerEndpoints endpoints;
  endpoints.TradePort = ports.Trade;
  endpoints.QuotePort = ports.Quote;
  endpoints.HistoryPort = ports.History;
  endpoints.HttpPort = ports.Http;
  std::string error;
  if (!WriteDistributionFile(JoinPath({folder.toStdString(), kDistributionFileName}), endpoints, error)) {
    return Fail(error);
  }
  const QDir bin(QCoreApplication::applicationDirPath());
  // The language tables and the indicator library, as they ship beside the terminal.
  for (const QString& name : bin.entryList({QStringLiteral("*.lng"), QStringLiteral("Chart.ind")}, QDir::Files)) {
    QFile::copy(bin.filePath(name), QDir(folder).filePath(name));
  }
  return true;
}

// A scenario command through the dealer's web port.
bool Scenario(const TDealerPorts& ports, const QString& command, const QUrlQuery& params) {
  QNetworkAccessManager network;
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/scenario/%2").arg(ports.Http).arg(command)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
  QNetworkReply* reply = network.post(request, params.toString(QUrl::FullyEncoded).toUtf8());
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const bool ok = reply->error() == QNetworkReply::NoError;
  if (!ok) Fail("scenario " + command.toStdString() + ": " + reply->readAll().toStdString());
  reply->deleteLater();
  return ok;
}

bool LogIn(TAppDM& dm, const std::string& user, const std::string& password) {
  std::int32_t line = 0;
  std::int32_t server = 0;
  std::string error;
  if (!dm.LoginUser(user, password, 0, line, server, error) || !dm.LoadAccountData(error)) return Fail(error);
  return true;
}

// Market orders of the logged-in account, so that the grids have rows.
void OpenPositions(TAppDM& dm, std::initializer_list<std::pair<const char*, int>> orders) {
  for (const auto& [symbol, side] : orders) {
    const TCustBillItem order = MarketOrderOf(*dm.Customer, symbol, side, 1);
    std::string error;
    const int before = dm.OpenBills->Count();
    if (!dm.Trading->PostNewOrder(order, error)) Fail(error);
    for (int waited = 0; waited < 3000 && dm.OpenBills->Count() == before; waited += 50) TShotSession::Settle(50);
  }
}

// The window over the data module, after its first idle tick and a few seconds of quotes.
void ShowWindow(TfrmExplorer& window) {
  window.resize(1280, 800);
  window.IdleTimer().start(1);
  window.show();
  TShotSession::Settle(2500);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  TShotSession session(argc, argv);
  if (!session.Dealer().Known()) {
    Fail("no dealer simulator: run through ./vorant.sh shots");
    return 1;
  }
  QTemporaryDir folder;
  if (!folder.isValid() || !PrepareFolder(folder.path(), session.Dealer())) return 1;
  SetProgramFolder(folder.path().toStdString());
  // Nothing may block the shots on a question.
  TScopedMessageBoxHooks hooks({[](QWidget*, const std::string&) {}, [](QWidget*, const std::string&) { return true; },
                                [](const std::string&) {}});
  TAppTimeouts timeouts;
  timeouts.Request = 3000;
  timeouts.Connect = 2000;

  {
    TAppDM dm(timeouts, false);
    AppDM = &dm;
    if (!LogIn(dm, "800001", "demo123")) return 1;
    OpenPositions(dm, {{"EURUSD", kSideBuy}, {"XAUUSD", kSideSell}, {"USDJPY", kSideBuy}});
    dm.Resources->FileName = LanguageFileName(folder.path().toStdString(), session.Language());
    dm.Resources->Reload();
    TfrmExplorer window(dm);
    ShowWindow(window);
    session.Save(window, QStringLiteral("main_window_list"));
    // Three chart tabs with live bars, the newest at the daily period.
    for (const char* symbol : {"XAUUSD", "USDJPY"}) window.ChartArea().OpenSymbolChart(symbol);
    window.Action("actChart_period_D1")->trigger();
    session.Save(window, QStringLiteral("main_window_charts"), 2500);
    window.SetQuoteView(1);
    window.findChild<QTabWidget*>(QStringLiteral("pgcTrade"))->setCurrentIndex(4);
    session.Save(window, QStringLiteral("main_window_tiles"), 600);
    window.hide();
    dm.Ticks->SetActive(false);
    AppDM = nullptr;
  }

  // Another practice account, its margin level taken below Account_ForceSell + 20 by a withdrawal.
  TAppDM dm(timeouts, false);
  AppDM = &dm;
  if (!LogIn(dm, "800002", "demo456")) return 1;
  dm.Resources->FileName = LanguageFileName(folder.path().toStdString(), session.Language());
  dm.Resources->Reload();
  OpenPositions(dm, {{"EURUSD", kSideBuy}, {"USDJPY", kSideSell}});
  TfrmExplorer window(dm);
  ShowWindow(window);
  const double withdraw = dm.Customer->Equity - dm.Customer->usedMrg * 0.85;
  QUrlQuery params;
  params.addQueryItem(QStringLiteral("cust"), QStringLiteral("800002"));
  params.addQueryItem(QStringLiteral("amount"), QString::number(withdraw, 'f', 2));
  if (withdraw > 0 && Scenario(session.Dealer(), QStringLiteral("withdraw"), params)) {
    for (int waited = 0; waited < 3000 && !window.StatusLineRed(); waited += 50) TShotSession::Settle(50);
  }
  if (!window.StatusLineRed()) Fail("the account line did not turn red");
  session.Save(window, QStringLiteral("main_window_red_line"), 300);
  AppDM = nullptr;
  return session.Result();
}
