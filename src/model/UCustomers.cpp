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

void TCustomerItem::RecalcAccount(bool includePending) {
  Recalculated = false;
  basis_.Valid = false;
  if (!OpenBills || !PendingBills) return;
  TAccountSums sums;
  {
    TCollectionLock lock(*OpenBills);
    for (const TCustBillItem& bill : *OpenBills) {
      if (!SameKey(bill.CustId, CustId)) continue;
      sums.Qty += std::int64_t{bill.Qty} - bill.CloseQty;
      sums.Amount += bill.OpenAmount();
      sums.Margin += bill.usedMrg;
      sums.Comm += bill.Comm;
      sums.Premiums += bill.Prms;
      sums.Floating += bill.MTMpl;
      ++sums.Count;
    }
  }
  const bool pendingCounted = includePending || PendBillUseMrg;
  if (pendingCounted) {
    TCollectionLock lock(*PendingBills);
    for (const TCustBillItem& bill : *PendingBills) {
      if (!SameKey(bill.CustId, CustId)) continue;
      sums.Margin += bill.usedMrg;
      ++sums.Count;
    }
  }
  basis_ = {true,           OpenBills, PendingBills, OpenBills->ContentVersion(), PendingBills->ContentVersion(),
            pendingCounted, CustId,    sums};
  ApplySums(sums);
}

bool TCustomerItem::BasisHolds(bool pendingCounted) const {
  return basis_.Valid && basis_.Open == OpenBills && basis_.Pending == PendingBills &&
         basis_.OpenVersion == OpenBills->ContentVersion() &&
         basis_.PendingVersion == PendingBills->ContentVersion() &&
         basis_.PendingCounted == pendingCounted && basis_.CustId == CustId;
}

void TCustomerItem::ApplySums(const TAccountSums& sums) {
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
  MinMC = 0.0;
  Mnmt = 0.0;
  Recalculated = true;
}

void TCustomerItem::RecalcIfChanged(bool includePending) {
  Recalculated = false;
  if (!OpenBills || !PendingBills || !(OpenBills->Changed || PendingBills->Changed)) return;
  if (!BasisHolds(includePending || PendBillUseMrg)) {
    RecalcAccount(includePending);
    return;
  }
  TAccountSums sums = basis_.Sums;
  sums.Floating = OpenBills->FloatingOf(CustId);
  ApplySums(sums);
}

double TCustomerItem::MarginLevel() const {
  if (usedMrg == 0.0) return 0.0;
  return RoundTo(RoundTo(Equity, -2) / usedMrg * 100.0, -2);
}

double TCustomerItem::UnitLots() const { return UnitSize / 100000.0; }

void TCustomers::DefineCustomerColumns(TFieldDefs& defs) {
  using F = TFieldType;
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
