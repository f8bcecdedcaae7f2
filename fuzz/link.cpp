// The terminal's framed link as the network hands it bytes: the end-marker splitter and the
// inflater, through a real loopback connection. The first byte picks compression and where
// the bytes are cut in two; a closing marker and a known frame follow every input, and the
// harness waits until that frame arrives whole.
#include <cstdlib>

#include "FuzzSupport.h"
#include "net/UIPServer.h"

namespace {

const std::string kSentinel = "\x01end-of-input";

struct TLinkRig {
  TLinkRig() {
    link.RemoteHost = "127.0.0.1";
    link.RemotePort = peer.Port();
    link.OnRecvData = [this](TIPClientBase*, const std::string&, int, const char* data, std::int32_t length) {
      if (length < 0) std::abort();
      if (std::string_view(data, static_cast<std::size_t>(length)) == kSentinel) sentinelSeen = true;
    };
  }
  bool EnsureConnected() {
    if (!link.Connected()) link.SetActive(true);
    return link.Connected() && fuzz::PumpUntil([this] { return peer.HasClient(); });
  }
  fuzz::TLoopbackPeer peer;
  TIPClientBase link;
  bool sentinelSeen = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  static TLinkRig rig;
  fuzz::TFuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const std::string_view bytes = input.Rest();
  if (!rig.EnsureConnected()) return 0;
  rig.link.Compress = (flags & 1) == 0;
  const std::size_t cut = bytes.empty() ? 0 : (flags >> 1) % (bytes.size() + 1);
  rig.sentinelSeen = false;
  rig.peer.SendRaw(bytes.substr(0, cut));
  QCoreApplication::processEvents();
  rig.peer.SendRaw(bytes.substr(cut));
  rig.peer.SendRaw("SendOK");
  if (rig.link.Compress) {
    rig.peer.SendFrame(kSentinel);
  } else {
    rig.peer.SendRaw(kSentinel + "SendOK");
  }
  // A link that dropped (a message over the limit) reconnects on the next input.
  fuzz::PumpUntil([] { return rig.sentinelSeen || !rig.link.Connected(); });
  return 0;
}
