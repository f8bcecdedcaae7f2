/*
 * Holds the bill, query and history record layouts and the logic of the bill list. Field tables
 * bind members to their stored names, and column arrays define report layouts. TCustBills keeps
 * one kind of list, open positions or pending orders, and merges and replacements keep only bills
 * in the wanted state. Each changed bill is recalculated from its product's current prices and
 * invalidates the TBillIndex groups. TickUpdate then uses those groups to recompute only the
 * quoted symbol's bills and refresh each group's floating sum, which FloatingOf adds up per
 * customer.
 */
#include "model/UCustBillItem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/ToolsUtils.h"
#include "core/URounding.h"
#include "model/UKeyCompare.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"
#include "model/UReportColumns.h"

// ---------------------------------------------------------------- TCustBill_Query

const TFieldTable& TCustBill_Query::ClassFields() {
  using T = TCustBill_Query;
  // Binds the query's filter members to their stored names, built once on the first call.
  static const TFieldTable table{
      Field<&T::BillState>("BillState"),
      Field<&T::CompId>("CompId"),
      Field<&T::CustId>("CustId"),
      Field<&T::CustiType>("CustiType"),
      DateTimeField<&T::dtEnd>("dtEnd"),
      DateTimeField<&T::dtStart>("dtStart"),
      Field<&T::subCust>("subCust"),
      Field<&T::Symbol>("Symbol"),
  };
  return table;
}

// ---------------------------------------------------------------- TCustBillItem

const TFieldTable& TCustBillItem::ClassFields() {
  using T = TCustBillItem;
  static const TFieldTable table{
      Field<&T::AlertAlias>("AlertAlias"),
      Field<&T::AlertEmail>("AlertEmail"),
      Field<&T::Amount>("Amount"),
      Field<&T::BillId>("BillId"),
      Field<&T::CloseAmount>("CloseAmount"),
      Field<&T::ClosePrice>("ClosePrice"),
      Field<&T::CloseQty>("CloseQty"),
      Field<&T::Comm>("Comm"),
      Field<&T::CompId>("CompId"),
      Field<&T::CustId>("CustId"),
      Field<&T::CustName>("CustName"),
      DateTimeField<&T::dtOpen>("dtOpen"),
      Field<&T::dUnit>("dUnit"),
      Field<&T::FId>("FId"),
      Field<&T::itype>("itype"),
      Field<&T::Leverage>("Leverage"),
      Field<&T::Limit>("Limit"),
      Field<&T::MTMpl>("MTMpl"),
      Field<&T::OpenPrice>("OpenPrice"),
      Field<&T::pips>("pips"),
      Field<&T::Price>("Price"),
      Field<&T::Prms>("Prms"),
      Field<&T::Qty>("Qty"),
      Field<&T::RefBillId>("RefBillId"),
      DateTimeField<&T::ReOpenDt>("ReOpenDt"),
      Field<&T::reserved_1>("reserved_1"),
      Field<&T::reserved_2>("reserved_2"),
      Field<&T::reserved_3>("reserved_3"),
      Field<&T::reserved_4>("reserved_4"),
      Field<&T::reserved_5>("reserved_5"),
      Field<&T::reserved_6>("reserved_6"),
      Field<&T::State>("State"),
      Field<&T::Stop>("Stop"),
      Field<&T::StopMPips>("StopMPips"),
      Field<&T::stype>("stype"),
      Field<&T::Symbol>("Symbol"),
      Field<&T::UnitSize>("UnitSize"),
      Field<&T::usedMrg>("usedMrg"),
      DateTimeField<&T::validDt>("validDt"),
  };
  return table;
}

