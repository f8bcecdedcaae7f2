#pragma once
// The market the quote-path benchmarks share: 20 products, a customer with 200 open positions
// spread over them, and 4096 quotes that walk through the products.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"

namespace benchdesk {

inline constexpr int kProductCount = 20;
inline constexpr int kBillCount = 200;
inline constexpr int kQuoteCount = 4096;
inline constexpr const char* kCustId = "C100";

inline constexpr std::array<const char*, kProductCount> kSymbols{
    "EURUSD", "GBPUSD", "AUDUSD", "NZDUSD", "USDJPY", "USDCHF", "USDCAD", "EURJPY", "EURGBP", "EURCHF",
    "GBPJPY", "GBPCHF", "AUDJPY", "CADJPY", "CHFJPY", "EURAUD", "XAUUSD", "XAGUSD", "USDHKD", "USDSGD"};

using TQuotes = std::array<TQuoteRecord, kQuoteCount>;

// The products at a price of 1.0, each named namePrefix followed by its symbol.
inline void AddProducts(TProducts& products, const std::string& namePrefix) {
  for (const char* symbol : kSymbols) {
    TProductItem& product = *products.Add();
    product.Symbol = symbol;
    product.sName = namePrefix + product.Symbol;
    product.itype = product.Symbol.ends_with("USD") ? 1 : (product.Symbol.starts_with("USD") ? 2 : 3);
    product.RefSymbol = "EURUSD";
    product.CurrRefSymbol = "GBPUSD";
    product.Digit = product.Symbol.ends_with("JPY") ? 2 : 4;
    product.dUnit = product.Digit == 2 ? 0.01 : 0.0001;
    product.DAmount = 100000;
    product.State = 1;
    product.Bid = product.Ask = 1.0;
  }
}

// The customer's positions, bought and sold in turn, each of `amount` opened at 1.0.
inline void AddPositions(TCustBills& open, std::int32_t amount) {
  for (int i = 0; i < kBillCount; ++i) {
    TCustBillItem& bill = *open.Add();
    bill.BillId = "B" + std::to_string(i);
    bill.CustId = kCustId;
    bill.Symbol = kSymbols[static_cast<std::size_t>(i % kProductCount)];
    bill.itype = i % 2;
    bill.Amount = amount;
    bill.OpenPrice = 1.0;
    bill.dUnit = 0.0001;
    bill.usedMrg = 100.0;
    bill.State = kBillStateOpen;
  }
}

// Bid, ask and direction; no range and no time stamp.
inline void FillQuotes(TQuotes& quotes) {
  for (int i = 0; i < kQuoteCount; ++i) {
    TQuoteRecord& quote = quotes[static_cast<std::size_t>(i)];
    quote.SetSymbol(kSymbols[static_cast<std::size_t>(i * 7) % kProductCount]);
    quote.Bid = 1.0 + (i % 97) * 0.00013;
    quote.Ask = quote.Bid + 0.0002;
    quote.Direction = static_cast<std::int8_t>(i % 3 - 1);
  }
}

// The model collections alone, wired as the data module wires them.
struct TDesk {
  TDesk(const std::string& namePrefix, std::int32_t amount) {
    AddProducts(products, namePrefix);
    open.Products = &products;
    pending.Products = &products;
    AddPositions(open, amount);
    customer.CustId = kCustId;
    customer.Balance = 100000.0;
    customer.OpenBills = &open;
    customer.PendingBills = &pending;
    FillQuotes(quotes);
  }

  // The quote through the collections and the account, as the quote store hands it on.
  void ModelTick(const TQuoteRecord& quote) {
    products.TickUpdate(quote);
    open.TickUpdate(quote);
    customer.RecalcIfChanged(false);
  }

  TProducts products;
  TCustBills open{TCustBillsKind::OpenPositions};
  TCustBills pending{TCustBillsKind::PendingOrders};
  TCustomerItem customer;
  TQuotes quotes;
};

}  // namespace benchdesk
