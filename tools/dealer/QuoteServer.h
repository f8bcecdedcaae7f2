#pragma once
// The quote port: every client receives the market's quotes as code-401 messages whose body
// is a whole number of 45-byte quote records; a new client first gets the last quote of every
// product. Quotes published in one turn of the event loop travel in one message, compressed
// once for all clients.
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <cstdint>
#include <string>
#include <vector>

#include "model/UQuoteRecord.h"
#include "net/UTickContainer.h"

class TFramedConnection;
class TMarketPrices;

// A client with more than this queued and unsent misses quotes until it catches up.
constexpr qint64 kMaxQuoteBacklog = 1024 * 1024;
// Records gathered before a message goes out even inside one turn of the event loop.
constexpr std::size_t kMaxRecordsPerMessage = 1000;

// The message payload: the 5-byte header with the code, then the records.
std::string QuoteMessage(const std::string& records);

class TQuoteServer : public QObject {
 public:
  explicit TQuoteServer(TMarketPrices& prices, QObject* parent = nullptr);
  ~TQuoteServer() override;

  // False with a reason when the port cannot be bound.
  bool Listen(const QHostAddress& address, quint16 port, std::string& error);
  quint16 Port() const { return server_.serverPort(); }
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  // Quote records handed to clients (one per record per client) and messages skipped for
  // clients that did not keep up.
  std::uint64_t RecordsDelivered() const { return recordsDelivered_; }
  std::uint64_t MessagesSkipped() const { return messagesSkipped_; }
  // Sends what has been gathered now instead of at the end of the event loop's turn.
  void Flush();

 private:
  void HandleNewConnection();
  void HandleQuote(const TQuoteRecord& quote);

  TMarketPrices& prices_;
  QTcpServer server_;
  std::vector<TFramedConnection*> clients_;
  std::string pending_;  // encoded records not sent yet
  bool flushScheduled_ = false;
  std::uint64_t recordsDelivered_ = 0;
  std::uint64_t messagesSkipped_ = 0;
};
