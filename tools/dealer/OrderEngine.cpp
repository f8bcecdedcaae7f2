/*
 * Runs the dealer's trading on top of the store: client requests pass through NewOrder,
 * CloseOrder, CloseAll, DeletePending, ModifyOrder and Deposit, and each price change from the
 * market source passes through ApplyQuote. Checks and fills work on the live lists in the store
 * (products, open and pending bills, customers), and writes go inside one store transaction per
 * operation. ClosePosition is the single place where a position shrinks: it books the history row
 * and fund movements and removes finished bills. Each operation gathers its changes into a
 * TTradeOutcome per customer, which goes to OnOutcome only after the account figures have been
 * recalculated.
 */
#include "OrderEngine.h"

#include <QObject>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "DealerStore.h"
#include "MarketPrices.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "core/USysDebugLog.h"
#include "model/UKeyCompare.h"

namespace {

constexpr const char* kMarketOrder = "MO";
constexpr const char* kLimitEntry = "EL";
constexpr const char* kStopEntry = "ES";
constexpr const char* kClosingOrder = "CT";
constexpr std::int32_t kActive = 1;

bool IsSell(std::int32_t side) { return side == kSideSell; }

// True while a pending entry still waits: a limit below (buy) or above (sell) the market, a
// stop beyond it.
bool PendingWaits(std::int32_t side, const std::string& kind, double price, const TProductItem& product) {
  // Only "EL" counts as a limit, so any other kind is treated as a stop.
  const bool limit = SameText(kind, kLimitEntry);
  // Example: a buy limit at 1.0950 waits while the ask is 1.1000 and is reached once the ask falls
  // to 1.0950, because the test is strict.
  if (IsSell(side)) return limit ? price > product.Bid : price < product.Bid;
  return limit ? price < product.Ask : price > product.Ask;
}

// Stop-loss and take-profit (0 for none) on the right side of the price a position closes at.
bool StopsValid(std::int32_t side, double stop, double limit, double reference) {
  // The reference is the price the position would close at, so a buy's stop must lie below it and
  // its take-profit above it, and the reverse for a sell.
  if (IsSell(side)) return (stop == 0 || stop > reference) && (limit == 0 || limit < reference);
  return (stop == 0 || stop < reference) && (limit == 0 || limit > reference);
}

bool StopOrLimitHit(const TCustBillItem& position, const TProductItem& product) {
  // A sell closes at the ask and a buy at the bid, so each side's stop and take-profit are tested
  // against that price. Either test fires on equality.
  if (IsSell(position.itype)) {
    const double price = product.Ask;
    return (position.Stop > 0 && price >= position.Stop) || (position.Limit > 0 && price <= position.Limit);
  }
  const double price = product.Bid;
  return (position.Stop > 0 && price <= position.Stop) || (position.Limit > 0 && price >= position.Limit);
}

bool PendingReached(const TCustBillItem& bill, const TProductItem& product) {
  // A pending entry is reached as soon as it stops waiting, which includes the exact price.
  return !PendingWaits(bill.itype, bill.stype, bill.OpenPrice, product);
}

// Money figures are rounded through RoundTo at exponent -2 (cents). Prices use -Digit instead.
double Money(double value) { return RoundTo(value, -2); }

}  // namespace

TOrderEngine::TOrderEngine(TDealerStore& store, TMarketPrices& prices) : store_(store) {
  // Twice, so that cross rates see the prices of the products they refer to.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TProductItem& product : store_.Products) {
      TQuoteRecord quote;
      quote.SetSymbol(product.Symbol);
      // A product the price source has no quote for keeps its stored bid and ask.
      if (!prices.Price(product.Symbol, quote.Bid, quote.Ask)) continue;
      store_.Products.TickUpdate(quote);
    }
  }
  // Open bills are revalued only after both passes, so every product already carries its fresh
  // quote.
  for (TCustBillItem& bill : store_.OpenBills) store_.OpenBills.RecalcBill(bill);
  // ApplyQuote runs on each Quote signal from then on. The destructor disconnects, so no quote
  // reaches an engine that no longer exists.
  quoteConnection_ = QObject::connect(&prices, &TMarketPrices::Quote, &prices,
                                      [this](const TQuoteRecord& quote) { ApplyQuote(quote); });
}

