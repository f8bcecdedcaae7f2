// Record collections: buffers, files, streams, copying and the lock.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <thread>

#include "RecordTestTypes.h"
#include "TestSupport.h"
#include "core/USerializer.h"
#include "core/USysDebugLog.h"

using namespace recordtest;
using testsupport::FromHex;
using testsupport::ReadFileBytes;
using testsupport::ToHex;
using testsupport::WriteFileBytes;

namespace {

// Appends an item to the list with its three fields set.
void AddParam(TParams& params, const std::string& id, const std::string& value, int state) {
  TParamItem* item = params.Add();
  item->ParamId = id;
  item->ParamValue = value;
  item->State = state;
}

// Joins every item's ParamId in collection order, so one string shows both the contents and the
// order.
std::string Ids(const TParams& params) {
  std::string ids;
  for (const TParamItem& item : params) ids += item.ParamId;
  return ids;
}

// Serializes the collection into a scratch buffer and trims it to the length WriteToBuf reports. A
// failed write is flagged, but the bytes already written are still returned.
std::string Encode(TParams& params) {
  std::string buffer(8187, '\0');
  std::size_t length = 0;
  EXPECT_TRUE(params.WriteToBuf(buffer.data(), buffer.size(), length));
  buffer.resize(length);
  return buffer;
}

class RecordCollection : public ::testing::Test {
 protected:
  // Each test logs into its own folder and starts with items A, B and C, whose values are 1, 2 and
  // 0 bytes long.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetLogFileName(Path("test.log"));
    AddParam(abc_, "A", "1", 1);
    AddParam(abc_, "B", "22", 2);
    AddParam(abc_, "C", "", 3);
  }
  // Clearing the log name keeps later tests from logging into this folder once it is gone.
  void TearDown() override { SetLogFileName(""); }
  std::string Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

  QTemporaryDir dir_;
  TParams abc_;
};

}  // namespace

TEST_F(RecordCollection, BufferIsTheConcatenationOfItemRecords) {
  // Each record holds ParamId, ParamValue and State, in that order. Each string is a 4-byte length
  // and its bytes, and State takes 4 bytes, so A takes 14 bytes, B takes 15 and C takes 13.
  const std::string bytes = Encode(abc_);
  EXPECT_EQ(ToHex(bytes), ToHex(FromHex("01 00 00 00 41 01 00 00 00 31 01 00 00 00"
                                        "01 00 00 00 42 02 00 00 00 32 32 02 00 00 00"
                                        "01 00 00 00 43 00 00 00 00 03 00 00 00")));
  TParams back;
  AddParam(back, "Z", "", 0);
  // With both flags false, the records are appended after the existing Z item, in buffer order.
  ASSERT_TRUE(back.ReadFromBuf(bytes.data(), bytes.size(), false, false));
  EXPECT_EQ(Ids(back), "ZABC");
  // The first flag clears existing items first, and the second reverses the order of the records
  // read.
  ASSERT_TRUE(back.ReadFromBuf(bytes.data(), bytes.size(), true, true));
  EXPECT_EQ(Ids(back), "CBA");
  EXPECT_EQ(back.Items(1)->ParamValue, "22");
  // Items read from a buffer belong to the collection and know their position in it.
  EXPECT_EQ(back.Items(0)->Collection(), &back);
  EXPECT_EQ(back.Items(2)->Index(), 2);
}

TEST_F(RecordCollection, ReadFromBufEdges) {
  TParams params;
  AddParam(params, "Z", "", 0);
  // An empty buffer succeeds and adds nothing. With the first flag set, it still empties the list.
  EXPECT_TRUE(params.ReadFromBuf(nullptr, 0, false, false));
  EXPECT_EQ(params.Count(), 1);
  EXPECT_TRUE(params.ReadFromBuf(nullptr, 0, true, false));
  EXPECT_EQ(params.Count(), 0);

  // The second item claims a string longer than the bytes: false, and the partly read item stays.
  std::string bytes = Encode(abc_).substr(0, 14) + FromHex("01 00 00 00 42 63 00 00 00 32");
  // Reading stops with false at the failing record, but B stays in the list, holding only the
  // fields read before the failure.
  EXPECT_FALSE(params.ReadFromBuf(bytes.data(), bytes.size(), true, false));
  ASSERT_EQ(params.Count(), 2);
  EXPECT_EQ(params.Items(0)->ParamId, "A");
  EXPECT_EQ(params.Items(1)->ParamId, "B");
  EXPECT_EQ(params.Items(1)->ParamValue, "");
}

