#pragma once
// Column lists of the statement tables, declared as data and added to a table's definitions.
#include <span>

#include "core/UMemDataSet.h"

struct TReportColumn {
  const char* Name;
  TFieldType Type;
  int Size;  // string columns only
};

// Clears the definitions, then adds the columns in order.
void DefineColumns(TFieldDefs& defs, std::span<const TReportColumn> columns);
