#pragma once
// Published fields of record classes: one static table per class of (name, kind, width or
// float kind, accessors). Serialization, copying, data sets and INI loading all work from
// these tables, never from code written per class. See core/UCollectionEx.h for how a
// record class declares its table.
//
// Kinds are deduced from the member type:
//   bool, scoped enums                      -> Enumeration (4 bytes on the wire)
//   int8/16/32, uint8/16/32                 -> Integer of that width and signedness
//   int64, uint64                           -> Int64
//   float / double                          -> Float (Single / Double)
//   std::string / std::u16string            -> String / WideString
//   anything else (char, pointers, objects) -> Other: never written, read or copied
// Where the member type does not tell, say it: DateTimeField<&T::dtOpen>("dtOpen") for a
// TDateTime (a double), FloatField<&T::Amount, TFloatType::Currency>("Amount") for comp,
// currency, extended or single held in a double, EnumField<&T::Flag>("Flag") for an ordinal
// held in an integer.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

enum class TFieldKind : std::uint8_t {
  Integer,      // 8, 16 or 32 bits, see TOrdType
  Int64,
  Enumeration,  // Booleans included; only the low byte of the ordinal travels
  Float,        // see TFloatType
  DateTime,     // days since 1899-12-30 as a double
  String,       // 8-bit text, raw bytes
  WideString,   // UTF-16 code units
  Other,        // characters, sets, object references, methods, ...: nothing travels
};

enum class TOrdType : std::uint8_t { S8, U8, S16, U16, S32, U32 };
enum class TFloatType : std::uint8_t { Single, Double, Extended, Comp, Currency };

class TPersistent;

// One published field. Only the accessor pair that matches Kind is set.
struct TFieldInfo {
  std::string_view Name;
  TFieldKind Kind = TFieldKind::Other;
  TOrdType OrdType = TOrdType::S32;
  TFloatType FloatType = TFloatType::Double;
  std::int64_t (*GetOrd)(const TPersistent&) = nullptr;  // Integer, Int64, Enumeration
  void (*SetOrd)(TPersistent&, std::int64_t) = nullptr;
  double (*GetFloat)(const TPersistent&) = nullptr;  // Float, DateTime
  void (*SetFloat)(TPersistent&, double) = nullptr;
  void (*GetString)(const TPersistent&, std::string&) = nullptr;  // String
  void (*SetString)(TPersistent&, std::string_view) = nullptr;
  void (*GetWide)(const TPersistent&, std::u16string&) = nullptr;  // WideString
  void (*SetWide)(TPersistent&, std::u16string_view) = nullptr;

  bool IsOrdinal() const {
    return Kind == TFieldKind::Integer || Kind == TFieldKind::Int64 || Kind == TFieldKind::Enumeration;
  }
  bool IsFloat() const { return Kind == TFieldKind::Float || Kind == TFieldKind::DateTime; }
  bool IsText() const { return Kind == TFieldKind::String || Kind == TFieldKind::WideString; }
};

// True when a sorts before b in the visiting order: bytes compared with bit 0x20 cleared
// (letters as upper case, digits before letters, underscore after), a prefix first.
bool FieldNameLess(std::string_view a, std::string_view b);

// The published fields of one class, kept in visiting order (sorted once, when built).
class TFieldTable {
 public:
  TFieldTable(std::initializer_list<TFieldInfo> fields);
  // The fields of an ancestor's table followed by the class's own.
  TFieldTable(const TFieldTable& inherited, std::initializer_list<TFieldInfo> fields);

  const std::vector<TFieldInfo>& Fields() const { return fields_; }
  std::size_t Count() const { return fields_.size(); }
  bool Empty() const { return fields_.empty(); }
  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }
  // The field of that name, compared without regard to ASCII case; null when absent.
  const TFieldInfo* Find(std::string_view name) const;

 private:
  void SortIntoVisitingOrder();
  std::vector<TFieldInfo> fields_;
};

