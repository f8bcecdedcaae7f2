/*
 * Drives one customer's session through the trading rig. Start logs in, loads the account,
 * company, products and both bill lists in a fixed order, and then opens the quote link. Act picks
 * a random action. New and close orders are posted and their results arrive later through
 * OrderResult in the order they were sent; modifications, deletions, password changes and account
 * reads go through Timed and wait. Each confirmed outcome is recorded in acknowledged_ for the end
 * check, every request is counted in the shared stats, and the link callbacks set in the
 * constructor track the log-in state.
 */
#include "SoakTerminal.h"

#include "core/ToolsUtils.h"
#include "core/URounding.h"

namespace {

// Each waited request gives up after this many milliseconds.
constexpr int kRequestTimeOutMs = 10000;

}  // namespace

TSoakTerminal::TSoakTerminal(std::string custId, std::string password, TSoakStats& stats)
    : stats_(stats), password_(std::move(password)) {
  clock_.start();
  rig_.customer.CustId = std::move(custId);
  // The rig logs in with the credential form of the password, which is also the first credential
  // the dealer is known to hold.
  rig_.customer.password = PasswordCredential(password_);
  rig_.customer.itype = 0;
  acknowledged_.Credential = rig_.customer.password;
  rig_.trading.TimeOut = kRequestTimeOutMs;
  rig_.trading.LoginKind = 1;
  rig_.trading.OnReLoggedIn = [this](TClientTrading*) {
    loggedIn_ = true;
    ++reLogins_;
    ++stats_.ReLogins;
    if (OnReLoggedIn) OnReLoggedIn(*this);
  };
  // Results of posts that died with the connection never come.
  rig_.trading.OnReLoginFailed = [this](TClientTrading*, const std::string& error) {
    ++reLoginFailures_;
    reLoginError_ = error;
  };
  rig_.trading.OnLinkDropped = [this](TClientTrading*) {
    loggedIn_ = false;
    // Posts still queued when the link drops are counted as unanswered and discarded, so the queue
    // only pairs results with posts sent on the new connection.
    stats_.Unanswered += static_cast<std::int64_t>(posts_.size());
    posts_.clear();
  };
  resultScope_ = std::make_unique<TActiveDialogScope>(rig_.trading, *this);
}

TSoakTerminal::~TSoakTerminal() {
  registration_.Reset();
  rig_.ticks.SetActive(false);
  rig_.trading.SetActive(false);
}

bool TSoakTerminal::Start(const TSoakEndpoints& endpoints, std::string& error) {
  rig_.config.ZOR_Host = endpoints.Host;
  rig_.config.Trade_Port = endpoints.TradePort;
  rig_.trading.SetActive(true);
  std::int32_t code = 0;
  if (!rig_.trading.Login(code)) {
    error = "login of " + CustId() + " failed with " + std::to_string(code);
    return false;
  }
  std::string compId;
  // Steps run in this order because the company and its parameters need the company id that the
  // account step reads; the first failure stops Start with the step's label in the error.
  const std::pair<const char*, std::function<bool()>> steps[] = {
      {"account", [&] {
         const bool read = rig_.trading.GetCustomer(CustId(), error);
         compId = rig_.customer.CompId;
         return read;
       }},
      {"parameters", [&] { return rig_.trading.GetSysParams(error); }},
      {"company", [&] { return rig_.trading.GetCompany(compId, rig_.company, error); }},
      {"products", [&] { return rig_.trading.GetProducts(error); }},
      {"company parameters", [&] { return rig_.trading.GetCompParams(compId, error); }},
      {"open positions", [&] { return rig_.trading.QueryBillsByState(CustId(), 1, error); }},
      {"pending orders", [&] { return rig_.trading.QueryBillsByState(CustId(), 2, error); }},
  };
  for (const auto& [what, step] : steps) {
    if (!step()) {
      error = CustId() + ": loading the " + what + " failed: " + error;
      return false;
    }
  }
  // The quote observer is registered before the quote link is switched on, and only after the
  // client has reported ready and is marked logged in.
  rig_.trading.PostClientReady();
  loggedIn_ = true;
  rig_.ticks.Host = endpoints.Host;
  rig_.ticks.Port = endpoints.QuotePort;
  registration_ = TObserverRegistration(rig_.ticks, quoteCounter_);
  rig_.ticks.SetActive(true);
  return true;
}

