/*
 * Describes company records to the storage layer in two ways. ClassFields binds each member to the
 * field name it is stored under, and DefineCompanyColumns lists the report columns with their
 * types and sizes. The two lists differ: the field table also holds dtLogin, dtLogout, dtOpen,
 * IPLogin, Online and QtyList, none of which has a report column.
 */
#include "model/UCompanys.h"

#include <array>

#include "model/UReportColumns.h"

const TFieldTable& TCompanyItem::ClassFields() {
  using T = TCompanyItem;
  // A function-local static, built on the first call; every later call returns the same table.
  static const TFieldTable table{
      Field<&T::Address>("Address"),
      Field<&T::CName>("CName"),
      Field<&T::Comm>("Comm"),
      Field<&T::CompId>("CompId"),
      Field<&T::CustIdPrefix>("CustIdPrefix"),
      DateTimeField<&T::dtLogin>("dtLogin"),
      DateTimeField<&T::dtLogout>("dtLogout"),
      DateTimeField<&T::dtOpen>("dtOpen"),
      Field<&T::Email>("Email"),
      Field<&T::Fax>("Fax"),
      Field<&T::Grade>("Grade"),
      Field<&T::HomePage>("HomePage"),
      Field<&T::IPLogin>("IPLogin"),
      Field<&T::Linker>("Linker"),
      Field<&T::Mnmt>("Mnmt"),
      Field<&T::Mobile>("Mobile"),
      Field<&T::Online>("Online"),
      Field<&T::OrderIdPrefix>("OrderIdPrefix"),
      Field<&T::Password>("Password"),
      Field<&T::PCompID>("PCompID"),
      Field<&T::PCustIdPrefix>("PCustIdPrefix"),
      Field<&T::POrderIdPrefix>("POrderIdPrefix"),
      Field<&T::PostCode>("PostCode"),
      Field<&T::QtyList>("QtyList"),
      Field<&T::ShortName>("ShortName"),
      Field<&T::state>("state"),
      Field<&T::Tel>("Tel"),
  };
  return table;
}

void TCompanys::DefineCompanyColumns(TFieldDefs& defs) {
  using F = TFieldType;
  // The third value is a size for string columns and 0 for every numeric or integer one; the
  // columns are listed in a different order from the field table.
  static constexpr std::array<TReportColumn, 21> kColumns{{
      {"CompId", F::String, 20},       {"PCompID", F::String, 20},       {"Password", F::String, 50},
      {"Grade", F::Integer, 0},        {"CName", F::String, 100},        {"ShortName", F::String, 100},
      {"HomePage", F::String, 100},    {"Email", F::String, 100},        {"Address", F::String, 100},
      {"PostCode", F::String, 10},     {"Fax", F::String, 50},           {"Tel", F::String, 20},
      {"Linker", F::String, 20},       {"Mobile", F::String, 50},        {"Comm", F::Float, 0},
      {"Mnmt", F::Float, 0},           {"PCustIdPrefix", F::String, 2},  {"POrderIdPrefix", F::String, 2},
      {"CustIdPrefix", F::String, 2},  {"OrderIdPrefix", F::String, 2},  {"state", F::Integer, 0},
  }};
  DefineColumns(defs, kColumns);
}