// Items of a type with no fields read zero bytes each. Loading stops with false after the first
// such item, both from a buffer and from a stream, instead of adding items without end.
TEST_F(RecordCollection, ItemsWithoutFieldsCannotLoopForever) {
  TCollectionEx bare;
  EXPECT_FALSE(bare.ReadFromBuf("abc", 3, false, false));
  EXPECT_EQ(bare.Count(), 1);
  TMemoryStream stream(std::string("abc"));
  EXPECT_FALSE(bare.LoadItemsFromStream(stream));
  EXPECT_EQ(bare.Count(), 1);
}

TEST_F(RecordCollection, WriteToBufLimits) {
  // A record that ends exactly at the buffer's end fits; one byte less logs and stops.
  const std::string all = Encode(abc_);
  std::string buffer(all.size(), '\0');
  std::size_t length = 0;
  EXPECT_TRUE(abc_.WriteToBuf(buffer.data(), buffer.size(), length));
  EXPECT_EQ(length, all.size());

  // 41 bytes is one less than the 42 bytes that all three records need.
  buffer.assign(all.size() - 1, '\0');
  length = 0;
  EXPECT_FALSE(abc_.WriteToBuf(buffer.data(), buffer.size(), length));
  EXPECT_EQ(length, 29u);  // A and B fitted
  EXPECT_EQ(buffer.substr(0, 29), all.substr(0, 29));
  // None of C's record is written: the tail keeps its zeros.
  EXPECT_EQ(buffer.substr(29), std::string(buffer.size() - 29, '\0'));
  // The log line names the collection's class, the item count and the buffer size.
  EXPECT_NE(ReadFileBytes(Path("test.log")).find("recordtest::TParams  WriteToBuf  Not enough buf  Count: 3  maxlen: 41)"),
            std::string::npos);

  TParams many;
  // A default item takes 12 bytes: two empty strings of 4 length bytes each, plus 4 bytes of
  // State. kMaxBufferItems items therefore fill this buffer exactly.
  for (int i = 0; i < kMaxBufferItems; ++i) many.Add();
  std::string large(kMaxBufferItems * 12, 'x');
  EXPECT_TRUE(many.WriteToBuf(large.data(), large.size(), length));
  EXPECT_EQ(length, large.size());
  // One item over kMaxBufferItems is refused before anything is written, so both length and the
  // buffer stay as they were.
  many.Add();
  std::string untouched(16, 'x');
  length = 7;
  EXPECT_FALSE(many.WriteToBuf(untouched.data(), untouched.size(), length));
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(untouched, std::string(16, 'x'));
}

