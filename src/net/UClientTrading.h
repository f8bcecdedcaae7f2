#pragma once
// The trading operations: one method per request of the dealing server, and the dispatcher
// that turns the server's pushes into updates of the data module's collections followed by
// change notifications. The collections are not owned; the data module hands them over.
//
// Notifications in this layer are single owner callbacks: std::function members named
// On..., sender first, called only when set.
#include <QObject>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "net/UIPTrading.h"
#include "net/UTradingCodes.h"
#include "net/UTradeRecords.h"

class TClientConfig;
class TCompanyItem;
class TCompParams;
class TCustBill_Query;
class TCustBillItem;
class TCustBills;
class TCustFund_Query;
class TCustFunds;
class TCustFundSumms;
class TCustHistorys;
class TCustomerItem;
class TCollectionEx;
class TCollectionItemEx;
class TMails;
class TProducts;
class TSYSParams;
class TSYSResources;
class TTickContainer;

// What the open trade dialog implements to receive the result of the order it posted.
class TOrderResultReceiver {
 public:
  virtual void OrderResult(const TOrderResult& result) = 0;

 protected:
  ~TOrderResultReceiver() = default;
};

// Pushes replace the product and order lists while any request, message box or modal dialog
// waits. A window keeps a record across such a wait as a TItemHandle (core/UCollectionEx.h)
// or by its key (Symbol, BillId) and looks it up again afterwards, never as a raw pointer.
// Full lists (pushes 2012, 6030, 6031) and merges update the records whose key survives in
// place, so their handles stay valid; handles of records that left the list become null.
class TClientTrading {
 public:
  using TNotifyEvent = std::function<void(TClientTrading* sender)>;
  using TErrorEvent = std::function<void(TClientTrading* sender, const std::string& errorText)>;

  TClientTrading();
  ~TClientTrading();
  TClientTrading(const TClientTrading&) = delete;
  TClientTrading& operator=(const TClientTrading&) = delete;

  TNotifyEvent OnCompanyChanged;
  TNotifyEvent OnCustomerChanged;
  TNotifyEvent OnProductsChanged;
  TNotifyEvent OnOpenBillsChanged;
  TNotifyEvent OnPendBillsChanged;
  TNotifyEvent OnHistorysChanged;
  // Copied into the link's TimeOut at every connect, in milliseconds.
  std::uint32_t TimeOut = 5000;
  TNotifyEvent OnMailsChanged;
  // The server ended the login (push 108). Raised through the event queue, never from inside
  // the push: the owner ends the program there.
  TNotifyEvent OnLoginEnded;
  // 1 after a customer login: every (re)connect then logs in again.
  std::uint8_t LoginKind = 0;
  // The trading link's state after it was connected (see TIPClientBase::OnLinkDropped).
  TNotifyEvent OnLinkDropped;
  TNotifyEvent OnReconnecting;
  TNotifyEvent OnReconnected;
  // The automatic re-login after a (re)connect succeeded, or was refused with the error text
  // (GBK, also written to the debug log): the terminal then stays logged out. A re-login that
  // gets no answer drops the link instead, which then retries on a fresh connection.
  TNotifyEvent OnReLoggedIn;
  TErrorEvent OnReLoginFailed;

  // The data module's objects (not owned): targets of loads and pushes.
  TClientConfig* Config = nullptr;
  TCompParams* CompParams = nullptr;
  TProducts* Products = nullptr;
  TSYSParams* SYSParams = nullptr;
  TCompanyItem* Company = nullptr;  // the customer's company
  TCustomerItem* Customer = nullptr;
  TSYSResources* Resources = nullptr;
  TTickContainer* TickContainer = nullptr;
  TCustBills* OpenBills = nullptr;
  TCustBills* PendBills = nullptr;
  TCustHistorys* Historys = nullptr;
  TMails* Mails = nullptr;
  // The trade dialog waiting for a posted order's result, or null; set by TActiveDialogScope.
  TOrderResultReceiver* ActiveDialog() const { return activeDialog_; }

  TIPClientTrading& Link() { return link_; }
  bool Connected() const { return link_.Connected(); }
  // Connects with the configuration's server and proxy settings, or disconnects.
  void SetActive(bool active);

