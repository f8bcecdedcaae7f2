/*
 * Declares the company record, with one member per stored field, and its collection type, which
 * adds only the report column layout; the field list behind ClassFields and the column list are
 * defined in UCompanys.cpp.
 */
#pragma once
// Company records: the top-level company and the customer's own.
#include <cstdint>
#include <string>

#include "core/UCollectionEx.h"
#include "core/UDateTime.h"
#include "core/UMemDataSet.h"

class TCompanyItem : public TCollectionDBItem {
 public:
  std::string Address;
  std::string CName;
  double Comm = 0.0;
  std::string CompId;
  std::string CustIdPrefix;
  TDateTime dtLogin = 0.0;
  TDateTime dtLogout = 0.0;
  TDateTime dtOpen = 0.0;
  std::string Email;
  std::string Fax;
  std::int32_t Grade = 0;
  std::string HomePage;
  std::string IPLogin;
  std::string Linker;
  double Mnmt = 0.0;
  std::string Mobile;
  std::int32_t Online = 0;
  std::string OrderIdPrefix;
  std::string Password;
  std::string PCompID;
  std::string PCustIdPrefix;
  std::string POrderIdPrefix;
  std::string PostCode;
  std::string QtyList;  // order quantities offered to customers, separated by ";"
  std::string ShortName;
  std::int32_t state = 0;
  std::string Tel;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TCompanys : public TCollectionOf<TCompanyItem, TCollectionDBEx> {
 public:
  // Fills defs with the 21 company report columns; it reads no instance state.
  static void DefineCompanyColumns(TFieldDefs& defs);
};
