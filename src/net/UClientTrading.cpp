/*
 * Runs the client's trading connection: it sets up the link from the client configuration, sends
 * requests and waits for their answers, and posts orders without waiting. Pushed bodies from the
 * server become updates of the shared collections it points to (customer, company, products,
 * parameters, bills, histories, mails), each followed by its notification. A failing step returns
 * false with a text looked up in Resources under a numeric code, its built-in Chinese default
 * converted to GBK. After the link connects again, a customer logged in through Login is logged in
 * once more; a password change whose answer was lost is then tried as a second credential.
 * unanswered_ records whether the last Request went unanswered, and the re-login and password
 * paths branch on it.
 */
#include "net/UClientTrading.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <utility>

#include "core/ToolsUtils.h"
#include "core/UByteOrder.h"
#include "core/UClientConfig.h"
#include "core/UGbk.h"
#include "core/USysDebugLog.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustFunds.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "net/UTickContainer.h"

namespace {

// Default texts of the failures, looked up under their code.
constexpr std::string_view kTextUnknown = "未知的错误.";
constexpr std::string_view kTextNetwork = "网络连接无效或操作超时网络连接无效或操作超时";
constexpr std::string_view kTextSerialization = "对象序列化错误";
constexpr std::string_view kTextTrade = "交易发生未知错误.";
constexpr std::string_view kTextLogin = "帐号或密码错误，登录失败.";
constexpr std::string_view kTextChangePassword = "修改密码失败";
constexpr std::string_view kTextRegister = "新建账户未知错误.";

// Login sends the request up to this many times, but only while the link gives no answer; any
// answer ends the loop.
constexpr int kLoginAttempts = 3;

// A record as a request body of at most kRequestBufferSize bytes; false when it does not fit.
bool WriteRequestRecord(const TCollectionItemEx& record, std::string& body) {
  // A fixed-size zeroed buffer is written into, then cut to the length written.
  body.assign(kRequestBufferSize, '\0');
  std::size_t length = 0;
  if (!record.WriteObjectToBuf(body.data(), body.size(), length)) return false;
  body.resize(length);
  return true;
}

// A list body into the collection. On a bad record the records before it stay and the
// half-read one goes; false then.
bool ReadRecordList(TCollectionEx& collection, std::string_view body, bool clearFirst) {
  // The lock is held across the read and the cleanup, so no other user of the collection sees the
  // half-read record.
  TCollectionLock lock(collection);
  // With clearFirst the collection is emptied by the read, so the baseline is 0. Example: 5
  // records appended to, read fails after adding 3: count 8 > 5, so the last one is deleted.
  const int before = clearFirst ? 0 : collection.Count();
  if (collection.ReadFromBuf(body.data(), body.size(), clearFirst, false)) return true;
  if (collection.Count() > before) collection.Delete(collection.Count() - 1);
  return false;
}

// One record read into a copy first, so that a bad body leaves the target as it was.
template <class Record>
bool ReadRecordInto(Record& target, std::string_view body) {
  Record copy;
  std::size_t consumed = 0;
  if (!copy.ReadObjectFromBuf(body.data(), body.size(), consumed)) return false;
  // Assign runs only after the whole body has read, so the target is never left half-updated.
  target.Assign(copy);
  return true;
}

// The signed 32-bit code a refusing server puts at the start of the body; 10001 when the
// body is too short to hold one.
std::int32_t ServerErrorCode(std::string_view body) {
  if (body.size() < sizeof(std::int32_t)) return kErrorUnknown;
  return LoadLittleEndian<std::int32_t>(body.data());
}

}  // namespace

