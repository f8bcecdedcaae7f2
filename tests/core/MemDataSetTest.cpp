// The in-memory data set and the mapping of records onto it.
#include <gtest/gtest.h>

#include "RecordTestTypes.h"
#include "core/UMemDataSet.h"

using namespace recordtest;

namespace {

// Clears the column list, rebuilds it and opens the table. ParamId holds at most two characters.
void DefineColumns(TMemDataSet& table) {
  table.FieldDefs().Clear();
  table.FieldDefs().Add("ParamId", TFieldType::String, 2);
  table.FieldDefs().Add("State", TFieldType::Integer);
  table.FieldDefs().Add("Rate", TFieldType::Float);
  table.FieldDefs().Add("dtOpen", TFieldType::DateTime);
  table.FieldDefs().Add("Active", TFieldType::Boolean);
  table.CreateDataSet();
}

}  // namespace

TEST(MemDataSet, StatesAppendPostEditAndCancel) {
  TMemDataSet table;
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.State(), TDataSetState::Inactive);
  DefineColumns(table);
  // CreateDataSet leaves the table active, in browse state, at end of data, with every field null.
  EXPECT_EQ(table.State(), TDataSetState::Browse);
  EXPECT_TRUE(table.Eof());
  EXPECT_TRUE(table.FieldByName("State").IsNull());
  // Field writes are refused outside insert and edit states.
  EXPECT_THROW(table.FieldByName("State").SetAsInteger(1), EDatabaseError);  // browse state

  table.Append();
  EXPECT_EQ(table.State(), TDataSetState::Insert);
  table.FieldByName("paramid").SetAsString("ABCD");  // cut to the column's size
  table.FieldByName("STATE").SetAsFloat(2.5);        // ties to even
  table.FieldByName("Rate").SetAsInteger(3);
  // The fraction of a day gives the time of day: 0.25 × 24 h is 06:00:00, as the text form read
  // below shows.
  table.FieldByName("dtOpen").SetAsDateTime(45000.25);
  table.FieldByName("Active").SetAsBoolean(true);
  table.Post();
  EXPECT_EQ(table.State(), TDataSetState::Browse);
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.FieldByName("ParamId").AsString(), "AB");
  EXPECT_EQ(table.FieldByName("State").AsInteger(), 2);
  EXPECT_EQ(table.FieldByName("Rate").AsFloat(), 3.0);
  EXPECT_EQ(table.FieldByName("dtOpen").AsString(), "2023-03-15 06:00:00");
  EXPECT_TRUE(table.FieldByName("Active").AsBoolean());
  // An integer field's text form is its decimal digits.
  EXPECT_EQ(table.FieldByName("State").AsString(), "2");

  table.Edit();
  table.FieldByName("State").SetAsInteger(9);
  // Cancel drops the changes made since Edit and restores the posted value.
  table.Cancel();
  EXPECT_EQ(table.FieldByName("State").AsInteger(), 2);
  table.Edit();
  // Text written into an integer field is parsed. Text that does not parse, such as "x1" below,
  // throws.
  table.FieldByName("State").SetAsString("9");
  table.Post();
  EXPECT_EQ(table.FieldByName("State").AsInteger(), 9);

  // Moving or appending posts a pending row.
  table.Append();
  table.FieldByName("ParamId").SetAsString("Z");
  table.Append();
  EXPECT_EQ(table.RecordCount(), 2);
  // Cancel discards only the third row, which was never posted, and the two posted rows stay.
  table.Cancel();
  EXPECT_EQ(table.RecordCount(), 2);

  // An unknown name gives null from FindField but EDatabaseError from FieldByName.
  EXPECT_EQ(table.FindField("nothing"), nullptr);
  EXPECT_THROW(table.FieldByName("nothing"), EDatabaseError);
  table.Edit();
  EXPECT_THROW(table.FieldByName("State").SetAsString("x1"), EDatabaseError);
  // Marking a field read-only blocks writes to it even in edit state.
  table.FieldByName("State").ReadOnly = true;
  EXPECT_THROW(table.FieldByName("State").SetAsInteger(1), EDatabaseError);
  table.Close();
  EXPECT_FALSE(table.Active());
}

