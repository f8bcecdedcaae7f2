/*
 * Keeps a table as rows of variant values indexed by column position, with one TField per column
 * that reads and writes through its owning data set. Reads go through CurrentValues, which gives
 * the edit buffer in insert or edit state, an all-null row on an empty table, and otherwise the
 * current row. Writes go through Store into EditValues, which exists only in insert or edit state.
 * Moves, new rows and sorting first post any pending buffer. CreateDataSet must run before any
 * field or row call, because the fields are built there.
 */
#include "core/UMemDataSet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/ToolsUtils.h"
#include "core/URounding.h"

namespace {

std::string FloatText(double value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

// The whole trimmed text must be consumed, so "1.5x" raises EDatabaseError rather than reading
// 1.5. from_chars ignores the locale, so "." is always the separator.
double TextToFloat(const std::string& text) {
  double value = 0;
  const std::string trimmed = Trim(text);
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (error != std::errc() || end != trimmed.data() + trimmed.size()) {
    throw EDatabaseError("'" + text + "' is not a valid floating point value");
  }
  return value;
}

std::int64_t TextToInteger(const std::string& text) {
  std::int64_t value = 0;
  const std::string trimmed = Trim(text);
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (error != std::errc() || end != trimmed.data() + trimmed.size()) {
    throw EDatabaseError("'" + text + "' is not a valid integer value");
  }
  return value;
}

// Orders values of one column; null sorts first.
bool ValueLess(const TFieldValue& a, const TFieldValue& b) {
  // Values of different kinds order by variant index: null, then integer, float, text, Boolean.
  // Values of the same kind use the variant's own operator<.
  if (a.index() != b.index()) return a.index() < b.index();
  return a < b;
}

}  // namespace

// ---- TField

const TFieldValue& TField::Value() const { return owner_.CurrentValues().at(static_cast<std::size_t>(index_)); }

bool TField::IsNull() const { return std::holds_alternative<std::monostate>(Value()); }

// Floats round half to even, so 2.5 gives 2 and 3.5 gives 4. Text must be a whole integer, so
// "2.5" raises. Null reads as 0.
std::int64_t TField::AsInteger() const {
  const TFieldValue& value = Value();
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return RoundHalfEvenToInt64(*d);
  if (const auto* s = std::get_if<std::string>(&value)) return TextToInteger(*s);
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  return 0;
}

double TField::AsFloat() const {
  const TFieldValue& value = Value();
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) return TextToFloat(*s);
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  return 0;
}

// Doubles in a DateTime column are formatted as date and time, and other doubles as their shortest
// round-trip text. Booleans read as "True" or "False", and null reads as empty.
std::string TField::AsString() const {
  const TFieldValue& value = Value();
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    return DataType() == TFieldType::DateTime ? FormatDateTime("yyyy-mm-dd hh:nn:ss", *d) : FloatText(*d);
  }
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  return {};
}

// Text is true only for "True" in any ASCII case or for "1", so "2" is false. Numbers are true
// when non-zero.
bool TField::AsBoolean() const {
  const TFieldValue& value = Value();
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  if (const auto* s = std::get_if<std::string>(&value)) return SameText(*s, "True") || *s == "1";
  if (std::holds_alternative<std::monostate>(value)) return false;
  return AsFloat() != 0;
}

void TField::SetAsInteger(std::int64_t value) {
  switch (DataType()) {
    case TFieldType::Integer: Store(value); break;
    case TFieldType::Float:
    case TFieldType::DateTime: Store(static_cast<double>(value)); break;
    case TFieldType::String: SetAsString(std::to_string(value)); break;
    case TFieldType::Boolean: Store(value != 0); break;
  }
}

void TField::SetAsFloat(double value) {
  switch (DataType()) {
    case TFieldType::Integer: Store(RoundHalfEvenToInt64(value)); break;
    case TFieldType::Float:
    case TFieldType::DateTime: Store(value); break;
    case TFieldType::String: SetAsString(FloatText(value)); break;
    case TFieldType::Boolean: Store(value != 0); break;
  }
}

void TField::SetAsString(std::string_view value) {
  switch (DataType()) {
    case TFieldType::Integer: Store(TextToInteger(std::string(value))); break;
    case TFieldType::Float:
    case TFieldType::DateTime: Store(TextToFloat(std::string(value))); break;
    case TFieldType::String:
      // A Size of 0 or less keeps every byte. With Size 20, a 25-byte value keeps its first 20
      // bytes.
      Store(std::string(value.substr(0, Size() > 0 ? static_cast<std::size_t>(Size()) : value.size())));
      break;
    case TFieldType::Boolean: Store(SameText(value, "True") || value == "1"); break;
  }
}

void TField::SetAsBoolean(bool value) {
  switch (DataType()) {
    case TFieldType::String: SetAsString(value ? "True" : "False"); break;
    case TFieldType::Float:
    case TFieldType::DateTime: Store(value ? 1.0 : 0.0); break;
    case TFieldType::Integer: Store(std::int64_t{value ? 1 : 0}); break;
    case TFieldType::Boolean: Store(value); break;
  }
}

void TField::Clear() { Store(std::monostate{}); }

// The ReadOnly check comes first. EditValues then raises when the set is not in insert or edit
// state, so a setter in browse state never changes a stored row.
void TField::Store(TFieldValue value) {
  if (ReadOnly) throw EDatabaseError("Field '" + FieldName() + "' cannot be modified");
  owner_.EditValues().at(static_cast<std::size_t>(index_)) = std::move(value);
}