TEST_F(RecordCollection, FilesAndStreams) {
  TParams missing;
  missing.FileName = Path("none.dat");
  // A missing file loads nothing and raises no error.
  missing.LoadFromFile();
  EXPECT_EQ(missing.Count(), 0);

  abc_.FileName = Path("params.dat");
  // The saved file holds exactly the buffer encoding.
  ASSERT_TRUE(abc_.SaveToFile());
  EXPECT_EQ(ReadFileBytes(abc_.FileName), Encode(abc_));

  TParams loaded;
  AddParam(loaded, "Z", "", 0);
  loaded.FileName = abc_.FileName;
  // LoadFromFile appends after existing items, like ReadFromBuf with both flags false.
  loaded.LoadFromFile();
  EXPECT_EQ(Ids(loaded), "ZABC");

  TSerializerCollection serializer;
  // The serializer answers a missing file with false.
  EXPECT_FALSE(serializer.LoadCollectionFromFile(loaded, Path("none.dat")));

  // A truncated last record is dropped and reported.
  WriteFileBytes(Path("cut.dat"), Encode(abc_).substr(0, 33));
  TParams cut;
  // The 33 bytes are A and B (29 bytes) plus only the 4-byte length of C's id. The load still
  // returns true and keeps the two whole records.
  EXPECT_TRUE(serializer.LoadCollectionFromFile(cut, Path("cut.dat")));
  EXPECT_EQ(Ids(cut), "AB");
  TMemoryStream stream(Encode(abc_).substr(0, 33));
  // Although the stream is moved to position 10, the items come out as A and B, so the load starts
  // from the stream's beginning. Unlike the file loader, it returns false for the cut record.
  stream.Seek(10);
  TParams fromStream;
  EXPECT_FALSE(fromStream.LoadItemsFromStream(stream));
  EXPECT_EQ(Ids(fromStream), "AB");

  TMemoryStream out;
  out.Write(std::string("<"));
  // WriteToStream appends one item's record after whatever the stream already holds.
  ASSERT_TRUE(abc_.Items(0)->WriteToStream(out));
  EXPECT_EQ(out.Bytes(), "<" + Encode(abc_).substr(0, 14));
}

TEST_F(RecordCollection, AssignAndCopyFromWorkByFieldName) {
  TParams copy;
  AddParam(copy, "Z", "", 0);
  // Assign replaces existing items with new copies, so Z is gone and no item pointer is shared
  // with the source.
  copy.Assign(abc_);
  EXPECT_EQ(Ids(copy), "ABC");
  EXPECT_EQ(copy.Items(1)->ParamValue, "22");
  EXPECT_NE(copy.Items(1), abc_.Items(1));

  TParamItem target;
  target.ParamValue = "keep";
  // The name list holds fields to skip, matched regardless of case, and every other field is
  // copied.
  target.CopyFrom(abc_.Items(1), {"PARAMVALUE"});
  EXPECT_EQ(target.ParamId, "B");
  EXPECT_EQ(target.ParamValue, "keep");
  EXPECT_EQ(target.State, 2);
  // Copying from null changes nothing.
  target.CopyFrom(nullptr);
  EXPECT_EQ(target.ParamId, "B");

  // Across classes: shared names copy by kind; a missing name raises.
  TAllKindsItem wide;
  TParamItem narrow;
  narrow.ParamId = "x";
  // AssignTo copies each source field by name and throws when the target lacks one, whichever
  // object has the extra fields.
  EXPECT_THROW(narrow.AssignTo(wide), EPropertyError);
  try {
    // The error names the first missing field in visiting order, which is CompValue.
    wide.AssignTo(narrow);
    FAIL();
  } catch (const EPropertyError& error) {
    EXPECT_STREQ(error.what(), "Property CompValue does not exist");
  }
}

TEST_F(RecordCollection, CopyingConvertsBetweenTextKinds) {
  TAllKindsItem source;
  source.Wide = u"\u4e2d\u6587";
  source.Text = "abc";
  source.I64 = 1LL << 40;
  source.Flag = true;
  source.Money = 12.5;
  source.Letter = 'z';
  TAllKindsItem target;
  target.CopyFrom(&source);
  EXPECT_EQ(target.Wide, source.Wide);
  EXPECT_EQ(target.I64, 1LL << 40);
  EXPECT_TRUE(target.Flag);
  EXPECT_EQ(target.Money, 12.5);
  EXPECT_EQ(target.Letter, 'x');  // characters are not copied
}

TEST_F(RecordCollection, LockIsReentrantAndExcludesOtherThreads) {
  abc_.Lock();
  // The lock is re-entrant: a second Lock from the same thread does not block, and each Lock needs
  // its own Unlock.
  abc_.Lock();
  bool entered = false;
  // The other thread takes the lock through a scoped TCollectionLock and has to wait until both
  // Locks are released.
  std::thread other([&] {
    TCollectionLock lock(abc_);
    entered = true;
  });
  // The 20 ms pause gives the thread time to try. entered stays false because the thread is
  // blocked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);
  abc_.Unlock();
  abc_.Unlock();
  other.join();
  EXPECT_TRUE(entered);
}

