// A market order through the new-order dialog against the local dealer simulator: from the
// submit click to the success page, next to the bare round trip of the same order (request
// posted, trade result push received) by the trading component alone, which is the limit.
// Each measured order's position is closed again outside the timing. Each benchmark trades
// with a dealer of its own for the same number of orders, as the dealer's store grows with
// every order.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <memory>
#include <string>

#include "DealerHost.h"
#include "RatioReporter.h"
#include "TradingRig.h"
#include "views/UMessageBoxes.h"
#include "views/UOrderNewDlgEx.h"

namespace {

constexpr const char* kPractice = "800001";
constexpr const char* kPracticePassword = "demo123";

// Runs the event loop until the condition holds; every wake-up is an event, nothing sleeps.
template <class Condition>
void Await(Condition done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// What the untimed part left (late pushes, layout and paint requests) is handled before the
// next measured order.
void Drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class TResultCounter : public TOrderResultReceiver {
 public:
  void OrderResult(const TOrderResult& result) override {
    last = result;
    ++count;
  }
  TOrderResult last;
  int count = 0;
};

// Logged in with the demo account, its funds raised so that no order is refused for margin.
struct TBenchAccount : dealertest::TDealerSide, TTradingRig {
  TBenchAccount() {
    config.Trade_Port = dealer.TradePort();
    std::string text, answer;
    ready = LogIn(kPractice, kPracticePassword, text) &&
            dealer.RunScenario("deposit", {{"cust", kPractice}, {"amount", "100000000"}}, answer);
  }

  // Closes the position the last order opened.
  void CloseLast(TResultCounter& results) {
    Await([&] { return openBills.Count() == 1; });
    TCustBillItem closing = *openBills.Items(0);
    closing.RefBillId = closing.BillId;
    closing.stype = "CT";
    closing.itype = closing.itype == kSideBuy ? kSideSell : kSideBuy;
    std::string text;
    const int before = results.count;
    trading.PostCloseOrder(closing, text);
    Await([&] { return results.count > before && openBills.Count() == 0; });
  }

  TCustBillItem MarketBuy() const { return MarketOrderOf(customer, "EURUSD", kSideBuy, 1); }

  bool ready = false;
};

constexpr int kOrders = 500;

void BM_BareOrderRoundTrip(benchmark::State& state) {
  const auto account = std::make_unique<TBenchAccount>();
  if (!account->ready) return state.SkipWithError("no dealer login");
  TResultCounter results;
  const TActiveDialogScope scope(account->trading, results);
  const TCustBillItem order = account->MarketBuy();
  std::string text;
  for (auto _ : state) {
    const int before = results.count;
    account->trading.PostNewOrder(order, text);
    Await([&] { return results.count > before; });
    state.PauseTiming();
    if (!results.last.Done()) state.SkipWithError("order refused");
    account->CloseLast(results);
    Drain();
    state.ResumeTiming();
  }
}

void BM_DialogSubmitToSuccess(benchmark::State& state) {
  const auto account = std::make_unique<TBenchAccount>();
  if (!account->ready) return state.SkipWithError("no dealer login");
  TfrmOrderNewDlgEx dialog(account->context);
  dialog.OpenMarketOrder("EURUSD");
  dialog.show();
  // Closing orders pass through the dialog's registration too; it ignores them while not waiting.
  TResultCounter closes;
  for (auto _ : state) {
    dialog.Submit(kSideBuy);
    Await([&] { return !dialog.Waiting(); });
    state.PauseTiming();
    if (dialog.CurrentPage()->objectName() != QStringLiteral("tbsOK")) state.SkipWithError("no success page");
    {
      const TActiveDialogScope scope(account->trading, closes);
      account->CloseLast(closes);
    }
    dialog.OpenMarketOrder("EURUSD");
    Drain();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BareOrderRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(kOrders);
BENCHMARK(BM_DialogSubmitToSuccess)->Unit(benchmark::kMicrosecond)->Iterations(kOrders);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const TMessageBoxScope quiet([](TMessageKind, const std::string&) { return true; });
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"submit to success page", "BM_DialogSubmitToSuccess/iterations:500",
                           "BM_BareOrderRoundTrip/iterations:500"}},
                         "bare round trip");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
