/*
 * Defines test record classes whose persisted fields are described by a static table of named
 * member-pointer entries. ClassFields builds the table once, on first use, and FieldTable returns
 * that same table through a virtual call, so collection code can work from the item base class
 * alone. TParams and TBillLikes are typed collections of these items built on TCollectionDBEx.
 * TAllKindsItem carries one member of each supported kind, including doubles tagged as Extended,
 * Comp or Currency and a shared pointer.
 */
#pragma once
// Record classes used by the record, collection and data-set tests.
#include <cstdint>
#include <memory>
#include <string>

#include "core/UCollectionEx.h"
#include "core/UDateTime.h"

namespace recordtest {

// The shape of the system-parameter record.
class TParamItem : public TCollectionDBItem {
 public:
  std::string ParamId;
  std::string ParamValue;
  std::int32_t State = 0;

  static const TFieldTable& ClassFields() {
    // A function-local static is built once, and its first initialisation is thread-safe under
    // C++11; this table lists State first, the reverse of the declaration order.
    static const TFieldTable table{
        Field<&TParamItem::State>("State"),
        Field<&TParamItem::ParamValue>("ParamValue"),
        Field<&TParamItem::ParamId>("ParamId"),
    };
    return table;
  }
  // Returns the shared static table, so every item of the class points at the same one.
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TParams : public TCollectionOf<TParamItem, TCollectionDBEx> {};

// The underlying type is one byte.
enum class TSide : std::uint8_t { Sell, Buy, Both };

// One field of every kind.
class TAllKindsItem : public TCollectionDBItem {
 public:
  std::int8_t I8 = 0;
  std::uint8_t U8 = 0;
  std::int16_t I16 = 0;
  std::uint16_t U16 = 0;
  std::int32_t I32 = 0;
  std::uint32_t U32 = 0;
  std::int64_t I64 = 0;
  bool Flag = false;
  TSide Side = TSide::Sell;
  float Single = 0;
  double Dbl = 0;
  // Ext, CompValue and Money are plain doubles; FloatField tags how the table treats each of them.
  double Ext = 0;
  double CompValue = 0;
  double Money = 0;
  // Registered through DateTimeField rather than Field.
  TDateTime When = 0;
  std::string Text;
  std::u16string Wide;
  char Letter = 'x';
  // A shared pointer member, registered in the table like the plain fields.
  std::shared_ptr<int> Owned;

  static const TFieldTable& ClassFields() {
    static const TFieldTable table{
        Field<&TAllKindsItem::I8>("I8"),
        Field<&TAllKindsItem::U8>("U8"),
        Field<&TAllKindsItem::I16>("I16"),
        Field<&TAllKindsItem::U16>("U16"),
        Field<&TAllKindsItem::I32>("I32"),
        Field<&TAllKindsItem::U32>("U32"),
        Field<&TAllKindsItem::I64>("I64"),
        Field<&TAllKindsItem::Flag>("Flag"),
        Field<&TAllKindsItem::Side>("Side"),
        Field<&TAllKindsItem::Single>("Single"),
        Field<&TAllKindsItem::Dbl>("Dbl"),
        FloatField<&TAllKindsItem::Ext, TFloatType::Extended>("Ext"),
        FloatField<&TAllKindsItem::CompValue, TFloatType::Comp>("CompValue"),
        FloatField<&TAllKindsItem::Money, TFloatType::Currency>("Money"),
        DateTimeField<&TAllKindsItem::When>("When"),
        Field<&TAllKindsItem::Text>("Text"),
        Field<&TAllKindsItem::Wide>("Wide"),
        Field<&TAllKindsItem::Letter>("Letter"),
        Field<&TAllKindsItem::Owned>("Owned"),
    };
    return table;
  }
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

// An order-like record: strings, integers, doubles, date-times and a Boolean.
class TBillLikeItem : public TCollectionDBItem {
 public:
  std::string BillId;
  std::string Symbol;
  std::string stype;
  std::int32_t Qty = 0;
  std::int32_t State = 0;
  double OpenPrice = 0;
  double Stop = 0;
  // Registered through DateTimeField, like When in TAllKindsItem.
  TDateTime dtOpen = 0;
  bool Closed = false;
  // Remark is UTF-16 text, unlike the other strings.
  std::u16string Remark;

  static const TFieldTable& ClassFields() {
    static const TFieldTable table{
        Field<&TBillLikeItem::BillId>("BillId"),
        Field<&TBillLikeItem::Symbol>("Symbol"),
        Field<&TBillLikeItem::stype>("stype"),
        Field<&TBillLikeItem::Qty>("Qty"),
        Field<&TBillLikeItem::State>("State"),
        Field<&TBillLikeItem::OpenPrice>("OpenPrice"),
        Field<&TBillLikeItem::Stop>("Stop"),
        DateTimeField<&TBillLikeItem::dtOpen>("dtOpen"),
        Field<&TBillLikeItem::Closed>("Closed"),
        Field<&TBillLikeItem::Remark>("Remark"),
    };
    return table;
  }
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TBillLikes : public TCollectionOf<TBillLikeItem, TCollectionDBEx> {};

}  // namespace recordtest
