// The dealer's side of the framing: the splitter and inflater of what terminals send, fed in
// pieces whose sizes the first byte picks. Every payload it gives out is bounded.
#include <cstdlib>

#include "FuzzSupport.h"
#include "TradeWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TFuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const std::string_view bytes = input.Rest();
  const std::size_t piece = 1 + (flags >> 1);
  TFrameReader reader((flags & 1) == 0);
  std::string payload;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.Append(bytes.substr(at, piece));
    for (;;) {
      const TFrameReader::TStatus status = reader.Next(payload);
      if (status == TFrameReader::TStatus::NeedMore || status == TFrameReader::TStatus::Overflow) break;
      if (status == TFrameReader::TStatus::Message && payload.size() > kMaxClientFrameSize) std::abort();
    }
  }
  return 0;
}
