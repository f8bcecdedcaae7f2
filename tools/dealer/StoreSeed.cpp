/*
 * Writes the demo data into a store in a fixed order. System parameters come first, then the top
 * and demo companies, then products, each with a parameter row for the demo company, then
 * customers with their opening deposits. Each record is added to the store's collection and saved
 * one by one. UTF-8 names in the seed tables are converted to GBK as they are copied, and product
 * asks are derived from bid, unit and spread.
 */
#include "StoreSeed.h"

#include <cstdint>

#include "DealerStore.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "net/UTradingCodes.h"

namespace {

struct TSeedParam {
  const char* Id;
  const char* Value;
};

// Values are stored as text exactly as written here.
constexpr TSeedParam kSeedParams[] = {
    {kParamServerTimeZone, "8"},       {kParamPendBillUseMrg, "0"},     {kParamBatchCloseAll, "1"},
    {kParamSimulateAllowRegiste, "1"}, {kParamSysDayEndTime, "4:00"},  {kParamSysDayStartTime, "7:00"},
    {kParamAccountForceSell, "70"},
};

struct TSeedProduct {
  const char* Symbol;
  const char* Name;  // UTF-8
  std::int32_t Type;  // conversion type to US dollars
  double Bid;
  double dUnit;
  std::int32_t SpreadPips;
  std::int32_t DAmount;
  double Comm;  // per lot, charged when a position opens
  const char* RefSymbol;
  const char* CurrRefSymbol;
  const char* Currency;
  const char* DesCurrency;
  bool Charted;   // known to the chart data server
  bool Tradable;
};

constexpr TSeedProduct kSeedProducts[] = {
    {"EURUSD", "欧元美元", 1, 1.0850, 0.0001, 3, 100000, 10, "", "", "EUR", "USD", true, true},
    {"GBPUSD", "英镑美元", 1, 1.2700, 0.0001, 4, 100000, 10, "", "", "GBP", "USD", true, true},
    {"AUDUSD", "澳元美元", 1, 0.6600, 0.0001, 3, 100000, 10, "", "", "AUD", "USD", true, true},
    {"USDJPY", "美元日元", 2, 150.20, 0.01, 3, 100000, 10, "", "", "USD", "JPY", true, true},
    {"USDCHF", "美元瑞郎", 2, 0.8800, 0.0001, 4, 100000, 10, "", "", "USD", "CHF", true, true},
    {"USDCAD", "美元加元", 2, 1.3600, 0.0001, 4, 100000, 10, "", "", "USD", "CAD", true, true},
    {"EURGBP", "欧元英镑", 3, 0.8540, 0.0001, 4, 100000, 10, "GBPUSD", "EURUSD", "EUR", "GBP", true, true},
    {"XAUUSD", "伦敦金", 1, 2030.00, 0.01, 50, 100, 10, "", "", "XAU", "USD", true, true},
    {"XAGUSD", "伦敦银", 1, 23.000, 0.001, 30, 5000, 10, "", "", "XAG", "USD", true, true},
    {"USDX", "美元指数", 4, 104.00, 0.01, 5, 1000, 0, "", "", "USD", "IDX", false, false},
    {"USDCNY", "美元人民币", 2, 7.2000, 0.0001, 20, 100000, 10, "", "", "USD", "CNY", false, true},
};

struct TSeedCustomer {
  const char* CustId;
  const char* Password;  // demo data, documented in the README; stored only as its credential
  std::int32_t Type;     // 0 practice, 1 live
  std::int32_t State;    // 1 active, 0 disabled
  double Balance;
  const char* FirstName;  // UTF-8
};

constexpr TSeedCustomer kSeedCustomers[] = {
    {"800001", "demo123", 0, 1, 10000.0, "演示一"},
    {"800002", "demo456", 0, 1, 10000.0, "演示二"},
    {"900001", "live123", 1, 1, 50000.0, "实盘一"},
    {"800099", "demo999", 0, 0, 10000.0, "已停用"},
};

constexpr const char* kDemoCompany = "DEMO";

void SeedCompanies(TDealerStore& store, TDateTime now) {
  TCompanyItem* root = store.Companys.Add();
  root->CompId = kTopCompanyId;
  root->CName = "Vorant Trade System";
  root->ShortName = "Vorant";
  root->HomePage = "http://127.0.0.1/";
  root->Grade = 0;
  root->state = 1;
  root->dtOpen = now;
  store.Save(*root);

  TCompanyItem* demo = store.Companys.Add();
  demo->CompId = kDemoCompany;
  demo->PCompID = kTopCompanyId;
  demo->CName = Utf8ToGbk("Vorant 演示交易商");
  demo->ShortName = Utf8ToGbk("演示交易商");
  demo->CustIdPrefix = "8";
  demo->OrderIdPrefix = "D";
  demo->QtyList = "1;2;3;5;10;20;50";
  demo->Grade = 1;
  demo->state = 1;
  demo->dtOpen = now;
  store.Save(*demo);
}

void SeedProducts(TDealerStore& store) {
  std::int32_t seq = 0;
  for (const TSeedProduct& seed : kSeedProducts) {
    TProductItem* product = store.Products.Add();
    product->Symbol = seed.Symbol;
    // Only charted products get a chart symbol; the others get an empty one.
    product->DSymbol = seed.Charted ? seed.Symbol : "";
    product->sName = Utf8ToGbk(seed.Name);
    product->itype = seed.Type;
    product->dUnit = seed.dUnit;
    // The digit count is derived from the unit, and both prices are rounded to it. For EURUSD the
    // ask is 1.0850 + 3 × 0.0001 = 1.0853 before rounding.
    product->Digit = DigitsOfUnit(seed.dUnit);
    product->Bid = RoundTo(seed.Bid, -product->Digit);
    product->Ask = RoundTo(seed.Bid + seed.SpreadPips * seed.dUnit, -product->Digit);
    product->Pips = seed.SpreadPips;
    product->DAmount = seed.DAmount;
    product->Comm = seed.Comm;
    product->RefSymbol = seed.RefSymbol;
    product->CurrRefSymbol = seed.CurrRefSymbol;
    product->Currency = seed.Currency;
    product->DesCurency = seed.DesCurrency;
    product->FMrgCal = 0;
    product->FMrgRate = 1.0;
    product->FPipValue = 10.0;
    product->StopPips = 10;
    product->LimitPips = 10;
    product->HangPips = 10;
    // An untradable seed, such as USDX, is both barred from trading and given state 0.
    product->CanTrade = seed.Tradable ? 1 : 0;
    product->State = seed.Tradable ? 1 : 0;
    // Seq numbers the products from 1 in table order.
    product->Seq = ++seq;
    product->Rate = 1.0;
    product->MRate = 1.0;
    store.Save(*product);

    // Each product gets a demo-company row that allows trade with the seed's commission and
    // leverage 100, even when the product itself is untradable.
    TCompParamItem* row = store.CompParams.Add();
    row->CompId = kDemoCompany;
    row->Symbol = seed.Symbol;
    row->CanTrade = 1;
    row->Comm = seed.Comm;
    row->FMrgRate = 1.0;
    row->Leverage = 100;
    store.Save(*row);
  }
}

void SeedCustomers(TDealerStore& store, TDateTime now) {
  for (const TSeedCustomer& seed : kSeedCustomers) {
    TCustomerItem* customer = store.AddCustomer();
    customer->CustId = seed.CustId;
    // The record keeps only the credential derived from the seed password.
    customer->password = PasswordCredential(seed.Password);
    customer->itype = seed.Type;
    customer->State = seed.State;
    customer->CompId = kDemoCompany;
    customer->FirstName = Utf8ToGbk(seed.FirstName);
    customer->Currency = "USD";
    customer->Leverage = 100;
    customer->UnitSize = 100000;
    customer->DefaultQty = 1;
    // Customer numbers come from the store's counter, so seeded customers are numbered in table
    // order.
    customer->iCustId = static_cast<std::int32_t>(store.NextNumber("customer-number"));
    customer->dtOpen = now;
    // The opening balance is booked as a deposit with the shared opening text, not written into
    // the record directly.
    store.BookFund(*customer, kFundDeposit, seed.Balance, OpeningDepositText());
  }
}

}  // namespace

void SeedDemoDealer(TDealerStore& store) {
  for (const TSeedParam& seed : kSeedParams) {
    TSYSParamItem* param = store.SysParams.Add();
    param->ParamId = seed.Id;
    param->ParamValue = seed.Value;
    param->State = 1;
    store.Save(*param);
  }
  // The server time is read once, so both companies and every customer share the same opening
  // time.
  const TDateTime now = store.ServerNow();
  SeedCompanies(store, now);
  SeedProducts(store);
  SeedCustomers(store, now);
}

// Returned in GBK, the same encoding as the other record texts.
std::string OpeningDepositText() { return Utf8ToGbk("开户入金"); }
