/*
 * Declares the fund query record, the fund movement and period summary records, and their
 * collections. Each record exposes one static field table through the virtual FieldTable, so
 * generic record code can read and write its members by name. The collections add nothing but the
 * static definitions of their report columns.
 */
#pragma once
// Fund movements of an account and their period summary, used by the statements.
#include <cstdint>
#include <string>

#include "core/UCollectionEx.h"
#include "core/UDateTime.h"
#include "core/UMemDataSet.h"

// The selectors of a fund request: company, customer, the period from dtStart to dtEnd and the
// other filters, read by name through its field table.
class TCustFund_Query : public TCollectionDBItem {
 public:
  std::string CompId;
  std::string CustId;
  std::int32_t CustiType = 0;
  TDateTime dtEnd = 0.0;
  TDateTime dtStart = 0.0;
  std::int32_t ProState = 0;
  std::string stype;  // fund kind filter; empty for all
  std::int32_t SubCust = 0;

  static const TFieldTable& ClassFields();
  // Every instance returns the same static table, so all query records share one field list.
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TCustFundItem : public TCollectionDBItem {
 public:
  std::int32_t ACTIVE = 0;
  double AMOUNT = 0.0;
  std::int32_t AUTODO = 0;
  double BEFAMOUNT = 0.0;
  std::string BILLID;
  std::string BILLTYPE;
  double CLOSEPRICE = 0.0;
  std::string CompId;
  std::string CUSTID;
  std::string CustName;
  std::string DES;
  TDateTime DTCLOSE = 0.0;
  TDateTime DTLOG = 0.0;
  TDateTime DTOPEN = 0.0;
  std::int32_t FID = 0;
  std::string FUNDTYPE;
  std::int32_t ITYPE = 0;
  double LASTAMOUNT = 0.0;
  double OPENPRICE = 0.0;
  std::int32_t QTY = 0;
  std::string STYPE;
  std::string SYMBOL;

  // ClassFields lists every member above; a member added here without an entry there is left out
  // of the field table.
  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TCustFundSummItem : public TCollectionDBItem {
 public:
  double Amount_AD = 0.0;
  double Amount_CF = 0.0;
  double Amount_DP = 0.0;
  double Amount_DV = 0.0;
  double Amount_FC = 0.0;
  double Amount_PF = 0.0;
  double Amount_PL = 0.0;
  double Amount_WH = 0.0;
  double Balance = 0.0;
  double Balance_End = 0.0;
  double Balance_Start = 0.0;
  std::string compid;
  std::string CompName;
  std::string CustId;
  std::string custname;
  TDateTime dtEnd = 0.0;
  TDateTime dtStart = 0.0;
  double Equity = 0.0;
  std::int32_t HBillAmount = 0;
  // HBillNum is a double while HBillAmount and HBillQty are 32-bit integers; the field table takes
  // each member's own type.
  double HBillNum = 0.0;
  std::int32_t HBillQty = 0;
  std::int32_t iCustId = 0;
  double MTMpl = 0.0;
  std::string Sale;
  double usedMrg = 0.0;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TCustFunds : public TCollectionOf<TCustFundItem, TCollectionDBEx> {
 public:
  static void DefineFundColumns(TFieldDefs& defs);
};

class TCustFundSumms : public TCollectionOf<TCustFundSummItem, TCollectionDBEx> {
 public:
  static void DefineFundSummaryColumns(TFieldDefs& defs);
};
