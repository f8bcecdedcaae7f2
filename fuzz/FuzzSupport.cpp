/*
 * Implements the helpers declared in FuzzSupport.h: a Qt application made once and a pump that
 * runs its event loop until a condition or a deadline, a cursor that hands out bytes from the
 * front of a fuzz input, a scratch file per process, a loopback TCP peer and the trading header
 * encoder. The peer accepts connections and reads data only while the event loop runs, which
 * PumpUntil provides.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <algorithm>
#include <fstream>
#include <memory>

#include "core/ToolsUtils.h"

namespace fuzz {

// Static storage keeps the application and its argc and argv alive for the whole process, as
// QCoreApplication requires.
void EnsureApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QCoreApplication> app = std::make_unique<QCoreApplication>(argc, argv);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Blocks up to 5 ms for events instead of spinning, so the deadline is checked at least that
    // often.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

// At the end it returns 0 without advancing, so an exhausted input reads as zeros.
std::uint8_t TFuzzInput::Byte() { return at_ < size_ ? static_cast<std::uint8_t>(data_[at_++]) : 0; }

std::uint16_t TFuzzInput::Word() {
  const std::uint16_t low = Byte();
  // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
  return static_cast<std::uint16_t>(low | Byte() << 8);
}

std::string_view TFuzzInput::Take(std::size_t n) {
  n = std::min(n, size_ - at_);
  const std::string_view taken(data_ + at_, n);
  at_ += n;
  return taken;
}

std::string_view TFuzzInput::Rest() {
  const std::string_view rest(data_ + at_, size_ - at_);
  at_ = size_;
  return rest;
}

std::string ScratchFile(std::string_view bytes, const std::string& suffix) {
  const std::string path = QDir::tempPath().toStdString() + "/vorant-fuzz-" +
                           std::to_string(QCoreApplication::applicationPid()) + suffix;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TLoopbackPeer::TLoopbackPeer() {
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      // A newer connection replaces the held one; the old socket's readyRead is ignored by the
      // check below.
      if (client_) client_->deleteLater();
      client_ = socket;
      buffer_.clear();
      QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, socket] {
        if (socket == client_) ReadAvailable();
      });
    }
  });
}

void TLoopbackPeer::ReadAvailable() {
  const QByteArray bytes = client_->readAll();
  buffer_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  std::size_t end;
  // buffer_ keeps a partial message across reads; each marker ends one message, empty or lone-CR
  // pieces are skipped, and a piece that fails to decompress is dropped.
  while ((end = buffer_.find("SendOK")) != std::string::npos) {
    const std::string packed = buffer_.substr(0, end);
    buffer_.erase(0, end + 6);
    if (packed == "\r" || packed.empty()) continue;
    std::string plain;
    if (DecompressBytes(packed, plain) && OnMessage) OnMessage(plain);
  }
}

void TLoopbackPeer::SendRaw(std::string_view bytes) {
  if (HasClient()) client_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TLoopbackPeer::SendFrame(std::string_view payload) {
  // An empty payload sends the bare marker.
  SendRaw(payload.empty() ? std::string("SendOK") : CompressBytes(payload) + "SendOK");
}

std::string TradingFrame(std::uint32_t id, std::uint16_t code, std::string_view body) {
  std::string bytes;
  // Little-endian: id 0x01020304 gives bytes 04 03 02 01, code 0x0102 gives 02 01.
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(id >> (8 * i) & 0xFF);
  bytes += static_cast<char>(code & 0xFF);
  bytes += static_cast<char>(code >> 8);
  bytes.append(body);
  return bytes;
}

}  // namespace fuzz
