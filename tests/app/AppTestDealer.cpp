/*
 * Keeps the terminal's tests apart from the dealer simulator's headers. TAppTestDealer wraps a
 * dealertest::TDealer, and TDroppingRelay forwards framed messages between the terminal and that
 * dealer while swallowing chosen requests. TCountingPort accepts connections and never answers,
 * and ClosedPort gives a port with no listener. Each helper listens on a loopback port chosen by
 * the system.
 */
#include "AppTestDealer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstring>
#include <map>

#include "DealerTestSupport.h"
#include "DistributionWriter.h"
#include "FramedConnection.h"

namespace apptest {

struct TAppTestDealer::TImpl {
  dealertest::TDealer Dealer;
};

TAppTestDealer::TAppTestDealer() : impl_(std::make_unique<TImpl>()) {}
TAppTestDealer::~TAppTestDealer() = default;

// The trade port is read from the running server each time.
std::uint16_t TAppTestDealer::TradePort() const { return impl_->Dealer.Server->Port(); }

// Every company-parameter entry for the symbol is marked untradable and saved in the dealer's
// store; an unknown symbol changes nothing.
void TAppTestDealer::ForbidSymbol(const std::string& symbol) {
  TCompParams& params = impl_->Dealer.Store.CompParams;
  for (int i = 0; i < params.Count(); ++i) {
    if (params.Items(i)->Symbol != symbol) continue;
    params.Items(i)->CanTrade = 0;
    impl_->Dealer.Store.Save(*params.Items(i));
  }
}

bool TAppTestDealer::WriteDistribution(const std::string& fileName) const {
  TDealerEndpoints endpoints;
  endpoints.TradePort = TradePort();
  // Only trade is real; the other endpoints name closed ports, so any connection to them is
  // refused at once.
  endpoints.QuotePort = ClosedPort();
  endpoints.HistoryPort = ClosedPort();
  endpoints.HttpPort = ClosedPort();
  std::string error;
  return WriteDistributionFile(fileName, endpoints, error);
}

struct TDroppingRelay::TImpl {
  std::uint16_t DealerPort = 0;
  QTcpServer Listener;
  // Maps a message code to how many more of its requests to swallow; Dropped counts them all.
  std::map<std::uint16_t, int> ToDrop;
  int Dropped = 0;

  // For each terminal connection, a dealer connection is opened synchronously, waiting up to 2000.
  // If that fails, the terminal socket is discarded.
  void Accept() {
    while (QTcpSocket* terminalSocket = Listener.nextPendingConnection()) {
      auto* upstreamSocket = new QTcpSocket();
      upstreamSocket->connectToHost(QHostAddress::LocalHost, DealerPort);
      if (!upstreamSocket->waitForConnected(2000)) {
        delete upstreamSocket;
        terminalSocket->deleteLater();
        continue;
      }
      // Owned by the listener, so nothing outlives the relay; each side forgets a gone peer.
      QPointer<TFramedConnection> terminal = new TFramedConnection(terminalSocket, true, &Listener);
      QPointer<TFramedConnection> upstream = new TFramedConnection(upstreamSocket, true, &Listener);
      terminal->OnMessage = [this, upstream](TFramedConnection*, const std::string& payload) {
        std::uint16_t code = 0;
        // The code is copied from bytes 4 and 5 of the payload. A payload shorter than 6 bytes
        // leaves the code at 0.
        if (payload.size() >= 6) std::memcpy(&code, payload.data() + 4, 2);
        // Only messages from the terminal are filtered. For example, after Drop(code, 2) the first
        // two matching requests vanish and the third is forwarded.
        if (auto it = ToDrop.find(code); it != ToDrop.end() && it->second > 0) {
          --it->second;
          ++Dropped;
          return;
        }
        // The QPointer is null once the other side has been destroyed, so a late message is just
        // dropped.
        if (upstream) upstream->Send(payload);
      };
      upstream->OnMessage = [terminal](TFramedConnection*, const std::string& payload) {
        if (terminal) terminal->Send(payload);
      };
      // When either side closes, the other is closed too, so the terminal sees the dealer's
      // disconnects.
      terminal->OnClosed = [upstream](TFramedConnection*) {
        if (upstream) upstream->Close();
      };
      upstream->OnClosed = [terminal](TFramedConnection*) {
        if (terminal) terminal->Close();
      };
    }
  }
};

TDroppingRelay::TDroppingRelay(std::uint16_t dealerPort) : impl_(std::make_unique<TImpl>()) {
  impl_->DealerPort = dealerPort;
  // Port 0 lets the system pick a free loopback port; Port() reports it.
  impl_->Listener.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&impl_->Listener, &QTcpServer::newConnection, [this] { impl_->Accept(); });
}

TDroppingRelay::~TDroppingRelay() = default;
std::uint16_t TDroppingRelay::Port() const { return impl_->Listener.serverPort(); }
// Replaces any remaining count for the code rather than adding to it.
void TDroppingRelay::Drop(std::uint16_t code, int count) { impl_->ToDrop[code] = count; }
int TDroppingRelay::Dropped() const { return impl_->Dropped; }

struct TCountingPort::TImpl {
  QTcpServer Listener;
  int Connections = 0;
};

TCountingPort::TCountingPort() : impl_(std::make_unique<TImpl>()) {
  impl_->Listener.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&impl_->Listener, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = impl_->Listener.nextPendingConnection()) {
      ++impl_->Connections;
      // Keeping the socket under the listener holds the connection open without ever reading from
      // it, and the socket is destroyed with the listener.
      socket->setParent(&impl_->Listener);
    }
  });
}

TCountingPort::~TCountingPort() = default;
std::uint16_t TCountingPort::Port() const { return impl_->Listener.serverPort(); }
int TCountingPort::Connections() const { return impl_->Connections; }

// Binds a free port and releases it at once, so the port had no listener a moment ago.
std::uint16_t ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const std::uint16_t port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace apptest
