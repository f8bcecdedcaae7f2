/*
 * Builds the field tables that name each member of the fund query, fund movement and fund summary
 * records, and the column lists of the fund and summary report tables. Each table is a
 * function-local static, built on the first ClassFields call and returned by reference afterwards;
 * the items' FieldTable overrides hand it out. The column lists go to DefineColumns as fixed
 * arrays of name, type and size.
 */
#include "model/UCustFunds.h"

#include <array>

#include "model/UReportColumns.h"

const TFieldTable& TCustFund_Query::ClassFields() {
  using T = TCustFund_Query;
  // TDateTime members go through DateTimeField and the others through Field, so a member whose
  // type changes must change its entry here too.
  static const TFieldTable table{
      Field<&T::CompId>("CompId"),       Field<&T::CustId>("CustId"),
      Field<&T::CustiType>("CustiType"), DateTimeField<&T::dtEnd>("dtEnd"),
      DateTimeField<&T::dtStart>("dtStart"), Field<&T::ProState>("ProState"),
      Field<&T::stype>("stype"),         Field<&T::SubCust>("SubCust"),
  };
  return table;
}

const TFieldTable& TCustFundItem::ClassFields() {
  using T = TCustFundItem;
  // One entry per member of TCustFundItem, in the order the header declares them.
  static const TFieldTable table{
      Field<&T::ACTIVE>("ACTIVE"),
      Field<&T::AMOUNT>("AMOUNT"),
      Field<&T::AUTODO>("AUTODO"),
      Field<&T::BEFAMOUNT>("BEFAMOUNT"),
      Field<&T::BILLID>("BILLID"),
      Field<&T::BILLTYPE>("BILLTYPE"),
      Field<&T::CLOSEPRICE>("CLOSEPRICE"),
      Field<&T::CompId>("CompId"),
      Field<&T::CUSTID>("CUSTID"),
      Field<&T::CustName>("CustName"),
      Field<&T::DES>("DES"),
      DateTimeField<&T::DTCLOSE>("DTCLOSE"),
      DateTimeField<&T::DTLOG>("DTLOG"),
      DateTimeField<&T::DTOPEN>("DTOPEN"),
      Field<&T::FID>("FID"),
      Field<&T::FUNDTYPE>("FUNDTYPE"),
      Field<&T::ITYPE>("ITYPE"),
      Field<&T::LASTAMOUNT>("LASTAMOUNT"),
      Field<&T::OPENPRICE>("OPENPRICE"),
      Field<&T::QTY>("QTY"),
      Field<&T::STYPE>("STYPE"),
      Field<&T::SYMBOL>("SYMBOL"),
  };
  return table;
}

const TFieldTable& TCustFundSummItem::ClassFields() {
  using T = TCustFundSummItem;
  // Includes HBillAmount, HBillNum, HBillQty and Sale, which the summary report columns below
  // leave out.
  static const TFieldTable table{
      Field<&T::Amount_AD>("Amount_AD"),
      Field<&T::Amount_CF>("Amount_CF"),
      Field<&T::Amount_DP>("Amount_DP"),
      Field<&T::Amount_DV>("Amount_DV"),
      Field<&T::Amount_FC>("Amount_FC"),
      Field<&T::Amount_PF>("Amount_PF"),
      Field<&T::Amount_PL>("Amount_PL"),
      Field<&T::Amount_WH>("Amount_WH"),
      Field<&T::Balance>("Balance"),
      Field<&T::Balance_End>("Balance_End"),
      Field<&T::Balance_Start>("Balance_Start"),
      Field<&T::compid>("compid"),
      Field<&T::CompName>("CompName"),
      Field<&T::CustId>("CustId"),
      Field<&T::custname>("custname"),
      DateTimeField<&T::dtEnd>("dtEnd"),
      DateTimeField<&T::dtStart>("dtStart"),
      Field<&T::Equity>("Equity"),
      Field<&T::HBillAmount>("HBillAmount"),
      Field<&T::HBillNum>("HBillNum"),
      Field<&T::HBillQty>("HBillQty"),
      Field<&T::iCustId>("iCustId"),
      Field<&T::MTMpl>("MTMpl"),
      Field<&T::Sale>("Sale"),
      Field<&T::usedMrg>("usedMrg"),
  };
  return table;
}

void TCustFunds::DefineFundColumns(TFieldDefs& defs) {
  using F = TFieldType;
  // The count in the array type must equal the entries: an extra entry does not compile, and a
  // missing one leaves a value-initialized entry at the end. Only strings carry a size; every
  // other type passes 0. The fund item's CompId and CustName have no column here.
  static constexpr std::array<TReportColumn, 20> kColumns{{
      {"FId", F::Integer, 0},        {"CustId", F::String, 20},    {"BillId", F::String, 20},
      {"Symbol", F::String, 10},     {"itype", F::Integer, 0},     {"Qty", F::Integer, 0},
      {"OpenPrice", F::Float, 0},    {"ClosePrice", F::Float, 0},  {"dtOpen", F::DateTime, 0},
      {"dtClose", F::DateTime, 0},   {"stype", F::String, 10},     {"Fundtype", F::String, 10},
      {"BillType", F::String, 10},   {"des", F::String, 20},       {"BefAmount", F::Float, 0},
      {"Amount", F::Float, 0},       {"LastAmount", F::Float, 0},  {"dtLog", F::DateTime, 0},
      {"autodo", F::Integer, 0},     {"Active", F::Integer, 0},
  }};
  DefineColumns(defs, kColumns);
}

void TCustFundSumms::DefineFundSummaryColumns(TFieldDefs& defs) {
  using F = TFieldType;
  // Report order, not field-table order: the customer and period, then Balance_Start, the eight
  // Amount_ columns, Balance_End, Balance, Equity, usedMrg and MTMpl.
  static constexpr std::array<TReportColumn, 21> kColumns{{
      {"iCustId", F::Integer, 0},      {"CustId", F::String, 20},     {"compid", F::String, 20},
      {"CompName", F::String, 100},    {"custname", F::String, 100},  {"dtStart", F::DateTime, 0},
      {"dtEnd", F::DateTime, 0},       {"Balance_Start", F::Float, 0}, {"Amount_DP", F::Float, 0},
      {"Amount_WH", F::Float, 0},      {"Amount_PL", F::Float, 0},    {"Amount_CF", F::Float, 0},
      {"Amount_PF", F::Float, 0},      {"Amount_FC", F::Float, 0},    {"Amount_AD", F::Float, 0},
      {"Amount_DV", F::Float, 0},      {"Balance_End", F::Float, 0},  {"Balance", F::Float, 0},
      {"Equity", F::Float, 0},         {"usedMrg", F::Float, 0},      {"MTMpl", F::Float, 0},
  }};
  DefineColumns(defs, kColumns);
}
