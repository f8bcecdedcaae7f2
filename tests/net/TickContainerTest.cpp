// The quote feed and store: records from a compressed quote link on loopback, storage per
// symbol, the fan-out to observers and its failure rules.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "model/UProducts.h"
#include "net/UTickContainer.h"
#include "net/UTickUpdateObserver.h"

using nettest::TLogCapture;
using nettest::TScriptedPeer;
using testsupport::WaitUntil;

namespace {

// Ask, high and low are derived from the bid: a bid of 1.1 gives ask 1.1002, high 1.11 and low
// 1.09. Time defaults to 1 so tests can see that the store overwrites it.
TQuoteRecord Quote(const std::string& symbol, double bid, std::uint32_t time = 1) {
  TQuoteRecord quote;
  quote.SetSymbol(symbol);
  quote.Bid = bid;
  quote.Ask = bid + 0.0002;
  quote.High = bid + 0.01;
  quote.Low = bid - 0.01;
  quote.Time = time;
  quote.Direction = 1;
  return quote;
}

// A quote link message: code, two bytes and one byte the client ignores, then the body.
std::string QuoteMessage(const std::string& body, std::uint16_t code = kQuoteMessageCode) {
  // The code goes in low byte first, so code 402 yields the bytes 0x92 then 0x01 before the three
  // filler bytes.
  std::string message{static_cast<char>(code & 0xFF), static_cast<char>(code >> 8), 7, 0, 9};
  return message + body;
}

// Records are concatenated with nothing between them. Two records plus one byte make the "91
// bytes" case, so one encoded record is 45 bytes.
std::string Records(const std::vector<TQuoteRecord>& quotes) {
  std::string body;
  for (const TQuoteRecord& quote : quotes) body += quote.Encode();
  return body;
}

// Remembers every quote it is handed.
class TRecorder : public TCollectionEx {
 public:
  // Quotes keeps arrival order; Feed relies on the last entry being the newest quote.
  void TickUpdate(const TQuoteRecord& quote) override { Quotes.push_back(quote); }
  std::vector<TQuoteRecord> Quotes;
};

// Throws on every quote, so fan-out tests can check that the error is logged and later observers
// still run.
class TThrowingObserver : public TCollectionEx {
 public:
  void TickUpdate(const TQuoteRecord&) override { throw std::runtime_error("broken view"); }
};

// A store fed by a scripted quote server.
class QuoteFeedTest : public ::testing::Test {
 protected:
  // The symbols and the recorder are registered before any connect. Tests that call Feed must also
  // add "MARK", because quotes for an unknown symbol are dropped and the marker would never
  // arrive.
  QuoteFeedTest() : peer(true) {
    store.Host = "127.0.0.1";
    store.Port = peer.Port();
    store.AddSymbol("EURUSD", "EURUSD.D", 0.0001, 3);
    store.AddSymbol("XAUUSD", "GOLD", 0.01, 50);
    store.AddObserver(&recorder);
  }

  // Connected() is asserted right after SetActive, so the connect completes within that call.
  // Waiting for the peer to see the client ensures the peer has someone to send to.
  void Start() {
    store.SetActive(true);
    ASSERT_TRUE(store.Connected());
    ASSERT_TRUE(WaitUntil([&] { return peer.HasClient(); }));
  }

  // Sends the message, then a marker quote, and waits for the marker to arrive: everything
  // before it has been handled by then.
  void Feed(const std::string& message) {
    peer.SendMessage(message);
    const std::size_t before = recorder.Quotes.size();
    peer.SendMessage(QuoteMessage(Quote("MARK", 9.0).Encode()));
    ASSERT_TRUE(WaitUntil([&] {
      // The message under test may itself produce quotes, so size alone is not enough; the newest
      // entry must be the marker.
      return recorder.Quotes.size() > before && recorder.Quotes.back().SymbolText() == "MARK";
    }));
    // Only the marker is removed, leaving exactly the quotes produced by the message under test.
    recorder.Quotes.pop_back();
  }

