/*
 * Prepares the dealer's database for a soak and checks it afterwards. SeedSoakAccounts opens the
 * store before the dealer runs. It copies the template customer once per terminal and books each
 * copy a deposit, all in one transaction. CheckAgainstStore opens the same file after the dealer
 * has stopped and runs SQLite's integrity check. Then, for each terminal, it compares what the
 * terminal was told and what it lists with the customer, bill and fund rows, and walks the
 * customer's fund movements as a chain. Each disagreement is appended as a line of text, and the
 * check goes on after it.
 */
#include "SoakLedger.h"

#include <cmath>
#include <set>

#include "DealerStore.h"
#include "OrderEngine.h"
#include "SoakTerminal.h"
#include "core/ToolsUtils.h"

namespace {

constexpr const char* kTemplateCustomer = "800001";
constexpr double kMoneyTolerance = 0.005;

bool SameMoney(double a, double b) { return std::fabs(a - b) < kMoneyTolerance; }

// State of any bill of that ticket (closed and cancelled ones included); -1 when absent.
int BillState(TStoreDatabase& db, const std::string& ticket) {
  // Reads the bills table directly rather than the store's in-memory lists, so a closed or
  // cancelled ticket is still found; a failed bind and a missing row both give -1.
  TStoreStatement select(db, "SELECT State FROM bills WHERE BillId = ?");
  if (!select.Bind({ticket}) || !select.NextRow()) return -1;
  return static_cast<int>(select.ColumnInt(0));
}

// The store's lists hold the bills of every customer, so only this customer's tickets are kept;
// comparing sets ignores order and duplicates.
std::set<std::string> TicketsOf(const TCustBills& bills, const std::string& custId) {
  std::set<std::string> tickets;
  for (const TCustBillItem& bill : bills) {
    if (SameText(bill.CustId, custId)) tickets.insert(bill.BillId);
  }
  return tickets;
}

void CheckLedger(TStoreDatabase& db, const TCustomerItem& customer, std::vector<std::string>& problems) {
  // Rows come in FID order. Each row must start where the previous one ended (the first at 0) and
  // must end at its start plus its amount. Example: 0 + 1000000 = 1000000, then 1000000 - 50 =
  // 999950 passes, and the balance must then be 999950.
  TStoreStatement select(db, "SELECT BEFAMOUNT, AMOUNT, LASTAMOUNT, FID FROM funds WHERE CUSTID = ? ORDER BY FID");
  if (!select.Bind({customer.CustId})) {
    problems.push_back(customer.CustId + ": fund movements unreadable");
    return;
  }
  double running = 0.0;
  while (select.NextRow()) {
    const double before = select.ColumnFloat(0), amount = select.ColumnFloat(1), after = select.ColumnFloat(2);
    if (!SameMoney(before, running) || !SameMoney(before + amount, after)) {
      problems.push_back(customer.CustId + ": fund movement " + std::to_string(select.ColumnInt(3)) +
                         " does not follow the one before");
    }
    // Carries on from the row's own end even after a mismatch, so each later row is judged against
    // its direct predecessor.
    running = after;
  }
  if (!SameMoney(running, customer.Balance)) {
    problems.push_back(customer.CustId + ": balance " + std::to_string(customer.Balance) +
                       " but fund movements end at " + std::to_string(running));
  }
}

void CheckTerminal(TDealerStore& store, const TSoakTerminal& terminal, std::vector<std::string>& problems) {
  const std::string& custId = terminal.CustId();
  const TCustomerItem* customer = store.FindCustomer(custId);
  if (!customer) {
    problems.push_back(custId + ": customer missing from the store");
    return;
  }
  const TAcknowledged& told = terminal.Acknowledged();
  // A password from a change whose answer never came is accepted too, since the dealer may have
  // applied it.
  if (customer->password != told.Credential && !told.UnansweredCredentials.count(customer->password)) {
    problems.push_back(custId + ": password is not the acknowledged one");
  }
  if (!SameMoney(customer->Balance, terminal.Balance())) {
    problems.push_back(custId + ": terminal shows balance " + std::to_string(terminal.Balance()) + ", store " +
                       std::to_string(customer->Balance));
  }
  // The terminal's lists are whatever it last loaded from the dealer; only tickets of this
  // customer are compared, as sets.
  if (TicketsOf(terminal.OpenBills(), custId) != TicketsOf(store.OpenBills, custId)) {
    problems.push_back(custId + ": open positions differ between terminal and store");
  }
  if (TicketsOf(terminal.PendBills(), custId) != TicketsOf(store.PendingBills, custId)) {
    problems.push_back(custId + ": pending orders differ between terminal and store");
  }
  TStoreDatabase& db = store.Database();
  // An acknowledged new order only has to exist in some state, since it may have been closed or
  // cancelled afterwards.
  for (const std::string& ticket : told.Opened) {
    if (BillState(db, ticket) < 0) problems.push_back(custId + ": acknowledged order " + ticket + " is lost");
  }
  for (const std::string& ticket : told.Closed) {
    // An acknowledged close must be in exactly the closing-order state, and an acknowledged
    // deletion below in exactly the cancelled state.
    if (BillState(db, ticket) != kBillStateClosingOrder) {
      problems.push_back(custId + ": acknowledged close " + ticket + " is lost");
    }
  }
  for (const std::string& ticket : told.Cancelled) {
    if (BillState(db, ticket) != kBillStateCancelled) {
      problems.push_back(custId + ": acknowledged deletion of " + ticket + " is lost");
    }
  }
  for (const auto& [ticket, stops] : told.Modified) {
    // Only bills still open are compared; a modified position that was closed later is skipped.
    const TCustBillItem* bill = store.FindBill(store.OpenBills, ticket);
    if (bill && (bill->Stop != stops.first || bill->Limit != stops.second)) {
      problems.push_back(custId + ": acknowledged stop and limit of " + ticket + " are lost");
    }
  }
  CheckLedger(db, *customer, problems);
}

}  // namespace

