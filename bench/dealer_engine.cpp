// The dealer's order engine on a quote with 100 customers holding five positions
// each: the whole quote (floating results, stops and limits, margin check of every holder),
// and the holders' accounts alone, computed in one walk of the lists against its peer, one
// walk per holder.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchDealer.h"
#include "RatioReporter.h"

namespace {

constexpr int kCustomers = 100;
constexpr int kPositionsEach = 5;

struct TEngineDesk {
  TEngineDesk() {
    const TCustomerItem* model = Store.FindCustomer("800001");
    for (const TProductItem& product : Store.Products)
      if (product.CanTrade == 1 && product.State == 1) Symbols.push_back(product.Symbol);
    for (int i = 0; i < kCustomers && model && !Symbols.empty(); ++i) {
      TCustomerItem* customer = Store.AddCustomer();
      customer->CopyFrom(model);
      customer->CustId = std::to_string(700000 + i);
      customer->Balance = 1e9;  // nobody is liquidated
      Customers.push_back(customer);
      for (int k = 0; k < kPositionsEach; ++k) {
        TCustBillItem order;
        order.CustId = customer->CustId;
        order.Symbol = Symbols[static_cast<std::size_t>(i + k) % Symbols.size()];
        order.itype = k % 2;
        order.stype = "MO";
        order.Qty = 1;
        Engine->NewOrder(*customer, order);
      }
    }
    if (Store.OpenBills.Count() != kCustomers * kPositionsEach)
      std::fprintf(stderr, "desk: %d positions opened\n", Store.OpenBills.Count());
  }

  // The next product's quote, its bid a pip up or down from where it stands.
  TQuoteRecord NextQuote() {
    const std::string& symbol = Symbols[next_++ % Symbols.size()];
    TQuoteRecord quote;
    Prices->LastQuote(symbol, quote);
    const double pip = quote.Bid > 100 ? 0.01 : 0.0001;
    const double step = (next_ / Symbols.size()) % 2 == 0 ? pip : -pip;
    quote.Bid += step;
    quote.Ask += step;
    return quote;
  }

  TBenchDealer Dealer;
  TDealerStore& Store = Dealer.Store;
  TOrderEngine* Engine = Dealer.Engine.get();
  TMarketPrices* Prices = Dealer.Prices.get();
  std::vector<std::string> Symbols;
  std::vector<TCustomerItem*> Customers;

 private:
  std::size_t next_ = 0;
};

TEngineDesk& Desk() {
  static TEngineDesk desk;
  return desk;
}

void BM_EngineQuote(benchmark::State& state) {
  TEngineDesk& desk = Desk();
  for (auto _ : state) desk.Engine->ApplyQuote(desk.NextQuote());
  state.SetItemsProcessed(state.iterations());
}

// The holders of one product: every second customer.
std::vector<TCustomerItem*> Holders() {
  std::vector<TCustomerItem*> holders;
  for (std::size_t i = 0; i < Desk().Customers.size(); i += 2) holders.push_back(Desk().Customers[i]);
  return holders;
}

void BM_HolderAccountsOnePass(benchmark::State& state) {
  const std::vector<TCustomerItem*> holders = Holders();
  for (auto _ : state) {
    TCustomerItem::RecalcAccounts(holders, false);
    benchmark::DoNotOptimize(holders.back()->Equity);
  }
}

void BM_HolderAccountsOneByOne(benchmark::State& state) {
  const std::vector<TCustomerItem*> holders = Holders();
  for (auto _ : state) {
    for (TCustomerItem* holder : holders) holder->RecalcAccount(false);
    benchmark::DoNotOptimize(holders.back()->Equity);
  }
}

}  // namespace

BENCHMARK(BM_EngineQuote)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HolderAccountsOnePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HolderAccountsOneByOne)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"50 holders' accounts after a quote, 500 positions", "BM_HolderAccountsOnePass",
                           "BM_HolderAccountsOneByOne"}},
                         "one walk per holder");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