TClientTrading::TClientTrading() {
  // Events from the link are forwarded to this object's own events. Connections, pushes and
  // re-logins all run through these callbacks.
  link_.Compress = true;
  link_.AutoReconnect = true;
  link_.OnConnected = [this](TIPClientBase*, const std::string&, int) { HandleConnected(); };
  link_.OnRecvPush = [this](TIPClientTrading*, std::uint16_t code, std::int32_t length, const char* body) {
    HandlePush(code, body, length);
  };
  link_.OnLinkDropped = [this](TIPClientBase*, const std::string&, int) { Raise(OnLinkDropped, this); };
  link_.OnReconnecting = [this](TIPClientBase*, const std::string&, int) { Raise(OnReconnecting, this); };
  link_.OnReconnected = [this](TIPClientBase*, const std::string&, int) { Raise(OnReconnected, this); };
}

TClientTrading::~TClientTrading() {
  // The callbacks capture this. Clearing them stops the link, a member destroyed after this body
  // runs, from calling into an object being torn down.
  link_.OnConnected = nullptr;
  link_.OnRecvPush = nullptr;
  link_.OnLinkDropped = nullptr;
  link_.OnReconnecting = nullptr;
  link_.OnReconnected = nullptr;
}

void TClientTrading::Raise(const TNotifyEvent& event, TClientTrading* sender) {
  if (event) event(sender);
}

// ---- Connection

void TClientTrading::SetActive(bool active) {
  // Switching off also stops a dropped link from reconnecting; the link ignores it when idle.
  if (!active) {
    // The settings are left as they were, so the next activation overwrites them.
    link_.SetActive(false);
    return;
  }
  if (Connected()) return;
  // The link is stopped first so that the new timeout and addresses take effect on a fresh start.
  // Without Config, the host and proxy settings of the last activation stay.
  link_.SetActive(false);
  link_.TimeOut = TimeOut;
  if (Config) {
    link_.RemoteHost = Config->ZOR_Host;
    link_.RemotePort = Config->Trade_Port;
    link_.FirewallType = FirewallTypeOf(Config->ProxyIs);
    link_.FirewallHost = Config->ProxyHost;
    link_.FirewallPort = Config->ProxyPort;
    link_.FirewallUser = Config->ProxyUser;
    link_.FirewallPassword = Config->ProxyPassword;
  }
  link_.SetActive(true);
}

void TClientTrading::HandleConnected() {
  // Only a customer who logged in through Login (which sets LoginKind to 1 and bOnline to 1) is
  // logged in again on a new connection.
  if (LoginKind != 1 || !Customer || Customer->bOnline != 1) return;
  std::string errorText;
  // Cleared so that the test below reflects only this re-login's request.
  unanswered_ = false;
  const unsigned connection = link_.ConnectionNumber();
  bool loggedIn = CustomerReLogin(*Customer, errorText);
  // Under other waits the link may have moved on to a newer connection meanwhile; that one's
  // own re-login decides, and this outcome says nothing about it.
  if (link_.ConnectionNumber() != connection) return;
  // The second credential is tried only when the server answered and refused the known one.
  if (!loggedIn && !unanswered_ && !unconfirmedCredential_.empty()) {
    loggedIn = ReLoginWithUnconfirmedCredential();
    if (link_.ConnectionNumber() != connection) return;
  }
  if (loggedIn) {
    unconfirmedCredential_.clear();  // the server holds the credential that logged in
    Raise(OnReLoggedIn, this);
    return;
  }
  // A restarted server that does not answer yet, or a half-dead link: waiting on this
  // connection would leave the terminal logged out for good, so start over on a fresh one.
  if (unanswered_) {
    WriteLog("TClientTrading automatic re-login got no answer, reconnecting: " + errorText);
    // Dropping the link lets AutoReconnect start a fresh connection, whose HandleConnected tries
    // again.
    link_.DropLink(link_.LastError());
    return;
  }
  WriteLog("TClientTrading automatic re-login failed: " + errorText);
  if (OnReLoginFailed) OnReLoginFailed(this, errorText);
}

// ---- Requests