namespace {

// Counts price units between two prices, rounding half to even; a zero unit gives 0. For example,
// 1.2000 to 1.2035 with dUnit 0.0001 gives 35.
std::int32_t PipsOf(double from, double to, double dUnit) {
  if (dUnit == 0.0) return 0;
  const double pips = (to - from) / dUnit;
  // Within the field's range the rounded count fits as it is (NaN fails the test).
  if (std::fabs(pips) < 2147483647.0) return static_cast<std::int32_t>(RoundHalfEven(pips));
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
  // Absurd prices from a bad record saturate instead of overflowing the field.
  return static_cast<std::int32_t>(
      std::clamp(RoundHalfEvenToInt64(pips), kLowest, kHighest));
}

// The bill at these prices of its product; the quote path passes them as values, read once
// for all the bills of a symbol.
inline void RecalcAt(TCustBillItem& bill, double bid, double ask, double rate) {
  // Any itype other than kSideSell counts as a buy.
  const bool isBuy = bill.itype != kSideSell;
  const double close = isBuy ? bid : ask;  // a buy is closed by selling
  bill.ClosePrice = close;
  // Pips are signed as profit: for a sell, (OpenPrice minus close) / dUnit, so a sell opened at
  // 1.2050 and closed at an ask of 1.2030 gains 20.
  bill.pips = isBuy ? PipsOf(bill.OpenPrice, close, bill.dUnit) : PipsOf(close, bill.OpenPrice, bill.dUnit);
  // The floating result is the open amount times the product's rate times the price move, with the
  // same sign rule as the pips.
  bill.MTMpl = bill.OpenAmount() * rate * (isBuy ? close - bill.OpenPrice : bill.OpenPrice - close);
}

}  // namespace

// Gives other files the pip count, with the same zero-unit and saturation rules.
std::int32_t PipsBetween(double from, double to, double dUnit) { return PipsOf(from, to, dUnit); }

void TCustBillItem::RecalcFrom(const TProductItem& product) {
  RecalcAt(*this, product.Bid, product.Ask, product.Rate);
}

// ---------------------------------------------------------------- TCustBills

TCustBills::TCustBills(TCustBillsKind kind) : kind_(kind) {}

// Linear scan returning the first SameKey match; every caller in this file holds the lock.
int TCustBills::IndexUnlocked(std::string_view billId) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameKey(Items(i)->BillId, billId)) return i;
  }
  return -1;
}

bool TCustBills::FindByBillId(std::string_view billId, TCustBillItem*& bill) {
  TCollectionLock lock(*this);
  const int index = IndexUnlocked(billId);
  bill = index >= 0 ? Items(index) : nullptr;
  return bill != nullptr;
}

bool TCustBills::IndexOfBillId(std::string_view billId, int& index) {
  TCollectionLock lock(*this);
  index = IndexUnlocked(billId);
  return index >= 0;
}

void TCustBills::DeleteByBillId(std::string_view billId) {
  // Scans from the end and deletes only the last bill with that id; an id not in the list changes
  // nothing.
  for (int i = Count() - 1; i >= 0; --i) {
    if (SameKey(Items(i)->BillId, billId)) {
      Delete(i);
      return;
    }
  }
}

void TCustBills::RecalcBill(TCustBillItem& bill) {
  // The bill changed (a merge copies every field first): its group and sums may be stale.
  ++edits_;
  index_.Invalidate();
  // Without a product list, or a product for the symbol, the bill keeps its old prices and Changed
  // is not set, but the groups are still invalidated.
  if (!Products) return;
  const TProductItem* product = Products->ProductBySymbol(bill.Symbol);
  if (!product) return;
  bill.RecalcFrom(*product);
  Changed = true;
}

// After a rebuild the sum comes from the bills' current MTMpl; otherwise it comes from the group
// sums the last tick left.
double TCustBills::FloatingOf(std::string_view custId) {
  TCollectionLock lock(*this);
  index_.Refresh(*this);
  return index_.FloatingOf(custId);
}

void TCustBills::MergeBills(const TCustBills& source) {
  TCollectionLock lock(*this);
  // Open-position lists keep only open bills, and pending-order lists keep only pending ones.
  const std::int32_t wantedState =
      kind_ == TCustBillsKind::OpenPositions ? kBillStateOpen : kBillStatePending;
  for (const TCustBillItem& changed : source) {
    // A changed bill that left the wanted state is removed by its id; an id not in the list is
    // ignored.
    if (changed.State != wantedState) {
      DeleteByBillId(changed.BillId);
      continue;
    }
    const int index = IndexUnlocked(changed.BillId);
    // An unknown id appends a new bill, which Assign then fills.
    TCustBillItem* bill = index >= 0 ? Items(index) : Add();
    bill->Assign(changed);
    RecalcBill(*bill);
  }
}

