// The dealer's request handlers through its trading port on loopback, from a logged-in
// connection: the input is a run of requests (code pick, body length, body), each framed and
// sent, then a probe whose answer shows that all were handled. A connection the dealer drops
// is replaced; a dealer whose demo login no longer works (its password was changed) is
// replaced by a fresh one.
#include <QTcpSocket>
#include <iterator>
#include <memory>

#include "DealerStore.h"
#include "FuzzSupport.h"
#include "MarketPrices.h"
#include "OrderEngine.h"
#include "TradeServer.h"
#include "TradeWire.h"
#include "core/ToolsUtils.h"
#include "model/UCustomers.h"
#include "net/UTradingHeader.h"

namespace {

// The pick byte chooses a code from this array by taking it modulo the array size, and kProbeCode
// is one of the choices, so a fuzzed request can also be a probe. For example, with 21 entries a
// pick of 25 gives index 4, which is kCustomer.
constexpr std::uint16_t kCodes[] = {
    tradingcode::kLogin,         tradingcode::kReLogin,        tradingcode::kSysParams,
    tradingcode::kCompany,       tradingcode::kCustomer,       tradingcode::kProducts,
    tradingcode::kCompParams,    tradingcode::kQueryBills,     tradingcode::kQueryHistorys,
    tradingcode::kFunds,         tradingcode::kFundSumms,      tradingcode::kDeletePendOrder,
    tradingcode::kModifyOrder,   tradingcode::kChangePassword, tradingcode::kNewOrder,
    tradingcode::kCloseOrder,    tradingcode::kCloseAll,       tradingcode::kRefreshAccount,
    tradingcode::kClientReady,   tradingcode::kRegisterCustomer, kProbeCode};

// Errors from Open and Listen go unchecked here. If a dealer cannot be reached, EnsureLoggedIn
// replaces it with a new one.
struct TFuzzDealer {
  TFuzzDealer() {
    std::string error;
    // The store opens on kMemoryStore, so every new dealer starts from the same initial data.
    store.Open(kMemoryStore, error);
    prices = std::make_unique<TMarketPrices>(store.Products, 7);
    engine = std::make_unique<TOrderEngine>(store, *prices);
    server = std::make_unique<TTradeServer>(store, *engine);
    server->Listen(QHostAddress::LocalHost, 0, error);
  }
  // Members are destroyed in reverse order, so the server goes first, then the engine, then prices
  // and the store they all refer to.
  TDealerStore store;
  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<TOrderEngine> engine;
  std::unique_ptr<TTradeServer> server;
};

// Each answer is recorded only when its header id equals the id of the request being awaited.
// Answers to the fire-and-forget sends are parsed and then ignored.
class TFuzzTerminal {
 public:
  TFuzzTerminal() {
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { ReadAvailable(); });
  }
  // Clears buffer_ along with the old socket, so leftover bytes from a previous dealer are never
  // joined onto a new answer.
  bool Connect(std::uint16_t port) {
    socket_.abort();
    buffer_.clear();
    socket_.connectToHost(QHostAddress::LocalHost, port);
    return fuzz::PumpUntil([this] { return Connected(); });
  }
  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  // Does not wait for an answer, so fuzzed requests can be queued back to back; only Request
  // waits.
  void Send(std::uint32_t id, std::uint16_t code, std::string_view body) {
    socket_.write(QByteArray::fromStdString(EncodeFrame(TradingPayload(id, code, body))));
  }
  // Sends the request and waits for its answer; the answer's code, or 0.
  std::uint16_t Request(std::uint16_t code, std::string_view body) {
    const std::uint32_t id = ++nextId_;
    // Reset before sending, so a code left from an earlier request cannot end the wait. It stays 0
    // if the connection drops or PumpUntil stops first.
    answeredCode_ = 0;
    awaited_ = id;
    Send(id, code, body);
    fuzz::PumpUntil([this] { return answeredCode_ != 0 || !Connected(); });
    return answeredCode_;
  }

 private:
  // Cuts off every complete answer ending in "SendOK" and drops the marker's 6 bytes. Any trailing
  // partial answer stays in buffer_ for the next readyRead. Payloads that fail to inflate or are
  // shorter than the header are skipped.
  void ReadAvailable() {
    buffer_ += socket_.readAll().toStdString();
    std::size_t end;
    while ((end = buffer_.find("SendOK")) != std::string::npos) {
      std::string payload;
      const bool ok = DecompressBytes(std::string_view(buffer_).substr(0, end), payload);
      buffer_.erase(0, end + 6);
      if (!ok || payload.size() < kTradingHeaderSize) continue;
      const TTradingHeader header = LoadTradingHeader(payload.data());
      if (header.Id == awaited_) answeredCode_ = header.Code;
    }
  }
  QTcpSocket socket_;
  std::string buffer_;
  std::uint32_t nextId_ = 0;
  std::uint32_t awaited_ = 0;
  std::uint16_t answeredCode_ = 0;
};

std::string LoginBody() {
  TCustomerItem customer;
  customer.CustId = "800001";
  customer.password = PasswordCredential("demo123");
  return RecordBytes(customer);
}

struct THarness {
  std::unique_ptr<TFuzzDealer> dealer;
  TFuzzTerminal terminal;

  // Returns at once when a dealer exists and the socket is still connected. Otherwise it tries
  // twice: the first attempt reuses an existing dealer, and the second always builds a fresh one.
  bool EnsureLoggedIn() {
    if (dealer && terminal.Connected()) return true;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!dealer || attempt > 0) dealer = std::make_unique<TFuzzDealer>();
      if (terminal.Connect(dealer->server->Port()) &&
          terminal.Request(tradingcode::kLogin, LoginBody()) == tradingcode::kLoggedIn)
        return true;
    }
    return false;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  // Static, so the dealer and the connection carry over between inputs.
  static THarness harness;
  if (!harness.EnsureLoggedIn()) return 0;
  fuzz::TFuzzInput input(data, size);
  // Handles at most 8 requests. Bit 7 of the pick selects id 0 instead of 1. For example, pick
  // 0x85 with word 5000 gives id 0, code kCodes[133 % 21 = 7] = kQueryBills and a body of up to
  // 904 bytes.
  for (int request = 0; request < 8 && input.Left() > 0; ++request) {
    const std::uint8_t pick = input.Byte();
    const std::string_view body = input.Take(input.Word() % 4096);
    harness.terminal.Send(pick & 0x80 ? 0 : 1, kCodes[pick % std::size(kCodes)], body);
  }
  // The probe's result is ignored; if the dealer dropped the link, the next input's EnsureLoggedIn
  // notices it.
  harness.terminal.Request(kProbeCode, {});
  return 0;
}