bool TClientTrading::Request(std::uint16_t code, std::string_view body, TResponse& response) {
  // A body beyond the 32-bit length field is refused before sending.
  if (body.size() > INT32_MAX) return false;
  const bool answered = link_.SendData(code, body.data(), static_cast<std::int32_t>(body.size()), response.Code,
                                       response.Body, response.Length);
  // Every answered or unanswered request leaves its mark here; HandleConnected and ChangePassword
  // read it right after their own request.
  unanswered_ = !answered;
  return answered;
}

bool TClientTrading::Post(std::uint16_t code, std::string_view body) {
  if (body.size() > INT32_MAX) return false;
  return link_.PostData(code, body.data(), static_cast<std::int32_t>(body.size()));
}

std::string TClientTrading::ErrorText(std::int64_t code, std::string_view defaultText) {
  // Resources hold 8-bit GBK texts, so the UTF-8 default is converted before it is used or stored.
  // Without Resources the converted default is returned as it is.
  const std::string text = Utf8ToGbk(defaultText);
  // The empty scope is the global one. A code not yet in the table is added with this default.
  return Resources ? Resources->GetResByNumber("", code, text) : text;
}

bool TClientTrading::Fail(std::int64_t code, std::string_view defaultText, std::string& errorText) {
  errorText = ErrorText(code, defaultText);
  return false;
}

bool TClientTrading::FailWithServerCode(const TResponse& response, std::string_view defaultText,
                                        std::string& errorText) {
  // A body too short for a code gets the unknown-error text, under the default message passed in.
  if (response.Length < static_cast<std::int32_t>(sizeof(std::int32_t))) {
    errorText = ErrorText(kErrorUnknown, defaultText);
    return false;
  }
  return Fail(ServerErrorCode(response.Bytes()), defaultText, errorText);
}

// ---- Logging in

bool TClientTrading::Login(std::int32_t& errorCode) {
  // The network and serialization codes are set only on those failures; a refusal takes the
  // server's code from the body.
  errorCode = kErrorUnknown;
  if (!Customer) return false;
  std::string body;
  if (!WriteRequestRecord(*Customer, body)) {
    errorCode = kErrorSerialization;
    return false;
  }
  for (int attempt = 0; attempt < kLoginAttempts; ++attempt) {
    TResponse response;
    // An unanswered request is tried again with the same body.
    if (!Request(tradingcode::kLogin, body, response)) {
      errorCode = kErrorNetwork;
      continue;
    }
    // Marking the customer online and setting LoginKind is what makes HandleConnected log in again
    // after a reconnect.
    if (response.UCode() == tradingcode::kLoggedIn) {
      errorCode = 0;
      Customer->bOnline = 1;
      LoginKind = 1;
      return true;
    }
    errorCode = ServerErrorCode(response.Bytes());
    return false;
  }
  return false;
}

bool TClientTrading::ReLoginWithUnconfirmedCredential() {
  TCustomerItem candidate;
  candidate.CopyFrom(Customer);
  // exchange empties the stored credential whether or not it works, so it is tried on one
  // reconnect at most.
  candidate.password = std::exchange(unconfirmedCredential_, {});  // tried once only
  std::string candidateError;
  if (!CustomerReLogin(candidate, candidateError)) {
    // Refused too, or no answer right after the server answered the known credential (as a
    // server that hangs up on a refusal would): the known credential's refusal is reported.
    unanswered_ = false;
    return false;
  }
  WriteLog("TClientTrading automatic re-login took the password of a change whose answer was lost");
  // The customer record takes the credential the server accepted; HandleConnected then clears the
  // stored one.
  Customer->password = candidate.password;
  return true;
}

bool TClientTrading::CustomerReLogin(const TCustomerItem& customer, std::string& errorText) {
  std::string body;
  if (!WriteRequestRecord(customer, body)) return Fail(kErrorSerialization, kTextSerialization, errorText);
  TResponse response;
  if (!Request(tradingcode::kReLogin, body, response)) return Fail(kErrorNetwork, kTextNetwork, errorText);
  if (response.UCode() == tradingcode::kLoggedIn) return true;
  return FailWithServerCode(response, kTextLogin, errorText);
}

