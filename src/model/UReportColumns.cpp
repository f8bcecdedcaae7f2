/*
 * Fills a table's field definitions from a column list.
 */
#include "model/UReportColumns.h"

void DefineColumns(TFieldDefs& defs, std::span<const TReportColumn> columns) {
  defs.Clear();
  for (const TReportColumn& column : columns) defs.Add(column.Name, column.Type, column.Size);
}