TOrderEngine::~TOrderEngine() { QObject::disconnect(quoteConnection_); }

void TOrderEngine::Publish(const TTradeOutcome& outcome) {
  // Outcomes with nothing to push are dropped, as is everything when no receiver is set.
  if (OnOutcome && !outcome.Empty()) OnOutcome(outcome);
}

bool TOrderEngine::PendingUsesMargin() {
  return store_.SysParams.GetIntParam(kParamPendBillUseMrg, kDefaultPendBillUseMrg) == 1;
}

void TOrderEngine::Recalc(TCustomerItem& customer) { customer.RecalcAccount(PendingUsesMargin()); }

double TOrderEngine::RequiredMargin(const TCustomerItem& customer, const TProductItem& product,
                                    std::int32_t amount) const {
  // Example: amount 300000, leverage 100 and MRate 1 require 3000.00.
  return Money(static_cast<double>(amount) / customer.Leverage * product.MRate);
}

std::string TOrderEngine::NextBillId(const TCustomerItem& customer) {
  const TCompanyItem* company = store_.FindCompany(customer.CompId);
  // A company prefix is cut to two characters, and "D" is used when there is none. Example: prefix
  // "AB" and counter value 42 give "AB10000042".
  const std::string prefix = company && !company->OrderIdPrefix.empty() ? company->OrderIdPrefix : "D";
  return prefix.substr(0, 2) + std::to_string(10000000 + store_.NextNumber("bill"));
}

std::int32_t TOrderEngine::CheckNewOrder(const TCustomerItem& customer, const TCustBillItem& request,
                                         TProductItem*& product, TOrderSize& size) const {
  // Checks run in a fixed order and the first failure wins. product may already be set when a
  // later check fails. size is written only on success.
  if (customer.State != kActive) return tradeerror::kInvalidAccount;
  product = store_.FindProduct(request.Symbol);
  if (!product || product->State != kActive || product->CanTrade != kActive ||
      !store_.CompParams.CompanyCanTrade(customer.CompId, product->Symbol)) {
    return tradeerror::kInvalidProduct;
  }
  if (request.itype != kSideSell && request.itype != kSideBuy) return tradeerror::kTradeUnknownType;
  if (!SameText(request.stype, kMarketOrder) && !SameText(request.stype, kLimitEntry) &&
      !SameText(request.stype, kStopEntry)) {
    return tradeerror::kTradeUnknownType;
  }
  if (customer.Leverage <= 0) return tradeerror::kTradeFailed;
  if (request.Qty <= 0 || request.Qty > kMaxOrderQty) return tradeerror::kInvalidQuantity;
  // The customer's UnitSize is scaled against 100000 per product DAmount. Example: UnitSize 10000
  // and DAmount 1000 give a unit of 100. UnitSize 100 with DAmount 100 rounds to 0 and is refused
  // below.
  const double unitSize = std::round(customer.UnitSize / 100000.0 * product->DAmount);
  const double amount = unitSize * request.Qty;
  // The product is computed in double and checked against the int32 range before the casts, so a
  // large quantity is refused rather than wrapped.
  if (unitSize < 1 || amount > std::numeric_limits<std::int32_t>::max()) return tradeerror::kInvalidQuantity;
  size = {request.Qty, static_cast<std::int32_t>(unitSize), static_cast<std::int32_t>(amount)};
  return 0;
}

void TOrderEngine::OpenAt(TCustBillItem& bill, const TProductItem& product, double price) {
  bill.State = kBillStateOpen;
  bill.OpenPrice = price;
  bill.dtOpen = store_.ServerNow();
  const double lots = product.DAmount > 0 ? static_cast<double>(bill.Amount) / product.DAmount : 0.0;
  bill.Comm = -Money(product.Comm * lots);
  bill.RecalcFrom(product);
}

