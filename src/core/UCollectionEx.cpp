/*
 * Implements record items and the collections that own them. Items copy fields by name through
 * each class's field table, serialize through TSerializerObj and fill data-set rows. Collections
 * keep items in a vector, bump a generation counter on every structural change and guard bulk work
 * with a recursive lock. ReplaceKeepingItems merges a fresh list so existing item objects, and the
 * handles watching their life tokens, survive. The buffer methods walk the items in order, one
 * record per item.
 */
#include "core/UCollectionEx.h"

#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include "core/UMemDataSet.h"
#include "core/USerializer.h"
#include "core/USysDebugLog.h"

namespace {

// Copies one field by kind; the destination field is looked up by name.
void CopyField(const TFieldInfo& from, const TPersistent& source, TPersistent& destination) {
  // Fields of kind Other are never copied. A missing destination name raises even when the kinds
  // would not match; a name whose kind family differs is skipped silently.
  if (from.Kind == TFieldKind::Other) return;
  const TFieldTable* table = destination.FieldTable();
  const TFieldInfo* to = table ? table->Find(from.Name) : nullptr;
  if (!to) throw EPropertyError("Property " + std::string(from.Name) + " does not exist");
  if (from.IsOrdinal() && to->IsOrdinal()) {
    to->SetOrd(destination, from.GetOrd(source));
  } else if (from.IsFloat() && to->IsFloat()) {
    to->SetFloat(destination, from.GetFloat(source));
  } else if (from.IsText() && to->IsText()) {
    SetFieldText(*to, destination, GetFieldText(from, source));
  }
}

bool IsExcluded(std::string_view name, const TStringList& excludedNames) {
  for (const std::string& excluded : excludedNames) {
    // Compared with SameText, so "ParamId" also excludes "paramid".
    if (SameText(excluded, name)) return true;
  }
  return false;
}

bool WriteFieldsToDataSet(const TPersistent& item, TMemDataSet* dataSet) {
  // Only a row in insert or edit state takes values: no data set, an inactive one or Browse state
  // gives false. An item without a table gives true with nothing written.
  if (!dataSet || !dataSet->Active() || dataSet->State() == TDataSetState::Browse) return false;
  const TFieldTable* table = item.FieldTable();
  if (!table) return true;
  for (const TFieldInfo& field : *table) {
    TField* column = dataSet->FindField(field.Name);
    if (!column || column->ReadOnly) continue;
    if (field.Kind == TFieldKind::Integer || field.Kind == TFieldKind::Int64) {
      column->SetAsInteger(field.GetOrd(item));
    } else if (field.Kind == TFieldKind::Enumeration) {
      // Enumerations go in as booleans: ordinal 0 is false, any other value is true.
      column->SetAsBoolean(field.GetOrd(item) != 0);
    } else if (field.IsFloat()) {
      column->SetAsFloat(field.GetFloat(item));
    } else if (field.IsText()) {
      column->SetAsString(GetFieldText(field, item));
    }
  }
  return true;
}

}  // namespace

// ---- TCollectionItemEx

int TCollectionItemEx::Index() const {
  if (!collection_) return -1;
  // Linear search by pointer, up to Count() comparisons per call.
  for (int i = 0; i < collection_->Count(); ++i) {
    if (collection_->Items(i) == this) return i;
  }
  return -1;
}

void TCollectionItemEx::AssignTo(TPersistent& destination) const {
  const TFieldTable* table = FieldTable();
  if (!table) return;
  for (const TFieldInfo& field : *table) CopyField(field, *this, destination);
}

void TCollectionItemEx::CopyFrom(const TPersistent* source, const TStringList& excludedNames) {
  if (!source || !source->FieldTable()) return;
  for (const TFieldInfo& field : *source->FieldTable()) {
    // Fields come from the source's table and are looked up in this item's, so a source field
    // missing here raises EPropertyError.
    if (!IsExcluded(field.Name, excludedNames)) CopyField(field, *source, *this);
  }
}