  // Declared first, so it is built before and destroyed after the other members and sees every
  // line they log.
  TLogCapture log;
  TScriptedPeer peer;
  TTickContainer store;
  TRecorder recorder;
};

// The message carries two quotes stamped with time 1; bracketing the arrival between two UnixNow
// readings shows the store replaces each record's time with the client's own clock.
TEST_F(QuoteFeedTest, RecordsAreStoredAndFannedOutInOrderWithTheClientsClock) {
  store.AddSymbol("MARK", "", 1.0, 0);
  Start();
  const auto before = static_cast<std::uint32_t>(UnixNow());
  Feed(QuoteMessage(Records({Quote("EURUSD", 1.1), Quote("XAUUSD", 1900.5)})));
  const auto after = static_cast<std::uint32_t>(UnixNow());
  ASSERT_EQ(recorder.Quotes.size(), 2u);
  EXPECT_EQ(recorder.Quotes[0].SymbolText(), "EURUSD");
  EXPECT_EQ(recorder.Quotes[1].SymbolText(), "XAUUSD");
  EXPECT_EQ(recorder.Quotes[1].Bid, 1900.5);
  EXPECT_EQ(recorder.Quotes[1].Direction, 1);
  for (const TQuoteRecord& quote : recorder.Quotes) {
    EXPECT_GE(quote.Time, before);
    EXPECT_LE(quote.Time, after);
  }
  TQuoteRecord last;
  // The lookup uses lower case, so GetLastTick matches symbols without regard to case.
  ASSERT_TRUE(store.GetLastTick("xauusd", last));
  EXPECT_EQ(last.Bid, 1900.5);
  EXPECT_EQ(last.Time, recorder.Quotes[1].Time);
  TSymbolTicks* gold = nullptr;
  ASSERT_TRUE(store.FindSymbol("XAUUSD", gold));
  EXPECT_GT(gold->LastTickTime(), 0);
  // A well-formed message logs nothing at all.
  EXPECT_TRUE(log.Messages().empty());
}

TEST_F(QuoteFeedTest, MalformedAndForeignMessagesChangeNothing) {
  store.AddSymbol("MARK", "", 1.0, 0);
  Start();
  struct TCase {
    const char* Name;
    std::string Message;
    int LogLines;
  };
  // A body whose size is not a whole number of 45-byte records is rejected whole with one log
  // line; no record is stored, not even the two complete ones. A foreign code, an empty body, a
  // zero bid or an unknown symbol are dropped silently.
  const std::vector<TCase> cases{
      {"91 bytes", QuoteMessage(Records({Quote("EURUSD", 1.1), Quote("EURUSD", 1.2)}) + "x"), 1},
      {"44 bytes", QuoteMessage(Quote("EURUSD", 1.1).Encode().substr(0, 44)), 1},
      {"code 402", QuoteMessage(Quote("EURUSD", 1.1).Encode(), 402), 0},
      {"empty body", QuoteMessage(""), 0},
      {"bid 0", QuoteMessage(Quote("EURUSD", 0.0).Encode()), 0},
      {"unknown symbol", QuoteMessage(Quote("USDJPY", 150.0).Encode()), 0},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // The count is taken per case, so each case is judged only by the lines it added.
    const int logged = log.Count("TTickContainer.OnIPClientRecvDataX  Failed");
    Feed(test.Message);
    EXPECT_TRUE(recorder.Quotes.empty());
    EXPECT_EQ(log.Count("TTickContainer.OnIPClientRecvDataX  Failed") - logged, test.LogLines);
  }
  TSymbolTicks* euro = nullptr;
  ASSERT_TRUE(store.FindSymbol("EURUSD", euro));
  // EURUSD holds no tick, which shows that even the two complete records of the 91-byte case were
  // discarded.
  EXPECT_EQ(euro->TickCount(), 0);
}

TEST_F(QuoteFeedTest, SymbolsMatchWithoutRegardToCase) {
  store.AddSymbol("MARK", "", 1.0, 0);
  Start();
  // The record spells the symbol in mixed case, yet the tick is counted under the upper-case
  // entry.
  Feed(QuoteMessage(Quote("eurUSD", 1.3).Encode()));
  TSymbolTicks* euro = nullptr;
  ASSERT_TRUE(store.FindSymbol("EURUSD", euro));
  EXPECT_EQ(euro->TickCount(), 1);
  ASSERT_EQ(recorder.Quotes.size(), 1u);
}

TEST_F(QuoteFeedTest, AfterSetActiveFalseNothingIsStoredOrFannedOut) {
  Start();
  store.SetActive(false);
  EXPECT_FALSE(store.Connected());
  // As if the link were still delivering.
  const std::string body = Quote("EURUSD", 1.1).Encode();
  // The receive handler is called directly after deactivation. The store checks its own state and
  // does not rely on the link having stopped.
  store.OnIPClientRecvDataX(&store.Link(), "127.0.0.1", 1, kQuoteMessageCode, body.data(),
                            static_cast<std::int32_t>(body.size()));
  EXPECT_TRUE(recorder.Quotes.empty());
  // A known symbol with no stored quote still returns true, but the caller's record keeps its
  // "CALLER" contents.
  TQuoteRecord last = Quote("CALLER", 5.0);
  EXPECT_TRUE(store.GetLastTick("EURUSD", last));
  EXPECT_EQ(last.SymbolText(), "CALLER");
}

TEST_F(QuoteFeedTest, TheQuoteLinkReportsDropsAndReconnects) {
  std::vector<std::string> states;
  // The three link events are wired to the same recorder of state names, so the test can check
  // their order.
  for (auto [event, name] : {std::pair{&store.OnLinkDropped, "dropped"}, {&store.OnReconnecting, "reconnecting"},
                             {&store.OnReconnected, "reconnected"}}) {
    *event = [&, name = std::string(name)](TTickContainer* sender) {
      EXPECT_EQ(sender, &store);
      states.push_back(name);
    };
  }
  store.AddSymbol("MARK", "", 1.0, 0);
  // Lowered so the drop is noticed and the reconnect completes while WaitUntil is still waiting.
  store.Link().KeepAliveInterval = 100;
  Start();
  EXPECT_TRUE(states.empty());
  // A single drop raises each of the three events exactly once, in the order dropped,
  // reconnecting, reconnected.
  peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return states.size() == 3; }));
  EXPECT_EQ(states, (std::vector<std::string>{"dropped", "reconnecting", "reconnected"}));
  // The peer must see the new connection before Feed sends to it.
  ASSERT_TRUE(WaitUntil([&] { return peer.HasClient(); }));
  Feed(QuoteMessage(Quote("EURUSD", 1.25).Encode()));
  EXPECT_EQ(recorder.Quotes.front().Bid, 1.25) << "quotes flow again";
}

