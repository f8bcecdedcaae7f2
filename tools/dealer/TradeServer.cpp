/*
 * Runs the trading listener and keeps the live sessions in connection order, wiring each session's
 * requests to TTradeRequests and its close to Forget. Engine outcomes arrive through OnOutcome,
 * and the push methods fan messages out to the logged-in, non-closing sessions through
 * ForEachLoggedIn. Sessions are Qt children of the server; the destructor clears both callbacks so
 * neither can reach a destroyed server.
 */
#include "TradeServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "DealerStore.h"
#include "TradeRequests.h"
#include "TradeSession.h"
#include "TradeWire.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "model/UMails.h"

TTradeServer::TTradeServer(TDealerStore& store, TOrderEngine& engine, QObject* parent)
    : QObject(parent),
      store_(store),
      engine_(engine),
      requests_(std::make_unique<TTradeRequests>(store, engine, *this)) {
  listener_.setMaxPendingConnections(256);
  listener_.setListenBacklogSize(256);
  connect(&listener_, &QTcpServer::newConnection, this, [this] { Accept(); });
  // From here on, every engine outcome is routed to the sessions of the customer concerned.
  engine_.OnOutcome = [this](const TTradeOutcome& outcome) { SendOutcome(outcome); };
}

TTradeServer::~TTradeServer() {
  engine_.OnOutcome = nullptr;
  for (TTradeSession* session : sessions_) session->OnClosed = nullptr;
}

bool TTradeServer::Listen(const QHostAddress& address, std::uint16_t port, std::string& error) {
  if (listener_.listen(address, port)) return true;
  error = listener_.errorString().toStdString();
  return false;
}

