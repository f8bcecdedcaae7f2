// Decoding and encoding record buffers (order lists), against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

#include "RatioReporter.h"
#include "model/UCustBillItem.h"

namespace {

// The request channel's buffer size.
constexpr std::size_t kRequestBuffer = 8187;

// Every field is fixed except BillId and dtOpen, which follow i. For example, i=3 gives BillId
// "100003" and dtOpen 45003.5.
void FillBill(TCustBillItem& bill, int i) {
  bill.BillId = std::to_string(100000 + i);
  bill.CustId = "C1001";
  bill.CompId = "C1";
  bill.CustName = "Customer";
  bill.Symbol = "EURUSD";
  bill.stype = "MO";
  bill.Amount = 100000;
  bill.Qty = 1;
  bill.OpenPrice = 1.0832;
  bill.ClosePrice = 1.0840;
  bill.dUnit = 0.0001;
  bill.dtOpen = 45000.5 + i;
  bill.State = 1;
  bill.Leverage = 100;
}

// A list whose encoding fills up to maxBytes (all items when maxBytes is 0).
std::string Encode(TCustBills& bills, std::size_t maxBytes) {
  // The encoding goes into a zeroed buffer of maxBytes, and the string is trimmed to the length
  // WriteToBuf reports.
  std::string bytes(maxBytes, '\0');
  std::size_t length = 0;
  bills.WriteToBuf(bytes.data(), bytes.size(), length);
  bytes.resize(length);
  return bytes;
}

// Arg 0: the items of one full request buffer; arg 1: 10000 items.
std::string Payload(int which, int& items) {
  // Keyed by the benchmark argument, so each payload is built once per process and shared by the
  // read, write and memcpy runs.
  static std::map<int, std::pair<std::string, int>> cache;
  auto found = cache.find(which);
  if (found == cache.end()) {
    TCustBills bills(TCustBillsKind::OpenPositions);
    std::string bytes;
    if (which == 0) {
      // Adds one bill at a time and re-encodes the whole list into kRequestBuffer bytes, keeping
      // the last encoding that fit. When WriteToBuf fails, the bill that did not fit is deleted so
      // the count matches the bytes. If the 40th bill fails, the list ends at 39 items.
      for (int i = 0;; ++i) {
        FillBill(*bills.Add(), i);
        std::string attempt(kRequestBuffer, '\0');
        std::size_t length = 0;
        if (!bills.WriteToBuf(attempt.data(), attempt.size(), length)) break;
        bytes = attempt.substr(0, length);
      }
      bills.Delete(bills.Count() - 1);
    } else {
      for (int i = 0; i < 10000; ++i) FillBill(*bills.Add(), i);
      // The buffer gives 512 bytes of room per item, 5,120,000 bytes in all.
      bytes = Encode(bills, 10000 * 512);
    }
    found = cache.emplace(which, std::make_pair(bytes, bills.Count())).first;
  }
  items = found->second.second;
  return found->second.first;
}

void BM_ReadFromBuf(benchmark::State& state) {
  int items = 0;
  const std::string bytes = Payload(static_cast<int>(state.range(0)), items);
  TCustBills bills(TCustBillsKind::OpenPositions);
  // The same bytes are decoded into the same list on every pass.
  for (auto _ : state) benchmark::DoNotOptimize(bills.ReadFromBuf(bytes.data(), bytes.size(), true, false));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["items"] = items;
}

void BM_WriteToBuf(benchmark::State& state) {
  int items = 0;
  const std::string bytes = Payload(static_cast<int>(state.range(0)), items);
  TCustBills bills(TCustBillsKind::OpenPositions);
  // Decoded once, untimed, so the list holds the payload's items. The output buffer is the size of
  // the original encoding.
  bills.ReadFromBuf(bytes.data(), bytes.size(), true, false);
  std::string out(bytes.size(), '\0');
  for (auto _ : state) {
    std::size_t length = 0;
    benchmark::DoNotOptimize(bills.WriteToBuf(out.data(), out.size(), length));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Memcpy(benchmark::State& state) {
  int items = 0;
  const std::string bytes = Payload(static_cast<int>(state.range(0)), items);
  std::string out(bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    // Keeps the copy from being dropped as unused.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Arg(0) and Arg(1) give the "/0" and "/1" names that main pairs up.
BENCHMARK(BM_ReadFromBuf)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteToBuf)->Arg(0)->Arg(1);
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Each ratio compares a codec run against memcpy of the same payload.
  RatioReporter reporter(
      {
          {"decode 8187-byte buffer", "BM_ReadFromBuf/0", "BM_Memcpy/0"},
          {"encode 8187-byte buffer", "BM_WriteToBuf/0", "BM_Memcpy/0"},
          {"decode 10000 items     ", "BM_ReadFromBuf/1", "BM_Memcpy/1"},
          {"encode 10000 items     ", "BM_WriteToBuf/1", "BM_Memcpy/1"},
      },
      "memcpy");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
