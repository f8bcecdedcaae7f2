// The dealer's HTTP parser, fed in pieces whose size the first byte picks; a request it
// accepts is routed the way the web port routes it.
#include <memory>

#include "DealerStore.h"
#include "FuzzSupport.h"
#include "HttpServer.h"
#include "MarketPrices.h"
#include "ScenarioControl.h"

namespace {

struct TWebSide {
  TWebSide() {
    std::string error;
    store.Open(kMemoryStore, error);
    prices = std::make_unique<TMarketPrices>(store.Products, 7);
    scenario = std::make_unique<TScenarioControl>(*prices);
    server = std::make_unique<THttpServer>(*prices, *scenario);
  }
  TDealerStore store;
  std::unique_ptr<TMarketPrices> prices;
  std::unique_ptr<TScenarioControl> scenario;
  std::unique_ptr<THttpServer> server;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  static TWebSide web;
  fuzz::TFuzzInput input(data, size);
  const std::size_t piece = 1 + input.Byte();
  const std::string_view bytes = input.Rest();
  THttpRequestParser parser;
  THttpRequestParser::TState state = THttpRequestParser::TState::NeedMore;
  for (std::size_t at = 0; at < bytes.size() && state == THttpRequestParser::TState::NeedMore; at += piece) {
    state = parser.Feed(bytes.substr(at, piece));
  }
  if (state == THttpRequestParser::TState::Done) {
    EncodeHttpResponse(web.server->Handle(parser.Request()));
    ParseFormText(parser.Request().Query);
    ParseFormText(parser.Request().Body);
  }
  return 0;
}