// An object with published fields. Assign copies another object into this one by asking the
// source to AssignTo it; classes that can be copied override AssignTo.
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  // The table of the object's class; null when the class publishes nothing.
  virtual const TFieldTable* FieldTable() const { return nullptr; }
  virtual void Assign(const TPersistent& source);
  // Raises "Cannot assign ..." here.
  virtual void AssignTo(TPersistent& destination) const;
  // The name of the object's dynamic class ("TCustBills").
  std::string ClassName() const;

 protected:
  TPersistent() = default;
  TPersistent(const TPersistent&) = default;
  TPersistent& operator=(const TPersistent&) = default;
};

// Field values as text, for the places where 8-bit and wide strings meet (copying, data
// sets, INI loading): wide strings go through GBK.
std::string GetFieldText(const TFieldInfo& field, const TPersistent& object);
void SetFieldText(const TFieldInfo& field, TPersistent& object, std::string_view text);

// ---- Building table entries from member pointers.
namespace fieldtable_detail {

template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
  using Class = C;
  using Value = V;
};

template <class V>
constexpr bool kIsCharacter = std::is_same_v<V, char> || std::is_same_v<V, wchar_t> ||
                              std::is_same_v<V, char8_t> || std::is_same_v<V, char16_t> ||
                              std::is_same_v<V, char32_t>;

template <class V, bool = std::is_enum_v<V>>
struct IsScopedEnum : std::false_type {};
template <class V>
struct IsScopedEnum<V, true> : std::bool_constant<!std::is_convertible_v<V, std::underlying_type_t<V>>> {};
template <class V>
constexpr bool kIsScopedEnum = IsScopedEnum<V>::value;

template <class V>
constexpr TOrdType OrdTypeOf() {
  constexpr bool isSigned = std::is_signed_v<V>;
  if constexpr (sizeof(V) == 1) return isSigned ? TOrdType::S8 : TOrdType::U8;
  else if constexpr (sizeof(V) == 2) return isSigned ? TOrdType::S16 : TOrdType::U16;
  else return isSigned ? TOrdType::S32 : TOrdType::U32;
}

// The kind a member type gets without an explicit one.
template <class V>
constexpr TFieldKind DeducedKind() {
  if constexpr (std::is_same_v<V, bool> || kIsScopedEnum<V>) return TFieldKind::Enumeration;
  else if constexpr (std::is_integral_v<V> && !kIsCharacter<V>)
    return sizeof(V) == 8 ? TFieldKind::Int64 : TFieldKind::Integer;
  else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) return TFieldKind::Float;
  else if constexpr (std::is_same_v<V, std::string>) return TFieldKind::String;
  else if constexpr (std::is_same_v<V, std::u16string>) return TFieldKind::WideString;
  else return TFieldKind::Other;
}

