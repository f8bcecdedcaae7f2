/*
 * Stores the quote link's records per symbol and hands each accepted quote to registered
 * observers. A received message is split into fixed-size records, each stamped with one local
 * arrival time, stored in its symbol's ring and fanned out, all under the collection lock.
 * Observers removed during a fan-out are nulled and swept by the outermost one.
 * TObserverRegistration removes its observer on reset, unless the store's life token has expired.
 */
#include "net/UTickContainer.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"

namespace {

// Monotonic milliseconds; only differences between readings mean anything.
std::int64_t TickCountMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- TSymbolTicks

const TFieldTable& TSymbolTicks::ClassFields() {
  using T = TSymbolTicks;
  static const TFieldTable table{
      Field<&T::Symbol>("Symbol"), Field<&T::DSymbol>("DSymbol"), Field<&T::Pips>("Pips"),
      Field<&T::dUnit>("dUnit"),   Field<&T::Digit>("Digit"),
  };
  return table;
}

std::size_t TSymbolTicks::Capacity() const {
  // A positive MaxTicks is capped at the hard limit, otherwise the limit itself is used: 100 gives
  // 100, 50000 gives 10000, 0 gives 10000.
  return static_cast<std::size_t>(MaxTicks > 0 ? std::min(MaxTicks, kTickStoreHardLimit) : kTickStoreHardLimit);
}

void TSymbolTicks::StoreTick(const TQuoteRecord& quote) {
  std::lock_guard lock(lock_);
  const std::size_t capacity = Capacity();
  if (ticks_.size() < capacity) {
    ticks_.push_back(quote);
  } else {
    // Full: the new quote takes the oldest one's place.
    ticks_[oldest_] = quote;
    // Wraps modulo the held count: with 3 held and oldest_ 2, index 2 is overwritten and oldest_
    // becomes 0.
    oldest_ = (oldest_ + 1) % ticks_.size();
  }
  lastTickTime_ = TickCountMs();
}

int TSymbolTicks::TickCount() const {
  std::lock_guard lock(lock_);
  return static_cast<int>(ticks_.size());
}

std::vector<TQuoteRecord> TSymbolTicks::Ticks() const {
  std::lock_guard lock(lock_);
  std::vector<TQuoteRecord> ordered;
  ordered.reserve(ticks_.size());
  // Starts at oldest_ and wraps: 3 held with oldest_ 1 gives indexes 1, 2, 0.
  for (std::size_t i = 0; i < ticks_.size(); ++i) ordered.push_back(ticks_[(oldest_ + i) % ticks_.size()]);
  return ordered;
}

bool TSymbolTicks::LastTick(TQuoteRecord& quote) const {
  std::lock_guard lock(lock_);
  if (ticks_.empty()) return false;
  // The newest is just before oldest_: 3 held with oldest_ 0 gives index 2, with oldest_ 1 index
  // 0.
  quote = ticks_[(oldest_ + ticks_.size() - 1) % ticks_.size()];
  return true;
}

std::int64_t TSymbolTicks::LastTickTime() const {
  std::lock_guard lock(lock_);
  return lastTickTime_;
}

// ---- TTickContainer

TTickContainer::TTickContainer() {
  link_.Compress = true;
  link_.AutoReconnect = true;
  link_.OnRecvDataX = [this](TIPClientX* sender, const std::string& host, int port, std::uint16_t code,
                             const char* body, std::int32_t length) {
    OnIPClientRecvDataX(sender, host, port, code, body, length);
  };
  const auto forward = [this](const TNotifyEvent& event) {
    // Captures the event member by reference, so a handler assigned after construction is the one
    // called; an empty handler is skipped.
    return [this, &event](TIPClientBase*, const std::string&, int) {
      if (event) event(this);
    };
  };
  link_.OnLinkDropped = forward(OnLinkDropped);
  link_.OnReconnecting = forward(OnReconnecting);
  link_.OnReconnected = forward(OnReconnected);
}

TTickContainer::~TTickContainer() {
  SetActive(false);
  link_.OnRecvDataX = nullptr;
  link_.OnLinkDropped = nullptr;
  link_.OnReconnecting = nullptr;
  link_.OnReconnected = nullptr;
  TCollectionLock lock(*this);
  std::lock_guard observerLock(observerLock_);
  observers_.clear();
}

void TTickContainer::SetActive(bool active) {
  active_ = active;
  if (!active) {
    link_.SetActive(false);
    return;
  }
  // A connected link keeps its settings, so changed Host or firewall values apply only after
  // deactivating first.
  if (link_.Connected()) return;
  link_.RemoteHost = Host;
  link_.RemotePort = Port;
  link_.FirewallType = FirewallType;
  link_.FirewallHost = FirewallHost;
  link_.FirewallPort = FirewallPort;
  link_.FirewallUser = FirewallUser;
  link_.FirewallPassword = FirewallPassword;
  link_.SetActive(true);
}

TSymbolTicks* TTickContainer::FindUnlocked(std::string_view symbol) const {
  for (TSymbolTicks& item : *this) {
    if (SameText(item.Symbol, symbol)) return &item;
  }
  return nullptr;
}

TSymbolTicks* TTickContainer::AddSymbol(std::string_view symbol, std::string_view dataSymbol, double unit,
                                        std::int32_t pips) {
  TCollectionLock lock(*this);
  // An existing symbol is returned as is; the values passed now are not applied to it.
  if (TSymbolTicks* item = FindUnlocked(symbol)) return item;
  TSymbolTicks* item = Add();
  item->Symbol = symbol;
  item->DSymbol = dataSymbol;
  item->dUnit = unit;
  item->Pips = pips;
  item->Digit = unit == 0.0 ? 0 : DigitsOfUnit(unit);
  // Copied once: later changes to the container's MaxTicks do not reach existing items.
  item->MaxTicks = MaxTicks;
  return item;
}

bool TTickContainer::FindSymbol(std::string_view symbol, TSymbolTicks*& item) {
  TCollectionLock lock(*this);
  item = FindUnlocked(symbol);
  return item != nullptr;
}

bool TTickContainer::GetLastTick(std::string_view symbol, TQuoteRecord& quote) {
  // True for a known symbol even with no quote stored, the quote then left untouched.
  return FindLastTick(symbol, quote) != TLastTick::UnknownSymbol;
}

TTickContainer::TLastTick TTickContainer::FindLastTick(std::string_view symbol, TQuoteRecord& quote) {
  TCollectionLock lock(*this);
  const TSymbolTicks* item = FindUnlocked(symbol);
  if (!item) return TLastTick::UnknownSymbol;
  return item->LastTick(quote) ? TLastTick::Quote : TLastTick::NoQuoteYet;
}

void TTickContainer::AddObserver(TCollectionEx* observer) {
  if (!observer) return;
  std::lock_guard lock(observerLock_);
  // Duplicates are ignored, so each observer gets a quote once.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void TTickContainer::RemoveObserver(TCollectionEx* observer) {
  std::lock_guard lock(observerLock_);
  const auto found = std::find(observers_.begin(), observers_.end(), observer);
  if (found == observers_.end() || !observer) return;
  if (fanOutDepth_ > 0) {
    // A fan-out is walking the list further out on the stack: keep the positions.
    *found = nullptr;
    sweepObservers_ = true;
  } else {
    observers_.erase(found);
  }
}

int TTickContainer::ObserverCount() {
  std::lock_guard lock(observerLock_);
  return static_cast<int>(std::count_if(observers_.begin(), observers_.end(),
                                        [](const TCollectionEx* observer) { return observer != nullptr; }));
}

void TTickContainer::OnIPClientRecvDataX(TIPClientX*, const std::string&, int, std::uint16_t code,
                                         const char* body, std::int32_t length) {
  // Other codes and empty or null bodies are ignored silently; only a partial record is logged.
  if (code != kQuoteMessageCode || length <= 0 || !body) return;
  const auto size = static_cast<std::size_t>(length);
  if (size % kQuoteRecordSize != 0) {
    WriteLog("TTickContainer.OnIPClientRecvDataX  Failed");
    return;
  }
  // The client's clock replaces the server's time stamp; one reading serves the message.
  const auto arrivalTime = static_cast<std::uint32_t>(UnixNow());
  TQuoteRecord quote;
  for (std::size_t offset = 0; offset < size; offset += kQuoteRecordSize) {
    quote.Decode(std::string_view(body + offset, kQuoteRecordSize));
    UpdateTick(quote, arrivalTime);
  }
}

void TTickContainer::UpdateTick(TQuoteRecord& quote, std::uint32_t arrivalTime) {
  // Zero-bid records are dropped before the lock is taken.
  if (quote.Bid == 0.0) return;
  quote.Time = arrivalTime;
  TCollectionLock lock(*this);
  if (!active_) return;
  // Unknown symbols are dropped; the quote is stored and fanned out while the collection lock is
  // still held.
  if (TSymbolTicks* item = FindUnlocked(quote.SymbolText())) {
    item->StoreTick(quote);
    DoUpdateTick(quote, false, item->DSymbol);
  }
}

void TTickContainer::DoUpdateTick(const TQuoteRecord& quote, bool restricted, std::string_view) {
  // Recursive, so an observer may add or remove observers from inside TickUpdate on the same
  // thread.
  std::lock_guard lock(observerLock_);
  ++fanOutDepth_;
  // Read once: observers added now wait for the next quote, and removals only null slots, so
  // indexes stay valid.
  const std::size_t count = observers_.size();
  for (std::size_t i = 0; i < count && active_; ++i) {
    TCollectionEx* observer = observers_[i];
    if (!observer || (restricted && !observer->TickFlag)) continue;
    try {
      observer->TickUpdate(quote);
    } catch (...) {
      WriteLog("!!! Except TTickContainer.DoUpdateTick  " + observer->ClassName());
    }
  }
  // Only the outermost fan-out sweeps, after every nested one has returned.
  if (--fanOutDepth_ == 0 && sweepObservers_) {
    std::erase(observers_, nullptr);
    sweepObservers_ = false;
  }
}

// ---- TObserverRegistration

TObserverRegistration::TObserverRegistration(TTickContainer& store, TCollectionEx& observer)
    : store_(&store), observer_(&observer), storeLife_(store.life_) {
  // The life token, held weakly, lets Reset skip a store that is already destroyed.
  store.AddObserver(&observer);
}

TObserverRegistration::TObserverRegistration(TObserverRegistration&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)),
      observer_(std::exchange(other.observer_, nullptr)),
      storeLife_(std::move(other.storeLife_)) {}

TObserverRegistration& TObserverRegistration::operator=(TObserverRegistration&& other) noexcept {
  if (this != &other) {
    Reset();
    store_ = std::exchange(other.store_, nullptr);
    observer_ = std::exchange(other.observer_, nullptr);
    storeLife_ = std::move(other.storeLife_);
  }
  return *this;
}

void TObserverRegistration::Reset() {
  // store_ is used only while the life token lives; empty or moved-from registrations do nothing.
  if (observer_ && !storeLife_.expired()) store_->RemoveObserver(observer_);
  store_ = nullptr;
  observer_ = nullptr;
  storeLife_.reset();
}
