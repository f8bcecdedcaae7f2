/*
 * Builds the named in-memory tables a statement is printed from. BuildStatementTables always adds
 * the company, customer and fund summary tables. An account statement then adds history, open and
 * pending orders, and any other kind adds the fund list. Each table takes its columns from its
 * class's define function and is filled from the trading connection or from lists the context
 * holds. Symbols and lots are rewritten for display and rows sorted. A missing connection,
 * customer or product list, or a failed fetch, gives an empty table with the right columns.
 */
#include "app/UStatementData.h"

#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustFunds.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "net/UClientTrading.h"
#include "net/UTerminalContext.h"

namespace {

using TDefineColumns = void (*)(TFieldDefs&);

// Columns are defined before CreateDataSet, and the new table has no rows.
std::unique_ptr<TMemDataSet> NewTable(TDefineColumns define) {
  auto table = std::make_unique<TMemDataSet>();
  define(table->FieldDefs());
  table->CreateDataSet();
  return table;
}

// One record as a one-row table of its class's columns.
std::unique_ptr<TMemDataSet> SingleRowTable(TDefineColumns define, const TCollectionDBItem* record) {
  auto table = NewTable(define);
  // A null record, such as no logged-in customer, leaves a table with columns but no row.
  if (record) {
    table->Append();
    record->WriteToDataSet(table.get());
    table->Post();
  }
  return table;
}

// Rewrites a column of every row; the row's symbol is read from symbolColumn.
template <class Change>
void AdjustRows(TMemDataSet& table, Change change) {
  // Edit and Post bracket each change, so the row is stored before Next moves on.
  for (table.First(); !table.Eof(); table.Next()) {
    table.Edit();
    change(table);
    table.Post();
  }
}

// "TradeNum" := lots of the amount column (less the closed amount for open positions) and the
// symbol column := the product's display name.
void AdjustBillRows(TMemDataSet& table, TProducts* products, const char* symbolColumn, bool lessClosed) {
  // Without a product list, the rows keep their raw symbol codes and TradeNum untouched.
  if (!products) return;
  TField& symbol = table.FieldByName(symbolColumn);
  TField& amount = table.FieldByName("Amount");
  TField* closed = lessClosed ? &table.FieldByName("CloseAmount") : nullptr;
  TField& tradeNum = table.FieldByName("TradeNum");
  AdjustRows(table, [&](TMemDataSet&) {
    // The code is copied here because the symbol column is overwritten with the display name
    // below.
    const std::string code = symbol.AsString();
    // With lessClosed, an Amount of 500 with CloseAmount 200 gives 300, which LotsOf turns into
    // lots.
    const double open = static_cast<double>(amount.AsInteger() - (closed ? closed->AsInteger() : 0));
    tradeNum.SetAsFloat(products->LotsOf(code, open));
    symbol.SetAsString(products->ProductDisplayName(code));
  });
}

TCustFund_Query FundQuery(const TCustomerItem& customer, TDateTime start, TDateTime end) {
  TCustFund_Query query;
  query.CustId = customer.CustId;
  query.CompId = customer.CompId;
  query.SubCust = 1;
  query.CustiType = customer.itype;
  query.dtStart = start;
  query.dtEnd = end;
  return query;
}

// A fetch that fails is logged and leaves the collection empty.
template <class Collection, class Query, class Fetch>
void FetchInto(Collection& target, const Query& query, Fetch fetch, const char* what) {
  std::string error;
  if (!fetch(query, target, error)) {
    // Clearing drops any rows the fetch may have added before it failed.
    target.Clear();
    WriteLogFmt("Statement: %s not read: %s", what, error.c_str());
  }
}

std::unique_ptr<TMemDataSet> FundSummaryTable(TTerminalContext& context, const TCustFund_Query& query) {
  TCustFundSumms summaries;
  // Without a trading connection, no query is made and the summary stays empty.
  if (context.Trading) {
    FetchInto(summaries, query,
              [&](const TCustFund_Query& q, TCustFundSumms& t, std::string& e) {
                return context.Trading->QueryFundSumms(q, t, e);
              },
              "fund summary");
  }
  auto table = NewTable(&TCustFundSumms::DefineFundSummaryColumns);
  summaries.SaveToDataSet(table.get());
  return table;
}

std::unique_ptr<TMemDataSet> FundListTable(TTerminalContext& context, const TCustFund_Query& query) {
  TCustFunds funds;
  if (context.Trading) {
    FetchInto(funds, query,
              [&](const TCustFund_Query& q, TCustFunds& t, std::string& e) { return context.Trading->QueryFunds(q, t, e); },
              "fund list");
  }
  if (context.Products) {
    // Fund rows never pass through AdjustBillRows, so their codes are replaced with display names
    // here before saving.
    for (TCustFundItem& fund : funds) fund.SYMBOL = context.Products->ProductDisplayName(fund.SYMBOL);
  }
  auto table = NewTable(&TCustFunds::DefineFundColumns);
  funds.SaveToDataSet(table.get());
  table->SortBy("DTLOG");
  return table;
}

std::unique_ptr<TMemDataSet> HistoryTable(TTerminalContext& context, TDateTime start, TDateTime end) {
  TCustHistorys historys;
  if (context.Trading && context.Customer) {
    TCustBill_Query query;
    query.BillState = 1;
    query.subCust = 1;
    query.CustId = context.Customer->CustId;
    // Unlike FundQuery, the history query sets its own type, state and sub-customer values instead
    // of the customer's type.
    query.CustiType = -1;
    query.CompId = context.Customer->CompId;
    query.dtStart = start;
    query.dtEnd = end;
    FetchInto(historys, query,
              [&](const TCustBill_Query& q, TCustHistorys& t, std::string& e) {
                return context.Trading->QueryHistorys(q, t, e);
              },
              "history");
  }
  auto table = NewTable(&TCustHistorys::DefineHistoryColumns);
  historys.SaveToDataSet(table.get());
  // History rows subtract no closed amount, and their symbol column is "SYMBOL" rather than the
  // order lists' "Symbol".
  AdjustBillRows(*table, context.Products, "SYMBOL", false);
  table->SortBy("CLOSEDT");
  return table;
}

// A copy of a current order list (not of the period).
std::unique_ptr<TMemDataSet> BillsTable(TTerminalContext& context, TCustBills* bills, bool lessClosed) {
  auto table = NewTable(&TCustBills::DefineBillColumns);
  // A null list gives an empty table with bill columns.
  if (bills) bills->SaveToDataSet(table.get());
  AdjustBillRows(*table, context.Products, "Symbol", lessClosed);
  table->SortBy("dtOpen");
  return table;
}

}  // namespace

