/*
 * Looks up per-company product rows by a linear scan that matches CompId and Symbol through
 * SameKey. CompanyCanTrade scans without taking the collection lock, while FindCompParam holds the
 * lock around the same scan.
 */
#include "model/UCompParams.h"

#include "model/UKeyCompare.h"

const TFieldTable& TCompParamItem::ClassFields() {
  using T = TCompParamItem;
  static const TFieldTable table{
      Field<&T::CanTrade>("CanTrade"), Field<&T::Comm>("Comm"),
      Field<&T::CompId>("CompId"),     Field<&T::FMrgRate>("FMrgRate"),
      Field<&T::Leverage>("Leverage"), Field<&T::PrmBuy>("PrmBuy"),
      Field<&T::PrmSell>("PrmSell"),   Field<&T::Symbol>("Symbol"),
  };
  return table;
}

TCompParamItem* TCompParams::FindUnlocked(std::string_view compId, std::string_view symbol) const {
  for (TCompParamItem& row : *this) {
    if (SameKey(row.CompId, compId) && SameKey(row.Symbol, symbol)) return &row;
  }
  return nullptr;
}

bool TCompParams::CompanyCanTrade(std::string_view compId, std::string_view symbol) const {
  const TCompParamItem* row = FindUnlocked(compId, symbol);
  // A missing row allows trading; a present row allows it only when CanTrade is exactly 1, so 0 or
  // any other value refuses.
  return !row || row->CanTrade == 1;
}

bool TCompParams::FindCompParam(std::string_view compId, std::string_view symbol, TCompParamItem*& row) {
  TCollectionLock lock(*this);
  row = FindUnlocked(compId, symbol);
  return row != nullptr;
}