void TOrderEngine::NewOrder(TCustomerItem& customer, const TCustBillItem& request) {
  TTradeOutcome outcome = TTradeOutcome::For(customer.CustId, tradingcode::kNewOrderResult2);
  TProductItem* product = nullptr;
  TOrderSize size;
  std::int32_t error = CheckNewOrder(customer, request, product, size);
  const bool market = SameText(request.stype, kMarketOrder);
  double price = 0.0;
  double stop = 0.0;
  double limit = 0.0;
  if (error == 0) {
    // Stop, limit and a pending price are rounded to the product's Digit decimals. A value of zero
    // or less means none.
    const int exponent = -product->Digit;
    stop = request.Stop > 0 ? RoundTo(request.Stop, exponent) : 0.0;
    limit = request.Limit > 0 ? RoundTo(request.Limit, exponent) : 0.0;
    price = market ? product->MarketPrice(IsSell(request.itype)) : RoundTo(request.OpenPrice, exponent);
    // For a market order, stops are checked against the opposite market price, the one the new
    // position would close at. For a pending order they are checked against its own entry price.
    const double closeSide = market ? product->MarketPrice(!IsSell(request.itype)) : price;
    if (!std::isfinite(price) || price <= 0 || !std::isfinite(stop) || !std::isfinite(limit) ||
        (!market && !PendingWaits(request.itype, request.stype, price, *product)) ||
        !StopsValid(request.itype, stop, limit, closeSide)) {
      error = tradeerror::kInvalidOrder;
    }
  }
  const double margin = error == 0 ? RequiredMargin(customer, *product, size.Amount) : 0.0;
  // Pending orders are checked against usable margin only when the system parameter makes them
  // hold margin. Recalc comes first so usblMrg reflects current prices.
  if (error == 0 && (market || PendingUsesMargin())) {
    Recalc(customer);
    if (margin > customer.usblMrg) error = tradeerror::kNoMargin;
  }
  if (error != 0) {
    // Refusals go out under the Result2 push code with nothing else changed. Success switches the
    // push to kNewOrderResult further down.
    outcome.Result = TradeRefused(error);
    Publish(outcome);
    return;
  }

  TStoreTransaction transaction(store_.Database());
  // A market order goes straight into the open list, while a pending one waits in the pending list
  // until ApplyQuote finds its price reached.
  TCustBillItem* bill = market ? store_.OpenBills.Add() : store_.PendingBills.Add();
  bill->BillId = NextBillId(customer);
  bill->CustId = customer.CustId;
  bill->CompId = customer.CompId;
  bill->CustName = customer.FirstName;
  bill->Symbol = product->Symbol;
  bill->itype = request.itype;
  bill->stype = market ? kMarketOrder : UpperCase(request.stype);
  bill->Qty = size.Qty;
  bill->UnitSize = size.UnitSize;
  bill->Amount = size.Amount;
  bill->dUnit = product->dUnit;
  bill->Leverage = customer.Leverage;
  bill->usedMrg = margin;
  bill->Stop = stop;
  bill->Limit = limit;
  bill->Price = request.Price;
  if (market) {
    OpenAt(*bill, *product, price);
  } else {
    bill->State = kBillStatePending;
    bill->OpenPrice = price;
    bill->dtOpen = store_.ServerNow();
    // A pending bill records the current market price on its own side in ClosePrice.
    bill->ClosePrice = product->MarketPrice(IsSell(bill->itype));
  }
  store_.Save(*bill);
  transaction.Commit();

  (market ? outcome.OpenChanges : outcome.PendingChanges).push_back(*bill);
  outcome.ResultPush = tradingcode::kNewOrderResult;
  outcome.Result = TradeDone(bill->BillId, price);
  outcome.CustomerChanged = true;
  // The account is recalculated after the commit so the pushed customer figures include the new
  // margin.
  Recalc(customer);
  Publish(outcome);
}

