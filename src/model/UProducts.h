#pragma once
// Tradable products with their live prices and conversion rates to US dollars.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UCollectionEx.h"
#include "core/URounding.h"
#include "model/UKeyCompare.h"

class TCompParams;

class TProductItem : public TCollectionDBItem {
 public:
  double Ask = 0.0;
  double Bid = 0.0;
  std::int32_t CanTrade = 0;
  double Comm = 0.0;
  std::string Currency;
  std::int32_t CurrImgIdx = 0;
  std::string CurrRefSymbol;
  std::int32_t DAmount = 0;
  std::string DesCurency;
  std::int32_t DesImgIdx = 0;
  std::int32_t Digit = 0;
  std::string DSymbol;
  double dUnit = 0.0;
  double FMarginInit = 0.0;
  std::int32_t FMrgCal = 0;
  double FMrgRate = 0.0;
  double FPipValue = 0.0;
  std::int32_t FProfitCal = 0;
  std::int32_t HangPips = 0;
  std::int32_t itype = 0;
  std::int32_t LimitPips = 0;
  double MRate = 0.0;
  std::int32_t Pips = 0;
  double PrmBuy = 0.0;
  double PrmSell = 0.0;
  double Rate = 0.0;
  std::string RefSymbol;
  std::int32_t Seq = 0;
  std::string sName;
  std::int32_t State = 0;
  std::int32_t StopPips = 0;
  std::string Symbol;

  // Outside the record: the last quote applied to this product.
  std::int64_t LastQuoteTime = 0;  // Unix seconds of the local wall clock
  std::int8_t LastDirection = 0;   // 1 rising, -1 falling, 0 unchanged

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }

  // The bid when bidSide is set, else the ask. Sells open and buys close on the bid side.
  double MarketPrice(bool bidSide) const;
  // Price bounds of the order dialogs; isMinimum tells whether an order price must be at
  // least (true) or at most (false) the bound. Equality meets either kind.
  double PendingEntryBound(bool isSell, bool isStopEntry, bool& isMinimum) const;
  double NewOrderStopLimitBound(bool isSell, bool isStop, bool& isMinimum) const;
  double OpenOrderStopLimitBound(bool isSell, bool isStop, bool& isMinimum) const;
};

// True when the price lies on the allowed side of the bound or on it (to a millionth).
bool PriceMeetsBound(double price, double bound, bool isMinimum);

class TProducts : public TCollectionOf<TProductItem, TCollectionDBEx> {
 public:
  TProducts();

  // The data module's company parameters (not owned).
  TCompParams* CompParams = nullptr;
  // Unix seconds of the last quote applied to any product.
  std::int64_t LastQuoteTime = 0;

  // First product of that symbol (any case); under the lock.
  bool FindBySymbol(std::string_view symbol, TProductItem*& product);
  TProductItem* ProductBySymbol(std::string_view symbol);
  // The display name, or the symbol itself when no product matches.
  std::string ProductDisplayName(std::string_view symbol);
  // amount / DAmount; 0 without a product or with a DAmount of 0.
  double LotsOf(std::string_view symbol, double amount) const;

  // Price of a reference symbol in US dollars (profit conversion).
  double GetSymbolUSDPrice(std::string_view symbol) const;
  // Mid price of a cross reference in US dollars (margin conversion).
  double GetCrossSymbolMUSDPrice(std::string_view symbol) const;

  // Makes the incoming list (left empty) the product list. A product whose symbol was already
  // here keeps its item, updated in place, so handles to it stay valid; the others are freed.
  void ReplaceProducts(TProducts& incoming);
  // Removes, from the last product to the first, every product the company may not trade
  // (CompanyCanTrade); the number removed. Run after every full product list.
  int RemoveUntradable(const TCompParams& params, std::string_view compId);

  // Applies one quote: rounded prices, Rate and MRate of the first product of its symbol.
  void TickUpdate(const TQuoteRecord& quote) override;

 private:
  TProductItem* FindUnlocked(std::string_view symbol) const;
  void UpdateRates(TProductItem& product) const;

  // The first product of each symbol a quote can name, by its packed symbol; rebuilt when
  // products are added or removed. A product's Symbol is read at rebuilding: a symbol
  // changed in place later is still found (by a scan), though not as the first.
  mutable TPackedSymbolMap firstOfSymbol_;
  mutable std::uint64_t indexedGeneration_ = ~std::uint64_t{0};
};
