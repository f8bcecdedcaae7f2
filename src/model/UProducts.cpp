#include "model/UProducts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/ToolsUtils.h"
#include "core/URounding.h"
#include "core/USysDebugLog.h"
#include "model/UCompParams.h"
#include "model/UKeyCompare.h"
#include "model/UQuoteRecord.h"

namespace {

// Conversion types of a product to US dollars.
constexpr std::int32_t kDirectQuote = 1;   // USD is the quote currency
constexpr std::int32_t kInverseQuote = 2;  // USD is the base currency
constexpr std::int32_t kCrossQuote = 3;    // converted through reference symbols
constexpr std::int32_t kOtherQuote = 4;    // treated like a direct quote

constexpr int kRateExponent = -4;

// UnixNow() for the quotes: it rounds the local time to the nearest second, so it changes
// only where the time crosses half a second; within each half second of the coarse real-time
// clock (a few milliseconds behind at most) its first reading stands.
std::int64_t QuoteTime() {
  thread_local std::int64_t window = -1;
  thread_local std::int64_t value = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const std::int64_t current = std::int64_t{now.tv_sec} * 2 + (now.tv_nsec >= 500000000 ? 1 : 0);
  if (current != window) {
    window = current;
    value = UnixNow();
  }
  return value;
}

}  // namespace

// ---------------------------------------------------------------- TProductItem

const TFieldTable& TProductItem::ClassFields() {
  using T = TProductItem;
  static const TFieldTable table{
      Field<&T::Ask>("Ask"),
      Field<&T::Bid>("Bid"),
      Field<&T::CanTrade>("CanTrade"),
      Field<&T::Comm>("Comm"),
      Field<&T::Currency>("Currency"),
      Field<&T::CurrImgIdx>("CurrImgIdx"),
      Field<&T::CurrRefSymbol>("CurrRefSymbol"),
      Field<&T::DAmount>("DAmount"),
      Field<&T::DesCurency>("DesCurency"),
      Field<&T::DesImgIdx>("DesImgIdx"),
      Field<&T::Digit>("Digit"),
      Field<&T::DSymbol>("DSymbol"),
      Field<&T::dUnit>("dUnit"),
      Field<&T::FMarginInit>("FMarginInit"),
      Field<&T::FMrgCal>("FMrgCal"),
      Field<&T::FMrgRate>("FMrgRate"),
      Field<&T::FPipValue>("FPipValue"),
      Field<&T::FProfitCal>("FProfitCal"),
      Field<&T::HangPips>("HangPips"),
      Field<&T::itype>("itype"),
      Field<&T::LimitPips>("LimitPips"),
      Field<&T::MRate>("MRate"),
      Field<&T::Pips>("Pips"),
      Field<&T::PrmBuy>("PrmBuy"),
      Field<&T::PrmSell>("PrmSell"),
      Field<&T::Rate>("Rate"),
      Field<&T::RefSymbol>("RefSymbol"),
      Field<&T::Seq>("Seq"),
      Field<&T::sName>("sName"),
      Field<&T::State>("State"),
      Field<&T::StopPips>("StopPips"),
      Field<&T::Symbol>("Symbol"),
  };
  return table;
}

double TProductItem::MarketPrice(bool bidSide) const { return bidSide ? Bid : Ask; }

namespace {

// The bound lies the distance above the price when order prices must reach at least it, and
// below it otherwise.
double BoundFrom(double price, double distance, bool isMinimum) {
  return isMinimum ? price + distance : price - distance;
}

}  // namespace

double TProductItem::PendingEntryBound(bool isSell, bool isStopEntry, bool& isMinimum) const {
  // A sell stop lies below the bid and a sell limit above it; a buy stop above the ask and a
  // buy limit below it.
  isMinimum = isSell != isStopEntry;
  return BoundFrom(isSell ? Bid : Ask, HangPips * dUnit, isMinimum);
}

double TProductItem::NewOrderStopLimitBound(bool isSell, bool isStop, bool& isMinimum) const {
  // A sell's stop-loss lies above the market and its take-profit below; a buy's the other way.
  isMinimum = isSell == isStop;
  return BoundFrom(isSell ? Bid : Ask, (isStop ? StopPips : LimitPips) * dUnit, isMinimum);
}

double TProductItem::OpenOrderStopLimitBound(bool isSell, bool isStop, bool& isMinimum) const {
  // As for a new order, measured from the side the position will be closed on.
  isMinimum = isSell == isStop;
  return BoundFrom(isSell ? Ask : Bid, (isStop ? StopPips : LimitPips) * dUnit, isMinimum);
}

bool PriceMeetsBound(double price, double bound, bool isMinimum) {
  if (SamePrice(price, bound)) return true;
  return isMinimum ? price > bound : price < bound;
}

// ---------------------------------------------------------------- TProducts

TProducts::TProducts() { TickFlag = true; }

