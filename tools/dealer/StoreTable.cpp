/*
 * Maps records that have a field table onto one SQLite table. Its columns are the record's stored
 * fields in table order, and fields of kind Other are left out everywhere. The column list is
 * built once in the constructor and reused by Save and Load. Because of that, the values bound in
 * Save and the columns read in Load line up with it by position.
 */
#include "StoreTable.h"

#include "core/USysDebugLog.h"

namespace {

// Ordinal fields become INTEGER and floats REAL; everything else, including text, becomes BLOB to
// match how values are bound.
const char* ColumnType(const TFieldInfo& field) {
  if (field.IsOrdinal()) return "INTEGER";
  if (field.IsFloat()) return "REAL";
  return "BLOB";
}

bool IsStored(const TFieldInfo& field) { return field.Kind != TFieldKind::Other; }

TStoreValue FieldValue(const TFieldInfo& field, const TPersistent& record) {
  if (field.IsOrdinal()) return field.GetOrd(record);
  if (field.IsFloat()) return field.GetFloat(record);
  return GetFieldText(field, record);
}

void SetFieldFromColumn(const TFieldInfo& field, TPersistent& record, const TStoreStatement& row, int column) {
  if (field.IsOrdinal()) {
    field.SetOrd(record, row.ColumnInt(column));
  } else if (field.IsFloat()) {
    field.SetFloat(record, row.ColumnFloat(column));
  } else {
    SetFieldText(field, record, row.ColumnText(column));
  }
}

}  // namespace

TStoreTable::TStoreTable(TStoreDatabase& db, std::string name, const TFieldTable& fields,
                         std::vector<std::string> keyFields)
    : db_(db), name_(std::move(name)), fields_(fields), keyFields_(std::move(keyFields)) {
  for (const TFieldInfo& field : fields_) {
    if (!IsStored(field)) continue;
    if (!columns_.empty()) columns_ += ", ";
    columns_ += QuoteIdentifier(field.Name);
  }
}

bool TStoreTable::Create() {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(name_) + " (";
  for (const TFieldInfo& field : fields_) {
    if (!IsStored(field)) continue;
    sql += QuoteIdentifier(field.Name) + " " + ColumnType(field) + ", ";
  }
  // keyFields name the primary key columns; they are quoted but not checked against the stored
  // fields.
  sql += "PRIMARY KEY (";
  for (std::size_t i = 0; i < keyFields_.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(keyFields_[i]);
  }
  return db_.Execute(sql + "))");
}

bool TStoreTable::Save(const TPersistent& record) {
  std::string placeholders;
  std::vector<TStoreValue> values;
  for (const TFieldInfo& field : fields_) {
    if (!IsStored(field)) continue;
    placeholders += placeholders.empty() ? "?" : ", ?";
    values.push_back(FieldValue(field, record));
  }
  // INSERT OR REPLACE overwrites any row with the same primary key, so Save both inserts and
  // updates.
  TStoreStatement statement(db_, "INSERT OR REPLACE INTO " + QuoteIdentifier(name_) + " (" + columns_ +
                                     ") VALUES (" + placeholders + ")");
  return statement.Bind(values) && statement.Run();
}

std::string TStoreTable::SelectSql(const std::string& what, const std::string& condition,
                                   const std::string& order) const {
  std::string sql = "SELECT " + what + " FROM " + QuoteIdentifier(name_);
  if (!condition.empty()) sql += " WHERE " + condition;
  if (!order.empty()) sql += " ORDER BY " + order;
  return sql;
}

bool TStoreTable::Load(TCollectionEx& target, const std::string& condition,
                       const std::vector<TStoreValue>& values, const std::string& order) {
  // Without an order, rows come back by rowid. condition is SQL text whose ? placeholders take
  // values in order.
  TStoreStatement statement(db_, SelectSql(columns_, condition, order.empty() ? "rowid" : order));
  if (!statement.Bind(values)) return false;
  TCollectionLock lock(target);
  // Rows are appended to whatever target already holds; a step error ends the loop, but Load still
  // returns true.
  while (statement.NextRow()) {
    TCollectionItemEx* item = target.Add();
    int column = 0;
    for (const TFieldInfo& field : fields_) {
      if (IsStored(field)) SetFieldFromColumn(field, *item, statement, column++);
    }
  }
  return true;
}

std::int64_t TStoreTable::Count(const std::string& condition, const std::vector<TStoreValue>& values) {
  TStoreStatement statement(db_, SelectSql("COUNT(*)", condition, {}));
  // A bind or step failure returns 0, the same as an empty match.
  if (!statement.Bind(values) || !statement.NextRow()) return 0;
  return statement.ColumnInt(0);
}
