#pragma once
// The trading connection's request channel: each request carries an id and a 16-bit code and
// waits, with the event loop running, for the response with the same id. Messages that answer
// no pending request (pushes, and answers that come after their request gave up) go to
// OnRecvPush. Requests nest: one started inside another's wait gets its own slot and response.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "net/UIPServer.h"
#include "net/UMessagePool.h"
#include "net/UTradingCodes.h"
#include "net/UTradingHeader.h"

// Largest record body of one trading request.
constexpr std::size_t kRequestBufferSize = 8187;
// Body size of the probe request (kProbeCode).
constexpr std::size_t kProbeBodySize = 1024;

class TIPClientTrading : public TIPClientBase {
 public:
  using TRecvPushEvent = std::function<void(TIPClientTrading* sender, std::uint16_t code,
                                            std::int32_t length, const char* body)>;

  TIPClientTrading();
  ~TIPClientTrading() override;

  // How long SendData waits for its response, in milliseconds.
  std::uint32_t TimeOut = 50000;
  TRecvPushEvent OnRecvPush;

  using TIPClientBase::SendData;
  // Sends a request and waits for its response (connecting first when needed). On true the
  // result code is the response's and body points at its body, valid until the same slot
  // answers another request: parse or copy it at once. On false resultCode and bodyLength are 0
  // and LastError() says why. A link that ends while the request waits fails it at once: the
  // answer can no longer come.
  bool SendData(std::uint16_t code, const void* data, std::int32_t length, std::int16_t& resultCode,
                const char*& body, std::int32_t& bodyLength);
  // Sends a request with id 0 without waiting; true when the bytes were handed to the socket.
  bool PostData(std::uint16_t code, const void* data, std::int32_t length);
  // Measures a server's response time on this link without keeping it connected there; the
  // configured host and port are restored afterwards.
  bool ProbeServer(const std::string& host, std::int32_t port, std::int32_t& elapsedMs);

  const TMessagePool& Pool() const { return pool_; }
  // Why the last SendData failed: kSocketErrorNotConnected (no link), kSocketErrorNoBuffers
  // (every slot waiting), kSocketErrorTimedOut (no answer in time), or the socket error the
  // link ended with while the request waited; 0 after a success.
  int LastError() const { return lastError_; }

 protected:
  void DoClientRevData(const char* data, std::int32_t length) override;
  void DoLinkClosed(int linkError) override;

 private:
  bool EnsureConnected();
  bool SendRequest(std::uint32_t id, std::uint16_t code, const void* data, std::int32_t length);

  TMessagePool pool_;
  int lastError_ = 0;
};