const TProductItem* TSoakTerminal::SomeProduct(std::mt19937& random) const {
  const int count = rig_.products.Count();
  // nullptr when no products are loaded, which every caller treats as nothing to do.
  return count > 0 ? rig_.products.Items(static_cast<int>(random() % static_cast<unsigned>(count))) : nullptr;
}

void TSoakTerminal::Act(std::mt19937& random) {
  // A roll of 0..99 splits into 35 market orders, 15 pending entries, 25 closes, 10 modifications,
  // 10 deletions, 2 password changes and 3 account reads; for example, 40 posts a pending entry.
  const unsigned roll = random() % 100;
  if (roll < 35) {
    PostOrder(random, true);
  } else if (roll < 50) {
    PostOrder(random, false);
  } else if (roll < 75) {
    CloseSome(random);
  } else if (roll < 85) {
    Modify(random);
  } else if (roll < 95) {
    DeletePending(random);
  } else if (roll < 97) {
    ChangePassword(random);
  } else {
    Timed([this](std::string& error) { return rig_.trading.GetCustomer(CustId(), error); });
  }
}

void TSoakTerminal::PostOrder(std::mt19937& random, bool market) {
  const TProductItem* product = SomeProduct(random);
  // No order is sent for a product without a quote on both sides.
  if (!product || product->Bid <= 0 || product->Ask <= 0) return;
  TCustBillItem bill;
  bill.CustId = CustId();
  bill.Symbol = product->Symbol;
  bill.itype = random() % 2 ? kSideBuy : kSideSell;
  bill.Qty = 1 + static_cast<std::int32_t>(random() % 3);
  bill.UnitSize = 100000;
  // Qty is 1 to 3 lots of 100000, so Qty 2 gives Amount 200000.
  bill.Amount = bill.Qty * bill.UnitSize;
  bill.Leverage = 100;
  bill.State = 1;
  bill.stype = "MO";
  if (!market) {
    // A limit entry well away from the market waits until it is deleted or reached.
    const double distance = product->dUnit * (50 + random() % 200);
    bill.stype = "EL";
    bill.OpenPrice = bill.itype == kSideBuy ? product->Ask - distance : product->Bid + distance;
  }
  std::string error;
  ++stats_.Requests;
  // Only a post the component accepted waits for a result; OrderResult pairs results with posts_
  // from the front.
  if (rig_.trading.PostNewOrder(bill, error)) posts_.push_back({TPostKind::Open, clock_.elapsed()});
}

void TSoakTerminal::CloseSome(std::mt19937& random) {
  const int count = rig_.openBills.Count();
  if (count == 0) return;
  const TCustBillItem* position = rig_.openBills.Items(static_cast<int>(random() % static_cast<unsigned>(count)));
  // Lots still open, for example Qty 3 with CloseQty 1 leaves 2; nothing is sent when none is
  // left.
  const std::int32_t openQty = position->Qty - position->CloseQty;
  if (openQty <= 0) return;
  TCustBillItem request = *position;
  // The close request is a copy of the position that refers to it by ticket.
  request.RefBillId = position->BillId;
  // Half of the closes are partial when more than one lot is open.
  request.Qty = openQty > 1 && random() % 2 ? 1 : openQty;
  std::string error;
  ++stats_.Requests;
  if (rig_.trading.PostCloseOrder(request, error)) posts_.push_back({TPostKind::Close, clock_.elapsed()});
}