TEST_F(RecordCollection, ItemsOutOfRangeIsNullAndChangesOutOfRangeRaise) {
  // Items answers any index outside 0 to Count-1 with null, while Delete and Insert throw
  // std::out_of_range.
  EXPECT_EQ(abc_.Items(3), nullptr);
  EXPECT_EQ(abc_.Items(-1), nullptr);
  EXPECT_THROW(abc_.Delete(-1), std::out_of_range);
  EXPECT_THROW(abc_.Insert(4), std::out_of_range);
  abc_.Delete(1);
  EXPECT_EQ(Ids(abc_), "AC");
  // Extract removes the item without destroying it and hands it back detached from the collection.
  auto taken = abc_.Extract(0);
  EXPECT_EQ(taken->ParamId, "A");
  EXPECT_EQ(taken->Collection(), nullptr);
  EXPECT_EQ(Ids(abc_), "C");
}

TEST_F(RecordCollection, IterationSurvivesAListChangedInsideTheLoop) {
  // What a push does during a nested wait in the loop body.
  struct Case {
    const char* name;
    std::function<void(TParams&)> change;
    std::string visited;
  };
  const Case cases[] = {
      {"cleared", [](TParams& p) { p.Clear(); }, "A"},
      {"shrunk", [](TParams& p) { p.Delete(2); }, "AB"},
      {"grown", [](TParams& p) { AddParam(p, "D", "", 0); }, "ABCD"},
  };
  for (const Case& c : cases) {
    TParams params;
    params.Assign(abc_);
    std::string visited;
    bool changed = false;
    // A cleared list ends the loop, a shrunk list stops at its new end, and a grown list also
    // visits the new item.
    for (const TParamItem& item : params) {
      visited += item.ParamId;
      if (!changed) c.change(params);
      changed = true;
    }
    EXPECT_EQ(visited, c.visited) << c.name;
  }
}

TEST_F(RecordCollection, KeyedReplacementKeepsSurvivingItemsAndExpiresTheOthers) {
  // Items are matched by their ParamId.
  const auto byId = [](const TCollectionItemEx& item) { return static_cast<const TParamItem&>(item).ParamId; };
  TItemHandle<TParamItem> a(abc_.Items(0));
  TItemHandle<TParamItem> b(abc_.Items(1));
  TParamItem* const oldA = abc_.Items(0);
  TParams incoming;
  AddParam(incoming, "C", "new C", 7);
  AddParam(incoming, "D", "", 0);
  AddParam(incoming, "A", "new A", 5);
  // The result takes incoming's items in incoming's order. An old item whose key comes back stays
  // as the same object with the new values, and the other old items are removed.
  abc_.ReplaceKeepingItems(incoming, byId);
  EXPECT_EQ(Ids(abc_), "CDA");
  EXPECT_EQ(incoming.Count(), 0);
  // A's handle still points at the old object, which now holds the new values.
  ASSERT_TRUE(a);
  EXPECT_EQ(a.Get(), oldA);
  EXPECT_EQ(a.Get()->ParamValue, "new A");
  EXPECT_EQ(a.Get()->State, 5);
  EXPECT_EQ(a.Get()->Collection(), &abc_);
  EXPECT_EQ(abc_.Items(1)->Collection(), &abc_);
  // B had no match, so its handle reads false and Get returns null, like a default handle.
  EXPECT_FALSE(b);
  EXPECT_EQ(b.Get(), nullptr);
  EXPECT_FALSE(TItemHandle<TParamItem>());
  // A free-standing copy is another item: its handle does not follow the original.
  TParamItem copy = *a.Get();
  TItemHandle<TParamItem> ofCopy(&copy);
  // Clearing the collection expires handles to its items but not a handle to a free-standing copy.
  abc_.Clear();
  EXPECT_FALSE(a);
  EXPECT_TRUE(ofCopy);
}
