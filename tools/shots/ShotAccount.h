#pragma once
// The dealer simulator's demo account as the screenshot programs use it: the data module's
// objects wired as the data module wires them, the login with the start-up's loading steps,
// and small helpers to trade and wait.
#include <string>

#include "ShotSupport.h"
#include "core/UClientConfig.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "net/UClientTrading.h"
#include "net/UTickContainer.h"

struct TDemoAccount {
  TDemoAccount();

  TClientConfig config{nullptr};
  TSYSResources resources;
  TSYSParams sysParams;
  TProducts products;
  TCompParams compParams;
  TCompanyItem topCompany;
  TCompanyItem company;
  TCustomerItem customer;
  TCustBills openBills{TCustBillsKind::OpenPositions};
  TCustBills pendBills{TCustBillsKind::PendingOrders};
  TCustHistorys historys;
  TMails mails;
  TTickContainer ticks;
  TClientTrading trading;
};

// Says what failed on stderr, prefixed with the program's name; false.
bool ShotFail(const char* program, const std::string& what);
// Logs the demo account in and loads it; false (said on stderr) when that fails.
bool LogIn(TDemoAccount& account, const TDealerPorts& ports, const char* program);
// A market order of the demo account.
TCustBillItem Order(const TDemoAccount& account, const std::string& symbol, int side, int lots);

// Runs the event loop until done() holds or ms have passed; the last value of done().
template <class Predicate>
bool WaitFor(Predicate done, int ms) {
  for (int waited = 0; waited < ms && !done(); waited += 50) TShotSession::Settle(50);
  return done();
}
