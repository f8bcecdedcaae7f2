#pragma once
// Loopback peers and helpers for the link tests.
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/UTradingHeader.h"

namespace nettest {

// A scripted server on 127.0.0.1 speaking the framed link: it splits what it receives at
// "SendOK" (decompressing when compress is set) and lets the test answer.
class TScriptedPeer {
 public:
  explicit TScriptedPeer(bool compress = false);
  ~TScriptedPeer();

  // The port it was first given; it stays the same across Close and Reopen.
  std::uint16_t Port() const { return port_; }
  int Connections() const { return connections_; }
  bool HasClient() const;

  // Called for every message received (after decompression); keep-alives are counted, not passed.
  std::function<void(const std::string& payload)> OnMessage;
  std::vector<std::string> Received;
  std::string RawReceived;  // every byte of the current connection, as it arrived
  int KeepAlives = 0;
  // When set, accepted connections are held open but never read or answered.
  bool Silent = false;

  void SendRaw(const std::string& bytes);
  // Frames a payload (compressed when compress is set) and sends it.
  void SendMessage(const std::string& payload);
  void DropClient();
  // Closes the client's connection the orderly way: what was sent still arrives first.
  void CloseClient();
  void Close() { server_.close(); }
  // Listens again on the same port, as a restarted server would.
  bool Reopen();

 private:
  void HandleReadyRead();

  bool compress_;
  QTcpServer server_;
  QTcpSocket* client_ = nullptr;
  std::string buffer_;
  int connections_ = 0;
  std::uint16_t port_ = 0;
};

// Id and code of a trading payload (see TradingPayload in net/UTradingHeader.h).
std::uint32_t PayloadId(const std::string& payload);
std::uint16_t PayloadCode(const std::string& payload);

// A loopback port on which nothing listens (at the time of the call).
std::uint16_t UnusedPort();

// Redirects the debug log into a temporary file for the test's lifetime.
class TLogCapture {
 public:
  TLogCapture();
  ~TLogCapture();
  // The messages written so far, without their time stamps.
  std::vector<std::string> Messages() const;
  int Count(const std::string& message) const;
  bool AnyStartsWith(const std::string& prefix) const;

 private:
  QTemporaryDir dir_;
  std::string path_;
};

// A proxy daemon started from the test on a loopback port.
class TProxyProcess {
 public:
  ~TProxyProcess();
  // Starts the program with the arguments and waits until the port accepts connections;
  // false with a reason when it does not.
  bool Start(const std::string& program, const QStringList& arguments, std::uint16_t port,
             std::string& error);
  void Stop();

 private:
  QProcess process_;
};

}  // namespace nettest