void TCustBills::ReplaceBills(TCustBills& incoming) {
  TCollectionLock lock(*this);
  const std::int32_t wantedState =
      kind_ == TCustBillsKind::OpenPositions ? kBillStateOpen : kBillStatePending;
  // Drops bills in other states from incoming, going backwards so that each deletion does not
  // shift the indices still to be visited.
  for (int i = incoming.Count() - 1; i >= 0; --i) {
    if (incoming.Items(i)->State != wantedState) incoming.Delete(i);
  }
  // The key handed over for matching items is the upper-cased BillId.
  ReplaceKeepingItems(incoming, [](const TCollectionItemEx& item) {
    return UpperCase(static_cast<const TCustBillItem&>(item).BillId);
  });
  // Every bill is recalculated, and each recalculation invalidates the groups again.
  for (TCustBillItem& bill : *this) RecalcBill(bill);
}

void TCustBills::TickUpdate(const TQuoteRecord& quote) {
  bool changed = false;
  TickUpdate(quote, changed);
}

void TCustBills::TickUpdate(const TQuoteRecord& quote, bool& changed) {
  // Both flags start false, so a quote for an unknown product, or a symbol with no groups, reports
  // no change.
  changed = false;
  Changed = false;
  const std::string_view symbol = quote.SymbolText();
  // The product is looked up before the lock is taken.
  const TProductItem* product = Products ? Products->ProductBySymbol(symbol) : nullptr;
  if (!product) return;
  TCollectionLock lock(*this);
  index_.Refresh(*this);
  // FirstGroupOf gives -1 for a symbol that cannot be packed, so such a quote touches no bill.
  for (int g = index_.FirstGroupOf(symbol); g >= 0; g = index_.Group(g).NextOfSymbol) {
    TBillIndex::TGroup& group = index_.Group(g);
    // Pending orders only get their fill price; their group's Floating and the changed flag are
    // left as they were.
    if (kind_ == TCustBillsKind::PendingOrders) {
      // The price at which each pending order would fill.
      for (TCustBillItem* bill : group.Bills) bill->ClosePrice = product->MarketPrice(bill->itype == kSideSell);
      continue;
    }
    const double bid = product->Bid, ask = product->Ask, rate = product->Rate;
    double floating = 0.0;
    for (TCustBillItem* bill : group.Bills) {
      RecalcAt(*bill, bid, ask, rate);
      floating += bill->MTMpl;
    }
    // Replaces the group's sum with this tick's total, so FloatingOf needs no pass over the bills.
    group.Floating = floating;
    changed = true;
  }
  Changed = changed;
}

bool TCustBills::SaveToDataSet(TMemDataSet* dataSet) {
  TCollectionLock lock(*this);
  // Fails on a missing or inactive data set. If a row write fails, the earlier rows stay posted
  // and the current row is appended but not posted.
  if (!dataSet || !dataSet->Active()) return false;
  for (const TCustBillItem& bill : *this) {
    dataSet->Append();
    if (!bill.WriteToDataSet(dataSet)) return false;
    // LIMIT_ is written separately, and only when the data set has such a field.
    if (TField* limit = dataSet->FindField("LIMIT_")) limit->SetAsFloat(bill.Limit);
    dataSet->Post();
  }
  return true;
}