// Access: a type with Class, Value, static Get(const Class&) and Set(Class&, Value).
template <class Access, TFieldKind Kind>
TFieldInfo MakeField(std::string_view name, TFloatType floatType) {
  using C = typename Access::Class;
  using V = typename Access::Value;
  TFieldInfo info;
  info.Name = name;
  info.Kind = Kind;
  if constexpr (Kind == TFieldKind::Integer || Kind == TFieldKind::Int64 || Kind == TFieldKind::Enumeration) {
    static_assert(std::is_integral_v<V> || kIsScopedEnum<V>, "ordinal fields need an integer, bool or scoped enum");
    if constexpr (Kind == TFieldKind::Integer) info.OrdType = OrdTypeOf<V>();
    info.GetOrd = [](const TPersistent& o) -> std::int64_t {
      return static_cast<std::int64_t>(Access::Get(static_cast<const C&>(o)));
    };
    info.SetOrd = [](TPersistent& o, std::int64_t v) {
      if constexpr (std::is_same_v<V, bool>) Access::Set(static_cast<C&>(o), v != 0);
      else if constexpr (std::is_enum_v<V>)
        Access::Set(static_cast<C&>(o), static_cast<V>(static_cast<std::underlying_type_t<V>>(v)));
      else Access::Set(static_cast<C&>(o), static_cast<V>(v));
    };
  } else if constexpr (Kind == TFieldKind::Float || Kind == TFieldKind::DateTime) {
    static_assert(std::is_floating_point_v<V>, "float and date-time fields need a float or double");
    info.FloatType = Kind == TFieldKind::DateTime ? TFloatType::Double : floatType;
    info.GetFloat = [](const TPersistent& o) -> double {
      return static_cast<double>(Access::Get(static_cast<const C&>(o)));
    };
    info.SetFloat = [](TPersistent& o, double v) { Access::Set(static_cast<C&>(o), static_cast<V>(v)); };
  } else if constexpr (Kind == TFieldKind::String) {
    static_assert(std::is_same_v<V, std::string>);
    info.GetString = [](const TPersistent& o, std::string& out) { out = Access::Get(static_cast<const C&>(o)); };
    info.SetString = [](TPersistent& o, std::string_view v) { Access::Set(static_cast<C&>(o), std::string(v)); };
  } else if constexpr (Kind == TFieldKind::WideString) {
    static_assert(std::is_same_v<V, std::u16string>);
    info.GetWide = [](const TPersistent& o, std::u16string& out) { out = Access::Get(static_cast<const C&>(o)); };
    info.SetWide = [](TPersistent& o, std::u16string_view v) { Access::Set(static_cast<C&>(o), std::u16string(v)); };
  }
  return info;
}

template <auto Member>
struct MemberAccess {
  using Class = typename MemberTraits<decltype(Member)>::Class;
  using Value = typename MemberTraits<decltype(Member)>::Value;
  static const Value& Get(const Class& o) { return o.*Member; }
  static void Set(Class& o, Value v) { o.*Member = std::move(v); }
};

template <class F>
struct GetterTraits;
template <class C, class R>
struct GetterTraits<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};

template <auto Getter, auto Setter>
struct PropertyAccess {
  using Class = typename GetterTraits<decltype(Getter)>::Class;
  using Value = typename GetterTraits<decltype(Getter)>::Value;
  static Value Get(const Class& o) { return (o.*Getter)(); }
  static void Set(Class& o, Value v) { (o.*Setter)(std::move(v)); }
};

// A field whose kind (and float kind) follow from the value type.
template <class Access>
TFieldInfo MakeDeducedField(std::string_view name) {
  using V = typename Access::Value;
  return MakeField<Access, DeducedKind<V>()>(name, std::is_same_v<V, float> ? TFloatType::Single : TFloatType::Double);
}

}  // namespace fieldtable_detail

// A data member whose kind follows from its type.
template <auto Member>
TFieldInfo Field(std::string_view name) {
  return fieldtable_detail::MakeDeducedField<fieldtable_detail::MemberAccess<Member>>(name);
}

// A TDateTime member.
template <auto Member>
TFieldInfo DateTimeField(std::string_view name) {
  return fieldtable_detail::MakeField<fieldtable_detail::MemberAccess<Member>, TFieldKind::DateTime>(
      name, TFloatType::Double);
}

// A float or double member carried as another float kind (comp, currency, extended, single).
template <auto Member, TFloatType Type>
TFieldInfo FloatField(std::string_view name) {
  return fieldtable_detail::MakeField<fieldtable_detail::MemberAccess<Member>, TFieldKind::Float>(name, Type);
}

// An integer member carried as an enumeration ordinal.
template <auto Member>
TFieldInfo EnumField(std::string_view name) {
  return fieldtable_detail::MakeField<fieldtable_detail::MemberAccess<Member>, TFieldKind::Enumeration>(
      name, TFloatType::Double);
}

// A field reached through a getter (const, no arguments) and a setter taking the value.
template <auto Getter, auto Setter>
TFieldInfo Property(std::string_view name) {
  return fieldtable_detail::MakeDeducedField<fieldtable_detail::PropertyAccess<Getter, Setter>>(name);
}