void TOrderEngine::ClosePosition(TCustomerItem& customer, TCustBillItem& position, std::int32_t qty,
                                 std::int32_t amount, const std::string& ticket, std::int32_t historyState,
                                 TTradeOutcome& outcome) {
  const TProductItem* product = store_.FindProduct(position.Symbol);
  const std::int64_t openAmount = position.OpenAmount();
  // A copy limited to the closing amount, with CloseAmount cleared, is revalued alone. That gives
  // the result, pips and close price of just this slice without touching the position.
  TCustBillItem part = position;
  part.Amount = amount;
  part.CloseAmount = 0;
  if (product) part.RecalcFrom(*product);
  const double result = Money(part.MTMpl);
  // Commission is released in proportion to the closed share. Example: Comm -12.00 on 300000 open,
  // closing 100000, books -4.00 and leaves -8.00 on the position.
  const double comm = openAmount > 0 ? Money(position.Comm * amount / static_cast<double>(openAmount)) : 0.0;
  const TDateTime now = store_.ServerNow();

  TCustHistoryItem row;
  row.OPENBILLID = position.BillId;
  row.CLOSEBILLID = ticket;
  row.CUSTID = customer.CustId;
  row.CompId = customer.CompId;
  row.CustName = customer.FirstName;
  row.SYMBOL = position.Symbol;
  row.ITYPE = position.itype;
  row.QTY = qty;
  row.AMOUNT = amount;
  row.UNITSIZE = position.UnitSize;
  row.DUNIT = position.dUnit;
  row.LEVERAGE = position.Leverage;
  row.OPENDT = position.dtOpen;
  row.OPENPRICE = position.OpenPrice;
  row.CLOSEDT = now;
  row.CLOSEPRICE = part.ClosePrice;
  row.Stop = position.Stop;
  row.Limit = position.Limit;
  row.PIPS = part.pips;
  row.MTMPL = result;
  row.Comm = comm;
  row.Netpl = Money(result + comm);
  row.STATE = historyState;
  store_.AddHistory(row);

  // The fund description is stored in GBK. Forced closes and normal closes get different prefixes.
  const std::string description =
      Utf8ToGbk(historyState == kHistoryLiquidated ? "强制平仓 " : "平仓 ") + position.BillId;
  store_.BookFund(customer, kFundTradeResult, result, description, &position, part.ClosePrice);
  // A commission movement is booked only when there is one, so commission-free products add a
  // single fund row.
  if (comm != 0) store_.BookFund(customer, kFundCommission, comm, description, &position, part.ClosePrice);

  position.CloseAmount += amount;
  position.CloseQty += qty;
  position.Comm = Money(position.Comm - comm);
  const std::int64_t left = position.OpenAmount();
  // Reserved margin shrinks with the open amount. Example: 3000.00 with 200000 of 300000 left
  // becomes 2000.00.
  position.usedMrg = openAmount > 0 ? Money(position.usedMrg * static_cast<double>(left) / openAmount) : 0.0;
  if (left <= 0) position.State = kBillStateClosed;
  if (product) position.RecalcFrom(*product);
  store_.Save(position);

  outcome.OpenChanges.push_back(position);
  outcome.History.push_back(row);
  outcome.CustomerChanged = true;
  // Deletion comes last, after the position's copy has been saved and pushed, because the
  // reference is not used once it leaves the list.
  if (position.State == kBillStateClosed) store_.OpenBills.Delete(position.Index());
}

void TOrderEngine::CloseWhole(TCustomerItem& customer, TCustBillItem& position, std::int32_t historyState,
                              TTradeOutcome& outcome) {
  // Whatever quantity and amount remain are closed under a fresh ticket.
  ClosePosition(customer, position, position.Qty - position.CloseQty, static_cast<std::int32_t>(position.OpenAmount()),
                NextBillId(customer), historyState, outcome);
}

