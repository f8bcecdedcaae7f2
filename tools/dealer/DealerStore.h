#pragma once
// The dealer's data: companies, customers, parameters, products, orders, history and fund
// movements, kept in SQLite (a file with --db, else in memory). The live records are held in
// the model's collections and written through on every change; history and fund movements
// are only appended and read back by period.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "StoreDatabase.h"
#include "StoreTable.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustFunds.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"

// Fund kinds booked by the dealer.
inline constexpr const char* kFundDeposit = "DP";
inline constexpr const char* kFundWithdrawal = "WH";
inline constexpr const char* kFundTradeResult = "PL";
inline constexpr const char* kFundCommission = "CF";

// A path that keeps the store in memory.
inline constexpr const char* kMemoryStore = ":memory:";

class TDealerStore {
 public:
  TDealerStore();
  TDealerStore(const TDealerStore&) = delete;
  TDealerStore& operator=(const TDealerStore&) = delete;

  // Opens the database, creates missing tables, seeds a fresh store with the demo dealer and
  // loads the live records. False with a reason when the database cannot be used.
  bool Open(const std::string& path, std::string& error);

  TSYSParams SysParams;
  TCompanys Companys;
  TCustomers Customers;
  TProducts Products;
  TCompParams CompParams;
  TCustBills OpenBills{TCustBillsKind::OpenPositions};
  TCustBills PendingBills{TCustBillsKind::PendingOrders};

  // Lookups by key, without regard to case; null when absent.
  TCustomerItem* FindCustomer(std::string_view custId) const;
  TCompanyItem* FindCompany(std::string_view compId) const;
  TProductItem* FindProduct(std::string_view symbol) const;
  TCustBillItem* FindBill(const TCustBills& bills, std::string_view billId) const;
  // A new customer, wired to the order lists (not yet saved).
  TCustomerItem* AddCustomer();

  // Writes one live record (customer, company, product, parameter, company parameter, bill)
  // to its table; false when the record's class has no table or the write failed.
  bool Save(const TPersistent& record);
  // Appends a closed trade or a fund movement, giving it the next row number.
  bool AddHistory(TCustHistoryItem& row);
  bool AddFund(TCustFundItem& row);
  // Moves the customer's balance by amount and books the fund movement of that kind (with the
  // order it belongs to, if any); saves both.
  bool BookFund(TCustomerItem& customer, const std::string& fundType, double amount,
                const std::string& description, const TCustBillItem* bill = nullptr, double closePrice = 0.0);
  // Rows of a customer in a period (both ends included); an empty symbol or fund kind means all.
  bool LoadHistory(const std::string& custId, TDateTime from, TDateTime to, const std::string& symbol,
                   TCustHistorys& target);
  bool LoadFunds(const std::string& custId, TDateTime from, TDateTime to, const std::string& fundType,
                 TCustFunds& target);
  // Sum of the fund movements of a customer logged in a period (both ends included).
  double FundTotal(const std::string& custId, TDateTime from, TDateTime to, const std::string& fundType = {});

  // The next value of a named counter (1 on first use); survives restarts.
  std::int64_t NextNumber(const std::string& counter);
  // The server's clock as the clients compute it from "ServerTimeZone".
  TDateTime ServerNow() { return SysParams.ServerNow(); }

  TStoreDatabase& Database() { return db_; }

 private:
  bool LoadLiveRecords();
  TStoreTable* TableOf(const TPersistent& record);

  TStoreDatabase db_;
  TStoreTable sysParams_;
  TStoreTable companies_;
  TStoreTable customers_;
  TStoreTable products_;
  TStoreTable compParams_;
  TStoreTable bills_;
  TStoreTable history_;
  TStoreTable funds_;
};