// Opens the fresh store, finds the template customer and adds count copies with ids 700000 + i (i
// = 3 gives "700003") and passwords "soak" + i. All of them are saved in one transaction, so a
// failed commit saves none.
bool SeedSoakAccounts(const std::string& database, int count, double deposit, std::vector<TSoakAccount>& accounts,
                      std::string& error) {
  TDealerStore store;
  if (!store.Open(database, error)) return false;
  const TCustomerItem* model = store.FindCustomer(kTemplateCustomer);
  if (!model) {
    error = "the fresh store has no demo customer to copy";
    return false;
  }
  TStoreTransaction transaction(store.Database());
  for (int i = 0; i < count; ++i) {
    TCustomerItem* customer = store.AddCustomer();
    customer->CopyFrom(model);
    customer->CustId = std::to_string(700000 + i);
    customer->iCustId = static_cast<std::int32_t>(store.NextNumber("customer-number"));
    // Balance and online flag are reset over the copied values, so the deposit booked below starts
    // from 0, as CheckLedger's chain does.
    customer->Balance = 0.0;
    customer->bOnline = 0;
    // accounts keeps the plain password for the terminal's login, while the customer holds only
    // its credential form.
    accounts.push_back({customer->CustId, "soak" + std::to_string(i)});
    customer->password = PasswordCredential(accounts.back().Password);
    store.BookFund(*customer, kFundDeposit, deposit, "soak deposit");
  }
  if (!transaction.Commit()) {
    error = "cannot save the soak customers: " + store.Database().LastError();
    return false;
  }
  return true;
}

void CheckAgainstStore(const std::string& database, const std::vector<std::unique_ptr<TSoakTerminal>>& terminals,
                       std::vector<std::string>& problems) {
  TDealerStore store;
  std::string error;
  if (!store.Open(database, error)) {
    problems.push_back("cannot open the store: " + error);
    return;
  }
  // SQLite's integrity check answers a single row "ok" when it finds nothing wrong; any other
  // answer, or none, is reported.
  TStoreStatement integrity(store.Database(), "PRAGMA integrity_check");
  if (!integrity.NextRow() || integrity.ColumnText(0) != "ok") problems.push_back("the database is damaged");
  for (const auto& terminal : terminals) CheckTerminal(store, *terminal, problems);
}
