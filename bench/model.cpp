// The quote hot path of the domain model: a quote updates the product list, then the
// open-position list, then the account is recomputed when a position changed. Reports quotes
// per second per stage and for the whole path, and heap allocations per quote (the path
// must not allocate).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "BenchDesk.h"
#include "RatioReporter.h"

namespace {

std::atomic<std::uint64_t> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using benchdesk::kBillCount;
using benchdesk::kQuoteCount;

constexpr std::int32_t kBillAmount = 10000;

enum Stage { kProductsOnly, kBillsOnly, kWholePath, kAccountPerMessage };

// Quote messages of the feed carry several records; this variant recomputes the account once
// per message instead of once per quote.
constexpr std::size_t kQuotesPerMessage = 10;

template <Stage stage>
void BM_Quotes(benchmark::State& state) {
  benchdesk::TDesk desk("", kBillAmount);
  std::size_t next = 0;
  const std::uint64_t allocationsBefore = gAllocations.load();
  for (auto _ : state) {
    const TQuoteRecord& quote = desk.quotes[next];
    next = (next + 1) % kQuoteCount;
    if (stage != kBillsOnly) desk.products.TickUpdate(quote);
    if (stage != kProductsOnly) desk.open.TickUpdate(quote);
    if (stage == kWholePath) desk.customer.RecalcIfChanged(false);
    if (stage == kAccountPerMessage && next % kQuotesPerMessage == 0) desk.customer.RecalcAccount(false);
  }
  benchmark::DoNotOptimize(desk.customer.Equity);
  state.counters["quotes/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["allocs/quote"] = static_cast<double>(gAllocations.load() - allocationsBefore) /
                                   static_cast<double>(state.iterations());
}

void BM_AccountRecalc(benchmark::State& state) {
  benchdesk::TDesk desk("", kBillAmount);
  for (auto _ : state) desk.customer.RecalcAccount(false);
  benchmark::DoNotOptimize(desk.customer.Equity);
  state.counters["recalcs/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// The limit for the account recomputation: the same sums over 200 plain records lying side by
// side in one array, with the account number compared as one word.
struct TPlainBill {
  char CustId[8];
  std::int32_t Qty, CloseQty, Amount, CloseAmount;
  double usedMrg, Comm, Prms, MTMpl;
};

void BM_PlainAccountSums(benchmark::State& state) {
  std::vector<TPlainBill> bills(kBillCount);
  for (TPlainBill& bill : bills) {
    std::memcpy(bill.CustId, "C100\0\0\0\0", 8);
    bill.Qty = 1;
    bill.Amount = 10000;
    bill.CloseQty = bill.CloseAmount = 0;
    bill.usedMrg = 100.0;
    bill.Comm = bill.Prms = bill.MTMpl = 1.0;
  }
  const char account[8] = {'C', '1', '0', '0', 0, 0, 0, 0};
  for (auto _ : state) {
    std::int64_t qty = 0, amount = 0;
    double margin = 0.0, comm = 0.0, premiums = 0.0, floating = 0.0;
    for (const TPlainBill& bill : bills) {
      if (std::memcmp(bill.CustId, account, 8) != 0) continue;
      qty += bill.Qty - bill.CloseQty;
      amount += bill.Amount - bill.CloseAmount;
      margin += bill.usedMrg;
      comm += bill.Comm;
      premiums += bill.Prms;
      floating += bill.MTMpl;
    }
    benchmark::DoNotOptimize(qty + amount);
    benchmark::DoNotOptimize(margin + comm + premiums + floating);
  }
}

BENCHMARK(BM_Quotes<kProductsOnly>)->Name("BM_Quotes/products");
BENCHMARK(BM_Quotes<kBillsOnly>)->Name("BM_Quotes/open_bills_200");
BENCHMARK(BM_Quotes<kWholePath>)->Name("BM_Quotes/products+bills+account");
BENCHMARK(BM_Quotes<kAccountPerMessage>)->Name("BM_Quotes/products+bills+account_per_10");
BENCHMARK(BM_AccountRecalc);
BENCHMARK(BM_PlainAccountSums);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"account recomputation over 200 bills", "BM_AccountRecalc", "BM_PlainAccountSums"}},
                         "plain array sums");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