// ---- Loading

bool TClientTrading::GetSysParams(std::string& errorText) {
  TResponse response;
  if (!Request(tradingcode::kSysParams, {}, response)) return Fail(kErrorNetwork, kTextNetwork, errorText);
  // An unexpected answer code, or no SYSParams to fill, fails with no error text.
  if (response.UCode() != tradingcode::kSysParams || !SYSParams) return false;
  if (!ReadRecordList(*SYSParams, response.Bytes(), true)) return Fail(kErrorUnknown, kTextUnknown, errorText);
  return true;
}

bool TClientTrading::ReadCompany(std::string_view body, TCompanyItem& company) {
  // Online is local state, so it is kept across the overwrite from the server's record.
  const std::int32_t online = company.Online;
  if (!ReadRecordInto(company, body)) return false;
  company.Online = online;
  Raise(OnCompanyChanged, this);
  return true;
}

bool TClientTrading::GetCompany(const std::string& compId, TCompanyItem& company, std::string& errorText) {
  TResponse response;
  if (!Request(tradingcode::kCompany, compId, response)) return Fail(kErrorNetwork, kTextNetwork, errorText);
  if (response.UCode() != tradingcode::kCompany) return false;
  if (!ReadCompany(response.Bytes(), company)) return Fail(kErrorUnknown, kTextUnknown, errorText);
  return true;
}

bool TClientTrading::ReadCustomer(std::string_view body) {
  if (!Customer) return false;
  // bOnline is kept for the same reason; HandleConnected relies on it to log in again.
  const std::int32_t online = Customer->bOnline;
  if (!ReadRecordInto(*Customer, body)) return false;
  Customer->bOnline = online;
  RaiseCustomerChanged();
  return true;
}

void TClientTrading::RaiseCustomerChanged() {
  // The account figures are recalculated before listeners are told, so they see current values.
  if (Customer) Customer->RecalcAccount(false);
  Raise(OnCustomerChanged, this);
}

bool TClientTrading::GetCustomer(const std::string& custId, std::string& errorText) {
  TResponse response;
  if (!Request(tradingcode::kCustomer, custId, response)) return Fail(kErrorNetwork, kTextNetwork, errorText);
  if (response.UCode() != tradingcode::kCustomer || !ReadCustomer(response.Bytes())) {
    return Fail(kErrorUnknown, kTextUnknown, errorText);
  }
  return true;
}

bool TClientTrading::ReadProducts(std::string_view body) {
  if (!Products) return false;
  TProducts incoming;
  // Read into a separate list so that ReplaceProducts gets the whole incoming set at once.
  const bool read = ReadRecordList(incoming, body, true);
  // The list is replaced even when a record was bad: the products read so far count.
  Products->ReplaceProducts(incoming);
  // Filtering needs CompParams and a customer, and is skipped without them. Registration follows,
  // so only the remaining products reach the tick container.
  RemoveUntradableProducts();
  RegisterProducts();
  Raise(OnProductsChanged, this);
  return read;
}

void TClientTrading::RemoveUntradableProducts() {
  if (Products && CompParams && Customer) Products->RemoveUntradable(*CompParams, Customer->CompId);
}

bool TClientTrading::GetProducts(std::string& errorText) {
  TResponse response;
  if (!Request(tradingcode::kProducts, {}, response)) return Fail(kErrorNetwork, kTextNetwork, errorText);
  if (response.UCode() != tradingcode::kProducts || !ReadProducts(response.Bytes())) {
    return Fail(kErrorUnknown, kTextUnknown, errorText);
  }
  return true;
}

void TClientTrading::RegisterProducts() {
  if (!Products || !TickContainer) return;
  // Held while iterating so that the list cannot change underneath.
  TCollectionLock lock(*Products);
  for (const TProductItem& product : *Products) {
    TickContainer->AddSymbol(product.Symbol, product.DSymbol, product.dUnit, product.Pips);
  }
}

