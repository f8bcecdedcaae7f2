#include "ExplorerTestSupport.h"

#include <QAbstractButton>
#include <QApplication>

#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "views/UQJRSSNewsGrid.h"

namespace apptest {

TBoxAnswerer::TBoxAnswerer(QMessageBox::StandardButton button, std::function<bool()> ready) {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this, button, ready] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || (ready && !ready())) return;
    texts_ << box->text();
    if (QAbstractButton* answer = box->button(button)) answer->click();
    else box->reject();
  });
  timer_.start();
}

TBoxAnswerer::~TBoxAnswerer() { timer_.stop(); }

TExplorerRig::TExplorerRig(double quoteRate) : TDealerSide(quoteRate) {
  SetProgramFolder(folder.path().toStdString());
  config.Trade_Port = dealer.TradePort();
  config.Tick_Port = dealer.QuotePort();
  trading.TimeOut = 3000;
  for (TIPClientBase* link : {static_cast<TIPClientBase*>(&trading.Link()), static_cast<TIPClientBase*>(&ticks.Link())}) {
    link->KeepAliveInterval = 200;
    link->ConnectTimeOut = 1000;
  }
  distribution.SoftName = "Vorant Trade System";
  distribution.CompHomepage = "http://127.0.0.1:" + std::to_string(dealer.HttpPort()) + "/";
  context.Distribution = &distribution;
  context.Config = &config;
  context.Resources = &resources;
  context.Customer = &customer;
  context.SysParams = &sysParams;
  context.TopCompany = &topCompany;
  context.Company = &company;
  context.CompParams = &compParams;
  context.Products = &products;
  context.OpenBills = &openBills;
  context.PendBills = &pendBills;
  context.Historys = &historys;
  context.Mails = &mails;
  context.Ticks = &ticks;
  context.Trading = &trading;
}

TExplorerRig::~TExplorerRig() {
  window_.reset();
  ticks.SetActive(false);
  trading.SetActive(false);
  SetProgramFolder("");
}

bool TExplorerRig::LogIn(const std::string& custId, const std::string& password, std::string& error) {
  customer.CustId = custId;
  customer.password = PasswordCredential(password);
  customer.itype = 0;
  trading.SetActive(true);
  std::int32_t code = 0;
  if (!trading.Login(code)) {
    error = "login refused: " + std::to_string(code);
    return false;
  }
  customer.bOnline = 1;
  const bool loaded = trading.GetSysParams(error) && trading.GetCompany(kTopCompanyId, topCompany, error) &&
                      trading.GetCustomer(custId, error) && trading.GetCompany(customer.CompId, company, error) &&
                      trading.GetProducts(error) && trading.GetCompParams(customer.CompId, error) &&
                      trading.QueryBillsByState(custId, kBillStateOpen, error) &&
                      trading.QueryBillsByState(custId, kBillStatePending, error) &&
                      trading.QueryTodayHistorys(custId, error);
  if (!loaded) return false;
  trading.RemoveUntradableProducts();
  context.BatchCloseAll = sysParams.GetBoolParam(kParamBatchCloseAll, kDefaultBatchCloseAll);
  return true;
}

TfrmExplorer& TExplorerRig::OpenWindow(int idleMs) {
  window_ = std::make_unique<TfrmExplorer>(context);
  window_->TerminateApplication = [this](int) { terminated = true; };
  window_->StaleQuoteMs = 60000;
  window_->IdleTimer().start(idleMs);
  window_->NewsGrid().PassMs = 20;
  return *window_;
}

bool TExplorerRig::OpenPosition(const std::string& symbol, int side, int lots) {
  TCustBillItem order;
  order.CustId = customer.CustId;
  order.Symbol = symbol;
  order.itype = side;
  order.stype = "MO";
  order.Qty = lots;
  order.UnitSize = customer.UnitSize;
  order.Amount = customer.UnitSize * lots;
  order.Leverage = customer.Leverage;
  order.State = kBillStateOpen;
  std::string error;
  const int before = openBills.Count();
  return trading.PostNewOrder(order, error) && testsupport::WaitUntil([&] { return openBills.Count() > before; });
}

bool TExplorerRig::Scenario(const std::string& command,
                            const std::vector<std::pair<std::string, std::string>>& params) {
  std::string answer;
  return dealer.RunScenario(command, params, answer);
}

}  // namespace apptest
