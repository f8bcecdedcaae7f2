// The trading connection's pushes through TClientTrading, every push code. The lists a push
// extends are emptied before each input. The first byte picks the code; the rest is the body.
#include <iterator>

#include "FuzzSupport.h"
#include "TradingRig.h"

namespace {

constexpr std::uint16_t kPushCodes[] = {
    tradingcode::kLoginEnded,      tradingcode::kCustomer,          tradingcode::kCompany,
    tradingcode::kProducts,        tradingcode::kSysParams,         tradingcode::kOpenBillsChanged,
    tradingcode::kOpenBills,       tradingcode::kPendBills,         tradingcode::kPendBillsChanged,
    tradingcode::kHistorysAdded,   tradingcode::kQueryHistorys,     tradingcode::kNewOrderResult,
    tradingcode::kNewOrderResult2, tradingcode::kCloseOrderResult,  tradingcode::kCloseOrderResult2,
    tradingcode::kMails};

class TResultSink : public TOrderResultReceiver {
 public:
  void OrderResult(const TOrderResult& result) override { billIds += result.BillId.size(); }
  std::size_t billIds = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  fuzz::TFuzzInput input(data, size);
  const std::uint8_t pick = input.Byte();
  const std::uint16_t code = kPushCodes[pick % std::size(kPushCodes)];
  const std::string_view body = input.Rest();

  static TTradingRig rig;
  rig.customer.CustId = "800001";
  rig.company.CompId = "C1";
  rig.openBills.Clear();
  rig.pendBills.Clear();
  rig.historys.Clear();
  rig.mails.Clear();
  TResultSink sink;
  TActiveDialogScope scope(rig.trading, sink);
  auto& link = rig.trading.Link();
  // A second push of the same code merges into what the first one left.
  const int pushes = pick >= 128 ? 2 : 1;
  for (int i = 0; i < pushes; ++i) {
    link.OnRecvPush(&link, code, static_cast<std::int32_t>(body.size()), body.data());
  }
  QCoreApplication::processEvents();
  return 0;
}
