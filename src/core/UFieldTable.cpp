/*
 * Builds each class's table of fields in one fixed visiting order and provides the runtime helpers
 * that work on those tables. Both constructors copy their entries and then stable-sort them with
 * FieldNameLess, so inherited fields are merged by name with the class's own fields. Find scans
 * the table linearly. TPersistent's Assign hands off to the source's AssignTo, and ClassName
 * demangles the dynamic type's name. The text helpers convert wide fields through GBK.
 */
#include "core/UFieldTable.h"

#include <QString>
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"

bool FieldNameLess(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]) & 0xDF;
    const unsigned char y = static_cast<unsigned char>(b[i]) & 0xDF;
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

TFieldTable::TFieldTable(std::initializer_list<TFieldInfo> fields) : fields_(fields) {
  SortIntoVisitingOrder();
}

TFieldTable::TFieldTable(const TFieldTable& inherited, std::initializer_list<TFieldInfo> fields)
    : fields_(inherited.fields_) {
  fields_.insert(fields_.end(), fields.begin(), fields.end());
  SortIntoVisitingOrder();
}

void TFieldTable::SortIntoVisitingOrder() {
  // A stable sort keeps entries whose names compare equal in their original order, so an
  // ancestor's field stays ahead of the class's own, and Find, which returns the first match,
  // picks it.
  std::stable_sort(fields_.begin(), fields_.end(),
                   [](const TFieldInfo& a, const TFieldInfo& b) { return FieldNameLess(a.Name, b.Name); });
}

const TFieldInfo* TFieldTable::Find(std::string_view name) const {
  for (const TFieldInfo& field : fields_) {
    if (SameText(field.Name, name)) return &field;
  }
  return nullptr;
}

// Assign does nothing itself. Unless the source's class overrides AssignTo, the base version
// throws.
void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& destination) const {
  throw std::runtime_error("Cannot assign a " + ClassName() + " to a " + destination.ClassName());
}

std::string TPersistent::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence the std::free call. On a nonzero status the
  // mangled name is used instead.
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

std::string GetFieldText(const TFieldInfo& field, const TPersistent& object) {
  if (field.Kind == TFieldKind::String) {
    std::string text;
    field.GetString(object, text);
    return text;
  }
  if (field.Kind == TFieldKind::WideString) {
    std::u16string wide;
    field.GetWide(object, wide);
    return QStringToGbk(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
  }
  // Only the two text kinds have a text form; all other kinds give "", and SetFieldText ignores
  // them.
  return {};
}

void SetFieldText(const TFieldInfo& field, TPersistent& object, std::string_view text) {
  if (field.Kind == TFieldKind::String) {
    field.SetString(object, text);
  } else if (field.Kind == TFieldKind::WideString) {
    const QString unicode = GbkToQString(text);
    // The view borrows the buffer of unicode, so SetWide must copy it before this block ends.
    field.SetWide(object, std::u16string_view(reinterpret_cast<const char16_t*>(unicode.utf16()),
                                              static_cast<std::size_t>(unicode.size())));
  }
}
