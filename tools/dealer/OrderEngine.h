#pragma once
// The dealer's order engine: market orders fill at the current bid (sell) or ask (buy), pending
// limit ("EL") and stop ("ES") entries fill when the market reaches them, stop-loss and
// take-profit close positions when hit, closing orders ("CT") close all or part of a position,
// margin is checked before anything opens and accounts whose margin level falls below
// "Account_ForceSell" are liquidated. Every change is saved, books history rows and fund
// movements, and is reported as an outcome per customer for the trade server to push.
#include <QMetaObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TradeWire.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UQuoteRecord.h"

class TDealerStore;
class TMarketPrices;
class TProductItem;

// States of a bill once it left the open and pending lists.
inline constexpr std::int32_t kBillStateClosed = 3;
inline constexpr std::int32_t kBillStateCancelled = 4;
inline constexpr std::int32_t kBillStateClosingOrder = 5;
// States of a history row.
inline constexpr std::int32_t kHistoryClosed = 1;
inline constexpr std::int32_t kHistoryLiquidated = 2;
// Largest quantity of one order, in the customer's units.
inline constexpr std::int32_t kMaxOrderQty = 10000;

// What one operation or one quote changed for one customer, in push order.
struct TTradeOutcome {
  std::string CustId;
  std::uint16_t ResultPush = 0;  // trade result push code, 0 for none
  TOrderResult Result;
  std::vector<TCustBillItem> PendingChanges;
  std::vector<TCustBillItem> OpenChanges;
  std::vector<TCustHistoryItem> History;
  bool CustomerChanged = false;

  // An empty outcome for the customer, with the push its trade result will go out as.
  static TTradeOutcome For(const std::string& custId, std::uint16_t resultPush = 0) {
    TTradeOutcome outcome;
    outcome.CustId = custId;
    outcome.ResultPush = resultPush;
    return outcome;
  }

  bool Empty() const {
    return ResultPush == 0 && PendingChanges.empty() && OpenChanges.empty() && History.empty() &&
           !CustomerChanged;
  }
};

class TOrderEngine {
 public:
  // Takes the current prices of every product and follows the price source from then on.
  TOrderEngine(TDealerStore& store, TMarketPrices& prices);
  ~TOrderEngine();
  TOrderEngine(const TOrderEngine&) = delete;
  TOrderEngine& operator=(const TOrderEngine&) = delete;

  // Receives every outcome (set by the trade server).
  std::function<void(const TTradeOutcome&)> OnOutcome;

  // A new market or pending order; the result goes out as push 5302 or 5303.
  void NewOrder(TCustomerItem& customer, const TCustBillItem& request);
  // A closing order for all or part of a position; the result goes out as push 5305 or 5306.
  void CloseOrder(TCustomerItem& customer, const TCustBillItem& request);
  // Closes every open position of the customer at the market.
  void CloseAll(TCustomerItem& customer);
  // Answered directly; the list changes are pushed.
  TOrderResult DeletePending(TCustomerItem& customer, const TCustBillItem& request);
  TOrderResult ModifyOrder(TCustomerItem& customer, const TCustBillItem& request);
  // Deposit (positive) or withdrawal (negative); false with a reason when refused.
  bool Deposit(const std::string& custId, double amount, const std::string& description, std::string& error);

  // The account figures from the current prices.
  void Recalc(TCustomerItem& customer);
  // One new price: pending entries, stops and limits, floating results, liquidation.
  void ApplyQuote(const TQuoteRecord& quote);

 private:
  struct TOrderSize {
    std::int32_t Qty = 0;
    std::int32_t UnitSize = 0;
    std::int32_t Amount = 0;
  };

  void Publish(const TTradeOutcome& outcome);
  std::int32_t CheckNewOrder(const TCustomerItem& customer, const TCustBillItem& request,
                             TProductItem*& product, TOrderSize& size) const;
  double RequiredMargin(const TCustomerItem& customer, const TProductItem& product, std::int32_t amount) const;
  bool PendingUsesMargin();
  std::string NextBillId(const TCustomerItem& customer);
  // Opens the bill as a position at the price (fills a pending one).
  void OpenAt(TCustBillItem& bill, const TProductItem& product, double price);
  // Closes amount (qty) of the position at the current market; books history and funds.
  void ClosePosition(TCustomerItem& customer, TCustBillItem& position, std::int32_t qty, std::int32_t amount,
                     const std::string& ticket, std::int32_t historyState, TTradeOutcome& outcome);
  // Closes what is left of the position under a new ticket.
  void CloseWhole(TCustomerItem& customer, TCustBillItem& position, std::int32_t historyState, TTradeOutcome& outcome);
  // Fills or cancels a pending order whose price the market reached.
  void TriggerPending(TCustomerItem& customer, TCustBillItem& bill, TProductItem& product, TTradeOutcome& outcome);
  // Closes the worst positions while the margin level is below the liquidation line.
  void CheckMarginLevel(TCustomerItem& customer, TTradeOutcome& outcome);
  // The same from the account figures as they stand (just computed).
  void LiquidateBelowLine(TCustomerItem& customer, TTradeOutcome& outcome);

  TDealerStore& store_;
  QMetaObject::Connection quoteConnection_;
};