// Failures here return false and leave the error text untouched.
bool TClientTrading::GetCompParams(const std::string& compId, std::string&) {
  TResponse response;
  if (!Request(tradingcode::kCompParams, compId, response)) return false;
  return response.UCode() == tradingcode::kCompParams && CompParams &&
         ReadRecordList(*CompParams, response.Bytes(), true);
}

bool TClientTrading::QueryList(std::uint16_t code, const TCollectionItemEx& query,
                               std::initializer_list<std::uint16_t> answers, TCollectionEx& target) {
  std::string body;
  TResponse response;
  if (!WriteRequestRecord(query, body) || !Request(code, body, response)) return false;
  // The answer must carry one of the accepted codes, and the list is then read from its body with
  // clearFirst set.
  return std::find(answers.begin(), answers.end(), response.UCode()) != answers.end() &&
         ReadRecordList(target, response.Bytes(), true);
}

bool TClientTrading::QueryBills(const TCustBill_Query& query, TCustBills& target, std::string&) {
  using namespace tradingcode;
  return QueryList(kQueryBills, query, {kQueryBills, kNoRecords, kOpenBills, kPendBills}, target);
}

bool TClientTrading::QueryBillsByState(const std::string& custId, std::int32_t state, std::string& errorText) {
  // Only the open and pending states have a target list; any other state returns false without a
  // request.
  TCustBills* target = state == kBillStateOpen ? OpenBills : state == kBillStatePending ? PendBills : nullptr;
  if (!target) return false;
  TCustBill_Query query;
  query.BillState = state;
  query.CustId = custId;
  query.CustiType = -1;
  query.subCust = 1;
  return QueryBills(query, *target, errorText);
}

bool TClientTrading::QueryHistorys(const TCustBill_Query& query, TCustHistorys& target, std::string&) {
  return QueryList(tradingcode::kQueryHistorys, query, {tradingcode::kQueryHistorys}, target);
}

bool TClientTrading::QueryTodayHistorys(const std::string& custId, std::string& errorText) {
  if (!Historys) return false;
  // Without SYSParams the local clock is used.
  const TDateTime serverNow = SYSParams ? SYSParams->ServerNow() : Now();
  TCustBill_Query query;
  query.BillState = kBillStateOpen;
  query.CustId = custId;
  query.CustiType = -1;
  query.subCust = 1;
  // The query spans the 1.0 before the server's clock, one day in TDateTime units.
  query.dtStart = serverNow - 1.0;
  query.dtEnd = serverNow;
  return QueryHistorys(query, *Historys, errorText);
}

bool TClientTrading::QueryFunds(const TCustFund_Query& query, TCustFunds& target, std::string&) {
  using namespace tradingcode;
  return QueryList(kFunds, query, {kFunds, kNoRecords}, target);
}

bool TClientTrading::QueryFundSumms(const TCustFund_Query& query, TCustFundSumms& target, std::string&) {
  using namespace tradingcode;
  return QueryList(kFundSumms, query, {kFundSumms, kNoRecords}, target);
}

// ---- Orders

bool TClientTrading::TradeOperation(std::uint16_t code, const TCustBillItem& bill, std::string& errorText) {
  std::string body;
  if (!WriteRequestRecord(bill, body)) return Fail(kErrorSerialization, kTextSerialization, errorText);
  TResponse response;
  if (!Request(code, body, response)) return Fail(kErrorNetwork, kTextNetwork, errorText);
  TOrderResult result;
  // A body that does not decode fails with the general trade text, whatever the answer code.
  if (!result.Decode(response.Bytes())) return Fail(kErrorTrade, kTextTrade, errorText);
  // Success needs both the kDone code and a result that reports done; otherwise the result's own
  // error code picks the text.
  if (response.UCode() == tradingcode::kDone && result.Done()) return true;
  return Fail(result.ErrorCode, kTextTrade, errorText);
}