TEST_F(QuoteFeedTest, AFailedStartIsSwallowed) {
  // No server listens on this port, so the connect is refused.
  store.Port = nettest::UnusedPort();
  store.SetActive(true);
  EXPECT_TRUE(store.Active());
  EXPECT_FALSE(store.Connected());
  EXPECT_FALSE(store.Link().KeepAliveRunning()) << "nothing retries a first connect";
}

// ---- The store without a link: quotes handed in directly.

class TickStoreTest : public ::testing::Test {
 protected:
  TickStoreTest() {
    store.AddSymbol("EURUSD", "EURUSD.D", 0.0001, 3);
    // Active without a connection: a refused connect is swallowed.
    store.Port = nettest::UnusedPort();
    store.Host = "127.0.0.1";
    store.SetActive(true);
  }

  // The handler runs synchronously, so storage and fan-out are complete when Deliver returns. The
  // empty host and port 0 are accepted.
  void Deliver(const std::vector<TQuoteRecord>& quotes, std::uint16_t code = kQuoteMessageCode) {
    const std::string body = Records(quotes);
    store.OnIPClientRecvDataX(&store.Link(), "", 0, code, body.data(), static_cast<std::int32_t>(body.size()));
  }

  TLogCapture log;
  TTickContainer store;
};

TEST_F(TickStoreTest, KeepsTheLastMaxTicksQuotesPerSymbol) {
  std::vector<TQuoteRecord> quotes;
  // All 101 quotes arrive in one message. The default limit of 100 drops the oldest, the one with
  // bid 1.
  for (int i = 1; i <= 101; ++i) quotes.push_back(Quote("EURUSD", i));
  Deliver(quotes);
  TSymbolTicks* euro = nullptr;
  ASSERT_TRUE(store.FindSymbol("EURUSD", euro));
  const std::vector<TQuoteRecord> kept = euro->Ticks();
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_EQ(kept.front().Bid, 2.0) << "the oldest is gone";
  EXPECT_EQ(kept.back().Bid, 101.0);
  // One more quote pushes out bid 2, leaving bid 3 first and the count at 100.
  Deliver({Quote("EURUSD", 102)});
  EXPECT_EQ(euro->Ticks().front().Bid, 3.0);
  EXPECT_EQ(euro->TickCount(), 100);

  // The store's MaxTicks is copied into symbols added afterwards; EURUSD keeps its limit of 100.
  store.MaxTicks = 3;
  TSymbolTicks* small = store.AddSymbol("GBPUSD", "", 0.0001, 3);
  EXPECT_EQ(small->MaxTicks, 3);
  // Five separate messages with bids 1 to 5 leave only 3, 4 and 5.
  for (int i = 1; i <= 5; ++i) Deliver({Quote("GBPUSD", i)});
  ASSERT_EQ(small->TickCount(), 3);
  EXPECT_EQ(small->Ticks().front().Bid, 3.0);
}

