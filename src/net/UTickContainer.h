#pragma once
// The quote feed and its store: the quote link's records are kept per symbol (the last
// MaxTicks of each) and fanned out, in registration order, to the observers.
//
// Locks, always taken in this order: the container's collection lock (symbol search, storage
// and fan-out of one quote), a symbol's own lock (only while its quotes are changed or read),
// the observer lock (the whole fan-out). All are re-entrant or held only briefly, so an
// observer may call back into the store (GetLastTick, RemoveObserver).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/UCollectionEx.h"
#include "model/UQuoteRecord.h"
#include "net/UIPServer.h"

// The header code of quote messages.
constexpr std::uint16_t kQuoteMessageCode = 401;
// Quotes kept per symbol unless changed.
constexpr std::int32_t kDefaultMaxTicks = 100;
// Quotes kept per symbol when MaxTicks is not positive: the store never grows without bound.
constexpr std::int32_t kTickStoreHardLimit = 10000;

class TSymbolTicks : public TCollectionItemEx {
 public:
  std::string Symbol;
  std::string DSymbol;  // the product's symbol at the chart data server
  std::int32_t Pips = 0;
  double dUnit = 0.0;  // price of one pip
  std::int32_t Digit = 0;

  // Copied from the container when the symbol is added.
  std::int32_t MaxTicks = kDefaultMaxTicks;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }

  // Appends a copy; the oldest goes once more than MaxTicks are held.
  void StoreTick(const TQuoteRecord& quote);
  int TickCount() const;
  // The stored quotes, oldest first.
  std::vector<TQuoteRecord> Ticks() const;
  // False (quote untouched) while nothing is stored.
  bool LastTick(TQuoteRecord& quote) const;
  // Milliseconds of the monotonic clock when the last quote was stored; 0 before.
  std::int64_t LastTickTime() const;

 private:
  std::size_t Capacity() const;

  mutable std::mutex lock_;
  // A ring once full: oldest_ is the index of the oldest quote.
  std::vector<TQuoteRecord> ticks_;
  std::size_t oldest_ = 0;
  std::int64_t lastTickTime_ = 0;
};

class TTickContainer : public TCollectionOf<TSymbolTicks, TCollectionEx> {
 public:
  using TNotifyEvent = std::function<void(TTickContainer* sender)>;

  // Creates the quote link with compression and reconnection on.
  TTickContainer();
  ~TTickContainer() override;

  // The quote link's state after it was connected (see TIPClientBase::OnLinkDropped).
  TNotifyEvent OnLinkDropped;
  TNotifyEvent OnReconnecting;
  TNotifyEvent OnReconnected;

  std::int32_t MaxTicks = kDefaultMaxTicks;

  // Copied into the link when the feed starts.
  std::string Host;
  std::int32_t Port = 0;
  TFirewallType FirewallType = TFirewallType::None;
  std::string FirewallHost;
  std::int32_t FirewallPort = 0;
  std::string FirewallUser;
  std::string FirewallPassword;

  bool Active() const { return active_; }
  // True: accept quotes and connect the link when it is not connected (a failed connect
  // is not retried until the next call). False: drop quotes and disconnect.
  void SetActive(bool active);
  bool Connected() const { return link_.Connected(); }
  TIPClientX& Link() { return link_; }

  // The symbol's item, added with the given values when the symbol is new.
  TSymbolTicks* AddSymbol(std::string_view symbol, std::string_view dataSymbol, double unit, std::int32_t pips);
  bool FindSymbol(std::string_view symbol, TSymbolTicks*& item);
  // True when the symbol is known; the quote is filled only when one has been stored.
  bool GetLastTick(std::string_view symbol, TQuoteRecord& quote);
  // What GetLastTick found: an unknown symbol, a known one without a quote yet, or a quote.
  enum class TLastTick { UnknownSymbol, NoQuoteYet, Quote };
  TLastTick FindLastTick(std::string_view symbol, TQuoteRecord& quote);

  // Observers are not owned; they must be removed before they are destroyed. Windows hold a
  // TObserverRegistration instead of calling these.
  void AddObserver(TCollectionEx* observer);
  void RemoveObserver(TCollectionEx* observer);
  int ObserverCount();

  // The quote link's messages: code 401 with whole quote records.
  void OnIPClientRecvDataX(TIPClientX* sender, const std::string& host, int port, std::uint16_t code,
                           const char* body, std::int32_t length);
  // Hands the quote to every observer in registration order; restricted updates go only to
  // observers whose TickFlag is set.
  void DoUpdateTick(const TQuoteRecord& quote, bool restricted, std::string_view dataSymbol);

 private:
  void UpdateTick(TQuoteRecord& quote, std::uint32_t arrivalTime);
  TSymbolTicks* FindUnlocked(std::string_view symbol) const;

  friend class TObserverRegistration;

  bool active_ = false;
  // Expires with the store; registrations that outlive it do nothing.
  std::shared_ptr<char> life_ = std::make_shared<char>();
  std::recursive_mutex observerLock_;
  std::vector<TCollectionEx*> observers_;
  // Observers removed during a fan-out are nulled and swept once the outermost one ends.
  int fanOutDepth_ = 0;
  bool sweepObservers_ = false;
  TIPClientX link_;
};

// An observer's place in the quote fan-out for the registration's lifetime: a window that
// closes on any path, an error included, stops receiving quotes. Movable, not copyable.
class TObserverRegistration {
 public:
  TObserverRegistration() = default;
  TObserverRegistration(TTickContainer& store, TCollectionEx& observer);
  ~TObserverRegistration() { Reset(); }
  TObserverRegistration(TObserverRegistration&& other) noexcept;
  TObserverRegistration& operator=(TObserverRegistration&& other) noexcept;
  TObserverRegistration(const TObserverRegistration&) = delete;
  TObserverRegistration& operator=(const TObserverRegistration&) = delete;

  // Removes the observer now; also safe from inside its own quote.
  void Reset();
  bool Registered() const { return observer_ && !storeLife_.expired(); }

 private:
  TTickContainer* store_ = nullptr;
  TCollectionEx* observer_ = nullptr;
  std::weak_ptr<char> storeLife_;
};
