/*
 * Turns each request that arrives on the trading port into the reply the terminal expects. Handle
 * looks the request code up in kRoutes, checks the login where the route needs one, and calls the
 * handler through a member pointer. The handlers read a record from the body and check that any
 * customer id it names is the session's own. They then answer from the in-memory lists of
 * TDealerStore, or hand the work to TOrderEngine or TTradeServer. Order requests return no reply
 * here: their outcome goes out as a push instead.
 */
#include "TradeRequests.h"

#include <cmath>
#include <exception>

#include "DealerStore.h"
#include "OrderEngine.h"
#include "StoreSeed.h"
#include "TradeServer.h"
#include "TradeSession.h"
#include "TradeWire.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"

namespace {

using namespace tradingcode;

// Upper time bound for the fund totals booked after a summary period in QueryFundSumms.
constexpr TDateTime kFarFuture = 1.0e6;
constexpr std::int32_t kActive = 1;

// Bills of one customer (and symbol, when given) in a list, as record bytes.
std::string CustomerBills(const TCustBills& bills, const std::string& custId, const std::string& symbol,
                          int& count) {
  TMemoryStream stream;
  count = 0;
  for (const TCustBillItem& bill : bills) {
    // Both ids and symbols are compared with SameText. An empty symbol matches every symbol.
    if (!SameText(bill.CustId, custId) || (!symbol.empty() && !SameText(bill.Symbol, symbol))) continue;
    // The pre-increment lets count reach the limit plus one before the loop stops, so a full list
    // still shows a nonzero count.
    if (++count > kMaxBufferItems) break;
    bill.WriteToStream(stream);
  }
  return stream.Take();
}

bool IsCredential(const std::string& text) {
  // A new password must be exactly 16 characters, each a hex digit in either case.
  if (text.size() != 16) return false;
  for (char c : text) {
    // The cast to unsigned char keeps std::isxdigit defined for bytes above 127.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

// Routes with false in the second column (login, system parameters, registration, probe) are
// served before login. Every other handler may dereference SessionCustomer without a null check,
// because Handle has already refused those requests when there is no customer.
const TTradeRequests::TRoute TTradeRequests::kRoutes[] = {
    {kLogin, false, &TTradeRequests::Login},
    {kReLogin, false, &TTradeRequests::Login},
    {kSysParams, false, &TTradeRequests::GetSysParams},
    {kRegisterCustomer, false, &TTradeRequests::RegisterCustomer},
    {kProbeCode, false, &TTradeRequests::Probe},
    {kCompany, true, &TTradeRequests::GetCompany},
    {kCustomer, true, &TTradeRequests::GetCustomer},
    {kProducts, true, &TTradeRequests::GetProducts},
    {kCompParams, true, &TTradeRequests::GetCompParams},
    {kQueryBills, true, &TTradeRequests::QueryBills},
    {kQueryHistorys, true, &TTradeRequests::QueryHistorys},
    {kFunds, true, &TTradeRequests::QueryFunds},
    {kFundSumms, true, &TTradeRequests::QueryFundSumms},
    {kDeletePendOrder, true, &TTradeRequests::DeletePendOrder},
    {kModifyOrder, true, &TTradeRequests::ModifyOrder},
    {kChangePassword, true, &TTradeRequests::ChangePassword},
    {kNewOrder, true, &TTradeRequests::NewOrder},
    {kCloseOrder, true, &TTradeRequests::CloseOrder},
    {kCloseAll, true, &TTradeRequests::CloseAll},
    {kRefreshAccount, true, &TTradeRequests::RefreshAccount},
    {kClientReady, true, &TTradeRequests::ClientReady},
};

TTradeRequests::TTradeRequests(TDealerStore& store, TOrderEngine& engine, TTradeServer& server)
    : store_(store), engine_(engine), server_(server) {}

// A refusal carries kResultRefused with the error code as a 4-byte little-endian body.
TTradeRequests::TReply TTradeRequests::Refused(std::int32_t error) {
  TReply reply{kResultRefused, {}};
  AppendLittleEndian(reply.Body, error);
  return reply;
}

void TTradeRequests::Handle(TTradeSession& session, std::uint32_t id, std::uint16_t code, std::string_view body) {
  const TRoute* route = nullptr;
  // The loop does not stop at the first match, so if two entries ever share a code the later one
  // is used.
  for (const TRoute& candidate : kRoutes) {
    if (candidate.Code == code) route = &candidate;
  }
  TReply reply;
  if (!route) {
    WriteLog("Trade client " + session.PeerAddress() + ": unknown request " + std::to_string(code));
    reply = Refused(tradeerror::kSystemError);
  } else if (route->NeedsLogin && !SessionCustomer(session)) {
    WriteLog("Trade client " + session.PeerAddress() + ": request " + std::to_string(code) + " before login");
    reply = Refused(tradeerror::kRefused);
  } else {
    try {
      // Any std::exception from a handler becomes a system-error refusal, and the connection stays
      // open.
      reply = (this->*route->Handler)(session, body);
    } catch (const std::exception& error) {
      WriteLog("Trade request " + std::to_string(code) + " failed: " + error.what());
      reply = Refused(tradeerror::kSystemError);
    }
  }
  // Posted requests expect no answer: they would only arrive as unknown pushes.
  if (id != 0 && reply.Code != 0) session.SendResponse(id, reply.Code, reply.Body);
}

TCustomerItem* TTradeRequests::SessionCustomer(const TTradeSession& session) const {
  // A session has no customer before login, and also when its stored id no longer resolves.
  return session.CustId.empty() ? nullptr : store_.FindCustomer(session.CustId);
}

TCustomerItem* TTradeRequests::OwnCustomer(const TTradeSession& session, std::string_view custId) const {
  TCustomerItem* customer = SessionCustomer(session);
  // The id from the body is trimmed and then compared with SameText, so padded or differently
  // cased ids still match.
  return customer && SameText(Trim(std::string(custId)), customer->CustId) ? customer : nullptr;
}

TTradeRequests::TReply TTradeRequests::Login(TTradeSession& session, std::string_view body) {
  TCustomerItem request;
  if (!ReadRecord(body, request)) return Refused(tradeerror::kSystemError);
  TCustomerItem* customer = store_.FindCustomer(Trim(request.CustId));
  // Practice and live accounts are told apart: the other kind does not exist here.
  if (!customer || customer->itype != request.itype) return Refused(tradeerror::kUnknownAccount);
  // The checks run in a fixed order, and the first failure picks the error: unknown account, then
  // wrong password, then disabled account.
  if (!SameText(customer->password, request.password)) return Refused(tradeerror::kWrongPassword);
  if (customer->State != kActive) return Refused(tradeerror::kAccountDisabled);
  // Other sessions of this customer are ended before this one takes the id. The session passed as
  // keep is skipped.
  server_.EndOtherLogins(customer->CustId, session);
  session.CustId = customer->CustId;
  customer->bOnline = 1;
  customer->dtLogin = store_.ServerNow();
  customer->IPLogin = session.PeerAddress();
  // Saving writes the online flag, login time and address to the store.
  store_.Save(*customer);
  return {kLoggedIn, {}};
}

TTradeRequests::TReply TTradeRequests::GetSysParams(TTradeSession&, std::string_view) {
  return {kSysParams, ListBytes(store_.SysParams)};
}

TTradeRequests::TReply TTradeRequests::GetCompany(TTradeSession& session, std::string_view body) {
  const std::string compId = Trim(std::string(body));
  const TCustomerItem* customer = SessionCustomer(session);
  // The top company and the customer's own.
  if (!SameText(compId, kTopCompanyId) && !SameText(compId, customer->CompId)) return Refused(tradeerror::kRefused);
  const TCompanyItem* company = store_.FindCompany(compId);
  if (!company) return Refused(tradeerror::kRefused);
  return {kCompany, RecordBytes(*company)};
}

TTradeRequests::TReply TTradeRequests::GetCustomer(TTradeSession& session, std::string_view body) {
  TCustomerItem* customer = OwnCustomer(session, body);
  if (!customer) return Refused(tradeerror::kRefused);
  // The account figures are recalculated before the record is written, so the reply reflects
  // current prices.
  engine_.Recalc(*customer);
  return {kCustomer, RecordBytes(*customer)};
}

TTradeRequests::TReply TTradeRequests::GetProducts(TTradeSession&, std::string_view) {
  return {kProducts, ListBytes(store_.Products)};
}

TTradeRequests::TReply TTradeRequests::GetCompParams(TTradeSession& session, std::string_view body) {
  const TCustomerItem* customer = SessionCustomer(session);
  // Only the session's own company is served. A company with no rows still gets kCompParams with
  // an empty body, not kNoRecords.
  if (!SameText(Trim(std::string(body)), customer->CompId)) return Refused(tradeerror::kRefused);
  TMemoryStream stream;
  for (const TCompParamItem& row : store_.CompParams) {
    if (SameText(row.CompId, customer->CompId)) row.WriteToStream(stream);
  }
  return {kCompParams, stream.Take()};
}

TTradeRequests::TReply TTradeRequests::QueryBills(TTradeSession& session, std::string_view body) {
  TCustBill_Query query;
  if (!ReadRecord(body, query)) return Refused(tradeerror::kSystemError);
  const TCustomerItem* customer = OwnCustomer(session, query.CustId);
  // Only the open and pending states are served, and each maps to its own list in the store.
  if (!customer || (query.BillState != kBillStateOpen && query.BillState != kBillStatePending)) {
    return Refused(tradeerror::kRefused);
  }
  const TCustBills& bills = query.BillState == kBillStateOpen ? store_.OpenBills : store_.PendingBills;
  int count = 0;
  std::string records = CustomerBills(bills, customer->CustId, query.Symbol, count);
  if (count == 0) return {kNoRecords, {}};
  return {kQueryBills, std::move(records)};
}

TTradeRequests::TReply TTradeRequests::QueryHistorys(TTradeSession& session, std::string_view body) {
  TCustBill_Query query;
  if (!ReadRecord(body, query)) return Refused(tradeerror::kSystemError);
  const TCustomerItem* customer = OwnCustomer(session, query.CustId);
  if (!customer) return Refused(tradeerror::kRefused);
  // When the symbol is a known product, its stored spelling is passed on; otherwise the symbol
  // goes through as the request gave it.
  const TProductItem* product = store_.FindProduct(query.Symbol);
  TCustHistorys rows;
  store_.LoadHistory(customer->CustId, query.dtStart, query.dtEnd, product ? product->Symbol : query.Symbol, rows);
  // The terminal takes only this code for history, also when there is none.
  return {kQueryHistorys, ListBytes(rows)};
}

TTradeRequests::TReply TTradeRequests::QueryFunds(TTradeSession& session, std::string_view body) {
  TCustFund_Query query;
  if (!ReadRecord(body, query)) return Refused(tradeerror::kSystemError);
  const TCustomerItem* customer = OwnCustomer(session, query.CustId);
  if (!customer) return Refused(tradeerror::kRefused);
  TCustFunds rows;
  store_.LoadFunds(customer->CustId, query.dtStart, query.dtEnd, query.stype, rows);
  if (rows.Count() == 0) return {kNoRecords, {}};
  return {kFunds, ListBytes(rows)};
}

TTradeRequests::TReply TTradeRequests::QueryFundSumms(TTradeSession& session, std::string_view body) {
  TCustFund_Query query;
  if (!ReadRecord(body, query)) return Refused(tradeerror::kSystemError);
  TCustomerItem* customer = OwnCustomer(session, query.CustId);
  if (!customer) return Refused(tradeerror::kRefused);
  engine_.Recalc(*customer);
  const std::string& custId = customer->CustId;
  TCustFundSummItem summary;
  summary.CustId = custId;
  summary.iCustId = customer->iCustId;
  summary.compid = customer->CompId;
  if (const TCompanyItem* company = store_.FindCompany(customer->CompId)) summary.CompName = company->CName;
  summary.custname = customer->FirstName + customer->LastName;
  summary.Sale = customer->Sale;
  summary.dtStart = query.dtStart;
  summary.dtEnd = query.dtEnd;
  // Each entry pairs a summary field with a fund type, so the loop below fills all eight totals
  // the same way.
  const struct {
    double TCustFundSummItem::*Total;
    const char* FundType;
  } kTotals[] = {
      {&TCustFundSummItem::Amount_DP, kFundDeposit},     {&TCustFundSummItem::Amount_WH, kFundWithdrawal},
      {&TCustFundSummItem::Amount_PL, kFundTradeResult}, {&TCustFundSummItem::Amount_CF, kFundCommission},
      {&TCustFundSummItem::Amount_PF, "PF"},             {&TCustFundSummItem::Amount_FC, "FC"},
      {&TCustFundSummItem::Amount_AD, "AD"},             {&TCustFundSummItem::Amount_DV, "DV"},
  };
  for (const auto& total : kTotals) {
    summary.*total.Total = store_.FundTotal(custId, query.dtStart, query.dtEnd, total.FundType);
  }
  // Everything booked after the period is taken off the current balance to get the balance at
  // period end. std::nextafter starts just above dtEnd, so a row stamped exactly at dtEnd is not
  // also counted here. Example: balance 1000 and 200 booked later give Balance_End 800. A period
  // total of 300 then gives Balance_Start 500.
  const double later = store_.FundTotal(custId, std::nextafter(query.dtEnd, kFarFuture), kFarFuture);
  summary.Balance_End = customer->Balance - later;
  summary.Balance_Start = summary.Balance_End - store_.FundTotal(custId, query.dtStart, query.dtEnd);
  summary.Balance = customer->Balance;
  summary.Equity = customer->Equity;
  summary.usedMrg = customer->usedMrg;
  summary.MTMpl = customer->MTMpl;
  TCustHistorys trades;
  // An empty symbol loads closed trades of every symbol in the period for the count and sums.
  store_.LoadHistory(custId, query.dtStart, query.dtEnd, {}, trades);
  summary.HBillNum = trades.Count();
  for (const TCustHistoryItem& trade : trades) {
    summary.HBillQty += trade.QTY;
    summary.HBillAmount += trade.AMOUNT;
  }
  return {kFundSumms, RecordBytes(summary)};
}

TTradeRequests::TReply TTradeRequests::DeletePendOrder(TTradeSession& session, std::string_view body) {
  TCustBillItem request;
  // Even a body that cannot be read is answered with kDone, carrying an encoded refusal, because
  // the terminal reads the outcome from that body.
  if (!ReadRecord(body, request)) return {kDone, TradeRefused(tradeerror::kSystemError).Encode()};
  return {kDone, engine_.DeletePending(*SessionCustomer(session), request).Encode()};
}

TTradeRequests::TReply TTradeRequests::ModifyOrder(TTradeSession& session, std::string_view body) {
  TCustBillItem request;
  if (!ReadRecord(body, request)) return {kDone, TradeRefused(tradeerror::kSystemError).Encode()};
  return {kDone, engine_.ModifyOrder(*SessionCustomer(session), request).Encode()};
}

TTradeRequests::TReply TTradeRequests::ChangePassword(TTradeSession& session, std::string_view body) {
  TChangePasswordRecord change;
  // A body that does not decode, or an id that is not the session's own, leaves customer null and
  // ends in the same refusal.
  TCustomerItem* customer = change.Decode(body) ? OwnCustomer(session, change.CustId) : nullptr;
  if (!customer || change.Kind != 0 || !IsCredential(change.Credential)) {
    return Refused(tradeerror::kPasswordNotChanged);
  }
  // A refusal leaves the old password in force, in memory as in the store.
  const std::string previous = customer->password;
  // The new password is set before Save because Save writes the record as it is in memory.
  customer->password = change.Credential;
  if (!store_.Save(*customer)) {
    customer->password = previous;
    return Refused(tradeerror::kPasswordNotChanged);
  }
  return {kDone, {}};
}

TTradeRequests::TReply TTradeRequests::RegisterCustomer(TTradeSession& session, std::string_view body) {
  if (!store_.SysParams.GetBoolParam(kParamSimulateAllowRegiste, kDefaultSimulateAllowRegiste)) {
    return Refused(tradeerror::kRegistrationClosed);
  }
  TCustomerItem request;
  // A session stops registering after kMaxRegistrationsPerSession successful registrations.
  if (session.Registrations >= kMaxRegistrationsPerSession || !ReadRecord(body, request)) {
    return Refused(tradeerror::kRegistrationFailed);
  }
  const std::string name = Trim(request.FirstName);
  if (name.empty()) return Refused(tradeerror::kNameMissing);
  // Practice accounts belong to the first company under the top one.
  const TCompanyItem* company = nullptr;
  // The !company test keeps the first qualifying entry in Companys order.
  for (const TCompanyItem& candidate : store_.Companys) {
    if (!company && !SameText(candidate.CompId, kTopCompanyId)) company = &candidate;
  }
  if (!company) return Refused(tradeerror::kRegistrationFailed);
  std::string custId;
  do {
    // Numbers are drawn until the id is free. For example, prefix "P" and number 7 give "P10007".
    custId = company->CustIdPrefix + std::to_string(10000 + store_.NextNumber("registration"));
  } while (store_.FindCustomer(custId));

  // The new customer and its opening deposit are committed together. On failure the request is
  // refused and the session count is not raised.
  TStoreTransaction transaction(store_.Database());
  TCustomerItem* customer = store_.AddCustomer();
  customer->CustId = custId;
  customer->password = PasswordCredential(custId);  // the first password is the account number
  customer->itype = 0;
  customer->State = kActive;
  customer->CompId = company->CompId;
  customer->FirstName = name;
  customer->LastName = request.LastName;
  customer->IDCard = request.IDCard;
  customer->Area = request.Area;
  customer->Address = request.Address;
  customer->Tel = request.Tel;
  customer->Mobile = request.Mobile;
  customer->Email = request.Email;
  customer->Currency = "USD";
  customer->Leverage = 100;
  customer->UnitSize = 100000;
  customer->DefaultQty = 1;
  customer->iCustId = static_cast<std::int32_t>(store_.NextNumber("customer-number"));
  customer->dtOpen = store_.ServerNow();
  store_.BookFund(*customer, kFundDeposit, kPracticeOpeningBalance, OpeningDepositText());
  if (!transaction.Commit()) return Refused(tradeerror::kRegistrationFailed);
  // Only committed registrations count toward the per-session limit.
  ++session.Registrations;
  engine_.Recalc(*customer);
  return {kDone, RecordBytes(*customer)};
}

TTradeRequests::TReply TTradeRequests::NewOrder(TTradeSession& session, std::string_view body) {
  TCustBillItem request;
  if (!ReadRecord(body, request)) {
    // Only a body that cannot be read gets an answer here, as a push with a refusal, since
    // NewOrder returns no reply.
    session.SendPush(kNewOrderResult2, TradeRefused(tradeerror::kSystemError).Encode());
    return {};
  }
  engine_.NewOrder(*SessionCustomer(session), request);
  return {};
}

TTradeRequests::TReply TTradeRequests::CloseOrder(TTradeSession& session, std::string_view body) {
  TCustBillItem request;
  if (!ReadRecord(body, request)) {
    session.SendPush(kCloseOrderResult2, TradeRefused(tradeerror::kSystemError).Encode());
    return {};
  }
  engine_.CloseOrder(*SessionCustomer(session), request);
  return {};
}

TTradeRequests::TReply TTradeRequests::CloseAll(TTradeSession& session, std::string_view body) {
  // A body that does not name the session's own customer is ignored without any answer.
  if (TCustomerItem* customer = OwnCustomer(session, body)) engine_.CloseAll(*customer);
  return {};
}

TTradeRequests::TReply TTradeRequests::RefreshAccount(TTradeSession& session, std::string_view body) {
  const TCustomerItem* customer = OwnCustomer(session, body);
  if (!customer) return {};
  int count = 0;
  // Both bill lists are pushed even when empty, and count is not used. The account record follows
  // last.
  session.SendPush(kOpenBills, CustomerBills(store_.OpenBills, customer->CustId, {}, count));
  session.SendPush(kPendBills, CustomerBills(store_.PendingBills, customer->CustId, {}, count));
  server_.SendCustomer(session);
  return {};
}

TTradeRequests::TReply TTradeRequests::ClientReady(TTradeSession& session, std::string_view) {
  // Only sets the session's Ready flag; nothing is answered.
  session.Ready = true;
  return {};
}

// Answers before login, echoing the probe code with an empty body.
TTradeRequests::TReply TTradeRequests::Probe(TTradeSession&, std::string_view) { return {kProbeCode, {}}; }