TEST_F(TickStoreTest, AddSymbolDerivesTheDigitsAndKeepsTheFirstEntry) {
  // The digits follow the unit: 0.01 gives 2, 0.0001 gives 4 and 0.1 gives 1. Both 1.0 and 0.0
  // give 0, and 0.00001 still gives only 4.
  const std::vector<std::pair<double, int>> cases{{0.01, 2}, {0.0001, 4}, {1.0, 0}, {0.0, 0},
                                                  {0.1, 1},  {0.001, 3},  {0.00001, 4}};
  for (const auto& [unit, digits] : cases) {
    SCOPED_TRACE(unit);
    // std::to_string formats with six decimals, so each unit yields a distinct name such as
    // "S0.010000".
    EXPECT_EQ(store.AddSymbol("S" + std::to_string(unit), "", unit, 1)->Digit, digits);
  }
  // Adding an existing symbol, in any case, returns the first entry unchanged. The new DSymbol,
  // unit and pips are ignored, and no entry is added.
  TSymbolTicks* again = store.AddSymbol("eurusd", "OTHER", 1.0, 9);
  EXPECT_EQ(again->DSymbol, "EURUSD.D");
  EXPECT_EQ(again->Pips, 3);
  EXPECT_EQ(store.Count(), 1 + static_cast<int>(cases.size()));
}

TEST_F(TickStoreTest, GetLastTickTellsKnownFromUnknownSymbols) {
  TQuoteRecord last = Quote("CALLER", 7.0);
  EXPECT_TRUE(store.GetLastTick("EURUSD", last));
  // GetLastTick returns true for a known symbol even before any quote, and leaves the caller's
  // record as it was.
  EXPECT_EQ(last.SymbolText(), "CALLER") << "no quote yet: untouched";
  EXPECT_FALSE(store.GetLastTick("USDJPY", last));
  Deliver({Quote("EURUSD", 1.5), Quote("EURUSD", 1.6)});
  EXPECT_TRUE(store.GetLastTick("EURUSD", last));
  EXPECT_EQ(last.Bid, 1.6);
}

