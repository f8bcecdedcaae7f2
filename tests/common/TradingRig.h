#pragma once
// The objects a trading component works on, owned together and wired the way the data module
// wires them. Test fixtures that drive TClientTrading derive from it.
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

struct TTradingRig {
  TTradingRig() {
    config.ZOR_Host = "127.0.0.1";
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

  TClientConfig config{nullptr};  // no keyring: nothing secret is kept
  TSYSResources resources;
  TSYSParams sysParams;
  TProducts products;
  TCompParams compParams;
  TCompanyItem company;
  TCustomerItem customer;
  TCustBills openBills{TCustBillsKind::OpenPositions};
  TCustBills pendBills{TCustBillsKind::PendingOrders};
  TCustHistorys historys;
  TMails mails;
  TTickContainer ticks;
  TClientTrading trading;
};
