#pragma once
// The named tables of the two statements: what the data module fetches for a period and
// hands to the report, in the order the report lists them.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/UDateTime.h"
#include "core/UMemDataSet.h"

struct TTerminalContext;

enum class TStatementKind { Account, Activity };

struct TStatementTable {
  std::string Name;
  std::unique_ptr<TMemDataSet> Data;
};
using TStatementTables = std::vector<TStatementTable>;

// The column list of every statement table, by name.
struct TStatementTableDef {
  const char* Name;
  void (*DefineColumns)(TFieldDefs& defs);
};
std::span<const TStatementTableDef> StatementTableDefs();

// Account statement: DBCompany, DBCustomer, DBFundSummary, DBHistoryList, DBCustBills,
// DBCustPendBills. Activity statement: DBCompany, DBCustomer, DBFundSummary, DBFundList.
// Each fetch waits for the server; a failed one leaves its table without rows.
TStatementTables BuildStatementTables(TStatementKind kind, TTerminalContext& context, TDateTime start,
                                      TDateTime end);

// The table of that name (any case), or null.
const TMemDataSet* FindStatementTable(const TStatementTables& tables, const std::string& name);
