#pragma once
// The data module's long-lived objects as the windows reach them. The program layer owns the
// objects and one context, fills it in once they exist and keeps the values current (the
// system parameters read after login); views, dialogs and charts take a reference to it and
// own nothing in it. Tests fill one from their own objects.
#include <cstdint>

class TClientConfig;
class TClientTrading;
class TCompanyItem;
class TCompParams;
class TCustBills;
class TCustHistorys;
class TCustomerItem;
class TMails;
class TProducts;
class TSoftDistribution;
class TSYSParams;
class TSYSResources;
class TTickContainer;

struct TTerminalContext {
  TSoftDistribution* Distribution = nullptr;
  TClientConfig* Config = nullptr;
  TSYSResources* Resources = nullptr;
  TCustomerItem* Customer = nullptr;
  TSYSParams* SysParams = nullptr;
  TCompanyItem* TopCompany = nullptr;
  TCompanyItem* Company = nullptr;  // the customer's company
  TCompParams* CompParams = nullptr;
  TProducts* Products = nullptr;
  TCustBills* OpenBills = nullptr;
  TCustBills* PendBills = nullptr;
  TCustHistorys* Historys = nullptr;
  TMails* Mails = nullptr;
  TTickContainer* Ticks = nullptr;
  TClientTrading* Trading = nullptr;

  // System parameters read after login.
  std::int32_t PendBillUseMrg = 0;
  bool BatchCloseAll = false;
  // Started with "DEBUG": server addresses come from CntConfig.ini.
  bool DebugMode = false;
  // [Client] Debug of CntConfig.ini: statements open the designer, resources are saved on exit.
  bool ClientDebug = false;
};

// Points the objects at each other as the data module does: the customer at its order lists,
// the lists and products at the parameters they use, the trading component at every target of
// its loads and pushes. Every object but Distribution must be set.
void WireTerminalObjects(const TTerminalContext& context);
