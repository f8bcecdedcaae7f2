#pragma once
// A SQLite table that holds records of one class, one column per published field, built from
// the class's field table: nothing is written per record class.
#include <string>
#include <vector>

#include "StoreDatabase.h"
#include "core/UCollectionEx.h"

class TStoreTable {
 public:
  // keyFields name the primary key (field names of the table).
  TStoreTable(TStoreDatabase& db, std::string name, const TFieldTable& fields,
              std::vector<std::string> keyFields);

  const std::string& Name() const { return name_; }
  // Creates the table when it does not exist yet.
  bool Create();
  // Inserts the record, replacing the row with the same key.
  bool Save(const TPersistent& record);
  // Appends to the collection one item per row that meets the condition (a fixed SQL text
  // with "?" parameters; empty for all rows), in the given order (fixed SQL text or empty).
  bool Load(TCollectionEx& target, const std::string& condition = {},
            const std::vector<TStoreValue>& values = {}, const std::string& order = {});
  // Rows that meet the condition.
  std::int64_t Count(const std::string& condition = {}, const std::vector<TStoreValue>& values = {});

 private:
  std::string SelectSql(const std::string& what, const std::string& condition,
                        const std::string& order) const;

  TStoreDatabase& db_;
  std::string name_;
  const TFieldTable& fields_;
  std::vector<std::string> keyFields_;
  std::string columns_;  // the quoted column list, in field order
};
