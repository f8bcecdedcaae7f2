#pragma once
// The trading port: accepts terminals, answers their requests (TTradeRequests) and pushes what
// changed for a customer to that customer's connection. The public push methods are also what
// scenarios use to act on logged-in terminals.
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "OrderEngine.h"

class TDealerStore;
class TTradeRequests;
class TTradeSession;
class TMailItem;
class TSYSParamItem;
class TProductItem;
class TCompanyItem;

// Connections served at once. When the table is full, the oldest connection that has not
// logged in makes room; with every slot logged in, more are refused with a log line.
inline constexpr int kMaxTradeSessions = 1000;
// A connection that has not logged in by then is closed: idle connections never hold the table.
inline constexpr int kAnonymousSessionTimeOutMs = 30000;

class TTradeServer : public QObject {
 public:
  TTradeServer(TDealerStore& store, TOrderEngine& engine, QObject* parent = nullptr);
  ~TTradeServer() override;

  // The limits above; tests lower them.
  int MaxSessions = kMaxTradeSessions;
  int AnonymousTimeOutMs = kAnonymousSessionTimeOutMs;

  // Starts listening; port 0 takes any free port. False with a reason when that fails.
  bool Listen(const QHostAddress& address, std::uint16_t port, std::string& error);
  std::uint16_t Port() const { return listener_.serverPort(); }
  int SessionCount() const { return static_cast<int>(sessions_.size()); }
  // Connections logged in as the customer.
  int LoginCount(const std::string& custId) const;

  // Broadcast message (push 6514) to every logged-in terminal.
  void BroadcastMail(const TMailItem& mail);
  // Ends the customer's logins with push 108; false when the customer was not logged in.
  bool EndLogin(const std::string& custId);
  // Pushes the whole parameter list (2041) or product list (2012) to every logged-in terminal,
  // after saving the changed row when one is given.
  void PushSysParams(const TSYSParamItem* changed = nullptr);
  void PushProducts(const TProductItem* changed = nullptr);
  // Saves the company and pushes it (2001) to the logged-in customers of that company.
  void PushCompany(const TCompanyItem& company);
  // Pushes the customer's closed trades of the last `days` days of server time as a full
  // list (6022); false when the customer is not logged in.
  bool PushHistory(const std::string& custId, double days, std::string& error);
  // Deposit (positive) or withdrawal (negative); the account is pushed to the customer.
  bool Deposit(const std::string& custId, double amount, const std::string& description, std::string& error);

  // Used by the request handlers.
  void EndOtherLogins(const std::string& custId, const TTradeSession& keep);
  void SendCustomer(TTradeSession& session);
  void SendOutcome(const TTradeOutcome& outcome);

 private:
  void Accept();
  void Forget(TTradeSession& session);
  // Closes the oldest connection without a login; false when every session is logged in.
  bool DropOldestAnonymous();
  template <class Action>
  void ForEachLoggedIn(Action action) const;

  TDealerStore& store_;
  TOrderEngine& engine_;
  QTcpServer listener_;
  std::unique_ptr<TTradeRequests> requests_;
  std::vector<TTradeSession*> sessions_;  // owned as Qt children
};
