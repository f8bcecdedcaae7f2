#pragma once
// Products, a client of the framed link, a fixture of the market's servers and time helpers
// for the market tests.
#include <QHostAddress>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FramedConnection.h"
#include "MarketPrices.h"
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

// One of the market's servers (quotes, bar history) over the demo products' prices, listening
// on loopback.
template <class TServer>
class TMarketServerTest : public ::testing::Test {
 protected:
  explicit TMarketServerTest(std::uint64_t seed)
      : products(DemoProducts()),
        prices(std::make_unique<TMarketPrices>(*products, seed)),
        server(std::make_unique<TServer>(*prices)) {}

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0, error)) << error;
  }

  // Points one of the terminal's compressed links at the server.
  template <class TLink>
  void AimAtServer(TLink& link) const {
    link.Compress = true;
    link.RemoteHost = "127.0.0.1";
    link.RemotePort = server->Port();
  }

  std::unique_ptr<TProducts> products;
  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<TServer> server;
};

// A raw HTTP exchange on loopback: sends the request, returns everything up to the close.
std::string HttpExchange(quint16 port, const std::string& request);
// The status code of an HTTP reply; 0 without one.
int HttpStatusOf(const std::string& reply);
// What follows the headers of an HTTP reply; empty without headers.
std::string HttpBodyOf(const std::string& reply);

// Seconds since 1970 of a calendar time, taken without a time zone.
std::uint32_t At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);

}  // namespace markettest
