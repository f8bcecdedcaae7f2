#pragma once
// The answers to every request code of the trading port, as the terminal expects them.
#include <cstdint>
#include <string>
#include <string_view>

class TDealerStore;
class TOrderEngine;
class TTradeServer;
class TTradeSession;
class TCustomerItem;

// Practice accounts one connection may open.
inline constexpr int kMaxRegistrationsPerSession = 20;

class TTradeRequests {
 public:
  TTradeRequests(TDealerStore& store, TOrderEngine& engine, TTradeServer& server);

  // Answers one request. Posted requests (id 0) get no answer; their outcome is pushed.
  void Handle(TTradeSession& session, std::uint32_t id, std::uint16_t code, std::string_view body);

 private:
  struct TReply {
    std::uint16_t Code = 0;  // 0: nothing to answer
    std::string Body;
  };
  using THandler = TReply (TTradeRequests::*)(TTradeSession&, std::string_view);
  struct TRoute {
    std::uint16_t Code;
    bool NeedsLogin;
    THandler Handler;
  };
  static const TRoute kRoutes[];

  static TReply Refused(std::int32_t error);
  // The session's customer when the given id names it (any case), else null.
  TCustomerItem* OwnCustomer(const TTradeSession& session, std::string_view custId) const;
  TCustomerItem* SessionCustomer(const TTradeSession& session) const;

  TReply Login(TTradeSession& session, std::string_view body);
  TReply GetSysParams(TTradeSession& session, std::string_view body);
  TReply GetCompany(TTradeSession& session, std::string_view body);
  TReply GetCustomer(TTradeSession& session, std::string_view body);
  TReply GetProducts(TTradeSession& session, std::string_view body);
  TReply GetCompParams(TTradeSession& session, std::string_view body);
  TReply QueryBills(TTradeSession& session, std::string_view body);
  TReply QueryHistorys(TTradeSession& session, std::string_view body);
  TReply QueryFunds(TTradeSession& session, std::string_view body);
  TReply QueryFundSumms(TTradeSession& session, std::string_view body);
  TReply DeletePendOrder(TTradeSession& session, std::string_view body);
  TReply ModifyOrder(TTradeSession& session, std::string_view body);
  TReply ChangePassword(TTradeSession& session, std::string_view body);
  TReply RegisterCustomer(TTradeSession& session, std::string_view body);
  TReply NewOrder(TTradeSession& session, std::string_view body);
  TReply CloseOrder(TTradeSession& session, std::string_view body);
  TReply CloseAll(TTradeSession& session, std::string_view body);
  TReply RefreshAccount(TTradeSession& session, std::string_view body);
  TReply ClientReady(TTradeSession& session, std::string_view body);
  TReply Probe(TTradeSession& session, std::string_view body);

  TDealerStore& store_;
  TOrderEngine& engine_;
  TTradeServer& server_;
};
