/*
 * Serves quotes to terminals over framed connections. HandleNewConnection registers each client
 * and sends it a snapshot of the last quotes. HandleQuote appends each published quote to pending_
 * and either sends at once when the batch is full or schedules one zero-delay Flush. Flush frames
 * the batch once, sends it to every client whose backlog is small enough, and counts records
 * delivered and messages skipped.
 */
#include "QuoteServer.h"

#include <QTimer>
#include <algorithm>

#include "FramedConnection.h"
#include "MarketPrices.h"
#include "core/UByteOrder.h"
#include "net/UIPServer.h"

std::string QuoteMessage(const std::string& records) {
  // The header is zero-filled to its full size and only its leading bytes are overwritten with the
  // little-endian message code.
  std::string payload(TIPClientX::kHeaderSize, '\0');
  StoreLittleEndian(payload.data(), kQuoteMessageCode);
  return payload + records;
}

TQuoteServer::TQuoteServer(TMarketPrices& prices, QObject* parent) : QObject(parent), prices_(prices) {
  connect(&server_, &QTcpServer::newConnection, this, &TQuoteServer::HandleNewConnection);
  connect(&prices_, &TMarketPrices::Quote, this, &TQuoteServer::HandleQuote);
}

TQuoteServer::~TQuoteServer() {
  // Clearing OnClosed keeps clients that close during teardown from erasing themselves from
  // clients_ while it is destroyed.
  for (TFramedConnection* client : clients_) client->OnClosed = nullptr;
}

bool TQuoteServer::Listen(const QHostAddress& address, quint16 port, std::string& error) {
  if (server_.listen(address, port)) return true;
  error = server_.errorString().toStdString();
  return false;
}

void TQuoteServer::HandleNewConnection() {
  // The loop drains every connection queued since the signal, not just one.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    auto* client = new TFramedConnection(socket, true, this);
    client->OnClosed = [this](TFramedConnection* sender) { std::erase(clients_, sender); };
    clients_.push_back(client);
    // The current prices at once, so a fresh terminal need not wait for the next move.
    std::string snapshot;
    for (const std::string& symbol : prices_.Symbols()) {
      TQuoteRecord quote;
      if (prices_.LastQuote(symbol, quote)) snapshot += quote.Encode();
    }
    if (!snapshot.empty()) client->Send(QuoteMessage(snapshot));
  }
}

void TQuoteServer::HandleQuote(const TQuoteRecord& quote) {
  const std::size_t at = pending_.size();
  pending_.resize(at + kQuoteRecordSize);
  quote.EncodeTo(pending_.data() + at);
  // A full batch of kMaxRecordsPerMessage records goes out at once. Otherwise a single zero-delay
  // timer is armed, and flushScheduled_ stops duplicates.
  if (pending_.size() >= kMaxRecordsPerMessage * kQuoteRecordSize) {
    Flush();
  } else if (!flushScheduled_) {
    flushScheduled_ = true;
    QTimer::singleShot(0, this, &TQuoteServer::Flush);
  }
}

void TQuoteServer::Flush() {
  // The flag is cleared first so the next quote schedules a new flush, even when Flush was called
  // directly.
  flushScheduled_ = false;
  if (pending_.empty()) return;
  const std::size_t records = pending_.size() / kQuoteRecordSize;
  const std::string frame = EncodeFrame(QuoteMessage(pending_), true);
  pending_.clear();
  // Sending may drop a client (and erase it): walk a copy.
  const std::vector<TFramedConnection*> clients = clients_;
  for (TFramedConnection* client : clients) {
    // A client over the backlog limit misses this message entirely rather than queueing more.
    if (client->Backlog() > kMaxQuoteBacklog) {
      ++messagesSkipped_;
      continue;
    }
    if (client->SendFramed(frame)) recordsDelivered_ += records;
  }
}
