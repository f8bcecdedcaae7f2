#include "ShotAccount.h"

#include <cstdio>

#include "core/ToolsUtils.h"

namespace {
constexpr const char* kPractice = "800001";
constexpr const char* kPracticePassword = "demo123";
}  // namespace

TDemoAccount::TDemoAccount() {
  customer.OpenBills = &openBills;
  customer.PendingBills = &pendBills;
  openBills.Products = &products;
  pendBills.Products = &products;
  trading.Config = &config;
  trading.CompParams = &compParams;
  trading.Products = &products;
  trading.SYSParams = &sysParams;
  trading.Company = &company;
  trading.Customer = &customer;
  trading.Resources = &resources;
  trading.TickContainer = &ticks;
  trading.OpenBills = &openBills;
  trading.PendBills = &pendBills;
  trading.Historys = &historys;
  trading.Mails = &mails;
}

bool ShotFail(const char* program, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program, what.c_str());
  return false;
}

bool LogIn(TDemoAccount& a, const TDealerPorts& ports, const char* program) {
  a.config.ZOR_Host = "127.0.0.1";
  a.config.Trade_Port = ports.Trade;
  a.customer.CustId = kPractice;
  a.customer.password = PasswordCredential(kPracticePassword);
  a.trading.SetActive(true);
  std::int32_t code = 0;
  if (!a.trading.Login(code)) return ShotFail(program, "login refused, code " + std::to_string(code));
  std::string text;
  const bool loaded = a.trading.GetSysParams(text) && a.trading.GetCompany(kTopCompanyId, a.topCompany, text) &&
                      a.trading.GetCustomer(kPractice, text) && a.trading.GetCompany(a.customer.CompId, a.company, text) &&
                      a.trading.GetProducts(text) && a.trading.GetCompParams(a.customer.CompId, text) &&
                      a.trading.QueryBillsByState(kPractice, kBillStateOpen, text) &&
                      a.trading.QueryBillsByState(kPractice, kBillStatePending, text) &&
                      a.trading.QueryTodayHistorys(kPractice, text);
  return loaded || ShotFail(program, "loading the account: " + text);
}

TCustBillItem Order(const TDemoAccount& a, const std::string& symbol, int side, int lots) {
  TCustBillItem order;
  order.CustId = kPractice;
  order.Symbol = symbol;
  order.itype = side;
  order.stype = "MO";
  order.Qty = lots;
  order.UnitSize = a.customer.UnitSize;
  order.Amount = a.customer.UnitSize * lots;
  order.Leverage = a.customer.Leverage;
  order.State = kBillStateOpen;
  return order;
}
