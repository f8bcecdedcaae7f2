#pragma once
// Products, a client of the framed link and time helpers for the market tests.
#include <QTcpSocket>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FramedConnection.h"
#include "model/UProducts.h"

namespace markettest {

// EURUSD (4 decimals), USDJPY (2), XAUUSD (2) and XAGUSD (3), with data symbols "<symbol>.D".
std::unique_ptr<TProducts> DemoProducts();

// A raw loopback client speaking the framed link with compression; collects inflated messages.
class TFramedClient {
 public:
  explicit TFramedClient(quint16 port);
  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  void Send(const std::string& payload);
  void SendRaw(const std::string& bytes);
  std::vector<std::string> Messages;
  QTcpSocket& Socket() { return socket_; }

 private:
  QTcpSocket socket_;
  TFrameReader reader_{true};
};

// Seconds since 1970 of a calendar time, taken without a time zone.
std::uint32_t At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);

}  // namespace markettest
