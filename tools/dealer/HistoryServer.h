#pragma once
// The chart-data port: answers each history request (code 100 and a 148-byte request record)
// with the record echoed as header and up to MaxBars 44-byte bars of the asked symbol and
// period, taken from the market's walk. A request that is not one is dropped with a log line;
// a client that asks on and does not read the replies is dropped (see TFramedConnection).
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <cstddef>
#include <string>
#include <vector>

#include "model/UChartWire.h"

class TFramedConnection;
class TMarketPrices;

constexpr std::size_t kDefaultHistoryBars = 2000;

// The reply to one request: the header (the request record, with the product's digits when the
// symbol is known) and the bars; only the header for an unknown symbol or another period.
std::string HistoryReply(const TMarketPrices& prices, const THistoryRecord& request, std::size_t maxBars);

class THistoryServer : public QObject {
 public:
  explicit THistoryServer(const TMarketPrices& prices, QObject* parent = nullptr);
  ~THistoryServer() override;

  std::size_t MaxBars = kDefaultHistoryBars;

  bool Listen(const QHostAddress& address, quint16 port, std::string& error);
  quint16 Port() const { return server_.serverPort(); }
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  // What the clients make the server hold: replies not yet sent, requests not yet handled.
  qint64 QueuedOutput() const;
  qint64 BufferedInput() const;

 private:
  void HandleNewConnection();
  void HandleMessage(TFramedConnection* client, const std::string& payload);

  const TMarketPrices& prices_;
  QTcpServer server_;
  std::vector<TFramedConnection*> clients_;
};
