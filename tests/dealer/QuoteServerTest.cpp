/*
 * Tests TQuoteServer over the demo products' prices. It first uses a raw framed client that
 * decodes each quote message by hand, then the terminal's own quote link and quote store. A new
 * client must receive a snapshot of every product, and both live and scenario price changes must
 * be pushed as code 401 messages of whole quote records. A client sending garbage must be dropped
 * while the others keep receiving. The shared fixture builds the products, the prices with seed
 * 11, and a server listening on a free loopback port.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <set>

#include "MarketPrices.h"
#include "core/ToolsUtils.h"
#include "net/UIPServer.h"
#include "net/UTickContainer.h"
#include "MarketTestSupport.h"
#include "QuoteServer.h"
#include "TestSupport.h"

namespace {

struct TDecoded {
  std::uint16_t Code = 0;
  std::vector<TQuoteRecord> Records;
};

// A quote message: 5-byte header, then whole 45-byte records; fails the test otherwise.
TDecoded Decode(const std::string& message) {
  TDecoded decoded;
  EXPECT_GE(message.size(), 5u);
  if (message.size() < 5) return decoded;
  // The code is the first two bytes read little-endian, so 0x91 0x01 gives 0x0191 = 401. The
  // remaining three header bytes are skipped.
  decoded.Code = static_cast<std::uint16_t>(static_cast<unsigned char>(message[0]) | static_cast<unsigned char>(message[1]) << 8);
  const std::string body = message.substr(5);
  EXPECT_EQ(body.size() % kQuoteRecordSize, 0u);
  // A trailing partial record has already failed the size check above and is not decoded.
  for (std::size_t at = 0; at + kQuoteRecordSize <= body.size(); at += kQuoteRecordSize) {
    TQuoteRecord quote;
    quote.Decode(std::string_view(body).substr(at, kQuoteRecordSize));
    decoded.Records.push_back(quote);
  }
  return decoded;
}

class QuoteServerTest : public markettest::TMarketServerTest<TQuoteServer> {
 protected:
  QuoteServerTest() : TMarketServerTest(11) {}
};

TEST_F(QuoteServerTest, NewClientGetsEveryProductAtOnce) {
  markettest::TFramedClient client(server->Port());
  ASSERT_TRUE(client.Connected());
  // The snapshot arrives unasked, as the client's first message.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !client.Messages.empty(); }));
  const TDecoded snapshot = Decode(client.Messages[0]);
  EXPECT_EQ(snapshot.Code, 401);
  std::set<std::string> symbols;
  for (const TQuoteRecord& quote : snapshot.Records) symbols.insert(std::string(quote.SymbolText()));
  EXPECT_EQ(symbols, (std::set<std::string>{"EURUSD", "USDJPY", "XAUUSD", "XAGUSD"}));
}

TEST_F(QuoteServerTest, LiveQuotesArriveAsWholeRecordsWithSanePrices) {
  markettest::TFramedClient first(server->Port());
  markettest::TFramedClient second(server->Port());
  // The test waits for both clients and the first one's snapshot before starting the walk, so
  // every later message comes from the walk itself.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return server->ClientCount() == 2 && first.Messages.size() == 1; }));
  prices->Start(50.0);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return first.Messages.size() >= 6 && second.Messages.size() >= 6; }));
  prices->Stop();
  // A keep-alive from the terminal is taken quietly.
  first.SendRaw("\rSendOK");
  std::size_t records = 0;
  for (const std::string& message : first.Messages) {
    const TDecoded decoded = Decode(message);
    EXPECT_EQ(decoded.Code, 401);
    EXPECT_FALSE(decoded.Records.empty());
    for (const TQuoteRecord& quote : decoded.Records) {
      ++records;
      double bid = 0, ask = 0;
      ASSERT_TRUE(prices->Price(std::string(quote.SymbolText()), bid, ask)) << quote.SymbolText();
      EXPECT_GT(quote.Bid, 0.0);
      EXPECT_GT(quote.Ask, quote.Bid);
      // The spread must be under 1% of the bid, and the quote time within 5 seconds of the current
      // time.
      EXPECT_LT(quote.Ask - quote.Bid, quote.Bid * 0.01);
      EXPECT_LE(quote.Low, quote.Bid);
      EXPECT_GE(quote.High, quote.Bid);
      EXPECT_NEAR(static_cast<double>(quote.Time), static_cast<double>(UnixNow()), 5.0);
    }
  }
  EXPECT_GE(records, 24u);
  // The server counts records sent to both clients, so its total is at least what the first client
  // received.
  EXPECT_GE(server->RecordsDelivered(), records);
}

TEST_F(QuoteServerTest, AScenarioMoveReachesClientsInOneMessage) {
  markettest::TFramedClient client(server->Port());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return client.Messages.size() == 1; }));
  // Two edits made in the same event-loop turn reach the client as a single message, in the order
  // the calls were made.
  prices->SetPrice("XAUUSD", 1999.5);
  prices->SetPrice("EURUSD", 1.1111);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return client.Messages.size() == 2; }));
  const TDecoded moved = Decode(client.Messages[1]);
  ASSERT_EQ(moved.Records.size(), 2u);
  EXPECT_EQ(moved.Records[0].SymbolText(), "XAUUSD");
  EXPECT_DOUBLE_EQ(moved.Records[0].Bid, 1999.5);
  EXPECT_EQ(moved.Records[1].SymbolText(), "EURUSD");
  EXPECT_DOUBLE_EQ(moved.Records[1].Bid, 1.1111);
}

TEST_F(QuoteServerTest, GarbageFromAClientDropsOnlyThatClient) {
  markettest::TFramedClient good(server->Port());
  markettest::TFramedClient bad(server->Port());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return server->ClientCount() == 2; }));
  // The first payload sent is not a compressed message.
  bad.SendRaw("not a compressed messageSendOK");
  // Past the frame limit without an end marker: the server lets that client go.
  const std::string junk(1024 * 1024, 'x');
  // Sends up to 20 writes of 1 MiB, 10 ms apart, stopping once the server has closed this
  // connection.
  for (int i = 0; i < 20 && bad.Connected(); ++i) {
    bad.SendRaw(junk);
    testsupport::WaitUntil([] { return false; }, 10);
  }
  ASSERT_TRUE(testsupport::WaitUntil([&] { return server->ClientCount() == 1; }));
  const std::size_t before = good.Messages.size();
  prices->SetPrice("EURUSD", 1.2);
  // The remaining client must still receive the next update.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return good.Messages.size() > before; }));
}

}  // namespace

namespace {

// The terminal's own quote link receives the feed.
TEST_F(QuoteServerTest, TheTerminalsQuoteLinkDecodesTheFeed) {
  TIPClientX link;
  AimAtServer(link);
  std::vector<std::uint16_t> codes;
  std::vector<TQuoteRecord> quotes;
  // The link reports each message's code and body, and the body is split into quote records just
  // as Decode does.
  link.OnRecvDataX = [&](TIPClientX*, const std::string&, int, std::uint16_t code, const char* body, std::int32_t length) {
    codes.push_back(code);
    EXPECT_EQ(length % static_cast<std::int32_t>(kQuoteRecordSize), 0);
    for (std::int32_t at = 0; at + static_cast<std::int32_t>(kQuoteRecordSize) <= length; at += kQuoteRecordSize) {
      TQuoteRecord quote;
      quote.Decode(std::string_view(body + at, kQuoteRecordSize));
      quotes.push_back(quote);
    }
  };
  // Activation must leave the link connected immediately, as the next check requires.
  link.SetActive(true);
  ASSERT_TRUE(link.Connected());
  prices->SetPrice("USDJPY", 155.55);
  // Five records in all: the four in the snapshot plus the USDJPY move, which comes last.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return quotes.size() >= 5; }));
  EXPECT_EQ(codes, std::vector<std::uint16_t>(codes.size(), 401));
  EXPECT_EQ(quotes.back().SymbolText(), "USDJPY");
  EXPECT_DOUBLE_EQ(quotes.back().Bid, 155.55);
  // The ask is the bid plus 2 × 0.01.
  EXPECT_DOUBLE_EQ(quotes.back().Ask, 155.57);
}

}  // namespace

namespace {

// The terminal's quote store fills from the feed: every product, prices as the market has them.
TEST_F(QuoteServerTest, TheTerminalsQuoteStoreFillsFromTheFeed) {
  TTickContainer store;
  store.Host = "127.0.0.1";
  store.Port = server->Port();
  // Registers each product's symbol, data symbol and unit with the store.
  for (const TProductItem& product : *products) store.AddSymbol(product.Symbol, product.DSymbol, product.dUnit, 0);
  store.SetActive(true);
  ASSERT_TRUE(store.Connected());
  prices->SetPrice("XAGUSD", 24.321);
  TQuoteRecord quote;
  // Waits until the XAGUSD move shows up in the store with exactly the bid that was set.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return store.GetLastTick("XAGUSD", quote) && quote.Bid == 24.321; }));
  for (const TProductItem& product : *products) {
    TQuoteRecord last;
    ASSERT_TRUE(store.GetLastTick(product.Symbol, last));
    double bid = 0, ask = 0;
    // Each product's last tick in the store must match the market's current bid and ask.
    prices->Price(product.Symbol, bid, ask);
    EXPECT_DOUBLE_EQ(last.Bid, bid) << product.Symbol;
    EXPECT_DOUBLE_EQ(last.Ask, ask) << product.Symbol;
  }
  // Deactivates the store before the test ends.
  store.SetActive(false);
}

}  // namespace
