#pragma once
// One terminal's connection to the trading port: splits and decompresses its requests, sends
// compressed responses and pushes, and bounds what it buffers in either direction.
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "TradeWire.h"

class QTcpSocket;

class TTradeSession : public QObject {
 public:
  // Takes over the connected socket.
  TTradeSession(QTcpSocket* socket, QObject* parent = nullptr);
  ~TTradeSession() override;

  // One request: id (0 for posted requests), code, body (valid during the call).
  std::function<void(TTradeSession& session, std::uint32_t id, std::uint16_t code, std::string_view body)> OnRequest;
  // The connection ended; the session is deleted later.
  std::function<void(TTradeSession& session)> OnClosed;

  // The logged-in customer, empty before login.
  std::string CustId;
  // Set by the client-ready request.
  bool Ready = false;
  // Practice accounts opened on this connection.
  int Registrations = 0;

  void SendResponse(std::uint32_t id, std::uint16_t code, std::string_view body);
  void SendPush(std::uint16_t code, std::string_view body) { SendResponse(0, code, body); }
  // Closes once what is queued has been sent; nothing is read or sent afterwards.
  void Close();
  bool Closing() const { return closing_; }
  // Aborts the connection at once (logged with the reason); OnClosed follows before it returns.
  void Drop(const std::string& reason);
  std::string PeerAddress() const;

 private:
  void ReadAvailable();
  void HandleDisconnected();

  QTcpSocket* socket_;
  TFrameReader reader_;
  bool closing_ = false;
  bool closed_ = false;
};