TEST(MemDataSet, NavigationInsertDeleteAndSort) {
  TMemDataSet table;
  DefineColumns(table);
  // Rows go in with states 3, 1 and 2, each with its state's digits as ParamId. Then one row goes
  // in with every field null.
  for (int state : {3, 1, 2}) {
    table.Append();
    table.FieldByName("State").SetAsInteger(state);
    table.FieldByName("ParamId").SetAsString(std::to_string(state));
    table.Post();
  }
  table.Append();  // a row without a state sorts first
  table.Post();

  // SortBy matches the column name regardless of case and sorts ascending by default. The
  // null-state row has an empty ParamId, hence the leading comma.
  table.SortBy("state");
  std::string order;
  for (table.First(); !table.Eof(); table.Next()) order += table.FieldByName("ParamId").AsString() + ",";
  EXPECT_EQ(order, ",1,2,3,");
  // A second argument of true sorts descending, so the first row holds state 3.
  table.SortBy("State", true);
  table.First();
  EXPECT_EQ(table.FieldByName("State").AsInteger(), 3);

  // Positions are zero-based. Insert puts the new row at position 1, before the state-2 row, which
  // Next then reaches.
  table.MoveTo(1);
  table.Insert();
  table.FieldByName("ParamId").SetAsString("I");
  table.Post();
  EXPECT_EQ(table.RecNo(), 1);
  table.Next();
  EXPECT_EQ(table.FieldByName("State").AsInteger(), 2);
  // Delete removes the current row and leaves the cursor on the row after it, the one with state
  // 1.
  table.Delete();
  EXPECT_EQ(table.RecordCount(), 4);
  EXPECT_EQ(table.FieldByName("State").AsInteger(), 1);
  table.Last();
  EXPECT_TRUE(table.Eof());
  EXPECT_TRUE(table.FieldByName("State").IsNull());
}

// Item fields map onto columns by name regardless of case. A column with no matching field stays
// null.
TEST(MemDataSet, RecordsMapOntoColumnsByName) {
  TMemDataSet table;
  table.FieldDefs().Add("PARAMID", TFieldType::String, 20);
  table.FieldDefs().Add("paramvalue", TFieldType::String, 20);
  table.FieldDefs().Add("State", TFieldType::Integer);
  table.FieldDefs().Add("Extra", TFieldType::Float);
  table.CreateDataSet();
  // A read-only column is passed over by the mapping instead of failing the save.
  table.FieldByName("paramvalue").ReadOnly = true;

  TParams params;
  for (int i = 1; i <= 2; ++i) {
    TParamItem* item = params.Add();
    item->ParamId = "P" + std::to_string(i);
    item->ParamValue = "v";
    item->State = i;
  }
  // Not in insert or edit state, or no table: refused.
  EXPECT_FALSE(params.Items(0)->WriteToDataSet(&table));
  EXPECT_FALSE(params.Items(0)->WriteToDataSet(nullptr));
  // SaveToDataSet adds one row per item by itself, so the table can start in browse state, unlike
  // with a single item's WriteToDataSet.
  ASSERT_TRUE(params.SaveToDataSet(&table));
  ASSERT_EQ(table.RecordCount(), 2);
  table.First();
  EXPECT_EQ(table.FieldByName("ParamId").AsString(), "P1");
  EXPECT_TRUE(table.FieldByName("ParamValue").IsNull());  // read-only column skipped
  EXPECT_TRUE(table.FieldByName("Extra").IsNull());
  table.Next();
  EXPECT_EQ(table.FieldByName("State").AsInteger(), 2);

  TMemDataSet closed;
  // A table that was never opened with CreateDataSet is refused.
  EXPECT_FALSE(params.SaveToDataSet(&closed));
}

TEST(MemDataSet, EveryFieldKindMapsToItsColumnType) {
  TMemDataSet table;
  table.FieldDefs().Add("I64", TFieldType::Integer);
  table.FieldDefs().Add("Flag", TFieldType::Boolean);
  table.FieldDefs().Add("Side", TFieldType::Integer);
  table.FieldDefs().Add("Money", TFieldType::Float);
  table.FieldDefs().Add("When", TFieldType::DateTime);
  table.FieldDefs().Add("Wide", TFieldType::String, 10);
  table.FieldDefs().Add("Letter", TFieldType::String, 10);
  table.CreateDataSet();
  TAllKindsItem item;
  // 1 << 40 needs more than 32 bits, so this checks that the integer column keeps 64 bits.
  item.I64 = 1LL << 40;
  item.Flag = true;
  item.Side = TSide::Both;
  item.Money = 2.5;
  item.When = 3.0;
  item.Wide = u"\u4e2d";
  // A single item needs the table already in insert state, and the caller posts the row.
  table.Append();
  ASSERT_TRUE(item.WriteToDataSet(&table));
  table.Post();
  EXPECT_EQ(table.FieldByName("I64").AsInteger(), 1LL << 40);
  EXPECT_TRUE(table.FieldByName("Flag").AsBoolean());
  EXPECT_EQ(table.FieldByName("Side").AsInteger(), 1);  // enumerations go in as Booleans
  EXPECT_EQ(table.FieldByName("Money").AsFloat(), 2.5);
  EXPECT_EQ(table.FieldByName("When").AsDateTime(), 3.0);
  // The wide string is turned into narrow bytes on its way into the column, and the test expects
  // this two-byte sequence.
  EXPECT_EQ(table.FieldByName("Wide").AsString(), "\xd6\xd0");
  // A character field is never written to its column.
  EXPECT_TRUE(table.FieldByName("Letter").IsNull());
}