TEST_F(TickStoreTest, FindLastTickTellsNoQuoteYetFromAQuote) {
  TQuoteRecord last = Quote("CALLER", 7.0);
  // FindLastTick separates the two cases GetLastTick merges: an unknown symbol, and a known one
  // with no quote yet.
  EXPECT_EQ(store.FindLastTick("USDJPY", last), TTickContainer::TLastTick::UnknownSymbol);
  EXPECT_EQ(store.FindLastTick("eurusd", last), TTickContainer::TLastTick::NoQuoteYet);
  EXPECT_EQ(last.SymbolText(), "CALLER");
  Deliver({Quote("EURUSD", 1.5)});
  EXPECT_EQ(store.FindLastTick("EURUSD", last), TTickContainer::TLastTick::Quote);
  EXPECT_EQ(last.Bid, 1.5);
}

TEST_F(TickStoreTest, ARegistrationEndsWithItsScopeOnEveryPath) {
  TRecorder view;
  const auto openAndFail = [&] {
    // The registration adds the observer for as long as it lives. When the lambda throws,
    // unwinding removes the observer.
    const TObserverRegistration registration(store, view);
    Deliver({Quote("EURUSD", 1.1)});
    throw std::runtime_error("dialog failed");
  };
  EXPECT_THROW(openAndFail(), std::runtime_error);
  EXPECT_EQ(store.ObserverCount(), 0) << "a window gone on an error path gets no more quotes";
  Deliver({Quote("EURUSD", 1.2)});
  // The view holds only the 1.1 quote delivered inside the scope; 1.2 came after it ended.
  EXPECT_EQ(view.Quotes.size(), 1u);

  // Moved into a window's member, reset from inside its own quote, and outliving the store.
  TObserverRegistration kept;
  {
    TObserverRegistration made(store, view);
    // Moving transfers the registration: the moved-from object is destroyed at the brace without
    // removing the observer.
    kept = std::move(made);
  }
  EXPECT_TRUE(kept.Registered());
  EXPECT_EQ(store.ObserverCount(), 1);
  TTickUpdateObserver leaving;
  TObserverRegistration leavingRegistration(store, leaving);
  // The observer resets its own registration while the store is handing it a quote.
  leaving.OnTickUpdate = [&](TTickUpdateObserver*, const TQuoteRecord&) { leavingRegistration.Reset(); };
  Deliver({Quote("EURUSD", 1.3), Quote("EURUSD", 1.4)});
  EXPECT_EQ(store.ObserverCount(), 1);
  // The view gets both 1.3 and 1.4 despite the reset during the first, making three quotes in all.
  EXPECT_EQ(view.Quotes.size(), 3u);
  {
    auto shortLived = std::make_unique<TTickContainer>();
    TObserverRegistration outliving(*shortLived, view);
    shortLived.reset();
    // Destroying the store first leaves the registration reporting that it is no longer
    // registered.
    EXPECT_FALSE(outliving.Registered());
  }
}

