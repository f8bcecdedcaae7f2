// The trading port's answers to the terminal's requests: login, the nine loading steps,
// queries, password change, registration, refresh and the probe.
#include <gtest/gtest.h>

#include "ConnectedTerminalTest.h"
#include "DealerTestSupport.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustFunds.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"

using namespace dealertest;

namespace {

// The practice account and its password, shared by every test below; the login table accepts this
// pair with kind 0 and refuses it with kind 1.
constexpr const char* kPractice = "800001";
constexpr const char* kPracticePassword = "demo123";

// Decodes a response body that holds a whole collection into target and reports whether parsing
// succeeded; the two trailing flags are passed unchanged for every collection read in this file.
template <class Collection>
bool ReadList(const std::string& body, Collection& target) {
  return target.ReadFromBuf(body.data(), body.size(), true, false);
}

// Decodes a body that holds one record; the count of consumed bytes is thrown away, so trailing
// bytes in the body are not checked.
bool ReadOne(const std::string& body, TCollectionItemEx& item) {
  std::size_t consumed = 0;
  return item.ReadObjectFromBuf(body.data(), body.size(), consumed);
}

class RequestsTest : public TConnectedTerminalTest {};

TEST_F(RequestsTest, LoginChecksAccountPasswordKindAndState) {
  // Each case pairs an account, password and kind with the reply code expected; 103 means logged
  // in, and the error code is compared only for the refusals (102).
  const struct {
    const char* CustId;
    const char* Password;
    std::int32_t Type;
    std::uint16_t Code;
    std::int32_t Error;
  } kCases[] = {
      {"nobody", "x", 0, 102, 20003},      {kPractice, "wrong", 0, 102, 20005},
      {kPractice, kPracticePassword, 1, 102, 20003},  // a practice account is not a live one
      {"800099", "demo999", 0, 102, 20004},  // disabled
      {"800099", "wrong", 0, 102, 20005},    // the state is not told without the password
      {"900001", "LIVE123 ", 1, 103, 0},     // trimmed, upper-cased before hashing
      {kPractice, kPracticePassword, 0, 103, 0},
  };
  for (const auto& c : kCases) {
    std::int32_t error = 0;
    EXPECT_EQ(terminal.Login(c.CustId, c.Password, c.Type, &error), c.Code) << c.CustId << " " << c.Password;
    if (c.Code != 103) {
      EXPECT_EQ(error, c.Error) << c.CustId << " " << c.Password;
    }
  }
  // The last case logs the practice account in, so after the loop the store must show it online.
  EXPECT_EQ(dealer.Store.FindCustomer(kPractice)->bOnline, 1);
}

// Before any login, the account request 301 is refused with 102 and error 50001, while the
// parameter request 2041 and the probe 65535 are answered under their own codes; here the probe
// carries a 1024-byte body.
TEST_F(RequestsTest, RequestsBeforeLoginAreRefusedButParametersAndProbeAnswer) {
  std::string body;
  EXPECT_EQ(Ask(301, kPractice, body), 102);
  EXPECT_EQ(ErrorCodeOf(body), 50001);
  EXPECT_EQ(Ask(2041, {}, body), 2041);
  EXPECT_EQ(Ask(65535, std::string(1024, 'x'), body), 65535);
  EXPECT_EQ(Ask(4242, {}, body), 102);  // unknown code
}

// Requests follow the start-up order: parameters, top company, the customer, the customer's
// company, products, company parameters, then the bill queries.
TEST_F(RequestsTest, LoadsTheAccountInNineSteps) {
  ASSERT_EQ(terminal.Login(kPractice, kPracticePassword, 0), 103);
  std::string body;

  ASSERT_EQ(Ask(2041, {}, body), 2041);
  TSYSParams params;
  ASSERT_TRUE(ReadList(body, params));
  for (const char* name : {kParamServerTimeZone, kParamPendBillUseMrg, kParamBatchCloseAll, kParamSimulateAllowRegiste,
                           kParamSysDayEndTime, kParamSysDayStartTime, kParamAccountForceSell}) {
    TSYSParamItem* row = nullptr;
    EXPECT_TRUE(params.FindParam(name, row)) << name;
  }
  // The seeded force-sell value is 70; the fallback 0 would show that the row was missing.
  EXPECT_EQ(params.GetIntParam(kParamAccountForceSell, 0), 70);

  ASSERT_EQ(Ask(2001, "root", body), 2001);
  TCompanyItem root;
  ASSERT_TRUE(ReadOne(body, root));
  EXPECT_EQ(root.CompId, "root");

  ASSERT_EQ(Ask(301, kPractice, body), 301);
  TCustomerItem customer;
  ASSERT_TRUE(ReadOne(body, customer));
  EXPECT_EQ(customer.CustId, kPractice);
  EXPECT_DOUBLE_EQ(customer.Balance, 10000.0);
  // The customer record carries the stored credential, and it must equal what PasswordCredential
  // builds from the plain password.
  EXPECT_EQ(customer.password, PasswordCredential(kPracticePassword));

  ASSERT_EQ(Ask(2001, customer.CompId, body), 2001);
  TCompanyItem company;
  ASSERT_TRUE(ReadOne(body, company));
  EXPECT_FALSE(company.QtyList.empty());
  // A company that is neither root nor the customer's own is refused.
  EXPECT_EQ(Ask(2001, "ELSEWHERE", body), 102);

  ASSERT_EQ(Ask(2012, {}, body), 2012);
  TProducts products;
  ASSERT_TRUE(ReadList(body, products));
  // Indexed directly by product type 1 to 4, with slot 0 left unused, so the check below needs at
  // least one product of each of the four types.
  bool types[5] = {};
  for (const TProductItem& product : products) {
    if (product.itype >= 1 && product.itype <= 4) types[product.itype] = true;
    EXPECT_GT(product.Bid, 0) << product.Symbol;
    EXPECT_GT(product.Ask, product.Bid) << product.Symbol;
  }
  EXPECT_TRUE(types[1] && types[2] && types[3] && types[4]);
  for (const char* symbol : {"EURUSD", "USDJPY", "EURGBP", "XAUUSD", "XAGUSD", "USDX", "USDCNY"}) {
    EXPECT_NE(products.ProductBySymbol(symbol), nullptr) << symbol;
  }

  ASSERT_EQ(Ask(2501, customer.CompId, body), 2501);
  TCompParams compParams;
  ASSERT_TRUE(ReadList(body, compParams));
  EXPECT_GT(compParams.Count(), 0);

  TCustBill_Query query;
  query.CustId = kPractice;
  query.CustiType = -1;
  query.subCust = 1;
  // For this account, bill states 1 and 2 are both answered with code 106 and an empty body, not
  // under 6021.
  for (std::int32_t state : {1, 2}) {
    query.BillState = state;
    EXPECT_EQ(Ask(6021, RecordBytes(query), body), 106) << state;
    EXPECT_TRUE(body.empty());
  }
  query.BillState = 1;
  // A one-unit window that ends at the server's current time; query 6022 must still be answered
  // under its own code when it finds no rows.
  query.dtStart = dealer.Store.ServerNow() - 1;
  query.dtEnd = dealer.Store.ServerNow();
  EXPECT_EQ(Ask(6022, RecordBytes(query), body), 6022);  // also when empty
  EXPECT_TRUE(body.empty());
}

// While logged in as 800001, the account, bill and company-parameter requests for 800002 or for
// root are each refused with 102.
TEST_F(RequestsTest, AnotherCustomersDataIsRefused) {
  ASSERT_EQ(terminal.Login(kPractice, kPracticePassword, 0), 103);
  std::string body;
  EXPECT_EQ(Ask(301, "800002", body), 102);
  TCustBill_Query query;
  query.CustId = "800002";
  query.BillState = 1;
  EXPECT_EQ(Ask(6021, RecordBytes(query), body), 102);
  EXPECT_EQ(Ask(2501, "root", body), 102);
}

}  // namespace
