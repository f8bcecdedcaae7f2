#pragma once
// The objects a trading component works on, owned together and wired the way the data module
// wires them, with the terminal context the windows take. Test fixtures, benchmarks and the
// screenshot programs that drive TClientTrading derive from it.
#include <cstdint>
#include <string>

#include "core/ToolsUtils.h"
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
#include "net/UTerminalContext.h"
#include "net/UTickContainer.h"

struct TTradingRig {
  TTradingRig() {
    config.ZOR_Host = "127.0.0.1";
    context = {.Config = &config,
               .Resources = &resources,
               .Customer = &customer,
               .SysParams = &sysParams,
               .TopCompany = &topCompany,
               .Company = &company,
               .CompParams = &compParams,
               .Products = &products,
               .OpenBills = &openBills,
               .PendBills = &pendBills,
               .Historys = &historys,
               .Mails = &mails,
               .Ticks = &ticks,
               .Trading = &trading};
    WireTerminalObjects(context);
  }

  // Connects to config's trading port, logs the customer in and loads the account in the
  // start-up's nine steps; false with the reason.
  bool LogIn(const std::string& custId, const std::string& password, std::string& error) {
    customer.CustId = custId;
    customer.password = PasswordCredential(password);
    trading.SetActive(true);
    std::int32_t code = 0;
    if (!trading.Login(code)) {
      error = "login refused, code " + std::to_string(code);
      return false;
    }
    return trading.GetSysParams(error) && trading.GetCompany(kTopCompanyId, topCompany, error) &&
           trading.GetCustomer(custId, error) && trading.GetCompany(customer.CompId, company, error) &&
           trading.GetProducts(error) && trading.GetCompParams(customer.CompId, error) &&
           trading.QueryBillsByState(custId, kBillStateOpen, error) &&
           trading.QueryBillsByState(custId, kBillStatePending, error) && trading.QueryTodayHistorys(custId, error);
  }

  TClientConfig config{nullptr};  // no keyring: nothing secret is kept
  TSYSResources resources;
  TSYSParams sysParams;
  TProducts products;
  TCompParams compParams;
  TCompanyItem topCompany;
  TCompanyItem company;  // the customer's company
  TCustomerItem customer;
  TCustBills openBills{TCustBillsKind::OpenPositions};
  TCustBills pendBills{TCustBillsKind::PendingOrders};
  TCustHistorys historys;
  TMails mails;
  TTickContainer ticks;
  TClientTrading trading;
  TTerminalContext context;
};

// A market order of the customer for `lots` lots at its unit size and leverage.
inline TCustBillItem MarketOrderOf(const TCustomerItem& customer, const std::string& symbol, std::int32_t side,
                                   std::int32_t lots) {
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
  return order;
}
