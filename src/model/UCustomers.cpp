/*
 * Computes a customer's account figures from the open-position and pending-order lists, and names
 * the customer record's fields and report columns. A full computation sums each of the customer's
 * bills into TAccountSums under each list's lock, keeps the sums with the lists' content versions
 * as a basis, and derives equity and margin figures in ApplySums. RecalcAccounts does this for
 * many customers in one walk per list. RecalcIfChanged reuses the basis when only quotes changed
 * the lists, taking only the floating result again.
 */
#include "model/UCustomers.h"

#include <algorithm>
#include <array>
#include <limits>

#include "model/UCustBillItem.h"
#include "model/UKeyCompare.h"
#include "model/UProducts.h"
#include "model/UReportColumns.h"

namespace {

// Sums of absurd server values saturate instead of wrapping.
std::int32_t SaturatedInt32(std::int64_t value) {
  // Example: a sum of 3000000000 becomes 2147483647; a sum below the int32 minimum becomes that
  // minimum.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

const TFieldTable& TCustomerItem::ClassFields() {
  using T = TCustomerItem;
  static const TFieldTable table{
      Field<&T::Address>("Address"),
      Field<&T::Amount>("Amount"),
      Field<&T::Area>("Area"),
      Field<&T::Balance>("Balance"),
      Field<&T::BankCode>("BankCode"),
      Field<&T::BankName>("BankName"),
      Field<&T::bOnline>("bOnline"),
      Field<&T::Comm>("Comm"),
      Field<&T::CommScale>("CommScale"),
      Field<&T::CompId>("CompId"),
      Field<&T::Currency>("Currency"),
      Field<&T::CustId>("CustId"),
      Field<&T::DefaultQty>("DefaultQty"),
      DateTimeField<&T::dtLogin>("dtLogin"),
      DateTimeField<&T::dtLogout>("dtLogout"),
      DateTimeField<&T::dtOpen>("dtOpen"),
      Field<&T::Email>("Email"),
      Field<&T::Equity>("Equity"),
      Field<&T::Fax>("Fax"),
      Field<&T::FirstName>("FirstName"),
      Field<&T::iCustId>("iCustId"),
      Field<&T::IDCard>("IDCard"),
      Field<&T::IPLogin>("IPLogin"),
      Field<&T::itype>("itype"),
      Field<&T::LastName>("LastName"),
      Field<&T::Leverage>("Leverage"),
      Field<&T::MC>("MC"),
      Field<&T::MinMC>("MinMC"),
      Field<&T::Mnmt>("Mnmt"),
      Field<&T::MnmtScale>("MnmtScale"),
      Field<&T::Mobile>("Mobile"),
      Field<&T::MTMpl>("MTMpl"),
      Field<&T::Netpl>("Netpl"),
      Field<&T::OpenTrades>("OpenTrades"),
      Field<&T::password>("password"),
      Field<&T::Prms>("Prms"),
      Field<&T::Qty>("Qty"),
      Field<&T::Sale>("Sale"),
      Field<&T::State>("State"),
      Field<&T::Tel>("Tel"),
      Field<&T::UnitSize>("UnitSize"),
      Field<&T::usblMrg>("usblMrg"),
      Field<&T::usblMrgScale>("usblMrgScale"),
      Field<&T::usedMrg>("usedMrg"),
      Field<&T::usedMrgScale>("usedMrgScale"),
  };
  return table;
}

void TCustomerItem::AddOpenBill(TAccountSums& sums, const TCustBillItem& bill) {
  // Widened to 64 bits before subtracting so the sum cannot wrap; Qty 5 with CloseQty 2 adds 3.
  sums.Qty += std::int64_t{bill.Qty} - bill.CloseQty;
  sums.Amount += bill.OpenAmount();
  sums.Margin += bill.usedMrg;
  sums.Comm += bill.Comm;
  sums.Premiums += bill.Prms;
  sums.Floating += bill.MTMpl;
  ++sums.Count;
}

void TCustomerItem::AddPendingBill(TAccountSums& sums, const TCustBillItem& bill) {
  sums.Margin += bill.usedMrg;
  ++sums.Count;
}

void TCustomerItem::RecalcAccount(bool includePending) {
  // Both are cleared before the early return, so a customer without lists reports no computation
  // and keeps no basis.
  Recalculated = false;
  basis_.Valid = false;
  if (!OpenBills || !PendingBills) return;
  TAccountSums sums;
  {
    // Each list is locked only while it is walked; the two locks are never held together.
    TCollectionLock lock(*OpenBills);
    for (const TCustBillItem& bill : *OpenBills)
      if (SameKey(bill.CustId, CustId)) AddOpenBill(sums, bill);
  }
  const bool pendingCounted = PendingCounted(includePending);
  if (pendingCounted) {
    TCollectionLock lock(*PendingBills);
    for (const TCustBillItem& bill : *PendingBills)
      if (SameKey(bill.CustId, CustId)) AddPendingBill(sums, bill);
  }
  CompleteRecalc(sums, pendingCounted);
}

void TCustomerItem::RecalcAccounts(const std::vector<TCustomerItem*>& customers, bool includePending) {
  if (customers.empty()) return;
  TCustBills* const open = customers.front()->OpenBills;
  TCustBills* const pending = customers.front()->PendingBills;
  // Customer numbers of up to eight bytes (all in practice) are found by their packed form;
  // longer ones by comparison.
  TPackedSymbolMap packedSlots;
  std::vector<std::size_t> longSlots;
  std::vector<bool> alone(customers.size());
  auto slotOf = [&](std::string_view custId) -> int {
    std::uint64_t key = 0;
    if (PackQuoteSymbol(custId, key)) return packedSlots.Find(key);
    for (std::size_t slot : longSlots)
      if (SameKey(customers[slot]->CustId, custId)) return static_cast<int>(slot);
    return -1;
  };
  for (std::size_t i = 0; i < customers.size(); ++i) {
    TCustomerItem& customer = *customers[i];
    // The first customer of a number takes the slot. A later duplicate, or one on other lists or
    // with a missing list, is marked alone and gets RecalcAccount in the last loop, so no bill is
    // counted twice.
    if (!open || !pending || customer.OpenBills != open || customer.PendingBills != pending ||
        slotOf(customer.CustId) >= 0) {
      alone[i] = true;
      continue;
    }
    std::uint64_t key = 0;
    if (PackQuoteSymbol(customer.CustId, key))
      packedSlots.TryAdd(key, static_cast<int>(i));
    else
      longSlots.push_back(i);
  }
  std::vector<TAccountSums> sums(customers.size());
  // Bills whose number has no slot are skipped; a customer with no bills keeps zero sums and is
  // still completed below.
  if (open && pending) {
    {
      TCollectionLock lock(*open);
      for (const TCustBillItem& bill : *open)
        if (const int slot = slotOf(bill.CustId); slot >= 0) AddOpenBill(sums[static_cast<std::size_t>(slot)], bill);
    }
    TCollectionLock lock(*pending);
    for (const TCustBillItem& bill : *pending) {
      const int slot = slotOf(bill.CustId);
      // Decided per customer, since PendBillUseMrg can differ between customers on the same lists.
      if (slot >= 0 && customers[static_cast<std::size_t>(slot)]->PendingCounted(includePending))
        AddPendingBill(sums[static_cast<std::size_t>(slot)], bill);
    }
  }
  for (std::size_t i = 0; i < customers.size(); ++i) {
    if (alone[i])
      customers[i]->RecalcAccount(includePending);
    else
      customers[i]->CompleteRecalc(sums[i], customers[i]->PendingCounted(includePending));
  }
}

void TCustomerItem::CompleteRecalc(const TAccountSums& sums, bool pendingCounted) {
  // The initializer follows TAccountBasis member order; both lists are dereferenced, so callers
  // must have them set.
  basis_ = {true,           OpenBills, PendingBills, OpenBills->ContentVersion(), PendingBills->ContentVersion(),
            pendingCounted, CustId,    sums};
  ApplySums(sums);
}

bool TCustomerItem::BasisHolds(bool pendingCounted) const {
  // Any change of list, content version, pending mode or customer number makes the basis stale and
  // forces a full computation.
  return basis_.Valid && basis_.Open == OpenBills && basis_.Pending == PendingBills &&
         basis_.OpenVersion == OpenBills->ContentVersion() &&
         basis_.PendingVersion == PendingBills->ContentVersion() &&
         basis_.PendingCounted == pendingCounted && basis_.CustId == CustId;
}

void TCustomerItem::ApplySums(const TAccountSums& sums) {
  // Example: Floating 120, Comm -5 and Premiums -2 give Netpl 113; with Balance 10000 and MC 0,
  // Equity is 10113; Margin 2000 gives usblMrg 8113 and usedMrgScale from 19.776 before RoundTo.
  // Equity 0 gives usedMrgScale 0 instead of dividing by zero.
  Netpl = sums.Floating + sums.Comm + sums.Premiums;
  Equity = Balance + Netpl - MC;
  usblMrg = Equity - sums.Margin;
  usedMrgScale = Equity != 0.0 ? RoundTo(sums.Margin / Equity * 100.0, -2) : 0.0;
  usblMrgScale = 100.0 - usedMrgScale;
  Qty = SaturatedInt32(sums.Qty);
  Amount = SaturatedInt32(sums.Amount);
  usedMrg = sums.Margin;
  Comm = sums.Comm;
  Prms = sums.Premiums;
  MTMpl = sums.Floating;
  OpenTrades = sums.Count;
  // Reset on every computation, not derived from the sums.
  MinMC = 0.0;
  Mnmt = 0.0;
  Recalculated = true;
}

void TCustomerItem::RecalcIfChanged(bool includePending) {
  Recalculated = false;
  // Leaves Recalculated false when neither list has Changed set; the flags are not cleared here.
  if (!OpenBills || !PendingBills || !(OpenBills->Changed || PendingBills->Changed)) return;
  if (!BasisHolds(PendingCounted(includePending))) {
    RecalcAccount(includePending);
    return;
  }
  // Every sum but Floating comes from the basis; a basis Floating of 120 and a FloatingOf of 150
  // apply 150 with the old margin, commission and counts.
  TAccountSums sums = basis_.Sums;
  sums.Floating = OpenBills->FloatingOf(CustId);
  ApplySums(sums);
}

double TCustomerItem::MarginLevel() const {
  if (usedMrg == 0.0) return 0.0;
  // Example: Equity 10113 with usedMrg 2000 gives 505.65.
  return RoundTo(RoundTo(Equity, -2) / usedMrg * 100.0, -2);
}

// The floating-point divisor keeps fractions: UnitSize 10000 gives 0.1, not 0.
double TCustomerItem::UnitLots() const { return UnitSize / 100000.0; }

void TCustomers::DefineCustomerColumns(TFieldDefs& defs) {
  using F = TFieldType;
  // iCustId and Sale from the field table have no column; the array count must match the entries.
  static constexpr std::array<TReportColumn, 43> kColumns{{
      {"CustId", F::String, 20},     {"password", F::String, 20},   {"itype", F::Integer, 0},
      {"CompId", F::String, 20},     {"FirstName", F::String, 20},  {"LastName", F::String, 20},
      {"IDCard", F::String, 20},     {"BankName", F::String, 50},   {"BankCode", F::String, 50},
      {"Tel", F::String, 50},        {"Fax", F::String, 50},        {"Email", F::String, 50},
      {"Mobile", F::String, 50},     {"Area", F::String, 20},       {"Address", F::String, 100},
      {"State", F::Integer, 0},      {"bOnline", F::Integer, 0},    {"CommScale", F::Float, 0},
      {"MnmtScale", F::Float, 0},    {"dtOpen", F::DateTime, 0},    {"dtLogin", F::DateTime, 0},
      {"dtLogout", F::DateTime, 0},  {"IPLogin", F::String, 20},    {"Currency", F::String, 20},
      {"UnitSize", F::Integer, 0},   {"Leverage", F::Integer, 0},   {"DefaultQty", F::Integer, 0},
      {"Balance", F::Float, 0},      {"Equity", F::Float, 0},       {"Qty", F::Integer, 0},
      {"Amount", F::Integer, 0},     {"usedMrg", F::Float, 0},      {"usedMrgScale", F::Float, 0},
      {"usblMrg", F::Float, 0},      {"usblMrgScale", F::Float, 0}, {"MC", F::Float, 0},
      {"MinMC", F::Float, 0},        {"Comm", F::Float, 0},         {"Mnmt", F::Float, 0},
      {"Prms", F::Float, 0},         {"MTMpl", F::Float, 0},        {"Netpl", F::Float, 0},
      {"OpenTrades", F::Integer, 0},
  }};
  DefineColumns(defs, kColumns);
}
