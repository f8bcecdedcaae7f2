/*
 * Wraps a SQLite connection, its prepared statements and savepoint-based transactions. A statement
 * keeps a reference to its database and is prepared at construction. A failed prepare leaves the
 * statement invalid, and every later Bind, NextRow or Run on it returns false. Errors are logged
 * rather than thrown, and callers read LastError for the text.
 */
#include "StoreDatabase.h"

#include <sqlite3.h>

#include "core/USysDebugLog.h"

TStoreDatabase::~TStoreDatabase() {
  if (db_) sqlite3_close_v2(db_);
}

bool TStoreDatabase::Open(const std::string& path, std::string& error) {
  // Reopening closes any earlier connection first, so a failed Open leaves the object closed.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 may return a handle even on failure; that handle carries the message and
    // must still be closed.
    error = db ? sqlite3_errmsg(db) : "out of memory";
    if (db) sqlite3_close_v2(db);
    return false;
  }
  db_ = db;
  // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // A dealer killed at any moment must keep every order it acknowledged: each commit reaches
  // the write-ahead log on disk before the answer is sent.
  if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=FULL")) {
    error = LastError();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

bool TStoreDatabase::Execute(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  WriteLog("Store error: " + std::string(message ? message : "unknown") + " in: " + sql);
  // sqlite3_free accepts null, so this also runs when no message was set.
  sqlite3_free(message);
  return false;
}

std::string TStoreDatabase::LastError() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

TStoreStatement::TStoreStatement(TStoreDatabase& db, const std::string& sql) : db_(db) {
  if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
    WriteLog("Store error: " + db.LastError() + " in: " + sql);
    stmt_ = nullptr;
  }
}

TStoreStatement::~TStoreStatement() { sqlite3_finalize(stmt_); }

bool TStoreStatement::Bind(int index, const TStoreValue& value) {
  if (!stmt_) return false;
  int rc = SQLITE_OK;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *integer);
  } else if (const auto* number = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *number);
  } else {
    const auto& text = std::get<std::string>(value);
    // Text is bound as a blob with SQLITE_TRANSIENT, so SQLite copies the bytes and stores them
    // unconverted; ColumnText reads them back the same way.
    rc = sqlite3_bind_blob64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT);
  }
  return rc == SQLITE_OK;
}

bool TStoreStatement::Bind(const std::vector<TStoreValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!Bind(static_cast<int>(i) + 1, values[i])) return false;
  }
  return true;
}

bool TStoreStatement::NextRow() {
  if (!stmt_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) WriteLog("Store error: " + db_.LastError());
  return false;
}

bool TStoreStatement::Run() {
  if (!stmt_) return false;
  const int rc = sqlite3_step(stmt_);
  // A returned row also counts as success, so Run can step a statement that yields one.
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  WriteLog("Store error: " + db_.LastError());
  return false;
}

std::int64_t TStoreStatement::ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

double TStoreStatement::ColumnFloat(int column) const { return sqlite3_column_double(stmt_, column); }

std::string TStoreStatement::ColumnText(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  // NULL and zero-length columns both read as an empty string.
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Savepoints nest, so an operation may run inside another one's transaction.
TStoreTransaction::TStoreTransaction(TStoreDatabase& db) : db_(db) { open_ = db_.Execute("SAVEPOINT op"); }

TStoreTransaction::~TStoreTransaction() {
  // Without a Commit, rolling back to the savepoint undoes its writes, and releasing it then
  // removes the savepoint itself.
  if (open_) db_.Execute("ROLLBACK TO op; RELEASE op");
}

bool TStoreTransaction::Commit() {
  if (!open_) return false;
  // Cleared before the release, so a failed release is not followed by a rollback in the
  // destructor.
  open_ = false;
  return db_.Execute("RELEASE op");
}

// Doubles every embedded quote: a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}