void TOrderEngine::CloseOrder(TCustomerItem& customer, const TCustBillItem& request) {
  TTradeOutcome outcome = TTradeOutcome::For(customer.CustId, tradingcode::kCloseOrderResult2);
  TCustBillItem* position = store_.FindBill(store_.OpenBills, request.RefBillId);
  std::int32_t error = 0;
  // openQty is read before the checks and is 0 when the bill is missing, so any quantity is
  // refused on that path as well.
  const std::int32_t openQty = position ? position->Qty - position->CloseQty : 0;
  if (customer.State != kActive) {
    error = tradeerror::kInvalidAccount;
  } else if (!position || !SameText(position->CustId, customer.CustId)) {
    error = tradeerror::kOrderClosed;
  } else if (!store_.FindProduct(position->Symbol)) {
    error = tradeerror::kInvalidProduct;
  } else if (request.Qty <= 0 || request.Qty > openQty) {
    error = tradeerror::kInvalidQuantity;
  }
  if (error != 0) {
    outcome.Result = TradeRefused(error);
    Publish(outcome);
    return;
  }
  // The last part takes whatever amount is left.
  const std::int64_t amount = request.Qty == openQty ? position->OpenAmount()
                                                     : std::int64_t{request.Qty} * position->UnitSize;
  TStoreTransaction transaction(store_.Database());
  const std::string ticket = NextBillId(customer);
  // The closing record is copied before ClosePosition, which removes the position from the open
  // list when it is fully closed. It takes the opposite side and only the closed quantity and
  // amount.
  TCustBillItem closing = *position;
  closing.BillId = ticket;
  closing.RefBillId = position->BillId;
  closing.stype = kClosingOrder;
  closing.itype = IsSell(position->itype) ? kSideBuy : kSideSell;
  closing.Qty = request.Qty;
  closing.Amount = static_cast<std::int32_t>(amount);
  closing.CloseQty = 0;
  closing.CloseAmount = 0;
  closing.State = kBillStateClosingOrder;
  closing.dtOpen = store_.ServerNow();
  ClosePosition(customer, *position, request.Qty, static_cast<std::int32_t>(amount), ticket, kHistoryClosed,
                outcome);
  // The closing order's price is the close price ClosePosition just wrote into its history row.
  closing.OpenPrice = outcome.History.back().CLOSEPRICE;
  store_.Save(closing);
  transaction.Commit();
  outcome.ResultPush = tradingcode::kCloseOrderResult;
  outcome.Result = TradeDone(ticket, closing.OpenPrice);
  Recalc(customer);
  Publish(outcome);
}

void TOrderEngine::CloseAll(TCustomerItem& customer) {
  TTradeOutcome outcome = TTradeOutcome::For(customer.CustId);
  if (customer.State == kActive) {
    TStoreTransaction transaction(store_.Database());
    std::vector<std::string> ids;
    // Ids are gathered first because each close can delete a bill from the list being walked.
    // Positions whose product is unknown are left open.
    for (const TCustBillItem& bill : store_.OpenBills) {
      if (SameText(bill.CustId, customer.CustId) && store_.FindProduct(bill.Symbol)) ids.push_back(bill.BillId);
    }
    for (const std::string& id : ids) {
      CloseWhole(customer, *store_.FindBill(store_.OpenBills, id), kHistoryClosed, outcome);
    }
    transaction.Commit();
  }
  // The outcome is published even for an inactive account, with only the customer figures marked
  // as changed.
  outcome.CustomerChanged = true;
  Recalc(customer);
  Publish(outcome);
}

TOrderResult TOrderEngine::DeletePending(TCustomerItem& customer, const TCustBillItem& request) {
  TCustBillItem* bill = store_.FindBill(store_.PendingBills, request.BillId);
  // A bill that is missing or belongs to another customer gives the same refusal.
  if (!bill || !SameText(bill->CustId, customer.CustId)) {
    return TradeRefused(tradeerror::kOrderNotPending);
  }
  bill->State = kBillStateCancelled;
  store_.Save(*bill);
  TTradeOutcome outcome = TTradeOutcome::For(customer.CustId);
  outcome.PendingChanges.push_back(*bill);
  outcome.CustomerChanged = true;
  // The answer and the pushed copy are built before Delete takes the bill out of the pending list.
  const TOrderResult result = TradeDone(bill->BillId, bill->OpenPrice);
  store_.PendingBills.Delete(bill->Index());
  Recalc(customer);
  Publish(outcome);
  return result;
}

