#include "MarketPrices.h"

#include <algorithm>

#include "core/ToolsUtils.h"
#include "model/UProducts.h"

TMarketPrices::TMarketPrices(const TProducts& products, std::uint32_t seed, QObject* parent)
    : QObject(parent), seed_(seed) {
  for (const TProductItem& product : products) {
    TPrice price;
    price.Symbol = product.Symbol;
    price.Bid = product.Bid;
    price.Spread = product.Ask - product.Bid;
    price.Digits = product.Digit;
    price.High = price.Low = product.Bid;
    prices_.emplace(UpperCase(product.Symbol), price);
  }
}

TMarketPrices::TPrice* TMarketPrices::Find(const std::string& symbol) {
  const auto it = prices_.find(UpperCase(symbol));
  return it == prices_.end() ? nullptr : &it->second;
}

const TMarketPrices::TPrice* TMarketPrices::Find(const std::string& symbol) const {
  const auto it = prices_.find(UpperCase(symbol));
  return it == prices_.end() ? nullptr : &it->second;
}

bool TMarketPrices::Price(const std::string& symbol, double& bid, double& ask) const {
  const TPrice* price = Find(symbol);
  if (!price) return false;
  bid = price->Bid;
  ask = RoundTo(price->Bid + price->Spread, -price->Digits);
  return true;
}

void TMarketPrices::SetPrice(const std::string& symbol, double bid) {
  TPrice* price = Find(symbol);
  if (!price || bid <= 0) return;
  const double previous = price->Bid;
  price->Bid = RoundTo(bid, -price->Digits);
  price->High = std::max(price->High, price->Bid);
  price->Low = std::min(price->Low, price->Bid);
  TQuoteRecord quote;
  quote.SetSymbol(price->Symbol);
  quote.Bid = price->Bid;
  quote.Ask = RoundTo(price->Bid + price->Spread, -price->Digits);
  quote.High = price->High;
  quote.Low = price->Low;
  quote.Time = static_cast<std::uint32_t>(UnixNow());
  quote.Direction = price->Bid > previous ? 1 : price->Bid < previous ? -1 : 0;
  emit Quote(quote);
}

void TMarketPrices::MovePrice(const std::string& symbol, double delta) {
  if (const TPrice* price = Find(symbol)) SetPrice(symbol, price->Bid + delta);
}