// ---- TMemDataSet

TMemDataSet::~TMemDataSet() = default;

// Clearing fields_ destroys the previous TField objects, so pointers from FindField or FieldByName
// do not survive a rebuild. Each field's index is FieldCount before its push. The duplicate check
// matches names the same case-blind way, so "Qty" and "qty" clash. The state is set to Browse
// before First because MoveTo requires an active set.
void TMemDataSet::CreateDataSet() {
  fields_.clear();
  rows_.clear();
  for (const TFieldDef& def : fieldDefs_) {
    if (FindField(def.Name)) throw EDatabaseError("Duplicate field name '" + def.Name + "'");
    fields_.push_back(std::unique_ptr<TField>(new TField(*this, def, FieldCount())));
  }
  nullRow_.assign(fields_.size(), TFieldValue{});
  state_ = TDataSetState::Browse;
  First();
}

// Rows and fields stay; a pending insert or edit is dropped without posting.
void TMemDataSet::Close() {
  state_ = TDataSetState::Inactive;
  buffer_.clear();
}

TField* TMemDataSet::FindField(std::string_view name) const {
  for (const auto& field : fields_) {
    if (SameText(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TField& TMemDataSet::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (!field) throw EDatabaseError("Field '" + std::string(name) + "' not found");
  return *field;
}

void TMemDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TMemDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == TDataSetState::Insert || state_ == TDataSetState::Edit) Post();
}

const TMemDataSet::TRow& TMemDataSet::CurrentValues() const {
  CheckActive();
  if (state_ == TDataSetState::Insert || state_ == TDataSetState::Edit) return buffer_;
  if (current_ < 0) return nullRow_;
  return rows_[static_cast<std::size_t>(current_)];
}

TMemDataSet::TRow& TMemDataSet::EditValues() {
  if (state_ != TDataSetState::Insert && state_ != TDataSetState::Edit) {
    throw EDatabaseError("Dataset not in edit or insert mode");
  }
  return buffer_;
}

// Eof and Bof come from the requested row before it is clamped. With 3 rows, MoveTo(3) sets Eof
// and stays on row 2, and MoveTo(-1) sets Bof and stays on row 0. An empty table sets both and
// RecNo -1.
void TMemDataSet::MoveTo(int row) {
  CheckBrowseMode();
  if (rows_.empty()) {
    current_ = -1;
    eof_ = bof_ = true;
    return;
  }
  eof_ = row >= RecordCount();
  bof_ = row < 0;
  current_ = std::clamp(row, 0, RecordCount() - 1);
}

void TMemDataSet::First() {
  MoveTo(0);
  bof_ = true;
}

void TMemDataSet::Last() {
  MoveTo(RecordCount() - 1);
  eof_ = true;
}

// On the last row, Next asks for one past it, which sets Eof and leaves the current row unchanged.
void TMemDataSet::Next() { MoveTo(current_ + 1); }

void TMemDataSet::Prior() { MoveTo(current_ - 1); }

void TMemDataSet::Append() {
  CheckBrowseMode();
  buffer_.assign(fields_.size(), TFieldValue{});
  insertAt_ = RecordCount();
  state_ = TDataSetState::Insert;
}

void TMemDataSet::Insert() {
  CheckBrowseMode();
  buffer_.assign(fields_.size(), TFieldValue{});
  insertAt_ = current_ < 0 ? 0 : current_;
  state_ = TDataSetState::Insert;
}

void TMemDataSet::Edit() {
  CheckBrowseMode();
  if (current_ < 0) throw EDatabaseError("Dataset is empty");
  buffer_ = rows_[static_cast<std::size_t>(current_)];
  state_ = TDataSetState::Edit;
}

// An inserted row becomes the current row at insertAt_. In browse state Post does nothing. Eof and
// Bof are cleared because a row now stands under the cursor.
void TMemDataSet::Post() {
  CheckActive();
  if (state_ == TDataSetState::Insert) {
    rows_.insert(rows_.begin() + insertAt_, std::move(buffer_));
    current_ = insertAt_;
  } else if (state_ == TDataSetState::Edit) {
    rows_[static_cast<std::size_t>(current_)] = std::move(buffer_);
  } else {
    return;
  }
  buffer_.clear();
  state_ = TDataSetState::Browse;
  eof_ = bof_ = false;
}

void TMemDataSet::Cancel() {
  CheckActive();
  buffer_.clear();
  state_ = TDataSetState::Browse;
}

void TMemDataSet::Delete() {
  CheckActive();
  if (state_ != TDataSetState::Browse) Cancel();
  if (current_ < 0) throw EDatabaseError("Dataset is empty");
  rows_.erase(rows_.begin() + current_);
  // The cursor keeps its index, or moves back one when the last row was removed: deleting row 2 of
  // 3 leaves row 1 current.
  MoveTo(std::min(current_, RecordCount() - 1));
}

void TMemDataSet::SortBy(std::string_view fieldName, bool descending) {
  CheckBrowseMode();
  const std::size_t column = static_cast<std::size_t>(FieldByName(fieldName).index_);
  // Swapping the arguments puts nulls last in descending order, and equal keys keep their previous
  // order either way.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const TRow& a, const TRow& b) {
    return descending ? ValueLess(b[column], a[column]) : ValueLess(a[column], b[column]);
  });
  First();
}
