#pragma once
// A small in-memory table with typed, named columns: what the statements fill from record
// collections and the report reads. Column names match without regard to ASCII case.
//
//   TMemDataSet table;
//   table.FieldDefs().Add("BillId", TFieldType::String, 20);
//   table.FieldDefs().Add("Qty", TFieldType::Integer);
//   table.CreateDataSet();                 // active, browse state
//   table.Append();                        // insert state, a blank row
//   table.FieldByName("qty").SetAsInteger(3);
//   table.Post();                          // browse state, the row stored
//   table.SortBy("Qty");
//   for (table.First(); !table.Eof(); table.Next()) ... table.FieldByName("BillId").AsString();
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/UDateTime.h"

enum class TFieldType { Integer, Float, String, DateTime, Boolean };
enum class TDataSetState { Inactive, Browse, Insert, Edit };

// Misuse of a data set: unknown column, writing outside insert or edit state, and the like.
class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::String;
  int Size = 0;  // string columns: the most bytes kept
};

class TFieldDefs {
 public:
  void Clear() { defs_.clear(); }
  void Add(const std::string& name, TFieldType dataType, int size = 0) { defs_.push_back({name, dataType, size}); }
  int Count() const { return static_cast<int>(defs_.size()); }
  const TFieldDef& operator[](int index) const { return defs_.at(static_cast<std::size_t>(index)); }
  auto begin() const { return defs_.begin(); }
  auto end() const { return defs_.end(); }

 private:
  std::vector<TFieldDef> defs_;
};

// A value of a row: null, integer, float (also date-times), text or Boolean.
using TFieldValue = std::variant<std::monostate, std::int64_t, double, std::string, bool>;

class TMemDataSet;

// One column, reading and writing the current row. Setters convert to the column's type
// (integers from floats round half to even; strings are cut to the column's size).
class TField {
 public:
  const std::string& FieldName() const { return def_.Name; }
  TFieldType DataType() const { return def_.DataType; }
  int Size() const { return def_.Size; }
  bool ReadOnly = false;

  bool IsNull() const;
  std::int64_t AsInteger() const;
  double AsFloat() const;
  std::string AsString() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const { return AsFloat(); }
  const TFieldValue& Value() const;

  void SetAsInteger(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsString(std::string_view value);
  void SetAsBoolean(bool value);
  void SetAsDateTime(TDateTime value) { SetAsFloat(value); }
  void Clear();

 private:
  friend class TMemDataSet;
  TField(TMemDataSet& owner, TFieldDef def, int index) : owner_(owner), def_(std::move(def)), index_(index) {}
  void Store(TFieldValue value);

  TMemDataSet& owner_;
  TFieldDef def_;
  int index_;
};

class TMemDataSet {
 public:
  TMemDataSet() = default;
  TMemDataSet(const TMemDataSet&) = delete;
  TMemDataSet& operator=(const TMemDataSet&) = delete;
  ~TMemDataSet();

  TFieldDefs& FieldDefs() { return fieldDefs_; }
  // Builds the columns from FieldDefs, drops all rows and opens the table.
  void CreateDataSet();
  void Close();
  bool Active() const { return state_ != TDataSetState::Inactive; }
  TDataSetState State() const { return state_; }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const { return *fields_.at(static_cast<std::size_t>(index)); }
  // The column of that name (any case), or null.
  TField* FindField(std::string_view name) const;
  // As FindField; raises EDatabaseError "Field '<name>' not found".
  TField& FieldByName(std::string_view name) const;

  int RecordCount() const { return static_cast<int>(rows_.size()); }
  // The current row, 0-based; -1 when the table is empty.
  int RecNo() const { return current_; }
  void First();
  void Last();
  void Next();
  void Prior();
  void MoveTo(int row);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }

  // A blank row at the end (Append) or before the current row (Insert), in insert state.
  void Append();
  void Insert();
  // The current row in edit state.
  void Edit();
  // Stores the row being inserted or edited and returns to browse state.
  void Post();
  // Drops the changes of insert or edit state.
  void Cancel();
  void Delete();

  // Orders the rows by a column, ascending (stable; nulls first).
  void SortBy(std::string_view fieldName, bool descending = false);

 private:
  friend class TField;
  using TRow = std::vector<TFieldValue>;

  void CheckActive() const;
  // Posts pending changes before a move, as a table does.
  void CheckBrowseMode();
  const TRow& CurrentValues() const;
  TRow& EditValues();

  TFieldDefs fieldDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<TRow> rows_;
  TRow buffer_;  // the row being inserted or edited
  TRow nullRow_;  // what an empty table reads
  int insertAt_ = 0;
  int current_ = -1;
  bool eof_ = true;
  bool bof_ = true;
  TDataSetState state_ = TDataSetState::Inactive;
};
