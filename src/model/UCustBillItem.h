#pragma once
// Orders (bills): the open-position and pending-order lists, the closed-trade history and the
// query record for both.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UCollectionEx.h"
#include "core/UDateTime.h"
#include "core/UMemDataSet.h"
#include "model/UBillIndex.h"

class TProductItem;
class TProducts;
class TSYSParams;

// Sides and states of a bill.
inline constexpr std::int32_t kSideSell = 0;
inline constexpr std::int32_t kSideBuy = 1;
inline constexpr std::int32_t kBillStateOpen = 1;
inline constexpr std::int32_t kBillStatePending = 2;

class TCustBill_Query : public TCollectionDBItem {
 public:
  std::int32_t BillState = 0;
  std::string CompId;
  std::string CustId;
  std::int32_t CustiType = 0;
  TDateTime dtEnd = 0.0;
  TDateTime dtStart = 0.0;
  std::int32_t subCust = 0;
  std::string Symbol;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TCustBillItem : public TCollectionDBItem {
 public:
  // What the quote path and the account read for every bill comes first, so that these
  // share a few cache lines; the wire order is the field table's, not this one.
  std::string Symbol;
  std::string CustId;
  std::int32_t itype = 0;
  std::int32_t Amount = 0;
  std::int32_t CloseAmount = 0;
  std::int32_t Qty = 0;
  std::int32_t CloseQty = 0;
  double OpenPrice = 0.0;
  double ClosePrice = 0.0;
  double dUnit = 0.0;
  std::int32_t pips = 0;
  double MTMpl = 0.0;
  double usedMrg = 0.0;
  double Comm = 0.0;
  double Prms = 0.0;
  std::string AlertAlias;
  std::string AlertEmail;
  std::string BillId;
  std::string CompId;
  std::string CustName;
  TDateTime dtOpen = 0.0;
  std::int32_t FId = 0;
  std::int32_t Leverage = 0;
  double Limit = 0.0;
  double Price = 0.0;
  std::string RefBillId;
  TDateTime ReOpenDt = 0.0;
  std::int32_t reserved_1 = 0;
  std::int32_t reserved_2 = 0;
  std::string reserved_3;
  std::string reserved_4;
  double reserved_5 = 0.0;
  double reserved_6 = 0.0;
  std::int32_t State = 0;
  double Stop = 0.0;
  std::int32_t StopMPips = 0;
  std::string stype;
  std::int32_t UnitSize = 0;
  TDateTime validDt = 0.0;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }

  // Amount not yet closed.
  std::int64_t OpenAmount() const { return std::int64_t{Amount} - CloseAmount; }
  // Closing price, pips and floating result from the product's current prices.
  void RecalcFrom(const TProductItem& product);
};

// Pips between two prices; 0 when the pip size is 0 (no pip count is defined then).
std::int32_t PipsBetween(double from, double to, double dUnit);

enum class TCustBillsKind { OpenPositions = 0, PendingOrders = 1 };

class TCustBills : public TCollectionOf<TCustBillItem, TCollectionDBEx> {
 public:
  explicit TCustBills(TCustBillsKind kind);

  TCustBillsKind Kind() const { return kind_; }
  // The data module's lists (not owned).
  TProducts* Products = nullptr;
  TSYSParams* SYSParams = nullptr;
  // Set when a quote or a merge recomputed at least one bill; read by the account.
  bool Changed = false;

  // First bill of that number (any case); under the lock.
  bool FindByBillId(std::string_view billId, TCustBillItem*& bill);
  bool IndexOfBillId(std::string_view billId, int& index);
  // Deletes the last bill of that number; no lock of its own.
  void DeleteByBillId(std::string_view billId);
  // Applies changed bills: those of another state leave, the others are updated or added.
  void MergeBills(const TCustBills& source);
  // Makes the incoming full list (left empty) this list: bills of another state are left out,
  // a bill number that was already here keeps its item, updated in place (handles to it stay
  // valid), the others are freed; every bill is recomputed.
  void ReplaceBills(TCustBills& incoming);
  // Recomputes one bill from its product's prices and marks the list changed.
  void RecalcBill(TCustBillItem& bill);
  // Changes whenever bills are added, deleted, merged or recomputed other than by a quote.
  std::uint64_t ContentVersion() const { return Generation() + edits_; }
  // The sum of the customer's floating results (MTMpl) as merges and quotes left them,
  // from the per-symbol sums the quote path keeps.
  double FloatingOf(std::string_view custId);

  void TickUpdate(const TQuoteRecord& quote) override;
  // As above; changed tells whether an open position was recomputed.
  void TickUpdate(const TQuoteRecord& quote, bool& changed);

  // Also fills a "LIMIT_" column, when the table has one, with the bill's Limit.
  bool SaveToDataSet(TMemDataSet* dataSet) override;
  static void DefineBillColumns(TFieldDefs& defs);

 private:
  int IndexUnlocked(std::string_view billId) const;

  TCustBillsKind kind_;
  TBillIndex index_;
  std::uint64_t edits_ = 0;
};

class TCustHistoryItem : public TCollectionDBItem {
 public:
  std::int32_t AMOUNT = 0;
  std::string CLOSEBILLID;
  TDateTime CLOSEDT = 0.0;
  double CLOSEPRICE = 0.0;
  double Comm = 0.0;
  std::string CompId;
  std::string CUSTID;
  std::string CustName;
  double DUNIT = 0.0;
  std::int32_t FID = 0;
  std::int32_t ITYPE = 0;
  std::int32_t LEVERAGE = 0;
  double Limit = 0.0;
  double MTMPL = 0.0;
  double Netpl = 0.0;
  std::string OPENBILLID;
  TDateTime OPENDT = 0.0;
  double OPENPRICE = 0.0;
  std::int32_t PIPS = 0;
  double Prms = 0.0;
  std::int32_t QTY = 0;
  std::int32_t reserved_1 = 0;
  std::int32_t reserved_2 = 0;
  std::string reserved_3;
  std::string reserved_4;
  double reserved_5 = 0.0;
  double reserved_6 = 0.0;
  std::int32_t STATE = 0;
  double Stop = 0.0;
  std::string SYMBOL;
  std::int32_t UNITSIZE = 0;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TCustHistorys : public TCollectionOf<TCustHistoryItem, TCollectionDBEx> {
 public:
  static void DefineHistoryColumns(TFieldDefs& defs);
};
