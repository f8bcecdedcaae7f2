/*
 * Serves chart history over framed, compressed connections. Each accepted socket becomes a
 * TFramedConnection whose messages go to HandleMessage. HandleMessage decodes a request and sends
 * back HistoryReply, which builds the header and bars from TMarketPrices. clients_ lists the live
 * connections, and each connection removes itself through OnClosed, so the totals for queued
 * output and buffered input always cover open clients only.
 */
#include "HistoryServer.h"

#include <algorithm>

#include "FramedConnection.h"
#include "MarketPrices.h"
#include "core/USysDebugLog.h"

std::string HistoryReply(const TMarketPrices& prices, const THistoryRecord& request, std::size_t maxBars) {
  THistoryRecord header = request;
  std::vector<TChartBarRecord> bars;
  const int digits = prices.Digits(request.Symbol);
  // A negative digit count marks an unknown symbol. The reply then keeps the request's own header
  // and carries no bars.
  if (digits >= 0) {
    header.Digits = digits;
    if (IsChartPeriod(request.Period)) bars = prices.History(request.Symbol, request.Period, maxBars);
  }
  // The reply is sized exactly: one header followed by the bars back to back. Three bars, for
  // example, take three times kChartBarSize after the header.
  std::string reply(kHistoryRecordSize + bars.size() * kChartBarSize, '\0');
  header.EncodeTo(reply.data());
  char* out = reply.data() + kHistoryRecordSize;
  for (const TChartBarRecord& bar : bars) {
    bar.EncodeTo(out);
    out += kChartBarSize;
  }
  return reply;
}

THistoryServer::THistoryServer(const TMarketPrices& prices, QObject* parent) : QObject(parent), prices_(prices) {
  connect(&server_, &QTcpServer::newConnection, this, &THistoryServer::HandleNewConnection);
}

THistoryServer::~THistoryServer() {
  // Without this, connections closing during teardown would call back to erase themselves from
  // clients_ of a server that is being destroyed.
  for (TFramedConnection* client : clients_) client->OnClosed = nullptr;
}

bool THistoryServer::Listen(const QHostAddress& address, quint16 port, std::string& error) {
  if (server_.listen(address, port)) return true;
  error = server_.errorString().toStdString();
  return false;
}

qint64 THistoryServer::QueuedOutput() const {
  qint64 bytes = 0;
  for (const TFramedConnection* client : clients_) bytes += client->Backlog();
  return bytes;
}

qint64 THistoryServer::BufferedInput() const {
  qint64 bytes = 0;
  for (const TFramedConnection* client : clients_) bytes += client->BufferedInput();
  return bytes;
}

void THistoryServer::HandleNewConnection() {
  // The loop drains every pending connection, since one newConnection signal can cover several.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    auto* client = new TFramedConnection(socket, true, this);
    client->OnMessage = [this](TFramedConnection* sender, const std::string& payload) {
      HandleMessage(sender, payload);
    };
    // The connection is removed from the list before its deferred deletion, so clients_ never
    // holds a freed pointer.
    client->OnClosed = [this](TFramedConnection* sender) { std::erase(clients_, sender); };
    clients_.push_back(client);
  }
}

void THistoryServer::HandleMessage(TFramedConnection* client, const std::string& payload) {
  THistoryRecord request;
  std::string error;
  if (!DecodeHistoryRequest(payload, request, error)) {
    // Only the bad message is dropped. The connection stays open for further requests.
    WriteLog("Dropped a " + error + " from " + client->PeerText());
    return;
  }
  // Send drops a client whose unread replies exceed the output limit.
  client->Send(HistoryReply(prices_, request, MaxBars));
}