bool TClientTrading::DeletePendOrder(const TCustBillItem& bill, std::string& errorText) {
  return TradeOperation(tradingcode::kDeletePendOrder, bill, errorText);
}

bool TClientTrading::ModifyOrder(const TCustBillItem& bill, std::string& errorText) {
  return TradeOperation(tradingcode::kModifyOrder, bill, errorText);
}

bool TClientTrading::PostBill(std::uint16_t code, const TCustBillItem& bill, std::string& errorText) {
  std::string body;
  if (!WriteRequestRecord(bill, body)) return Fail(kErrorSerialization, kTextSerialization, errorText);
  // Only sending is checked. The outcome arrives later as a result push, which HandlePush passes
  // to activeDialog_.
  if (!Post(code, body)) return Fail(kErrorNetwork, kTextNetwork, errorText);
  return true;
}

bool TClientTrading::PostNewOrder(const TCustBillItem& bill, std::string& errorText) {
  return PostBill(tradingcode::kNewOrder, bill, errorText);
}

bool TClientTrading::PostCloseOrder(const TCustBillItem& bill, std::string& errorText) {
  return PostBill(tradingcode::kCloseOrder, bill, errorText);
}

bool TClientTrading::PostCloseAll(const std::string& custId) { return Post(tradingcode::kCloseAll, custId); }

bool TClientTrading::PostRefreshAccount(const std::string& custId) {
  return Post(tradingcode::kRefreshAccount, custId);
}

bool TClientTrading::PostClientReady() { return Post(tradingcode::kClientReady, {}); }

// ---- Account

bool TClientTrading::ChangePassword(const std::string& custId, std::uint8_t kind, const std::string& credential,
                                    std::string& errorText) {
  const TChangePasswordRecord change{custId, kind, credential};
  std::string body;
  if (!change.Encode(body)) return Fail(kErrorSerialization, kTextSerialization, errorText);
  TResponse response;
  // The lost-answer handling applies only to a change of the logged-in customer's own password,
  // compared without regard to case.
  const bool customersOwn = Customer && SameText(Customer->CustId, custId);
  if (!Request(tradingcode::kChangePassword, body, response)) {
    // Kept only when the server gave no answer, since the change may have been applied; a failure
    // to send keeps nothing.
    if (customersOwn && unanswered_) unconfirmedCredential_ = credential;
    return Fail(kErrorNetwork, kTextNetwork, errorText);
  }
  if (response.UCode() != tradingcode::kDone) return FailWithServerCode(response, kTextChangePassword, errorText);
  if (customersOwn) {
    Customer->password = credential;
    unconfirmedCredential_.clear();
  }
  return true;
}

bool TClientTrading::RegisterCustomer(TCustomerItem& customer, std::string& errorText) {
  std::string body;
  if (!WriteRequestRecord(customer, body)) return false;
  TResponse response;
  if (!Request(tradingcode::kRegisterCustomer, body, response)) return Fail(kErrorNetwork, kTextNetwork, errorText);
  if (response.UCode() != tradingcode::kDone) return FailWithServerCode(response, kTextRegister, errorText);
  // The server's answer replaces the customer record; a body that does not read leaves it as it
  // was.
  if (!ReadRecordInto(customer, response.Bytes())) return Fail(kErrorSerialization, kTextSerialization, errorText);
  return true;
}

// ---- Pushes

bool TClientTrading::MergePush(TCustBills& target, std::string_view body) {
  TCustBills changed(target.Kind());
  // An unreadable change list leaves the target untouched and raises nothing.
  if (!ReadRecordList(changed, body, true)) {
    WriteLogFmt("TClientTrading changed bills unreadable, %zu bytes", body.size());
    return false;
  }
  target.MergeBills(changed);
  Raise(target.Kind() == TCustBillsKind::OpenPositions ? OnOpenBillsChanged : OnPendBillsChanged, this);
  return true;
}