  // Logs the customer in (CustId, password credential and itype set by the caller); up to
  // three attempts while the request fails on the network. errorCode: 10002 for a network
  // failure, else the server's code.
  bool Login(std::int32_t& errorCode);
  bool CustomerReLogin(const TCustomerItem& customer, std::string& errorText);
  bool GetSysParams(std::string& errorText);
  // Reads the company (compId "root" is the top company), keeping its Online value.
  bool GetCompany(const std::string& compId, TCompanyItem& company, std::string& errorText);
  bool GetCustomer(const std::string& custId, std::string& errorText);
  bool GetProducts(std::string& errorText);
  bool GetCompParams(const std::string& compId, std::string& errorText);
  bool QueryBills(const TCustBill_Query& query, TCustBills& target, std::string& errorText);
  // State 1 loads the open positions, 2 the pending orders.
  bool QueryBillsByState(const std::string& custId, std::int32_t state, std::string& errorText);
  bool QueryHistorys(const TCustBill_Query& query, TCustHistorys& target, std::string& errorText);
  // The closed trades of the last day of server time.
  bool QueryTodayHistorys(const std::string& custId, std::string& errorText);
  bool QueryFunds(const TCustFund_Query& query, TCustFunds& target, std::string& errorText);
  bool QueryFundSumms(const TCustFund_Query& query, TCustFundSumms& target, std::string& errorText);
  bool DeletePendOrder(const TCustBillItem& bill, std::string& errorText);
  // Sends the bill with its new Stop and Limit.
  bool ModifyOrder(const TCustBillItem& bill, std::string& errorText);
  // credential: PasswordCredential of the new password. On success the customer's record
  // (when it is that customer's) keeps the new credential, so re-logins use it. When the
  // answer is lost with the link, the server may still have taken the change: an automatic
  // re-login refused with the known credential then tries the new one, once.
  bool ChangePassword(const std::string& custId, std::uint8_t kind, const std::string& credential,
                      std::string& errorText);
  // On success the record holds what the server sent back (with its new CustId).
  bool RegisterCustomer(TCustomerItem& customer, std::string& errorText);
  // Posted without waiting: the outcome arrives as a trade result push.
  bool PostNewOrder(const TCustBillItem& bill, std::string& errorText);
  bool PostCloseOrder(const TCustBillItem& bill, std::string& errorText);
  bool PostCloseAll(const std::string& custId);
  bool PostRefreshAccount(const std::string& custId);
  bool PostClientReady();

  // Adds every product's symbol to the quote store.
  void RegisterProducts();
  // Removes the products the customer's company may not trade (TProducts::RemoveUntradable);
  // done after every product list this component reads, and by the start-up after loading.
  void RemoveUntradableProducts();
  // The localized text of an error code, with the default (UTF-8 source text) when the
  // resource table lacks it.
  std::string ErrorText(std::int64_t code, std::string_view defaultText);

 private:
  struct TResponse {
    std::int16_t Code = 0;
    const char* Body = nullptr;
    std::int32_t Length = 0;
    std::uint16_t UCode() const { return static_cast<std::uint16_t>(Code); }
    std::string_view Bytes() const { return {Body, static_cast<std::size_t>(Length)}; }
  };

  bool Request(std::uint16_t code, std::string_view body, TResponse& response);
  // Sends a query record and reads the list of its answer, taken under one of the codes.
  bool QueryList(std::uint16_t code, const TCollectionItemEx& query, std::initializer_list<std::uint16_t> answers,
                 TCollectionEx& target);
  bool Post(std::uint16_t code, std::string_view body);
  bool TradeOperation(std::uint16_t code, const TCustBillItem& bill, std::string& errorText);
  bool PostBill(std::uint16_t code, const TCustBillItem& bill, std::string& errorText);
  bool Fail(std::int64_t code, std::string_view defaultText, std::string& errorText);
  // The server's code in the first 4 bytes of the body, as text with the default.
  bool FailWithServerCode(const TResponse& response, std::string_view defaultText, std::string& errorText);

  void HandleConnected();
  // One re-login with the credential of a password change whose answer was lost; the
  // customer keeps it when the server takes it.
  bool ReLoginWithUnconfirmedCredential();
  void HandlePush(std::uint16_t code, const char* body, std::int32_t length);
  bool ReadCustomer(std::string_view body);
  bool ReadCompany(std::string_view body, TCompanyItem& company);
  bool IsCustomersCompany(std::string_view body) const;
  void ReplaceBills(TCustBills& target, std::string_view body);
  bool ReadProducts(std::string_view body);
  bool MergePush(TCustBills& target, std::string_view body);
  void RaiseCustomerChanged();
  static void Raise(const TNotifyEvent& event, TClientTrading* sender);

  friend class TActiveDialogScope;

  TOrderResultReceiver* activeDialog_ = nullptr;
  // The last waited request failed on the link (no answer in time, or the link ended).
  bool unanswered_ = false;
  // The customer's credential of a password change that got no answer; empty when none.
  std::string unconfirmedCredential_;
  TIPClientTrading link_;
  // Queued calls (push 108) are dropped when the component is gone.
  QObject queueContext_;
};

// Makes a trade dialog the receiver of order results for the scope's lifetime; the one
// before it is restored at the end, on every path out of the dialog.
class TActiveDialogScope {
 public:
  TActiveDialogScope(TClientTrading& trading, TOrderResultReceiver& dialog)
      : trading_(trading), dialog_(dialog), previous_(trading.activeDialog_) {
    trading.activeDialog_ = &dialog;
  }
  ~TActiveDialogScope() {
    if (trading_.activeDialog_ == &dialog_) trading_.activeDialog_ = previous_;
  }
  TActiveDialogScope(const TActiveDialogScope&) = delete;
  TActiveDialogScope& operator=(const TActiveDialogScope&) = delete;

 private:
  TClientTrading& trading_;
  TOrderResultReceiver& dialog_;
  TOrderResultReceiver* previous_;
};
