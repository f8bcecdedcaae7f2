#pragma once
// The logged-in customer's account and its computation from the order lists.
#include <cstdint>
#include <string>
#include <vector>

#include "core/UCollectionEx.h"
#include "core/UDateTime.h"
#include "core/UMemDataSet.h"

class TCustBillItem;
class TCustBills;

class TCustomerItem : public TCollectionDBItem {
 public:
  std::string Address;
  std::int32_t Amount = 0;
  std::string Area;
  double Balance = 0.0;
  std::string BankCode;
  std::string BankName;
  std::int32_t bOnline = 0;
  double Comm = 0.0;
  double CommScale = 0.0;
  std::string CompId;
  std::string Currency;
  std::string CustId;
  std::int32_t DefaultQty = 0;
  TDateTime dtLogin = 0.0;
  TDateTime dtLogout = 0.0;
  TDateTime dtOpen = 0.0;
  std::string Email;
  double Equity = 0.0;
  std::string Fax;
  std::string FirstName;
  std::int32_t iCustId = 0;
  std::string IDCard;
  std::string IPLogin;
  std::int32_t itype = 0;
  std::string LastName;
  std::int32_t Leverage = 0;
  double MC = 0.0;
  double MinMC = 0.0;
  double Mnmt = 0.0;
  double MnmtScale = 0.0;
  std::string Mobile;
  double MTMpl = 0.0;
  double Netpl = 0.0;
  std::int32_t OpenTrades = 0;
  std::string password;
  double Prms = 0.0;
  std::int32_t Qty = 0;
  std::string Sale;
  std::int32_t State = 0;
  std::string Tel;
  std::int32_t UnitSize = 0;
  double usblMrg = 0.0;
  double usblMrgScale = 0.0;
  double usedMrg = 0.0;
  double usedMrgScale = 0.0;

  // Outside the record: the data module's order lists (not owned).
  TCustBills* OpenBills = nullptr;
  TCustBills* PendingBills = nullptr;
  // Count pending orders' margin in every computation ("PendBillUseMrg" is 1).
  bool PendBillUseMrg = false;
  // Set by each completed computation.
  bool Recalculated = false;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }

  // Sums the customer's open positions (and pending orders when asked or flagged) into the
  // account figures: the full computation, bill by bill.
  void RecalcAccount(bool includePending);
  // RecalcAccount for many customers in one pass over the bills, as a dealer needs after a
  // quote: one walk of the lists instead of one per customer. Customers whose lists are not
  // those of the first one, or whose number appears twice, are computed one by one.
  static void RecalcAccounts(const std::vector<TCustomerItem*>& customers, bool includePending);
  // After a quote or merge changed either list: when only quotes changed the lists since the
  // last full computation, only the floating result is taken again (from the per-symbol sums
  // the quote path keeps); otherwise RecalcAccount.
  void RecalcIfChanged(bool includePending);
  // Equity in percent of the margin in use; 0 without margin in use.
  virtual double MarginLevel() const;
  // Contract unit in lots of 100000.
  double UnitLots() const;

 private:
  struct TAccountSums {
    std::int64_t Qty = 0, Amount = 0;
    std::int32_t Count = 0;
    double Margin = 0.0, Comm = 0.0, Premiums = 0.0, Floating = 0.0;
  };
  // What the last full computation read: the lists' versions and its sums, of which all but
  // the floating result stay valid while only quotes change the lists.
  struct TAccountBasis {
    bool Valid = false;
    const TCustBills* Open = nullptr;
    const TCustBills* Pending = nullptr;
    std::uint64_t OpenVersion = 0, PendingVersion = 0;
    bool PendingCounted = false;
    std::string CustId;
    TAccountSums Sums;
  };
  static void AddOpenBill(TAccountSums& sums, const TCustBillItem& bill);
  static void AddPendingBill(TAccountSums& sums, const TCustBillItem& bill);
  bool PendingCounted(bool includePending) const { return includePending || PendBillUseMrg; }
  bool BasisHolds(bool pendingCounted) const;
  // Keeps the sums as the basis of later quote-only updates and applies them.
  void CompleteRecalc(const TAccountSums& sums, bool pendingCounted);
  // The account figures from the sums.
  void ApplySums(const TAccountSums& sums);

  TAccountBasis basis_;
};

class TCustomers : public TCollectionOf<TCustomerItem, TCollectionDBEx> {
 public:
  static void DefineCustomerColumns(TFieldDefs& defs);
};