void TClientTrading::ReplaceBills(TCustBills& target, std::string_view body) {
  TCustBills incoming(target.Kind());
  // Replaced even when the list does not read whole: the grids must show what arrived.
  if (!ReadRecordList(incoming, body, true)) {
    WriteLogFmt("TClientTrading bill list unreadable, %zu bytes", body.size());
  }
  target.ReplaceBills(incoming);
  Raise(target.Kind() == TCustBillsKind::OpenPositions ? OnOpenBillsChanged : OnPendBillsChanged, this);
}

// A late answer for another company (GetCompany("root") gives up before the answer comes)
// arrives as this push too: only the customer's own company may change the record.
bool TClientTrading::IsCustomersCompany(std::string_view body) const {
  // Callers ensure Company is non-null. With no company id known on either side, any readable
  // company push is accepted.
  const std::string& own = Customer && !Customer->CompId.empty() ? Customer->CompId : Company->CompId;
  TCompanyItem pushed;
  std::size_t consumed = 0;
  if (!pushed.ReadObjectFromBuf(body.data(), body.size(), consumed)) return false;
  if (own.empty() || SameText(pushed.CompId, own)) return true;
  WriteLog("TClientTrading ignored company push for " + pushed.CompId);
  return false;
}

void TClientTrading::HandlePush(std::uint16_t code, const char* data, std::int32_t length) {
  // A negative length gives an empty body.
  const std::string_view body(data, length > 0 ? static_cast<std::size_t>(length) : 0);
  try {
    switch (code) {
      case tradingcode::kLoginEnded:
        // The notification is queued to queueContext_'s thread, so it runs later from that
        // thread's event loop, not inside this push call.
        QMetaObject::invokeMethod(&queueContext_, [this] { Raise(OnLoginEnded, this); }, Qt::QueuedConnection);
        break;
      case tradingcode::kCustomer:
        ReadCustomer(body);
        break;
      case tradingcode::kCompany:
        if (Company && IsCustomersCompany(body)) ReadCompany(body, *Company);
        break;
      case tradingcode::kProducts:
        ReadProducts(body);
        break;
      case tradingcode::kSysParams:
        if (SYSParams) ReadRecordList(*SYSParams, body, true);
        break;
      case tradingcode::kOpenBillsChanged:
        if (OpenBills) MergePush(*OpenBills, body);
        // Raised even without OpenBills, so the account is recalculated on every change push.
        RaiseCustomerChanged();
        break;
      case tradingcode::kOpenBills:
        if (OpenBills) ReplaceBills(*OpenBills, body);
        break;
      case tradingcode::kPendBills:
        if (PendBills) ReplaceBills(*PendBills, body);
        break;
      case tradingcode::kPendBillsChanged:
        if (PendBills) MergePush(*PendBills, body);
        break;
      case tradingcode::kHistorysAdded:
      case tradingcode::kQueryHistorys:
        if (!Historys) break;
        // A query answer replaces the histories, while an added-histories push appends to them.
        ReadRecordList(*Historys, body, code == tradingcode::kQueryHistorys);
        Raise(OnHistorysChanged, this);
        break;
      case tradingcode::kNewOrderResult:
      case tradingcode::kNewOrderResult2:
      case tradingcode::kCloseOrderResult:
      case tradingcode::kCloseOrderResult2: {
        TOrderResult result;
        // Results arrive only for posted orders, and are dropped when no dialog is waiting.
        if (activeDialog_ && result.Decode(body)) activeDialog_->OrderResult(result);
        break;
      }
      case tradingcode::kMails:
        if (!Mails) break;
        // Mails are appended, never cleared.
        ReadRecordList(*Mails, body, false);
        Raise(OnMailsChanged, this);
        break;
      default:
        break;
    }
  } catch (const std::exception& error) {
    WriteLogFmt("TClientTrading push %u failed: %s", static_cast<unsigned>(code), error.what());
  } catch (...) {
    WriteLogFmt("TClientTrading push %u failed", static_cast<unsigned>(code));
  }
}
