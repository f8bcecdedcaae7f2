/*
 * Keeps the dealer simulator's records in one database. There is one table object per record
 * class, plus a counters table that numbers history and fund rows. Open creates the tables. It
 * then either seeds a demo dealer in one transaction, when there are no companies, or loads the
 * live records into the in-memory collections. Customers are linked to the shared open and pending
 * bill lists both after a load and when added. History and fund rows are never loaded at startup;
 * they are written with fresh numbers and read on demand by customer and time range.
 */
#include "DealerStore.h"

#include "StoreSeed.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "model/UKeyCompare.h"

// Each table gets its name, the field table of its record class and its key columns; company
// parameters have a two-column key. The collections are then pointed at each other, so products
// and bills can look up parameters.
TDealerStore::TDealerStore()
    : sysParams_(db_, "sysparams", TSYSParamItem::ClassFields(), {"ParamId"}),
      companies_(db_, "companies", TCompanyItem::ClassFields(), {"CompId"}),
      customers_(db_, "customers", TCustomerItem::ClassFields(), {"CustId"}),
      products_(db_, "products", TProductItem::ClassFields(), {"Symbol"}),
      compParams_(db_, "compparams", TCompParamItem::ClassFields(), {"CompId", "Symbol"}),
      bills_(db_, "bills", TCustBillItem::ClassFields(), {"BillId"}),
      history_(db_, "history", TCustHistoryItem::ClassFields(), {"FID"}),
      funds_(db_, "funds", TCustFundItem::ClassFields(), {"FID"}) {
  Products.CompParams = &CompParams;
  OpenBills.Products = &Products;
  OpenBills.SYSParams = &SysParams;
  PendingBills.Products = &Products;
  PendingBills.SYSParams = &SysParams;
}

bool TDealerStore::Open(const std::string& path, std::string& error) {
  if (!db_.Open(path, error)) return false;
  // Counters are created first. The && chain skips creating the remaining tables once one has
  // failed, and the error then reports the database's last error.
  bool created = db_.Execute("CREATE TABLE IF NOT EXISTS counters (Name BLOB PRIMARY KEY, Value INTEGER)");
  for (TStoreTable* table : {&sysParams_, &companies_, &customers_, &products_, &compParams_, &bills_,
                             &history_, &funds_}) {
    created = created && table->Create();
  }
  if (!created) {
    error = "cannot create the tables: " + db_.LastError();
    return false;
  }
  // An empty companies table marks a new store. The whole seed is committed as one transaction.
  if (companies_.Count() == 0) {
    TStoreTransaction transaction(db_);
    SeedDemoDealer(*this);
    if (!transaction.Commit()) {
      error = "cannot seed the demo dealer: " + db_.LastError();
      return false;
    }
    return true;  // the seed filled the collections as it saved them
  }
  if (!LoadLiveRecords()) {
    error = "cannot read the store: " + db_.LastError();
    return false;
  }
  return true;
}

bool TDealerStore::LoadLiveRecords() {
  // Bills share one table and are split by State. The same quoted condition is bound once with the
  // open state and once with the pending state. Products load ordered by Seq, with rowid breaking
  // ties.
  const std::string open = QuoteIdentifier("State") + " = ?";
  const bool loaded = sysParams_.Load(SysParams) && companies_.Load(Companys) &&
                      customers_.Load(Customers) && products_.Load(Products, {}, {}, "Seq, rowid") &&
                      compParams_.Load(CompParams) &&
                      bills_.Load(OpenBills, open, {std::int64_t{kBillStateOpen}}) &&
                      bills_.Load(PendingBills, open, {std::int64_t{kBillStatePending}});
  // The links are set even when a load in the chain failed. The chain stops loading at the first
  // failure, so the later collections stay as they were.
  for (TCustomerItem& customer : Customers) {
    customer.OpenBills = &OpenBills;
    customer.PendingBills = &PendingBills;
  }
  return loaded;
}

namespace {

template <class Collection>
auto* FindByKey(const Collection& items, std::string_view key, std::string Collection::ItemType::*field) {
  for (auto& item : items) {
    if (SameKey(item.*field, key)) return &item;
  }
  return static_cast<typename Collection::ItemType*>(nullptr);
}

}  // namespace

TCustomerItem* TDealerStore::FindCustomer(std::string_view custId) const {
  return custId.empty() ? nullptr : FindByKey(Customers, custId, &TCustomerItem::CustId);
}

TCompanyItem* TDealerStore::FindCompany(std::string_view compId) const {
  return compId.empty() ? nullptr : FindByKey(Companys, compId, &TCompanyItem::CompId);
}

TProductItem* TDealerStore::FindProduct(std::string_view symbol) const {
  return symbol.empty() ? nullptr : FindByKey(Products, symbol, &TProductItem::Symbol);
}

TCustBillItem* TDealerStore::FindBill(const TCustBills& bills, std::string_view billId) const {
  return billId.empty() ? nullptr : FindByKey(bills, billId, &TCustBillItem::BillId);
}

// Customers added at run time get the same bill links as loaded ones.
TCustomerItem* TDealerStore::AddCustomer() {
  TCustomerItem* customer = Customers.Add();
  customer->OpenBills = &OpenBills;
  customer->PendingBills = &PendingBills;
  return customer;
}

