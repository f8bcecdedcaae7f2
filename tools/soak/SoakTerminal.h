#pragma once
// One headless terminal of the soak: the real trading component and quote store, wired the way
// the data module wires them, trading at random and keeping what the dealer acknowledged.
#include <QElapsedTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <random>
#include <set>
#include <string>

#include "SoakStats.h"
#include "TradingRig.h"

struct TSoakEndpoints {
  std::string Host = "127.0.0.1";
  std::uint16_t TradePort = 0;
  std::uint16_t QuotePort = 0;
  std::uint16_t HistoryPort = 0;
};

// What the dealer told a terminal it did.
struct TAcknowledged {
  std::set<std::string> Opened;     // tickets of new orders, market and pending
  std::set<std::string> Closed;     // tickets of closing orders
  std::set<std::string> Cancelled;  // pending orders deleted
  // Stop and limit of the last acknowledged modification per ticket; a later attempt without
  // an answer makes the value unknown (the entry goes).
  std::map<std::string, std::pair<double, double>> Modified;
  std::string Credential;  // the password credential the dealer last accepted
  // Changes sent after it that failed (the dealer died or the wait ended first): the dealer may
  // or may not have made them.
  std::set<std::string> UnansweredCredentials;
};

class TSoakTerminal : public TOrderResultReceiver {
 public:
  TSoakTerminal(std::string custId, std::string password, TSoakStats& stats);
  ~TSoakTerminal();

  // Connects both links and logs in; false with the reason.
  bool Start(const TSoakEndpoints& endpoints, std::string& error);
  // Logged in on the current connection (a dropped link clears it until the re-login).
  bool LoggedIn() const { return loggedIn_ && rig_.trading.Connected(); }
  std::int64_t ReLoginFailures() const { return reLoginFailures_; }
  std::int64_t ReLogins() const { return reLogins_; }
  const std::string& ReLoginError() const { return reLoginError_; }
  // One random action: posts return at once, other requests wait for their answer.
  void Act(std::mt19937& random);
  // Reloads the lists and the account from the dealer for the end check.
  bool Refresh(std::string& error);
  // Posts still waiting for their result.
  std::size_t PendingPosts() const { return posts_.size(); }

  const std::string& CustId() const { return rig_.customer.CustId; }
  const TAcknowledged& Acknowledged() const { return acknowledged_; }
  std::int64_t Quotes() const { return quoteCounter_.Count; }
  const TCustBills& OpenBills() const { return rig_.openBills; }
  const TCustBills& PendBills() const { return rig_.pendBills; }
  double Balance() const { return rig_.customer.Balance; }

  // Raised after every automatic re-login.
  std::function<void(TSoakTerminal& terminal)> OnReLoggedIn;

  void OrderResult(const TOrderResult& result) override;

 private:
  enum class TPostKind { Open, Close };
  struct TPost {
    TPostKind Kind;
    qint64 SentAt;
  };
  void PostOrder(std::mt19937& random, bool market);
  void CloseSome(std::mt19937& random);
  void Modify(std::mt19937& random);
  void DeletePending(std::mt19937& random);
  void ChangePassword(std::mt19937& random);
  // A waited request: times it and counts its outcome.
  bool Timed(const std::function<bool(std::string& error)>& request);
  const TProductItem* SomeProduct(std::mt19937& random) const;

  // Counts the quotes the store fans out to its observers.
  class TQuoteCounter : public TCollectionEx {
   public:
    void TickUpdate(const TQuoteRecord&) override { ++Count; }
    std::int64_t Count = 0;
  };

  TTradingRig rig_;
  TSoakStats& stats_;
  std::string password_;
  TAcknowledged acknowledged_;
  std::deque<TPost> posts_;
  QElapsedTimer clock_;
  TQuoteCounter quoteCounter_;
  TObserverRegistration registration_;
  std::unique_ptr<TActiveDialogScope> resultScope_;
  bool loggedIn_ = false;
  std::int64_t reLoginFailures_ = 0;
  std::int64_t reLogins_ = 0;
  std::string reLoginError_;
};
