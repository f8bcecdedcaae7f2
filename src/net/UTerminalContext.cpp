/*
 * Copies the context's pointers into the objects that use them. Products, OpenBills, PendBills,
 * Customer and Trading are dereferenced without a check, so they must be set before the call.
 */
#include "net/UTerminalContext.h"

#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "net/UClientTrading.h"

void WireTerminalObjects(const TTerminalContext& context) {
  context.Products->CompParams = context.CompParams;
  // Both bill lists get the same products and system parameters.
  for (TCustBills* bills : {context.OpenBills, context.PendBills}) {
    bills->Products = context.Products;
    bills->SYSParams = context.SysParams;
  }
  context.Customer->OpenBills = context.OpenBills;
  context.Customer->PendingBills = context.PendBills;
  TClientTrading& trading = *context.Trading;
  trading.Config = context.Config;
  trading.CompParams = context.CompParams;
  trading.Products = context.Products;
  trading.Company = context.Company;
  trading.Customer = context.Customer;
  trading.SYSParams = context.SysParams;
  trading.Resources = context.Resources;
  trading.TickContainer = context.Ticks;
  trading.OpenBills = context.OpenBills;
  trading.PendBills = context.PendBills;
  trading.Historys = context.Historys;
  trading.Mails = context.Mails;
}
