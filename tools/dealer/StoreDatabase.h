#pragma once
// A SQLite database and its prepared statements. Every value reaches SQL as a bound parameter;
// the statement texts themselves are written by this program only.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value bound to a statement: integers, floats and 8-bit text (stored as bytes, unconverted).
using TStoreValue = std::variant<std::int64_t, double, std::string>;

class TStoreDatabase {
 public:
  TStoreDatabase() = default;
  ~TStoreDatabase();
  TStoreDatabase(const TStoreDatabase&) = delete;
  TStoreDatabase& operator=(const TStoreDatabase&) = delete;

  // Opens or creates the file; ":memory:" keeps everything in memory.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Handle() const { return db_; }
  // Runs a statement without parameters; false (logged) on failure.
  bool Execute(const std::string& sql);
  // The last error of the connection.
  std::string LastError() const;

 private:
  sqlite3* db_ = nullptr;
};

class TStoreStatement {
 public:
  TStoreStatement(TStoreDatabase& db, const std::string& sql);
  ~TStoreStatement();
  TStoreStatement(const TStoreStatement&) = delete;
  TStoreStatement& operator=(const TStoreStatement&) = delete;

  bool Valid() const { return stmt_ != nullptr; }
  // Binds values to the parameters 1..n in order.
  bool Bind(const std::vector<TStoreValue>& values);
  bool Bind(int index, const TStoreValue& value);
  // Steps once: true while a row is available. Errors end the rows and are logged.
  bool NextRow();
  // Runs a statement that returns no rows; false (logged) on failure.
  bool Run();

  std::int64_t ColumnInt(int column) const;
  double ColumnFloat(int column) const;
  std::string ColumnText(int column) const;

 private:
  TStoreDatabase& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Groups writes into one transaction (a savepoint, so they nest): committed by Commit(), rolled
// back when left without it.
class TStoreTransaction {
 public:
  explicit TStoreTransaction(TStoreDatabase& db);
  ~TStoreTransaction();
  TStoreTransaction(const TStoreTransaction&) = delete;
  TStoreTransaction& operator=(const TStoreTransaction&) = delete;
  bool Commit();

 private:
  TStoreDatabase& db_;
  bool open_ = false;
};

// A double-quoted SQL identifier.
std::string QuoteIdentifier(std::string_view name);