void TSoakTerminal::Modify(std::mt19937& random) {
  const int count = rig_.openBills.Count();
  if (count == 0) return;
  TCustBillItem bill = *rig_.openBills.Items(static_cast<int>(random() % static_cast<unsigned>(count)));
  const TProductItem* product = rig_.products.ProductBySymbol(bill.Symbol);
  if (!product) return;
  const double distance = product->dUnit * (100 + random() % 300);
  const bool buy = bill.itype == kSideBuy;
  // Stop sits on the losing side and limit on the winning side of the current price, 100 to 399
  // units away, rounded with the product's Digit.
  bill.Stop = RoundTo(buy ? product->Bid - distance : product->Ask + distance, -product->Digit);
  bill.Limit = RoundTo(buy ? product->Bid + distance : product->Ask - distance, -product->Digit);
  const std::string ticket = bill.BillId;
  // The old acknowledged value goes before sending, so an attempt without an answer leaves this
  // ticket unchecked at the end.
  acknowledged_.Modified.erase(ticket);
  if (Timed([&](std::string& error) { return rig_.trading.ModifyOrder(bill, error); })) {
    acknowledged_.Modified[ticket] = {bill.Stop, bill.Limit};
  }
}

void TSoakTerminal::DeletePending(std::mt19937& random) {
  const int count = rig_.pendBills.Count();
  if (count == 0) return;
  // Copied by value, because the waited request runs the event loop while it waits and the pending
  // list may change meanwhile.
  const TCustBillItem bill = *rig_.pendBills.Items(static_cast<int>(random() % static_cast<unsigned>(count)));
  if (Timed([&](std::string& error) { return rig_.trading.DeletePendOrder(bill, error); })) {
    acknowledged_.Cancelled.insert(bill.BillId);
  }
}

void TSoakTerminal::ChangePassword(std::mt19937& random) {
  const std::string password = "soak" + std::to_string(random() % 100000);
  const std::string credential = PasswordCredential(password);
  if (Timed([&](std::string& error) {
        return rig_.trading.ChangePassword(CustId(), kAccountKindCustomer, credential, error);
      })) {
    acknowledged_.Credential = credential;
    // A confirmed change supersedes every earlier unanswered one, so they are no longer accepted
    // at the end check.
    acknowledged_.UnansweredCredentials.clear();
    password_ = password;
  } else {
    // The dealer never refuses these; a failure is a wait that ended or a link that dropped.
    acknowledged_.UnansweredCredentials.insert(credential);
  }
}

bool TSoakTerminal::Timed(const std::function<bool(std::string& error)>& request) {
  const qint64 start = clock_.elapsed();
  std::string error;
  ++stats_.Requests;
  const bool done = request(error);
  if (done) {
    // Only successes add a latency; a failure counts as refused while the link still stands, and
    // as a network failure otherwise.
    stats_.AddLatency(static_cast<double>(clock_.elapsed() - start));
  } else if (rig_.trading.Connected()) {
    ++stats_.Refused;
  } else {
    ++stats_.Failures;
  }
  return done;
}

void TSoakTerminal::OrderResult(const TOrderResult& result) {
  // A result with no post waiting, its post having been discarded with a dropped link, is ignored.
  if (posts_.empty()) return;
  const TPost post = posts_.front();
  posts_.pop_front();
  // Latency is recorded for refused results as well as for confirmed ones.
  stats_.AddLatency(static_cast<double>(clock_.elapsed() - post.SentAt));
  if (!result.Done()) {
    ++stats_.Refused;
    return;
  }
  ++stats_.Orders;
  (post.Kind == TPostKind::Open ? acknowledged_.Opened : acknowledged_.Closed).insert(result.BillId);
}

bool TSoakTerminal::Refresh(std::string& error) {
  // Stops at the first failing reload (account, then open positions, then pending orders), each of
  // which writes its reason into error.
  return rig_.trading.GetCustomer(CustId(), error) && rig_.trading.QueryBillsByState(CustId(), 1, error) &&
         rig_.trading.QueryBillsByState(CustId(), 2, error);
}
