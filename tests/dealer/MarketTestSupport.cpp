/*
 * Builds the shared pieces of the market tests: four demo products, a framed loopback client, raw
 * HTTP helpers and a converter from calendar time to Unix seconds. TFramedClient feeds incoming
 * socket bytes into a TFrameReader and collects each complete message it yields. The HTTP helpers
 * read until the server closes, then split the status and body out of the reply.
 */
#include "MarketTestSupport.h"

#include <chrono>

#include "FrameRecorder.h"
#include "TestSupport.h"

namespace markettest {

std::unique_ptr<TProducts> DemoProducts() {
  auto products = std::make_unique<TProducts>();
  const struct {
    const char* Symbol;
    double Unit;
    int Digit;
  } rows[] = {{"EURUSD", 0.0001, 4}, {"USDJPY", 0.01, 2}, {"XAUUSD", 0.01, 2}, {"XAGUSD", 0.001, 3}};
  for (const auto& row : rows) {
    TProductItem* product = products->Add();
    product->Symbol = row.Symbol;
    product->DSymbol = std::string(row.Symbol) + ".D";
    product->dUnit = row.Unit;
    product->Digit = row.Digit;
  }
  return products;
}

TFramedClient::TFramedClient(quint16 port) {
  QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
    const QByteArray bytes = socket_.readAll();
    reader_.Append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    std::string payload;
    // Drains every complete frame from the buffered bytes. NeedMore ends the pass until more data
    // arrives, and statuses other than Message are skipped.
    for (auto status = reader_.Next(payload); status != TFrameReader::TStatus::NeedMore; status = reader_.Next(payload)) {
      if (status != TFrameReader::TStatus::Message) continue;
      dealertest::RecordFrame("market-received", payload);
      Messages.push_back(payload);
    }
  });
  socket_.connectToHost(QHostAddress::LocalHost, port);
  // The constructor waits until the socket connects or WaitUntil times out, so callers check
  // Connected themselves.
  testsupport::WaitUntil([this] { return Connected(); });
}

void TFramedClient::Send(const std::string& payload) { SendRaw(EncodeFrame(payload, true)); }

void TFramedClient::SendRaw(const std::string& bytes) {
  socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  socket_.flush();
}

std::string HttpExchange(quint16 port, const std::string& request) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  // An empty reply means the connection was never made.
  if (!testsupport::WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {};
  socket.write(request.data(), static_cast<qint64>(request.size()));
  std::string reply;
  testsupport::WaitUntil([&] {
    reply += socket.readAll().toStdString();
    return socket.state() == QAbstractSocket::UnconnectedState;
  });
  // A final read picks up any bytes that arrived together with the close.
  reply += socket.readAll().toStdString();
  return reply;
}

// The status sits after "HTTP/1.1 ", at offsets 9 to 11, so "HTTP/1.1 200 OK" gives 200.
int HttpStatusOf(const std::string& reply) { return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0; }

std::string HttpBodyOf(const std::string& reply) {
  const std::size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

std::uint32_t At(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  const std::chrono::sys_days date{std::chrono::year{year} / month / day};
  // Days since 1970 times 86400, plus the time of day. For example, At(1970, 1, 2) is 86400.
  return static_cast<std::uint32_t>(date.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second);
}

}  // namespace markettest