// A record's class is recognised by the address of its field table. History and fund records are
// not mapped here, so Save refuses them; they go through AddHistory and AddFund.
TStoreTable* TDealerStore::TableOf(const TPersistent& record) {
  const TFieldTable* fields = record.FieldTable();
  if (fields == &TSYSParamItem::ClassFields()) return &sysParams_;
  if (fields == &TCompanyItem::ClassFields()) return &companies_;
  if (fields == &TCustomerItem::ClassFields()) return &customers_;
  if (fields == &TProductItem::ClassFields()) return &products_;
  if (fields == &TCompParamItem::ClassFields()) return &compParams_;
  if (fields == &TCustBillItem::ClassFields()) return &bills_;
  return nullptr;
}

bool TDealerStore::Save(const TPersistent& record) {
  TStoreTable* table = TableOf(record);
  if (!table) {
    WriteLog("Store error: no table for " + record.ClassName());
    return false;
  }
  return table->Save(record);
}

bool TDealerStore::AddHistory(TCustHistoryItem& row) {
  // The row number comes from the "history" counter. If the counter query fails it is 0.
  row.FID = static_cast<std::int32_t>(NextNumber("history"));
  return history_.Save(row);
}

bool TDealerStore::AddFund(TCustFundItem& row) {
  row.FID = static_cast<std::int32_t>(NextNumber("funds"));
  return funds_.Save(row);
}

// The row keeps the balance before and after the amount. A balance of 1000 with amount -50 gives
// BEFAMOUNT 1000 and LASTAMOUNT 950. The in-memory balance changes first, and the customer is
// saved only after the fund row has been saved.
bool TDealerStore::BookFund(TCustomerItem& customer, const std::string& fundType, double amount,
                            const std::string& description, const TCustBillItem* bill, double closePrice) {
  TCustFundItem row;
  row.CUSTID = customer.CustId;
  row.CompId = customer.CompId;
  row.CustName = customer.FirstName;
  row.FUNDTYPE = fundType;
  row.DES = description;
  row.BEFAMOUNT = customer.Balance;
  row.AMOUNT = amount;
  customer.Balance += amount;
  row.LASTAMOUNT = customer.Balance;
  row.DTLOG = ServerNow();
  row.ACTIVE = 1;
  // For a bill the row records the bill's details and the given close price. The close time is the
  // booking time.
  if (bill) {
    row.BILLID = bill->BillId;
    row.BILLTYPE = bill->stype;
    row.STYPE = bill->stype;
    row.SYMBOL = bill->Symbol;
    row.ITYPE = bill->itype;
    row.QTY = bill->Qty;
    row.OPENPRICE = bill->OpenPrice;
    row.CLOSEPRICE = closePrice;
    row.DTOPEN = bill->dtOpen;
    row.DTCLOSE = row.DTLOG;
  }
  return AddFund(row) && Save(customer);
}

bool TDealerStore::LoadHistory(const std::string& custId, TDateTime from, TDateTime to,
                               const std::string& symbol, TCustHistorys& target) {
  // Both ends of the time range are inclusive. The symbol filter is added only when a symbol is
  // given, and rows come back in close-time order.
  std::string condition = "CUSTID = ? AND CLOSEDT >= ? AND CLOSEDT <= ?";
  std::vector<TStoreValue> values{custId, from, to};
  if (!symbol.empty()) {
    condition += " AND SYMBOL = ?";
    values.emplace_back(symbol);
  }
  return history_.Load(target, condition, values, "CLOSEDT, FID");
}

bool TDealerStore::LoadFunds(const std::string& custId, TDateTime from, TDateTime to,
                             const std::string& fundType, TCustFunds& target) {
  std::string condition = "CUSTID = ? AND DTLOG >= ? AND DTLOG <= ?";
  std::vector<TStoreValue> values{custId, from, to};
  if (!fundType.empty()) {
    condition += " AND FUNDTYPE = ?";
    values.emplace_back(fundType);
  }
  return funds_.Load(target, condition, values, "DTLOG, FID");
}

double TDealerStore::FundTotal(const std::string& custId, TDateTime from, TDateTime to,
                               const std::string& fundType) {
  // SQL TOTAL gives 0.0 when no row matches. A failed bind or query also returns 0.0.
  std::string sql = "SELECT TOTAL(AMOUNT) FROM funds WHERE CUSTID = ? AND DTLOG >= ? AND DTLOG <= ?";
  std::vector<TStoreValue> values{custId, from, to};
  if (!fundType.empty()) {
    sql += " AND FUNDTYPE = ?";
    values.emplace_back(fundType);
  }
  TStoreStatement statement(db_, sql);
  if (!statement.Bind(values) || !statement.NextRow()) return 0.0;
  return statement.ColumnFloat(0);
}

std::int64_t TDealerStore::NextNumber(const std::string& counter) {
  // An upsert returns the new value in one statement. The first call for a name inserts 1 and
  // returns 1; each later call adds 1 and returns the sum. It returns 0 if the statement fails.
  TStoreStatement update(db_,
                         "INSERT INTO counters (Name, Value) VALUES (?, 1) "
                         "ON CONFLICT(Name) DO UPDATE SET Value = Value + 1 RETURNING Value");
  if (!update.Bind({counter}) || !update.NextRow()) return 0;
  return update.ColumnInt(0);
}
