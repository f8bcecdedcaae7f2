/*
 * Builds the in-process dealer and the test terminal's side of the trading protocol. Frame turns a
 * request into its payload, compresses it and appends the "SendOK" marker. ReadAvailable buffers
 * incoming bytes, splits them at that marker, decompresses each frame and sorts it by header id
 * into Pushes or the pending answers. Request and WaitPush then wait through
 * testsupport::WaitUntil until those lists hold what they need.
 */
#include "DealerTestSupport.h"

#include <QHostAddress>

#include "FrameRecorder.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "net/UTradingHeader.h"

namespace dealertest {

// The order is fixed by the dependencies: store, prices over its products, engine over store and
// prices, server over store and engine. Port 0 lets the system choose a free port, which is read
// back through Server->Port().
TDealer::TDealer(const std::string& path) {
  std::string error;
  if (!Store.Open(path, error)) throw std::runtime_error(error);
  Prices = std::make_unique<TMarketPrices>(Store.Products, 7);
  Engine = std::make_unique<TOrderEngine>(Store, *Prices);
  Server = std::make_unique<TTradeServer>(Store, *Engine);
  if (!Server->Listen(QHostAddress::LocalHost, 0, error)) throw std::runtime_error(error);
}

namespace {

std::string Frame(std::uint32_t id, std::uint16_t code, const std::string& body) {
  const std::string payload = TradingPayload(id, code, body);
  // The payload is recorded before compression, so recorded files hold the plain header and body
  // bytes.
  RecordFrame("trade-sent", payload);
  return CompressBytes(payload) + "SendOK";
}

}  // namespace

bool DecodeTradeResult(const std::string& body, TOrderResult& result) { return result.Decode(body); }

std::int32_t ErrorCodeOf(const std::string& body) {
  // Bodies shorter than four bytes give 0.
  return body.size() >= 4 ? LoadLittleEndian<std::int32_t>(body.data()) : 0;
}

bool TTestTerminal::Connect(std::uint16_t port) {
  // The slot is connected before connecting to the host, so no early bytes go unread.
  QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { ReadAvailable(); });
  socket_.connectToHost(QHostAddress::LocalHost, port);
  return testsupport::WaitUntil([this] { return Connected(); });
}

void TTestTerminal::ReadAvailable() {
  const QByteArray bytes = socket_.readAll();
  buffer_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  for (;;) {
    // One read may hold several frames or only part of one; a partial frame stays in buffer_ until
    // its marker arrives.
    const std::size_t end = buffer_.find("SendOK");
    if (end == std::string::npos) return;
    std::string payload;
    const bool ok = DecompressBytes(std::string_view(buffer_).substr(0, end), payload);
    // Erases through the six marker bytes even when decompression failed, so a bad frame is
    // skipped and the rest still parse. With "abcSendOKxy", end is 3, nine bytes go, and "xy"
    // waits.
    buffer_.erase(0, end + 6);
    if (!ok || payload.size() < kTradingHeaderSize) continue;
    RecordFrame("trade-received", payload);
    const TTradingHeader header = LoadTradingHeader(payload.data());
    TPush message{header.Code, payload.substr(kTradingHeaderSize)};
    // Id 0 marks an unrequested push; any other id answers the request that used it.
    if (header.Id == 0) {
      Pushes.push_back(std::move(message));
    } else {
      answers_.emplace_back(header.Id, std::move(message));
    }
  }
}

void TTestTerminal::SendRaw(const std::string& bytes) {
  socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  socket_.flush();
}

void TTestTerminal::Post(std::uint16_t code, const std::string& body) { SendRaw(Frame(0, code, body)); }

bool TTestTerminal::Request(std::uint16_t code, const std::string& body, std::uint16_t& resultCode,
                            std::string& response, int timeoutMs) {
  // Ids start at 1, so a request never takes the push id 0.
  const std::uint32_t id = nextId_++;
  SendRaw(Frame(id, code, body));
  auto answered = [&] {
    for (const auto& answer : answers_) {
      if (answer.first == id) return true;
    }
    return false;
  };
  // On time-out, resultCode and response are left untouched.
  if (!testsupport::WaitUntil(answered, timeoutMs)) return false;
  for (auto it = answers_.begin(); it != answers_.end(); ++it) {
    if (it->first != id) continue;
    resultCode = it->second.Code;
    response = it->second.Body;
    // Taken answers are removed, so answers_ holds only unclaimed ones.
    answers_.erase(it);
    break;
  }
  return true;
}

std::uint16_t TTestTerminal::Login(const std::string& custId, const std::string& password, std::int32_t type,
                                   std::int32_t* error) {
  TCustomerItem customer;
  customer.CustId = custId;
  customer.password = PasswordCredential(password);
  customer.itype = type;
  std::uint16_t code = 0;
  std::string body;
  // Returns 0 when no answer arrives in time; error is written only when an answer came.
  if (!Request(306, RecordBytes(customer), code, body)) return 0;
  if (error) *error = ErrorCodeOf(body);
  return code;
}

bool TTestTerminal::HasPush(std::uint16_t code) const {
  for (const TPush& push : Pushes) {
    if (push.Code == code) return true;
  }
  return false;
}

bool TTestTerminal::WaitPush(std::uint16_t code, std::string& body, int timeoutMs) {
  if (!testsupport::WaitUntil([&] { return HasPush(code); }, timeoutMs)) return false;
  for (auto it = Pushes.begin(); it != Pushes.end(); ++it) {
    if (it->Code != code) continue;
    body = it->Body;
    // Everything before the match goes too, including pushes of other codes.
    Pushes.erase(Pushes.begin(), it + 1);
    return true;
  }
  return false;
}

// Amount is Qty times the unit size: qty 3 gives 300000.
TCustBillItem MarketOrder(const std::string& custId, const std::string& symbol, std::int32_t side, std::int32_t qty) {
  TCustBillItem bill;
  bill.CustId = custId;
  bill.Symbol = symbol;
  bill.itype = side;
  bill.stype = "MO";
  bill.Qty = qty;
  bill.UnitSize = 100000;
  bill.Amount = qty * 100000;
  bill.Leverage = 100;
  bill.State = 1;
  return bill;
}

}  // namespace dealertest