void TCustBills::DefineBillColumns(TFieldDefs& defs) {
  using F = TFieldType;
  // The bill report columns; TradeNum has no member in the bill's field table.
  static constexpr std::array<TReportColumn, 31> kColumns{{
      {"FId", F::Integer, 0},       {"BillId", F::String, 20},     {"CustId", F::String, 20},
      {"Symbol", F::String, 20},    {"itype", F::Integer, 0},      {"stype", F::String, 4},
      {"Qty", F::Integer, 0},       {"CloseQty", F::Integer, 0},   {"dUnit", F::Float, 0},
      {"UnitSize", F::Integer, 0},  {"Amount", F::Integer, 0},     {"CloseAmount", F::Integer, 0},
      {"OpenPrice", F::Float, 0},   {"Stop", F::Float, 0},         {"ClosePrice", F::Float, 0},
      {"pips", F::Integer, 0},      {"Comm", F::Float, 0},         {"Prms", F::Float, 0},
      {"MTMpl", F::Float, 0},       {"Leverage", F::Integer, 0},   {"usedMrg", F::Float, 0},
      {"Price", F::Float, 0},       {"dtOpen", F::DateTime, 0},    {"StopMPips", F::Integer, 0},
      {"AlertAlias", F::String, 50}, {"AlertEmail", F::String, 100}, {"ReOpenDt", F::DateTime, 0},
      {"validDt", F::DateTime, 0},  {"RefBillId", F::String, 20},  {"State", F::Integer, 0},
      {"TradeNum", F::Float, 0},
  }};
  DefineColumns(defs, kColumns);
}

// ---------------------------------------------------------------- TCustHistoryItem

const TFieldTable& TCustHistoryItem::ClassFields() {
  using T = TCustHistoryItem;
  static const TFieldTable table{
      Field<&T::AMOUNT>("AMOUNT"),
      Field<&T::CLOSEBILLID>("CLOSEBILLID"),
      DateTimeField<&T::CLOSEDT>("CLOSEDT"),
      Field<&T::CLOSEPRICE>("CLOSEPRICE"),
      Field<&T::Comm>("Comm"),
      Field<&T::CompId>("CompId"),
      Field<&T::CUSTID>("CUSTID"),
      Field<&T::CustName>("CustName"),
      Field<&T::DUNIT>("DUNIT"),
      Field<&T::FID>("FID"),
      Field<&T::ITYPE>("ITYPE"),
      Field<&T::LEVERAGE>("LEVERAGE"),
      Field<&T::Limit>("Limit"),
      Field<&T::MTMPL>("MTMPL"),
      Field<&T::Netpl>("Netpl"),
      Field<&T::OPENBILLID>("OPENBILLID"),
      DateTimeField<&T::OPENDT>("OPENDT"),
      Field<&T::OPENPRICE>("OPENPRICE"),
      Field<&T::PIPS>("PIPS"),
      Field<&T::Prms>("Prms"),
      Field<&T::QTY>("QTY"),
      Field<&T::reserved_1>("reserved_1"),
      Field<&T::reserved_2>("reserved_2"),
      Field<&T::reserved_3>("reserved_3"),
      Field<&T::reserved_4>("reserved_4"),
      Field<&T::reserved_5>("reserved_5"),
      Field<&T::reserved_6>("reserved_6"),
      Field<&T::STATE>("STATE"),
      Field<&T::Stop>("Stop"),
      Field<&T::SYMBOL>("SYMBOL"),
      Field<&T::UNITSIZE>("UNITSIZE"),
  };
  return table;
}

void TCustHistorys::DefineHistoryColumns(TFieldDefs& defs) {
  using F = TFieldType;
  // The history report columns include Netpl, and TradeNum again has no member in the field table.
  static constexpr std::array<TReportColumn, 24> kColumns{{
      {"FId", F::Integer, 0},        {"OPENBILLID", F::String, 20}, {"CLOSEBILLID", F::String, 20},
      {"CustId", F::String, 20},     {"Symbol", F::String, 20},     {"itype", F::Integer, 0},
      {"Qty", F::Integer, 0},        {"dUnit", F::Float, 0},        {"UnitSize", F::Integer, 0},
      {"Amount", F::Integer, 0},     {"OpenPrice", F::Float, 0},    {"OPENDT", F::DateTime, 0},
      {"CLOSEPRICE", F::Float, 0},   {"CLOSEDT", F::DateTime, 0},   {"Stop", F::Float, 0},
      {"Limit", F::Float, 0},        {"pips", F::Integer, 0},       {"MTMpl", F::Float, 0},
      {"Comm", F::Float, 0},         {"Prms", F::Float, 0},         {"Netpl", F::Float, 0},
      {"LEVERAGE", F::Integer, 0},   {"STATE", F::Integer, 0},      {"TradeNum", F::Float, 0},
  }};
  DefineColumns(defs, kColumns);
}