void TProducts::ReplaceProducts(TProducts& incoming) {
  ReplaceKeepingItems(incoming, [](const TCollectionItemEx& item) {
    return UpperCase(static_cast<const TProductItem&>(item).Symbol);
  });
}

int TProducts::RemoveUntradable(const TCompParams& params, std::string_view compId) {
  TCollectionLock lock(*this);
  int removed = 0;
  for (int i = Count() - 1; i >= 0; --i) {
    if (params.CompanyCanTrade(compId, Items(i)->Symbol)) continue;
    Delete(i);
    ++removed;
  }
  return removed;
}

TProductItem* TProducts::FindUnlocked(std::string_view symbol) const {
  std::uint64_t key = 0;
  if (PackQuoteSymbol(symbol, key)) {
    if (indexedGeneration_ != Generation()) {
      firstOfSymbol_.Clear();
      for (int i = 0; i < Count(); ++i) {
        std::uint64_t productKey = 0;
        if (PackQuoteSymbol(Items(i)->Symbol, productKey)) firstOfSymbol_.TryAdd(productKey, i);
      }
      indexedGeneration_ = Generation();
    }
    if (const int first = firstOfSymbol_.Find(key); first >= 0) {
      TProductItem* product = Items(first);
      if (SameKey(product->Symbol, symbol)) return product;
    }
  }
  for (TProductItem& product : *this) {
    if (SameKey(product.Symbol, symbol)) return &product;
  }
  return nullptr;
}

bool TProducts::FindBySymbol(std::string_view symbol, TProductItem*& product) {
  TCollectionLock lock(*this);
  product = FindUnlocked(symbol);
  return product != nullptr;
}

TProductItem* TProducts::ProductBySymbol(std::string_view symbol) {
  TCollectionLock lock(*this);
  return FindUnlocked(symbol);
}

std::string TProducts::ProductDisplayName(std::string_view symbol) {
  const TProductItem* product = ProductBySymbol(symbol);
  return product ? product->sName : std::string(symbol);
}

double TProducts::LotsOf(std::string_view symbol, double amount) const {
  const TProductItem* product = FindUnlocked(symbol);
  if (!product || product->DAmount == 0) return 0.0;
  return amount / product->DAmount;
}

double TProducts::GetSymbolUSDPrice(std::string_view symbol) const {
  double price = 0.0;
  for (const TProductItem& product : *this) {
    if (!SameKey(product.Symbol, symbol)) continue;
    if (product.itype == kDirectQuote) {
      price = product.Bid;
    } else if (product.itype == kInverseQuote) {
      price = 1.0 / (product.Ask == 0.0 ? 1.0 : product.Ask);
    } else {
      WriteLogFmt("Error, GetSymbolUSDPrice symbol:%s itype:%d", std::string(symbol).c_str(),
                  product.itype);
      return 0.0;
    }
  }
  return price;
}

double TProducts::GetCrossSymbolMUSDPrice(std::string_view symbol) const {
  double price = 0.0;
  for (const TProductItem& product : *this) {
    if (!SameKey(product.Symbol, symbol)) continue;
    if (product.itype != kDirectQuote) {
      WriteLogFmt("Error, GetCrossSymbolMUSDPrice symbol:%s itype:%d", std::string(symbol).c_str(),
                  product.itype);
      return 0.0;
    }
    price = RoundTo((product.Ask + product.Bid) / 2.0, kRateExponent);
  }
  return price;
}

void TProducts::UpdateRates(TProductItem& product) const {
  switch (product.itype) {
    case kDirectQuote:
    case kOtherQuote:
      product.Rate = 1.0;
      product.MRate = RoundTo((product.Ask + product.Bid) / 2.0, -product.Digit);
      break;
    case kInverseQuote:
      // Without an ask there is no reciprocal: the last rate stays.
      if (const double rate = RoundTo(1.0 / product.Ask, kRateExponent); std::isfinite(rate)) {
        product.Rate = rate;
      }
      product.MRate = 1.0;
      break;
    case kCrossQuote:
      product.Rate = RoundTo(GetSymbolUSDPrice(product.RefSymbol), kRateExponent);
      product.MRate = RoundTo(GetCrossSymbolMUSDPrice(product.CurrRefSymbol), -product.Digit);
      break;
    default:
      break;
  }
}

void TProducts::TickUpdate(const TQuoteRecord& quote) {
  // A price that is not a number would poison every figure derived from it.
  if (!std::isfinite(quote.Bid) || !std::isfinite(quote.Ask)) return;
  TCollectionLock lock(*this);
  TProductItem* product = FindUnlocked(quote.SymbolText());
  if (!product) return;
  const std::int64_t now = QuoteTime();
  LastQuoteTime = now;
  product->LastQuoteTime = now;
  product->LastDirection = quote.Direction;
  product->Bid = RoundTo(quote.Bid, -product->Digit);
  product->Ask = RoundTo(quote.Ask, -product->Digit);
  UpdateRates(*product);
}