TOrderResult TOrderEngine::ModifyOrder(TCustomerItem& customer, const TCustBillItem& request) {
  TCustBillItem* bill = store_.FindBill(store_.OpenBills, request.BillId);
  const bool open = bill != nullptr;
  // The open list is searched first, and open decides which reference price and which pushed list
  // apply.
  if (!bill) bill = store_.FindBill(store_.PendingBills, request.BillId);
  const TProductItem* product = bill ? store_.FindProduct(bill->Symbol) : nullptr;
  if (!bill || !SameText(bill->CustId, customer.CustId) || !product) {
    return TradeRefused(tradeerror::kInvalidOrder);
  }
  // A value of zero or less clears the stop or limit, so a client can remove either one.
  const double stop = request.Stop > 0 ? RoundTo(request.Stop, -product->Digit) : 0.0;
  const double limit = request.Limit > 0 ? RoundTo(request.Limit, -product->Digit) : 0.0;
  // Open positions are checked against the current price they would close at, pending ones against
  // their entry price.
  const double reference = open ? product->MarketPrice(!IsSell(bill->itype)) : bill->OpenPrice;
  if (!std::isfinite(stop) || !std::isfinite(limit) || !StopsValid(bill->itype, stop, limit, reference)) {
    return TradeRefused(tradeerror::kInvalidOrder);
  }
  bill->Stop = stop;
  bill->Limit = limit;
  store_.Save(*bill);
  TTradeOutcome outcome = TTradeOutcome::For(customer.CustId);
  (open ? outcome.OpenChanges : outcome.PendingChanges).push_back(*bill);
  // Only the bill changes here, so CustomerChanged stays false and the account is not
  // recalculated.
  Publish(outcome);
  return TradeDone(bill->BillId, bill->OpenPrice);
}

bool TOrderEngine::Deposit(const std::string& custId, double amount, const std::string& description,
                           std::string& error) {
  TCustomerItem* customer = store_.FindCustomer(custId);
  if (!customer) {
    error = "unknown account";
    return false;
  }
  // Zero, non-finite and amounts beyond 1e12 in size are refused before anything is written.
  if (!std::isfinite(amount) || amount == 0 || std::fabs(amount) > 1e12) {
    error = "invalid amount";
    return false;
  }
  // Example: a balance of 500 refuses a withdrawal of -600. A withdrawal that leaves exactly 0 is
  // accepted.
  if (customer->Balance + amount < 0) {
    error = "the balance does not cover the withdrawal";
    return false;
  }
  TStoreTransaction transaction(store_.Database());
  const std::string text = !description.empty() ? description : Utf8ToGbk(amount > 0 ? "入金" : "出金");
  store_.BookFund(*customer, amount > 0 ? kFundDeposit : kFundWithdrawal, Money(amount), text);
  TTradeOutcome outcome = TTradeOutcome::For(customer->CustId);
  outcome.CustomerChanged = true;
  // The margin check runs inside the same transaction, so a withdrawal can liquidate positions
  // before the commit.
  CheckMarginLevel(*customer, outcome);
  transaction.Commit();
  Publish(outcome);
  return true;
}

void TOrderEngine::TriggerPending(TCustomerItem& customer, TCustBillItem& bill, TProductItem& product,
                                  TTradeOutcome& outcome) {
  Recalc(customer);
  // When pending orders hold margin, this bill's usedMrg is added back to what is usable before
  // the comparison with the margin required at fill.
  const double usable = customer.usblMrg + (PendingUsesMargin() ? bill.usedMrg : 0.0);
  const double required = RequiredMargin(customer, product, bill.Amount);
  // The index is taken while the bill is still in the pending list. Both Delete and Extract use
  // it.
  const int index = bill.Index();
  outcome.CustomerChanged = true;
  // An inactive account or too little margin cancels the order instead of filling it, and it
  // leaves the pending list for good.
  if (customer.State != kActive || required > usable) {
    WriteLog("Pending order " + bill.BillId + " cancelled: margin not sufficient");
    bill.State = kBillStateCancelled;
    store_.Save(bill);
    outcome.PendingChanges.push_back(bill);
    store_.PendingBills.Delete(index);
    return;
  }
  // Extract hands the pending bill over, and its fields are copied into a new open bill. The fill
  // happens at the current market price, not at the pending price.
  const std::unique_ptr<TCustBillItem> pending = store_.PendingBills.Extract(index);
  TCustBillItem* position = store_.OpenBills.Add();
  *position = *pending;
  position->usedMrg = required;
  OpenAt(*position, product, product.MarketPrice(IsSell(position->itype)));
  store_.Save(*position);
  outcome.PendingChanges.push_back(*position);  // another state: it leaves the pending list
  outcome.OpenChanges.push_back(*position);
}

void TOrderEngine::CheckMarginLevel(TCustomerItem& customer, TTradeOutcome& outcome) {
  Recalc(customer);
  LiquidateBelowLine(customer, outcome);
}

