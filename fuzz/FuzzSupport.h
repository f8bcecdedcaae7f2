#pragma once
// Shared pieces of the fuzz harnesses: reading choices from the front of an input, scratch
// files for readers that take a path, and a loopback peer for the harnesses that drive a real
// link. Harnesses build both as libFuzzer targets (clang) and as corpus replays (any compiler).
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fuzz {

// The Qt application of harnesses that need an event loop; made on first use.
void EnsureApp();
// Runs the event loop until done() holds or the time is up; false on time-out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 2000);

// Choices taken from the front of an input; the rest is the payload. Running short gives 0.
class TFuzzInput {
 public:
  TFuzzInput(const std::uint8_t* data, std::size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}
  std::uint8_t Byte();
  std::uint16_t Word();
  // The next n bytes (fewer when the input runs short).
  std::string_view Take(std::size_t n);
  std::string_view Rest();
  std::size_t Left() const { return size_ - at_; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Writes the bytes to this process's scratch file with the given name ending and returns its
// path (the file is reused by the next call).
std::string ScratchFile(std::string_view bytes, const std::string& suffix);

// A peer on 127.0.0.1 holding one client connection; what the client sends is split at
// "SendOK" and decompressed.
class TLoopbackPeer {
 public:
  TLoopbackPeer();
  std::uint16_t Port() const { return server_.serverPort(); }
  bool HasClient() const { return client_ && client_->state() == QAbstractSocket::ConnectedState; }
  // Every complete message from the client (keep-alives are left out).
  std::function<void(const std::string& payload)> OnMessage;
  void SendRaw(std::string_view bytes);
  // Compresses the payload and closes it with the marker.
  void SendFrame(std::string_view payload);

 private:
  void ReadAvailable();
  QTcpServer server_;
  QTcpSocket* client_ = nullptr;
  std::string buffer_;
};

// The trading header: request id (4 bytes), code (2 bytes), little-endian.
std::string TradingFrame(std::uint32_t id, std::uint16_t code, std::string_view body);

}  // namespace fuzz
