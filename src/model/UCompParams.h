#pragma once
// Per-company trading permissions and overrides for products.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UCollectionEx.h"

class TCompParamItem : public TCollectionDBItem {
 public:
  std::int32_t CanTrade = 0;
  double Comm = 0.0;
  std::string CompId;
  double FMrgRate = 0.0;
  std::int32_t Leverage = 0;
  double PrmBuy = 0.0;
  double PrmSell = 0.0;
  std::string Symbol;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TCompParams : public TCollectionOf<TCompParamItem, TCollectionDBEx> {
 public:
  // The first row of the company and symbol decides; without one, trading is allowed.
  bool CompanyCanTrade(std::string_view compId, std::string_view symbol) const;
  // That row, under the lock.
  bool FindCompParam(std::string_view compId, std::string_view symbol, TCompParamItem*& row);

 private:
  TCompParamItem* FindUnlocked(std::string_view compId, std::string_view symbol) const;
};
