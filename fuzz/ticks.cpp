// Quote messages through the quote store: the first byte picks the header code (mostly the
// quote code), the rest is the body. The store keeps its symbols across inputs, bounded by
// its tick limit.
#include "FuzzSupport.h"
#include "net/UTickContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  static TTickContainer* store = [] {
    auto* created = new TTickContainer;
    created->MaxTicks = 16;
    created->AddSymbol("EURUSD", "EURUSD", 0.0001, 3);
    created->AddSymbol("USDJPY", "USDJPY", 0.01, 3);
    created->SetActive(false);
    return created;
  }();
  fuzz::TFuzzInput input(data, size);
  const std::uint8_t pick = input.Byte();
  const std::uint16_t code = pick < 240 ? kQuoteMessageCode : static_cast<std::uint16_t>(pick);
  const std::string_view body = input.Rest();
  store->OnIPClientRecvDataX(nullptr, "127.0.0.1", 0, code, body.data(), static_cast<std::int32_t>(body.size()));
  TQuoteRecord last;
  store->GetLastTick("EURUSD", last);
  return 0;
}
