#pragma once
// Record items and owning record collections: the base of every record class.
//
// Declaring a record class (header):
//
//   class TSYSParamItem : public TCollectionDBItem {
//    public:
//     std::string ParamId;
//     std::string ParamValue;
//     std::int32_t State = 0;
//     TDateTime dtUpdate = 0;
//
//     static const TFieldTable& ClassFields();
//     const TFieldTable* FieldTable() const override { return &ClassFields(); }
//   };
//
// and its table (source), listed in any order: the visiting order is computed once.
//
//   const TFieldTable& TSYSParamItem::ClassFields() {
//     static const TFieldTable table{
//         Field<&TSYSParamItem::ParamId>("ParamId"),
//         Field<&TSYSParamItem::ParamValue>("ParamValue"),
//         Field<&TSYSParamItem::State>("State"),
//         DateTimeField<&TSYSParamItem::dtUpdate>("dtUpdate"),
//     };
//     return table;
//   }
//
// A derived record class extends its ancestor's table:
//   static const TFieldTable table{TBaseItem::ClassFields(), {Field<&TDerived::Extra>("Extra")}};
// Field kinds and the explicit forms (DateTimeField, FloatField, EnumField, Property) are
// described in core/UFieldTable.h.
//
// A typed collection adds its lookups and hooks on top of TCollectionOf:
//
//   class TSYSParams : public TCollectionOf<TSYSParamItem, TCollectionDBEx> {
//    public:
//     TSYSParamItem* FindParam(std::string_view id) const;   // take TCollectionLock inside
//     void TickUpdate(const TQuoteRecord& quote) override;
//   };
//
// Items(i), Add(), Insert(i) and range-for then yield TSYSParamItem.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "core/UDateTime.h"
#include "core/UFieldTable.h"
#include "core/UMemoryStream.h"
#include "core/UTextHelpers.h"

class TCollectionEx;
class TMemDataSet;
// The 45-byte quote record; defined by the model layer.
struct TQuoteRecord;

// At most this many items travel in one buffer.
constexpr int kMaxBufferItems = 10000;

class TCollectionItemEx : public TPersistent {
 public:
  TCollectionItemEx() = default;
  // Copies are free-standing: they belong to no collection.
  TCollectionItemEx(const TCollectionItemEx& other) : TPersistent(other) {}
  TCollectionItemEx& operator=(const TCollectionItemEx& other) {
    TPersistent::operator=(other);
    return *this;
  }

  // The owning collection, or null for a free-standing item.
  TCollectionEx* Collection() const { return collection_; }
  // Expires when the item is destroyed; what TItemHandle watches. Made on first use.
  std::weak_ptr<void> LifeToken() const;
  // The position in the owning collection, or -1.
  int Index() const;

  // Copies every field into the field of the same name of the destination; raises
  // EPropertyError "Property %s does not exist" when the destination lacks one.
  void AssignTo(TPersistent& destination) const override;
  // Copies every field of the source's table except the excluded names (any case).
  virtual void CopyFrom(const TPersistent* source, const TStringList& excludedNames = {});
  // Reads this item's record; false for a length of 0 or malformed bytes.
  virtual bool ReadObjectFromBuf(const void* buffer, std::size_t length, std::size_t& consumed);
  // Writes this item's record when it fits in maxLength bytes.
  virtual bool WriteObjectToBuf(void* buffer, std::size_t maxLength, std::size_t& length) const;
  // Writes this item's record at the stream's position.
  virtual bool WriteToStream(TMemoryStream& stream) const;

 private:
  friend class TCollectionEx;
  TCollectionEx* collection_ = nullptr;
  // Not copied with the fields: a copy is another item.
  mutable std::shared_ptr<char> lifeToken_;
};

// One item's record as it is streamed (a request or push body, a file entry).
std::string RecordBytes(const TCollectionItemEx& item);

// A record kept by a window across a wait. Any nested wait (a request, a message box, a
// modal dialog) may run a push that frees records; a raw item pointer must not outlive the
// code path that found it. Keep a handle instead: Get() is null once the item is gone.
// Pushes update the records whose key survives in place, so their handles stay valid.
template <class Item>
class TItemHandle {
 public:
  TItemHandle() = default;
  explicit TItemHandle(Item* item) : item_(item), token_(item ? item->LifeToken() : std::weak_ptr<void>()) {}

  Item* Get() const { return token_.expired() ? nullptr : item_; }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  Item* item_ = nullptr;
  std::weak_ptr<void> token_;
};

// Fields mapped into the current row of a data set in insert or edit state.
class TCollectionDBItem : public TCollectionItemEx {
 public:
  bool WriteToDataSet(TMemDataSet* dataSet) const;
};

// An ordered collection that owns its items, with a re-entrant lock.
class TCollectionEx : public TPersistent {
 public:
  TCollectionEx() = default;
  TCollectionEx(const TCollectionEx&) = delete;
  TCollectionEx& operator=(const TCollectionEx&) = delete;
  ~TCollectionEx() override;