std::span<const TStatementTableDef> StatementTableDefs() {
  // The names match those BuildStatementTables adds, and both order tables share one column set.
  static constexpr TStatementTableDef kDefs[] = {
      {"DBCompany", &TCompanys::DefineCompanyColumns},
      {"DBCustomer", &TCustomers::DefineCustomerColumns},
      {"DBFundSummary", &TCustFundSumms::DefineFundSummaryColumns},
      {"DBHistoryList", &TCustHistorys::DefineHistoryColumns},
      {"DBCustBills", &TCustBills::DefineBillColumns},
      {"DBCustPendBills", &TCustBills::DefineBillColumns},
      {"DBFundList", &TCustFunds::DefineFundColumns},
  };
  return kDefs;
}

TStatementTables BuildStatementTables(TStatementKind kind, TTerminalContext& context, TDateTime start,
                                      TDateTime end) {
  TStatementTables tables;
  const auto add = [&tables](const char* name, std::unique_ptr<TMemDataSet> data) {
    tables.push_back({name, std::move(data)});
  };
  // Without a customer, the fund query is built from a default-constructed customer.
  TCustomerItem noCustomer;
  const TCustomerItem& customer = context.Customer ? *context.Customer : noCustomer;
  const TCustFund_Query fundQuery = FundQuery(customer, start, end);

  // The order of these calls is the order of the returned list.
  add("DBCompany", SingleRowTable(&TCompanys::DefineCompanyColumns, context.TopCompany));
  add("DBCustomer", SingleRowTable(&TCustomers::DefineCustomerColumns, context.Customer));
  add("DBFundSummary", FundSummaryTable(context, fundQuery));
  if (kind == TStatementKind::Account) {
    add("DBHistoryList", HistoryTable(context, start, end));
    add("DBCustBills", BillsTable(context, context.OpenBills, true));
    add("DBCustPendBills", BillsTable(context, context.PendBills, false));
  } else {
    add("DBFundList", FundListTable(context, fundQuery));
  }
  return tables;
}

const TMemDataSet* FindStatementTable(const TStatementTables& tables, const std::string& name) {
  for (const TStatementTable& table : tables) {
    // The first table whose name matches is returned, and null means none matched.
    if (SameText(table.Name, name)) return table.Data.get();
  }
  return nullptr;
}
