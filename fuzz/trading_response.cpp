// The request channel's responses through TClientTrading: a loopback peer answers every
// request with the input's body. The first byte picks the operation, the second the result
// code (the request's own, a common result code, or any).
#include <functional>
#include <iterator>

#include "FuzzSupport.h"
#include "TradingRig.h"
#include "model/UCustFunds.h"

namespace {

// Code is the result code the responder echoes when codeChoice is below 128.
struct TOperation {
  std::uint16_t Code;
  std::function<bool(TTradingRig& rig, std::string& error)> Run;
};

// A minimal bill with only id, customer and symbol set, used by the delete and modify operations.
TCustBillItem SomeBill() {
  TCustBillItem bill;
  bill.BillId = "B1";
  bill.CustId = "800001";
  bill.Symbol = "EURUSD";
  return bill;
}

// Built once, on first use. The first input byte picks an entry modulo 15; for example, byte 20
// gives 20 % 15 = 5, which is kProducts.
const std::vector<TOperation>& Operations() {
  static const std::vector<TOperation> operations = {
      {tradingcode::kLogin, [](TTradingRig& rig, std::string&) { std::int32_t code = 0; return rig.trading.Login(code); }},
      {tradingcode::kReLogin, [](TTradingRig& rig, std::string& e) { return rig.trading.CustomerReLogin(rig.customer, e); }},
      {tradingcode::kSysParams, [](TTradingRig& rig, std::string& e) { return rig.trading.GetSysParams(e); }},
      {tradingcode::kCompany, [](TTradingRig& rig, std::string& e) { return rig.trading.GetCompany("C1", rig.company, e); }},
      {tradingcode::kCustomer, [](TTradingRig& rig, std::string& e) { return rig.trading.GetCustomer("800001", e); }},
      {tradingcode::kProducts, [](TTradingRig& rig, std::string& e) { return rig.trading.GetProducts(e); }},
      {tradingcode::kCompParams, [](TTradingRig& rig, std::string& e) { return rig.trading.GetCompParams("C1", e); }},
      {tradingcode::kQueryBills, [](TTradingRig& rig, std::string& e) { return rig.trading.QueryBillsByState("800001", 1, e); }},
      {tradingcode::kQueryHistorys, [](TTradingRig& rig, std::string& e) { return rig.trading.QueryTodayHistorys("800001", e); }},
      {tradingcode::kFunds, [](TTradingRig& rig, std::string& e) {
         // The query and its result are locals, so whatever the response fills in is discarded
         // after the call.
         TCustFund_Query query;
         query.CustId = "800001";
         TCustFunds funds;
         return rig.trading.QueryFunds(query, funds, e);
       }},
      {tradingcode::kFundSumms, [](TTradingRig& rig, std::string& e) {
         TCustFund_Query query;
         query.CustId = "800001";
         TCustFundSumms summs;
         return rig.trading.QueryFundSumms(query, summs, e);
       }},
      {tradingcode::kDeletePendOrder, [](TTradingRig& rig, std::string& e) { return rig.trading.DeletePendOrder(SomeBill(), e); }},
      {tradingcode::kModifyOrder, [](TTradingRig& rig, std::string& e) { return rig.trading.ModifyOrder(SomeBill(), e); }},
      {tradingcode::kChangePassword, [](TTradingRig& rig, std::string& e) {
         return rig.trading.ChangePassword("800001", 0, "credential", e);
       }},
      {tradingcode::kRegisterCustomer, [](TTradingRig& rig, std::string& e) {
         TCustomerItem customer;
         customer.LastName = "Fuzz";
         return rig.trading.RegisterCustomer(customer, e);
       }},
  };
  return operations;
}

// When codeChoice is 128–239, this list is indexed by codeChoice % 4. For example, 130 gives 2,
// which is kLoggedIn.
constexpr std::uint16_t kResultCodes[] = {tradingcode::kDone, 102, tradingcode::kLoggedIn, tradingcode::kNoRecords};

// Because rig is declared after peer, it is destroyed before the peer it connects to.
struct TResponseRig {
  TResponseRig() {
    rig.config.Trade_Port = peer.Port();
    // Limits how long an operation waits when the peer sends nothing back, as it does for id 0 or
    // short payloads.
    rig.trading.TimeOut = 2000;
    rig.customer.CustId = "800001";
    rig.customer.CompId = "C1";
    // Answers with the resultCode and body held at the moment the request arrives.
    peer.OnMessage = [this](const std::string& payload) {
      if (payload.size() < 6) return;
      // Reads the id as little-endian from the first four bytes; for example, 01 02 00 00 gives
      // 513. Byte 3 is widened to unsigned before the 24-bit shift so that values of 128 or more
      // do not overflow int.
      const std::uint32_t id = static_cast<std::uint8_t>(payload[0]) | static_cast<std::uint8_t>(payload[1]) << 8 |
                               static_cast<std::uint8_t>(payload[2]) << 16 |
                               static_cast<std::uint32_t>(static_cast<std::uint8_t>(payload[3])) << 24;
      if (id != 0) peer.SendFrame(fuzz::TradingFrame(id, resultCode, body));
    };
  }
  fuzz::TLoopbackPeer peer;
  TTradingRig rig;
  std::uint16_t resultCode = 0;
  std::string body;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  // Static, so the peer and the connection persist across inputs.
  static TResponseRig responder;
  fuzz::TFuzzInput input(data, size);
  const TOperation& operation = Operations()[input.Byte() % Operations().size()];
  const std::uint8_t codeChoice = input.Byte();
  // Values 0–127 echo the operation's own code, 128–239 take one from kResultCodes, and 240–255
  // take any 16-bit word from the input.
  if (codeChoice < 128) {
    responder.resultCode = operation.Code;
  } else if (codeChoice < 240) {
    responder.resultCode = kResultCodes[codeChoice % std::size(kResultCodes)];
  } else {
    responder.resultCode = input.Word();
  }
  // Set before Run, because the peer replies while the call is running.
  responder.body.assign(input.Rest());
  std::string error;
  // The result and the error text are ignored.
  operation.Run(responder.rig, error);
  return 0;
}