void TTradeServer::Accept() {
  // Drains every pending connection in one signal.
  while (QTcpSocket* socket = listener_.nextPendingConnection()) {
    // Drop runs the session's close handler at once, so the dropped session leaves sessions_
    // before this one is added and the count never exceeds MaxSessions.
    if (SessionCount() >= MaxSessions && !DropOldestAnonymous()) {
      WriteLog("Trade connection refused: " + std::to_string(MaxSessions) + " sessions logged in");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto* session = new TTradeSession(socket, this);
    // The session is the timer's context object, so the timer does not fire after the session is
    // deleted. A session that logged in meanwhile is left alone.
    QTimer::singleShot(AnonymousTimeOutMs, session, [session] {
      if (session->CustId.empty()) session->Drop("no login in time");
    });
    session->OnRequest = [this](TTradeSession& from, std::uint32_t id, std::uint16_t code, std::string_view body) {
      requests_->Handle(from, id, code, body);
    };
    session->OnClosed = [this](TTradeSession& closed) { Forget(closed); };
    sessions_.push_back(session);
  }
}

bool TTradeServer::DropOldestAnonymous() {
  // Sessions are kept in the order they connected.
  const auto oldest = std::find_if(sessions_.begin(), sessions_.end(),
                                   [](const TTradeSession* session) { return session->CustId.empty(); });
  if (oldest == sessions_.end()) return false;
  (*oldest)->Drop("session table full, the oldest connection without login makes room");
  return true;
}

void TTradeServer::Forget(TTradeSession& session) {
  std::erase(sessions_, &session);
  // LoginCount runs after the erase, so it counts only the customer's other live sessions. The
  // customer is marked offline only when none remain.
  if (session.CustId.empty() || LoginCount(session.CustId) > 0) return;
  if (TCustomerItem* customer = store_.FindCustomer(session.CustId)) {
    customer->bOnline = 0;
    customer->dtLogout = store_.ServerNow();
    store_.Save(*customer);
  }
}

template <class Action>
void TTradeServer::ForEachLoggedIn(Action action) const {
  // A copy: an action may close sessions.
  const std::vector<TTradeSession*> sessions = sessions_;
  for (TTradeSession* session : sessions) {
    // Sessions already closing are skipped: they get no pushes and are not counted as logins.
    if (!session->CustId.empty() && !session->Closing()) action(*session);
  }
}

int TTradeServer::LoginCount(const std::string& custId) const {
  int count = 0;
  ForEachLoggedIn([&](TTradeSession& session) { count += SameText(session.CustId, custId) ? 1 : 0; });
  return count;
}

void TTradeServer::EndOtherLogins(const std::string& custId, const TTradeSession& keep) {
  ForEachLoggedIn([&](TTradeSession& session) {
    if (&session == &keep || !SameText(session.CustId, custId)) return;
    session.SendPush(tradingcode::kLoginEnded, {});
    // The id is cleared before Close so that Forget, run when the disconnect completes, does not
    // mark offline the customer who just logged in elsewhere.
    session.CustId.clear();
    session.Close();
  });
}

bool TTradeServer::EndLogin(const std::string& custId) {
  bool ended = false;
  ForEachLoggedIn([&](TTradeSession& session) {
    if (!SameText(session.CustId, custId)) return;
    session.SendPush(tradingcode::kLoginEnded, {});
    // Here the id stays set, so Forget marks the customer offline once the last of these sessions
    // is gone.
    session.Close();
    ended = true;
  });
  return ended;
}

void TTradeServer::BroadcastMail(const TMailItem& mail) {
  const std::string body = RecordBytes(mail);
  // A message addressed to one customer reaches only that customer's terminals.
  ForEachLoggedIn([&](TTradeSession& session) {
    // An empty mailto sends the message to every logged-in terminal.
    if (mail.mailto.empty() || SameText(session.CustId, mail.mailto)) {
      session.SendPush(tradingcode::kMails, body);
    }
  });
}

void TTradeServer::PushSysParams(const TSYSParamItem* changed) {
  if (changed) store_.Save(*changed);
  const std::string body = ListBytes(store_.SysParams);
  ForEachLoggedIn([&](TTradeSession& session) { session.SendPush(tradingcode::kSysParams, body); });
}

void TTradeServer::PushProducts(const TProductItem* changed) {
  if (changed) store_.Save(*changed);
  const std::string body = ListBytes(store_.Products);
  ForEachLoggedIn([&](TTradeSession& session) { session.SendPush(tradingcode::kProducts, body); });
}

void TTradeServer::PushCompany(const TCompanyItem& company) {
  store_.Save(company);
  const std::string body = RecordBytes(company);
  ForEachLoggedIn([&](TTradeSession& session) {
    // The company is sent only to sessions whose customer belongs to it. Sessions whose id no
    // longer resolves get nothing.
    const TCustomerItem* customer = store_.FindCustomer(session.CustId);
    if (customer && SameText(customer->CompId, company.CompId)) session.SendPush(tradingcode::kCompany, body);
  });
}

bool TTradeServer::PushHistory(const std::string& custId, double days, std::string& error) {
  if (LoginCount(custId) == 0) {
    error = custId + " is not logged in";
    return false;
  }
  const TDateTime now = store_.ServerNow();
  TCustHistorys rows;
  // The window runs from `days` before the current server time up to now, so 1.5 covers the last
  // 36 hours.
  store_.LoadHistory(custId, now - days, now, {}, rows);
  const std::string body = ListBytes(rows);
  ForEachLoggedIn([&](TTradeSession& session) {
    if (SameText(session.CustId, custId)) session.SendPush(tradingcode::kQueryHistorys, body);
  });
  return true;
}

bool TTradeServer::Deposit(const std::string& custId, double amount, const std::string& description,
                           std::string& error) {
  return engine_.Deposit(custId, amount, description, error);
}

void TTradeServer::SendCustomer(TTradeSession& session) {
  TCustomerItem* customer = store_.FindCustomer(session.CustId);
  if (!customer) return;
  engine_.Recalc(*customer);
  session.SendPush(tradingcode::kCustomer, RecordBytes(*customer));
}

void TTradeServer::SendOutcome(const TTradeOutcome& outcome) {
  ForEachLoggedIn([&](TTradeSession& session) {
    if (!SameText(session.CustId, outcome.CustId)) return;
    // Pushes go out in a fixed order for each session of the customer: result, pending changes,
    // open changes, added history, then the recalculated account. Empty parts are left out.
    if (outcome.ResultPush != 0) session.SendPush(outcome.ResultPush, outcome.Result.Encode());
    if (!outcome.PendingChanges.empty()) {
      session.SendPush(tradingcode::kPendBillsChanged, ListBytes(outcome.PendingChanges));
    }
    if (!outcome.OpenChanges.empty()) session.SendPush(tradingcode::kOpenBillsChanged, ListBytes(outcome.OpenChanges));
    if (!outcome.History.empty()) session.SendPush(tradingcode::kHistorysAdded, ListBytes(outcome.History));
    if (outcome.CustomerChanged) SendCustomer(session);
  });
}