void TOrderEngine::LiquidateBelowLine(TCustomerItem& customer, TTradeOutcome& outcome) {
  const int line = store_.SysParams.GetIntParam(kParamAccountForceSell, kDefaultAccountForceSell);
  // The negated test also treats a level that does not compare, such as NaN, as below the line.
  // Zero used margin ends the loop.
  while (customer.usedMrg != 0 && !(customer.MarginLevel() >= line)) {
    TCustBillItem* worst = nullptr;
    for (TCustBillItem& bill : store_.OpenBills) {
      // The position with the lowest floating result is closed first, and the account is
      // recalculated before the next round.
      if (SameKey(bill.CustId, customer.CustId) && (!worst || bill.MTMpl < worst->MTMpl)) worst = &bill;
    }
    if (!worst) return;
    WriteLog("Liquidating " + worst->BillId + " of " + customer.CustId);
    CloseWhole(customer, *worst, kHistoryLiquidated, outcome);
    Recalc(customer);
  }
}

void TOrderEngine::ApplyQuote(const TQuoteRecord& quote) {
  TProductItem* product = store_.FindProduct(quote.SymbolText());
  // Quotes for unknown products or with no positive bid are ignored entirely.
  if (!product || quote.Bid <= 0) return;
  store_.Products.TickUpdate(quote);
  TStoreTransaction transaction(store_.Database());
  std::map<std::string, TTradeOutcome> outcomes;
  auto outcomeOf = [&outcomes](const TCustomerItem& customer) -> TTradeOutcome& {
    // Each customer gets one outcome however many of their bills this quote touches. try_emplace
    // keeps the first one created.
    return outcomes.try_emplace(customer.CustId, TTradeOutcome::For(customer.CustId)).first->second;
  };

  // Ids are collected before any fill because filling removes bills from the pending list. Pending
  // entries are handled before open positions, so a position filled by this quote is tested for
  // stops on the same quote.
  std::vector<std::string> reached;
  for (const TCustBillItem& bill : store_.PendingBills) {
    if (SameKey(bill.Symbol, product->Symbol) && PendingReached(bill, *product)) reached.push_back(bill.BillId);
  }
  for (const std::string& id : reached) {
    TCustBillItem* bill = store_.FindBill(store_.PendingBills, id);
    TCustomerItem* customer = bill ? store_.FindCustomer(bill->CustId) : nullptr;
    if (customer) TriggerPending(*customer, *bill, *product, outcomeOf(*customer));
  }

  std::vector<std::string> hit;
  std::set<std::string> holders;  // account numbers in upper case
  for (TCustBillItem& bill : store_.OpenBills) {
    if (!SameKey(bill.Symbol, product->Symbol)) continue;
    bill.RecalcFrom(*product);
    // Account numbers are stored upper-cased so customers match regardless of case.
    holders.insert(UpperCase(bill.CustId));
    if (StopOrLimitHit(bill, *product)) hit.push_back(bill.BillId);
  }
  for (const std::string& id : hit) {
    TCustBillItem* position = store_.FindBill(store_.OpenBills, id);
    TCustomerItem* customer = position ? store_.FindCustomer(position->CustId) : nullptr;
    if (!customer) continue;
    CloseWhole(*customer, *position, kHistoryClosed, outcomeOf(*customer));
  }
  // Every holder's account in one walk of the lists; liquidating one holder's positions
  // leaves the others' figures as they are.
  std::vector<TCustomerItem*> accounts;
  // Only the holders' accounts are recalculated, in one batch, and then tested against the
  // liquidation line.
  if (!holders.empty()) {
    for (TCustomerItem& customer : store_.Customers)
      if (holders.count(UpperCase(customer.CustId)) != 0) accounts.push_back(&customer);
  }
  TCustomerItem::RecalcAccounts(accounts, PendingUsesMargin());
  for (TCustomerItem* customer : accounts) LiquidateBelowLine(*customer, outcomeOf(*customer));
  transaction.Commit();
  // Outcomes are pushed only after the commit, in account-number order.
  for (const auto& [custId, outcome] : outcomes) Publish(outcome);
}