bool TCollectionItemEx::ReadObjectFromBuf(const void* buffer, std::size_t length, std::size_t& consumed) {
  if (length == 0) return false;
  try {
    TSerializerObj serializer;
    return serializer.ReadFromBuffer(this, buffer, length, consumed);
  } catch (...) {
    WriteLog("TCollectionItemEx.ReadObjectFromBuf Failed");
    return false;
  }
}

bool TCollectionItemEx::WriteObjectToBuf(void* buffer, std::size_t maxLength, std::size_t& length) const {
  TSerializerObj serializer;
  return serializer.WriteToBuffer(this, buffer, maxLength, length);
}

bool TCollectionItemEx::WriteToStream(TMemoryStream& stream) const {
  TSerializerObj serializer;
  return serializer.WriteToStream(this, stream);
}

std::string RecordBytes(const TCollectionItemEx& item) {
  TMemoryStream stream;
  item.WriteToStream(stream);
  return stream.Take();
}

bool TCollectionDBItem::WriteToDataSet(TMemDataSet* dataSet) const { return WriteFieldsToDataSet(*this, dataSet); }

// ---- TCollectionEx

TCollectionEx::~TCollectionEx() = default;

TCollectionItemEx* TCollectionEx::Place(int index, std::unique_ptr<TCollectionItemEx> item) {
  // Index may equal Count(), which appends.
  if (index < 0 || index > Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  item->collection_ = this;
  ++generation_;
  return items_.insert(items_.begin() + index, std::move(item))->get();
}

TCollectionItemEx* TCollectionEx::Add() { return Place(Count(), CreateItem()); }

TCollectionItemEx* TCollectionEx::Insert(int index) { return Place(index, CreateItem()); }

void TCollectionEx::Delete(int index) { Extract(index); }

std::unique_ptr<TCollectionItemEx> TCollectionEx::Extract(int index) {
  // Items() returns null outside 0..Count()-1, which serves as the bounds check.
  if (!Items(index)) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  std::unique_ptr<TCollectionItemEx> item = std::move(items_[static_cast<std::size_t>(index)]);
  items_.erase(items_.begin() + index);
  ++generation_;
  // The returned item is free-standing; when Delete drops it, its life token dies and
  // TItemHandle::Get() reads null.
  item->collection_ = nullptr;
  return item;
}

void TCollectionEx::Clear() {
  items_.clear();
  ++generation_;
}

void TCollectionEx::Assign(const TPersistent& source) {
  const auto* collection = dynamic_cast<const TCollectionEx*>(&source);
  if (!collection) {
    TPersistent::Assign(source);
    return;
  }
  // Without this check, Clear would empty the source before anything was copied.
  if (collection == this) return;
  Clear();
  // Each copy comes from CreateItem, so it has this collection's item class.
  for (int i = 0; i < collection->Count(); ++i) Add()->Assign(*collection->Items(i));
}

void TCollectionEx::ReplaceKeepingItems(TCollectionEx& incoming, const TItemKey& keyOf) {
  TCollectionLock lock(*this);
  TCollectionLock incomingLock(incoming);
  std::unordered_map<std::string, std::size_t> present;
  // With duplicate keys here, only the first index is remembered; later duplicates are freed at
  // the end.
  for (std::size_t i = 0; i < items_.size(); ++i) present.emplace(keyOf(*items_[i]), i);
  std::vector<std::unique_ptr<TCollectionItemEx>> result;
  result.reserve(incoming.items_.size());
  for (std::unique_ptr<TCollectionItemEx>& item : incoming.items_) {
    const auto found = present.find(keyOf(*item));
    // The null test catches a second incoming item with an already-used key: it is taken over as a
    // new item. Example: existing A, B, C with incoming B', D gives B (fields from B') then D. A
    // and C are freed, and B' is freed with the incoming list.
    if (found != present.end() && items_[found->second]) {
      std::unique_ptr<TCollectionItemEx> kept = std::move(items_[found->second]);
      kept->Assign(*item);
      result.push_back(std::move(kept));
    } else {
      item->collection_ = this;
      result.push_back(std::move(item));
    }
  }
  incoming.items_.clear();
  ++incoming.generation_;
  items_.swap(result);  // the items whose key is gone are freed with `result`
  ++generation_;
}

std::weak_ptr<void> TCollectionItemEx::LifeToken() const {
  // Made lazily and held only by the item, so it expires when the item is destroyed.
  if (!lifeToken_) lifeToken_ = std::make_shared<char>();
  return lifeToken_;
}

std::unique_ptr<TCollectionItemEx> TCollectionEx::CreateItem() const { return std::make_unique<TCollectionItemEx>(); }

// Recursive, so a thread already holding the lock can take TCollectionLock again.
void TCollectionEx::Lock() { lock_.lock(); }

void TCollectionEx::Unlock() { lock_.unlock(); }

void TCollectionEx::LoadFromFile() {
  std::error_code error;
  // The error_code form of exists does not throw. An empty name or a missing file leaves the
  // collection untouched.
  if (FileName.empty() || !std::filesystem::exists(FileName, error)) return;
  TSerializerCollection serializer;
  serializer.LoadCollectionFromFile(*this, FileName);
}

bool TCollectionEx::LoadItemsFromStream(TMemoryStream& stream) {
  TSerializerCollection serializer;
  return serializer.LoadCollectionFromStream(*this, stream);
}

bool TCollectionEx::SaveToFile() {
  TSerializerCollection serializer;
  return serializer.SaveCollectionToFile(*this, FileName);
}

bool TCollectionEx::ReadFromBuf(const void* buffer, std::size_t length, bool clearFirst, bool insertAtFront) {
  TCollectionLock lock(*this);
  if (clearFirst) Clear();
  const char* bytes = static_cast<const char*>(buffer);
  std::size_t offset = 0;
  while (offset < length) {
    // Inserting each item at 0 reverses the buffer's order: records A then B end up as B, A.
    TCollectionItemEx* item = insertAtFront ? Insert(0) : Add();
    std::size_t consumed = 0;
    // An item that consumes nothing would be added forever.
    if (!item->ReadObjectFromBuf(bytes + offset, length - offset, consumed) || consumed == 0) return false;
    offset += consumed;
  }
  return true;
}

bool TCollectionEx::WriteToBuf(void* buffer, std::size_t maxLength, std::size_t& length) {
  if (Count() > kMaxBufferItems) return false;
  TCollectionLock lock(*this);
  char* bytes = static_cast<char*>(buffer);
  std::size_t offset = 0;
  bool result = true;
  for (int i = 0; i < Count(); ++i) {
    std::size_t written = 0;
    if (!Items(i)->WriteObjectToBuf(bytes + offset, maxLength - offset, written)) {
      WriteLogFmt("%s  %s  Not enough buf  Count: %d  maxlen: %zu)", ClassName().c_str(), "WriteToBuf", Count(),
                  maxLength);
      result = false;
      break;
    }
    offset += written;
  }
  // On a short buffer, length counts only the items written in full before the failing one.
  length = offset;
  return result;
}

void TCollectionEx::TickUpdate(const TQuoteRecord&) {}

// ---- TCollectionDBEx

std::unique_ptr<TCollectionItemEx> TCollectionDBEx::CreateItem() const { return std::make_unique<TCollectionDBItem>(); }

bool TCollectionDBEx::SaveToDataSet(TMemDataSet* dataSet) {
  TCollectionLock lock(*this);
  if (!dataSet || !dataSet->Active()) return false;
  for (int i = 0; i < Count(); ++i) {
    // Each item gets its own appended row, posted only after its fields are written; a failure
    // returns before Post.
    dataSet->Append();
    if (!WriteFieldsToDataSet(*Items(i), dataSet)) return false;
    dataSet->Post();
  }
  return true;
}
