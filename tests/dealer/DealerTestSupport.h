#pragma once
// A dealer running in-process on the test's event loop, and a minimal terminal connection that
// speaks the trading port's framing independently of the server's own code.
#include <QTcpSocket>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DealerStore.h"
#include "MarketPrices.h"
#include "OrderEngine.h"
#include "TradeServer.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "net/UTradeRecords.h"

namespace dealertest {

struct TDealer {
  explicit TDealer(const std::string& path = kMemoryStore);
  TDealerStore Store;
  std::unique_ptr<TMarketPrices> Prices;
  std::unique_ptr<TOrderEngine> Engine;
  std::unique_ptr<TTradeServer> Server;
};

struct TPush {
  std::uint16_t Code = 0;
  std::string Body;
};

// Decodes a 24-byte trade result with the terminal's own reader.
bool DecodeTradeResult(const std::string& body, TOrderResult& result);
// The signed 32-bit error code at the start of a refusal body.
std::int32_t ErrorCodeOf(const std::string& body);

class TTestTerminal {
 public:
  bool Connect(std::uint16_t port);
  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  // Sends a request and waits for the answer with the same id; false on time-out.
  bool Request(std::uint16_t code, const std::string& body, std::uint16_t& resultCode, std::string& response,
               int timeoutMs = 5000);
  // A posted request (id 0).
  void Post(std::uint16_t code, const std::string& body);
  void SendRaw(const std::string& bytes);
  // Logs in; returns the result code (103 on success) and the refusal's error code.
  std::uint16_t Login(const std::string& custId, const std::string& password, std::int32_t type,
                      std::int32_t* error = nullptr);
  // Waits for a push of that code and takes it (and everything received before it) out.
  bool WaitPush(std::uint16_t code, std::string& body, int timeoutMs = 5000);
  bool HasPush(std::uint16_t code) const;
  std::vector<TPush> Pushes;

 private:
  void ReadAvailable();
  QTcpSocket socket_;
  std::string buffer_;
  std::vector<std::pair<std::uint32_t, TPush>> answers_;
  std::uint32_t nextId_ = 1;
};

// A bill request as the terminal composes it.
TCustBillItem MarketOrder(const std::string& custId, const std::string& symbol, std::int32_t side, std::int32_t qty);

}  // namespace dealertest
