#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <sstream>

#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"

namespace nettest {

// Reuses the port chosen in the constructor; listen fails if another socket has taken that port
// meanwhile.
bool TScriptedPeer::Reopen() { return server_.listen(QHostAddress::LocalHost, port_); }

TScriptedPeer::TScriptedPeer(bool compress) : compress_(compress) {
  // Port 0 lets the system pick a free port, which is stored so Port and Reopen keep using it.
  server_.listen(QHostAddress::LocalHost, 0);
  port_ = server_.serverPort();
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      // A new connection replaces the current client, and the buffers restart empty, so
      // Received-side state describes only the newest connection.
      if (client_) client_->deleteLater();
      client_ = socket;
      ++connections_;
      buffer_.clear();
      RawReceived.clear();
      // Data arriving on a replaced socket is ignored, and while Silent is set it stays unread in
      // the socket.
      QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, socket] {
        if (socket == client_ && !Silent) HandleReadyRead();
      });
    }
  });
}

TScriptedPeer::~TScriptedPeer() {
  if (client_) client_->abort();
}

bool TScriptedPeer::HasClient() const {
  return client_ && client_->state() == QAbstractSocket::ConnectedState;
}

void TScriptedPeer::HandleReadyRead() {
  const QByteArray bytes = client_->readAll();
  RawReceived.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  buffer_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  std::size_t end;
  // Example: the buffer "abcSendOK\rSendOKxy" yields the message "abc", counts one keep-alive and
  // keeps "xy" until later bytes complete it; 6 is the length of "SendOK".
  while ((end = buffer_.find("SendOK")) != std::string::npos) {
    std::string payload = buffer_.substr(0, end);
    buffer_.erase(0, end + 6);
    if (payload == "\r") {
      ++KeepAlives;
      continue;
    }
    // Empty payloads skip decompression, which matches SendMessage sending them uncompressed.
    if (compress_ && !payload.empty()) {
      std::string plain;
      if (!DecompressBytes(payload, plain)) plain = "<bad compressed payload>";
      payload = std::move(plain);
    }
    Received.push_back(payload);
    if (OnMessage) OnMessage(payload);
  }
}

void TScriptedPeer::SendRaw(const std::string& bytes) {
  if (!client_) return;
  client_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  // flush writes at once instead of waiting for the event loop to send the data.
  client_->flush();
}

void TScriptedPeer::SendMessage(const std::string& payload) {
  SendRaw((compress_ && !payload.empty() ? CompressBytes(payload) : payload) + "SendOK");
}

void TScriptedPeer::DropClient() {
  if (client_) client_->abort();
}

void TScriptedPeer::CloseClient() {
  if (client_) client_->disconnectFromHost();
}

std::uint32_t PayloadId(const std::string& payload) {
  EXPECT_GE(payload.size(), static_cast<std::size_t>(kTradingHeaderSize));
  // A payload too short for the header records a test failure and yields 0 instead of reading past
  // its end.
  return payload.size() < kTradingHeaderSize ? 0 : LoadTradingHeader(payload.data()).Id;
}

std::uint16_t PayloadCode(const std::string& payload) {
  EXPECT_GE(payload.size(), static_cast<std::size_t>(kTradingHeaderSize));
  return payload.size() < kTradingHeaderSize ? 0 : LoadTradingHeader(payload.data()).Code;
}

std::uint16_t UnusedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  // The listener closes when server leaves scope, so the port is free again on return.
  return server.serverPort();
}

// dir_ is declared before path_, so the directory already exists when the path is built from it.
TLogCapture::TLogCapture() : path_(dir_.filePath("test.log").toStdString()) {
  SetLogFileName(path_);
}

TLogCapture::~TLogCapture() { SetLogFileName(""); }

std::vector<std::string> TLogCapture::Messages() const {
  std::vector<std::string> out;
  std::istringstream in(testsupport::ReadFileBytes(path_));
  std::string line;
  while (std::getline(in, line)) {
    // A trailing '\r' is trimmed and everything up to the first ';' is dropped, so "stamp;hello"
    // gives "hello"; a line without ';' is kept whole.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t separator = line.find(';');
    out.push_back(separator == std::string::npos ? line : line.substr(separator + 1));
  }
  return out;
}

int TLogCapture::Count(const std::string& message) const {
  int count = 0;
  for (const std::string& line : Messages()) count += line == message;
  return count;
}

// A line shorter than prefix never matches.
bool TLogCapture::AnyStartsWith(const std::string& prefix) const {
  for (const std::string& line : Messages())
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

TProxyProcess::~TProxyProcess() { Stop(); }

bool TProxyProcess::Start(const std::string& program, const QStringList& arguments,
                          std::uint16_t port, std::string& error) {
  // Only the listed system directories are searched, not the caller's PATH.
  const QString path = QStandardPaths::findExecutable(
      QString::fromStdString(program), {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
  if (path.isEmpty()) {
    error = program + " is not installed (scripts/install-deps.sh installs it)";
    return false;
  }
  // Merged channels let the error text below include what the program wrote to stderr.
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(path, arguments);
  if (!process_.waitForStarted(5000)) {
    error = program + " did not start: " + process_.errorString().toStdString();
    return false;
  }
  // Polls for up to 10 seconds and stops early once the program has exited, since nothing will
  // listen after that.
  QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    if (probe.waitForConnected(200)) return true;
    if (process_.state() == QProcess::NotRunning) break;
    QThread::msleep(50);
  }
  // Gives an exited program a moment to finish, so that readAll gets its last output.
  process_.waitForFinished(100);
  error = program + " does not listen on port " + std::to_string(port) + ": " +
          process_.readAll().toStdString();
  Stop();
  return false;
}

void TProxyProcess::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  // Terminate asks first; kill follows only if the program has not exited within 3 seconds.
  process_.terminate();
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

}  // namespace nettest