  // Used by the file operations; empty at creation.
  std::string FileName;
  // Set on collections that receive the restricted kind of quote update.
  bool TickFlag = false;

  int Count() const { return static_cast<int>(items_.size()); }
  // Changes whenever an item is added, inserted, deleted, extracted or cleared, so that
  // structures built over the items know when to rebuild.
  std::uint64_t Generation() const { return generation_; }
  // The item at index; null outside 0..Count()-1 (a push may shrink the list during any
  // nested wait, and no exception may leave a Qt slot). Inline: the quote path visits every
  // bill on every quote.
  TCollectionItemEx* Items(int index) const {
    return static_cast<unsigned>(index) < items_.size() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
  }
  // A new item of the collection's item class, appended or placed at index.
  TCollectionItemEx* Add();
  TCollectionItemEx* Insert(int index);
  void Delete(int index);
  void Clear();
  // Takes the item at index out of the collection; the caller owns it.
  std::unique_ptr<TCollectionItemEx> Extract(int index);
  // Clears, then adds an item per source item and assigns it.
  void Assign(const TPersistent& source) override;
  // Takes over the incoming list's items in its order, keeping the item object of every key
  // that was already here (its fields assigned from the incoming one), so handles to it stay
  // valid; items whose key is gone are freed. The incoming list is left empty.
  using TItemKey = std::function<std::string(const TCollectionItemEx& item)>;
  void ReplaceKeepingItems(TCollectionEx& incoming, const TItemKey& keyOf);

  virtual void Lock();
  virtual void Unlock();
  // Appends the items of the file named FileName when it exists.
  virtual void LoadFromFile();
  virtual bool LoadItemsFromStream(TMemoryStream& stream);
  virtual bool SaveToFile();
  // Reads items until length bytes are used; see the source for the failure rules.
  virtual bool ReadFromBuf(const void* buffer, std::size_t length, bool clearFirst, bool insertAtFront);
  // Writes all items when they fit; false (with the items that fit counted) otherwise.
  virtual bool WriteToBuf(void* buffer, std::size_t maxLength, std::size_t& length);
  // One quote of the feed; nothing here.
  virtual void TickUpdate(const TQuoteRecord& quote);

 protected:
  // An item of the collection's item class.
  virtual std::unique_ptr<TCollectionItemEx> CreateItem() const;

 private:
  TCollectionItemEx* Place(int index, std::unique_ptr<TCollectionItemEx> item);

  std::vector<std::unique_ptr<TCollectionItemEx>> items_;
  std::uint64_t generation_ = 0;
  std::recursive_mutex lock_;
};

// A collection whose rows can be copied into a data set.
class TCollectionDBEx : public TCollectionEx {
 public:
  // Appends and posts a row per item; false when an item could not be written.
  virtual bool SaveToDataSet(TMemDataSet* dataSet);

 protected:
  std::unique_ptr<TCollectionItemEx> CreateItem() const override;
};

// Holds a collection's lock for a scope.
class TCollectionLock {
 public:
  explicit TCollectionLock(TCollectionEx& collection) : collection_(collection) { collection_.Lock(); }
  ~TCollectionLock() { collection_.Unlock(); }
  TCollectionLock(const TCollectionLock&) = delete;
  TCollectionLock& operator=(const TCollectionLock&) = delete;

 private:
  TCollectionEx& collection_;
};

// A collection of items of class Item on top of Base (TCollectionEx or TCollectionDBEx).
template <class Item, class Base = TCollectionEx>
class TCollectionOf : public Base {
  static_assert(std::is_base_of_v<TCollectionItemEx, Item>);
  static_assert(std::is_base_of_v<TCollectionEx, Base>);

 public:
  using ItemType = Item;

  Item* Items(int index) const { return static_cast<Item*>(Base::Items(index)); }
  Item* Add() { return static_cast<Item*>(Base::Add()); }
  Item* Insert(int index) { return static_cast<Item*>(Base::Insert(index)); }
  std::unique_ptr<Item> Extract(int index) {
    return std::unique_ptr<Item>(static_cast<Item*>(Base::Extract(index).release()));
  }

  // Walks by position and checks the live count at every step: a list that shrinks while the
  // loop body waits ends the loop early instead of reading past its end. An item the body
  // keeps across a wait goes through TItemHandle.
  class iterator {
   public:
    iterator(const TCollectionOf* owner, int index) : owner_(owner), index_(index) {}
    Item& operator*() const { return *owner_->Items(index_); }
    Item* operator->() const { return owner_->Items(index_); }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const iterator& other) const {
      return AtEnd() || other.AtEnd() ? AtEnd() == other.AtEnd() : index_ == other.index_;
    }

   private:
    bool AtEnd() const { return index_ < 0 || index_ >= owner_->Count(); }

    const TCollectionOf* owner_;
    int index_;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, -1); }

 protected:
  std::unique_ptr<TCollectionItemEx> CreateItem() const override { return std::make_unique<Item>(); }
};