TEST_F(TickStoreTest, ObserversRunInRegistrationOrderAndOncePerRegistration) {
  std::vector<std::string> calls;
  TTickUpdateObserver first, second;
  first.OnTickUpdate = [&](TTickUpdateObserver* sender, const TQuoteRecord& quote) {
    EXPECT_EQ(sender, &first);
    calls.push_back("first " + std::string(quote.SymbolText()));
  };
  second.OnTickUpdate = [&](TTickUpdateObserver*, const TQuoteRecord&) { calls.push_back("second"); };
  TTickUpdateObserver silent;  // no handler: skipped
  store.AddObserver(&second);
  store.AddObserver(&silent);
  store.AddObserver(&first);
  // Registering second again is ignored, so the count stays at three and second keeps its first
  // position.
  store.AddObserver(&second);
  EXPECT_EQ(store.ObserverCount(), 3);
  Deliver({Quote("EURUSD", 1.1)});
  // Observers run in registration order, and silent is passed over because it has no handler.
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first EURUSD"}));
  store.RemoveObserver(&second);
  Deliver({Quote("EURUSD", 1.2)});
  EXPECT_EQ(calls.back(), "first EURUSD");
  // After RemoveObserver only first runs, adding one call for a total of three.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TickStoreTest, AThrowingObserverIsLoggedAndSkipped) {
  TRecorder before, after;
  TThrowingObserver broken;
  store.AddObserver(&before);
  store.AddObserver(&broken);
  store.AddObserver(&after);
  // Each quote makes the throwing observer fail once. The failure is logged, and the next observer
  // still gets the quote.
  Deliver({Quote("EURUSD", 1.1), Quote("EURUSD", 1.2)});
  EXPECT_EQ(before.Quotes.size(), 2u);
  EXPECT_EQ(after.Quotes.size(), 2u);
  std::vector<std::string> lines;
  for (const std::string& line : log.Messages())
    if (line.rfind("!!! Except TTickContainer.DoUpdateTick  ", 0) == 0) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u) << "one line per quote";
  // The log line names the type of the failing observer.
  EXPECT_NE(lines[0].find("TThrowingObserver"), std::string::npos);
}

TEST_F(TickStoreTest, RestrictedUpdatesReachOnlyFlaggedObservers) {
  TRecorder plain, flagged;
  flagged.TickFlag = true;
  store.AddObserver(&plain);
  store.AddObserver(&flagged);
  // The restricted flag limits delivery to observers with TickFlag set; without it, every observer
  // is called.
  store.DoUpdateTick(Quote("EURUSD", 1.1), true, "EURUSD.D");
  EXPECT_EQ(plain.Quotes.size(), 0u);
  EXPECT_EQ(flagged.Quotes.size(), 1u);
  store.DoUpdateTick(Quote("EURUSD", 1.1), false, "EURUSD.D");
  EXPECT_EQ(plain.Quotes.size(), 1u);
  EXPECT_EQ(flagged.Quotes.size(), 2u);
}

TEST_F(TickStoreTest, AnObserverMayLeaveAndReadTheStoreDuringTheFanOut) {
  TTickUpdateObserver leaving;
  TRecorder next;
  int calls = 0;
  // Reading the store from inside the handler shows the tick is stored before the fan-out starts.
  // Removing itself during that fan-out does not make the next observer miss the quote.
  leaving.OnTickUpdate = [&](TTickUpdateObserver* sender, const TQuoteRecord& quote) {
    ++calls;
    TQuoteRecord last;
    EXPECT_TRUE(store.GetLastTick(quote.SymbolText(), last));
    EXPECT_EQ(last.Bid, quote.Bid) << "stored before the fan-out";
    store.RemoveObserver(sender);
  };
  store.AddObserver(&leaving);
  store.AddObserver(&next);
  Deliver({Quote("EURUSD", 1.1), Quote("EURUSD", 1.2)});
  // The observer left during the first quote, so the second quote reached only next.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(next.Quotes.size(), 2u);
  EXPECT_EQ(store.ObserverCount(), 1);
}

TEST_F(TickStoreTest, TheProductListTakesItsPricesFromTheFeed) {
  TProducts products;
  TProductItem* product = products.Add();
  product->Symbol = "EURUSD";
  product->Digit = 4;
  store.AddObserver(&products);
  Deliver({Quote("EURUSD", 1.23456)});
  // The product list rounds the bid to the product's four digits: 1.23456 becomes 1.2346.
  EXPECT_DOUBLE_EQ(product->Bid, 1.2346);
  // The local list is unregistered before it goes out of scope; the fixture's store lives on.
  store.RemoveObserver(&products);
}

}  // namespace
