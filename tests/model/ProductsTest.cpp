/*
 * Tests the product list, company parameters and system parameters. TProducts::TickUpdate finds
 * the first product whose symbol matches a quote in any case. It rounds the bid and ask to that
 * product's digits, stamps the time, and derives Rate and MRate from the product's itype,
 * following reference products for cross rates. Product helpers compute price bounds for pending
 * entries and for stop and limit levels. TCompParams and TSYSParams answer lookups by company,
 * symbol or parameter name, and the server time zone is read from the parameters and cached.
 */
#include "model/UProducts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "model/UCompParams.h"
#include "model/UQuoteRecord.h"
#include "model/USYSParams.h"

namespace {

TProductItem* AddProduct(TProducts& products, const std::string& symbol, int itype, int digit = 4) {
  TProductItem* product = products.Add();
  product->Symbol = symbol;
  product->itype = itype;
  product->Digit = digit;
  // dUnit is one price step at the given digits, for example 0.0001 at four digits.
  product->dUnit = std::pow(10.0, -digit);
  return product;
}

TQuoteRecord Quote(const std::string& symbol, double bid, double ask, std::int8_t direction = 0) {
  TQuoteRecord quote;
  quote.SetSymbol(symbol);
  quote.Bid = bid;
  quote.Ask = ask;
  quote.Direction = direction;
  return quote;
}

// Redirects the debug log into a temporary file for one test.
class LogCapture {
 public:
  // The destructor body runs before dir_ is destroyed, so the log name is reset while the file
  // still exists.
  LogCapture() { SetLogFileName(dir_.filePath("test.log").toStdString()); }
  ~LogCapture() { SetLogFileName(""); }
  std::string Text() const { return testsupport::ReadFileBytes(dir_.filePath("test.log").toStdString()); }

 private:
  QTemporaryDir dir_;
};

TEST(ProductQuotes, PricesAreRoundedToTheProductsDigits) {
  TProducts products;
  TProductItem* euro = AddProduct(products, "EURUSD", 1, 4);
  TProductItem* yen = AddProduct(products, "USDJPY", 2, 2);

  products.TickUpdate(Quote("EURUSD", 1.234567, 1.23455, 1));
  EXPECT_DOUBLE_EQ(euro->Bid, 1.2346);
  EXPECT_DOUBLE_EQ(euro->Ask, 1.2346);  // an exact half goes to the even neighbour
  EXPECT_EQ(euro->LastDirection, 1);

  products.TickUpdate(Quote("usdjpy", 110.125, 110.135, -1));  // symbols match in any case
  // At two digits 110.125 rounds to 110.12 and 110.135 to 110.14, each half going to the even last
  // digit.
  EXPECT_DOUBLE_EQ(yen->Bid, 110.12);
  EXPECT_DOUBLE_EQ(yen->Ask, 110.14);
  EXPECT_EQ(yen->LastDirection, -1);
}

TEST(ProductQuotes, RatesFollowTheConversionType) {
  TProducts products;
  TProductItem* direct = AddProduct(products, "EURUSD", 1, 4);
  TProductItem* inverse = AddProduct(products, "USDHKD", 2, 4);
  TProductItem* cross = AddProduct(products, "EURGBP", 3, 4);
  cross->RefSymbol = "GBPUSD";
  cross->CurrRefSymbol = "EURUSD";
  TProductItem* pound = AddProduct(products, "GBPUSD", 1, 4);
  TProductItem* other = AddProduct(products, "XAUUSD", 4, 2);
  TProductItem* unknownType = AddProduct(products, "ODD", 7, 4);
  unknownType->Rate = 0.5;
  unknownType->MRate = 0.25;

  products.TickUpdate(Quote("EURUSD", 1.30005, 1.30025));
  // Type 1 keeps Rate at 1 and takes the mid price as MRate.
  EXPECT_DOUBLE_EQ(direct->Rate, 1.0);
  EXPECT_DOUBLE_EQ(direct->MRate, 1.3001);  // mid 1.30010 of the rounded 1.3000 and 1.3002

  products.TickUpdate(Quote("USDHKD", 7.79, 7.8));
  // Type 2 takes Rate as the inverse of the ask rounded to four digits: 1 / 7.8 = 0.128205 gives
  // 0.1282, whereas 1 / 7.79 would give 0.1284. MRate stays 1.
  EXPECT_DOUBLE_EQ(inverse->Rate, 0.1282);
  EXPECT_DOUBLE_EQ(inverse->MRate, 1.0);

  products.TickUpdate(Quote("GBPUSD", 1.61237, 1.6126));
  // The reference GBPUSD is quoted first, so the cross product reads its fresh bid of 1.61237,
  // rounded to 1.6124.
  products.TickUpdate(Quote("EURGBP", 0.8, 0.8002));
  EXPECT_DOUBLE_EQ(pound->Bid, 1.6124);
  EXPECT_DOUBLE_EQ(cross->Rate, 1.6124);   // the reference's bid
  EXPECT_DOUBLE_EQ(cross->MRate, 1.3001);  // the cross reference's mid price

  products.TickUpdate(Quote("XAUUSD", 1200.505, 1201.0));
  EXPECT_DOUBLE_EQ(other->Rate, 1.0);
  // Type 4 also keeps Rate at 1; MRate 1200.75 is the mid of 1201.00 and a bid rounded to 1200.50.
  EXPECT_DOUBLE_EQ(other->MRate, 1200.75);

  products.TickUpdate(Quote("ODD", 2.0, 2.0));
  EXPECT_DOUBLE_EQ(unknownType->Bid, 2.0);
  // An itype outside the handled ones still takes the prices but leaves Rate and MRate as they
  // were.
  EXPECT_DOUBLE_EQ(unknownType->Rate, 0.5);
  EXPECT_DOUBLE_EQ(unknownType->MRate, 0.25);
}

TEST(ProductQuotes, InverseProductWithoutAskKeepsItsLastRate) {
  TProducts products;
  TProductItem* inverse = AddProduct(products, "USDHKD", 2, 4);
  products.TickUpdate(Quote("USDHKD", 7.79, 7.8));
  ASSERT_DOUBLE_EQ(inverse->Rate, 0.1282);

  products.TickUpdate(Quote("USDHKD", 7.7, 0.0));
  EXPECT_DOUBLE_EQ(inverse->Bid, 7.7);
  EXPECT_EQ(inverse->Ask, 0.0);
  // With a zero ask the bid still updates, while Rate keeps 0.1282.
  EXPECT_DOUBLE_EQ(inverse->Rate, 0.1282);
  EXPECT_DOUBLE_EQ(inverse->MRate, 1.0);
  // As a reference its US-dollar price falls back to 1 / 1.
  EXPECT_DOUBLE_EQ(products.GetSymbolUSDPrice("USDHKD"), 1.0);
}

TEST(ProductQuotes, UnknownSymbolsAndNonNumbersChangeNothing) {
  TProducts products;
  TProductItem* euro = AddProduct(products, "EURUSD", 1, 4);
  products.TickUpdate(Quote("EURUSD", 1.3, 1.3002));
  const std::int64_t before = products.LastQuoteTime;

  products.TickUpdate(Quote("GBPUSD", 1.6, 1.6002));
  // A quote for an unlisted symbol, a NaN bid or an infinite ask is dropped whole, so neither the
  // prices nor the list's LastQuoteTime move.
  products.TickUpdate(Quote("EURUSD", std::nan(""), 1.3));
  products.TickUpdate(Quote("EURUSD", 1.3, INFINITY));
  EXPECT_DOUBLE_EQ(euro->Bid, 1.3);
  EXPECT_DOUBLE_EQ(euro->Ask, 1.3002);
  EXPECT_EQ(products.LastQuoteTime, before);
}

TEST(ProductQuotes, OnlyTheFirstProductOfASymbolIsUpdatedAndStamped) {
  TProducts products;
  TProductItem* first = AddProduct(products, "EURUSD", 1);
  // The second product repeats the symbol in lower case and is never reached by the lookup.
  TProductItem* second = AddProduct(products, "eurusd", 1);
  const std::int64_t before = UnixNow();
  products.TickUpdate(Quote("EURUSD", 1.3, 1.3002));
  EXPECT_DOUBLE_EQ(first->Bid, 1.3);
  EXPECT_EQ(second->Bid, 0.0);
  // The stamp comes from UnixNow and lies between readings taken before and after the update.
  EXPECT_GE(first->LastQuoteTime, before);
  EXPECT_LE(first->LastQuoteTime, UnixNow());
  EXPECT_EQ(products.LastQuoteTime, first->LastQuoteTime);
  EXPECT_EQ(second->LastQuoteTime, 0);
}

TEST(ProductReferences, WrongReferenceTypesGiveZeroAndOneLogLine) {
  LogCapture log;
  TProducts products;
  TProductItem* cross = AddProduct(products, "EURGBP", 3);
  // The cross product refers to another cross product for Rate and to an inverse product for
  // MRate. Neither reference type is accepted, so both rates are zeroed and one line is logged per
  // reference.
  cross->RefSymbol = "EURJPY";
  cross->CurrRefSymbol = "USDCHF";
  TProductItem* otherCross = AddProduct(products, "EURJPY", 3);
  otherCross->Bid = 150.0;
  TProductItem* inverse = AddProduct(products, "USDCHF", 2);
  inverse->Ask = 0.9;
  cross->Rate = 9.0;
  cross->MRate = 9.0;

  products.TickUpdate(Quote("EURGBP", 0.8, 0.8002));
  EXPECT_EQ(cross->Rate, 0.0);
  EXPECT_EQ(cross->MRate, 0.0);
  const std::string text = log.Text();
  EXPECT_NE(text.find(";Error, GetSymbolUSDPrice symbol:EURJPY itype:3\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(";Error, GetCrossSymbolMUSDPrice symbol:USDCHF itype:2\r\n"), std::string::npos) << text;

  EXPECT_EQ(products.GetSymbolUSDPrice("NONE"), 0.0);
  EXPECT_EQ(products.GetCrossSymbolMUSDPrice("NONE"), 0.0);
  // For an inverse product the US-dollar price is 1 / Ask without rounding, so it is compared
  // within a tiny tolerance.
  EXPECT_NEAR(products.GetSymbolUSDPrice("usdchf"), 1.0 / 0.9, 1e-15);
}

TEST(ProductLookups, FindNameAndLots) {
  TProducts products;
  TProductItem* gold = AddProduct(products, "XAUUSD", 4, 2);
  gold->sName = "Gold";
  gold->DAmount = 100;
  AddProduct(products, "NOLOT", 1)->DAmount = 0;

  TProductItem* found = nullptr;
  // The lookup ignores case, and a miss resets the output pointer to null.
  EXPECT_TRUE(products.FindBySymbol("xauusd", found));
  EXPECT_EQ(found, gold);
  EXPECT_FALSE(products.FindBySymbol("XAGUSD", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(products.ProductBySymbol("XAUUSD"), gold);
  EXPECT_EQ(products.ProductDisplayName("XAUUSD"), "Gold");
  EXPECT_EQ(products.ProductDisplayName("XAGUSD"), "XAGUSD");
  // Lots are the quantity over DAmount: 250 / 100 = 2.5. A zero DAmount or an unknown symbol gives
  // 0.
  EXPECT_DOUBLE_EQ(products.LotsOf("XAUUSD", 250), 2.5);
  EXPECT_EQ(products.LotsOf("NOLOT", 250), 0.0);
  EXPECT_EQ(products.LotsOf("XAGUSD", 250), 0.0);
  EXPECT_TRUE(products.TickFlag);
}

TEST(ProductBounds, EachHelperUsesItsSideDistanceAndDirection) {
  TProductItem product;
  product.Bid = 1.3000;
  product.Ask = 1.3003;
  product.dUnit = 0.0001;
  product.HangPips = 10;
  product.StopPips = 20;
  product.LimitPips = 30;

  // Pending entries lie HangPips from the order side's own price, bid for sell and ask for buy.
  // New orders place stops StopPips and limits LimitPips from that same price. Open orders measure
  // from the closing price instead, ask for sell and bid for buy. For example, a buy stop entry
  // must be at least 1.3003 + 10 * 0.0001 = 1.3013.
  enum Helper { Pending, NewOrder, OpenOrder };
  struct Case {
    Helper helper;
    bool isSell;
    bool isStop;
    double bound;
    bool isMinimum;
  } cases[] = {
      {Pending, true, true, 1.2990, false},    {Pending, true, false, 1.3010, true},
      {Pending, false, true, 1.3013, true},    {Pending, false, false, 1.2993, false},
      {NewOrder, true, true, 1.3020, true},    {NewOrder, true, false, 1.2970, false},
      {NewOrder, false, true, 1.2983, false},  {NewOrder, false, false, 1.3033, true},
      {OpenOrder, true, true, 1.3023, true},   {OpenOrder, true, false, 1.2973, false},
      {OpenOrder, false, true, 1.2980, false}, {OpenOrder, false, false, 1.3030, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.helper << " sell " << c.isSell << " stop " << c.isStop);
    // isMinimum starts as the opposite of the expected value, so the check proves that each helper
    // writes it.
    bool isMinimum = !c.isMinimum;
    double bound = 0.0;
    switch (c.helper) {
      case Pending: bound = product.PendingEntryBound(c.isSell, c.isStop, isMinimum); break;
      case NewOrder: bound = product.NewOrderStopLimitBound(c.isSell, c.isStop, isMinimum); break;
      case OpenOrder: bound = product.OpenOrderStopLimitBound(c.isSell, c.isStop, isMinimum); break;
    }
    EXPECT_NEAR(bound, c.bound, 1e-12);
    EXPECT_EQ(isMinimum, c.isMinimum);
  }
  EXPECT_DOUBLE_EQ(product.MarketPrice(true), 1.3000);
  EXPECT_DOUBLE_EQ(product.MarketPrice(false), 1.3003);
}

TEST(ProductBounds, EqualityMeetsEitherKindDespiteBinaryNoise) {
  const double bound = 1.3003 + 10 * 0.0001;  // not exactly 1.3013 in binary
  // A price equal to the bound within binary noise meets it both as a minimum and as a maximum,
  // while one step either way meets only one kind.
  EXPECT_TRUE(PriceMeetsBound(1.3013, bound, true));
  EXPECT_TRUE(PriceMeetsBound(1.3013, bound, false));
  EXPECT_TRUE(PriceMeetsBound(1.3014, bound, true));
  EXPECT_FALSE(PriceMeetsBound(1.3014, bound, false));
  EXPECT_FALSE(PriceMeetsBound(1.3012, bound, true));
  EXPECT_TRUE(PriceMeetsBound(1.3012, bound, false));
}

TEST(CompanyParams, FirstRowOfCompanyAndSymbolDecides) {
  TCompParams params;
  auto addRow = [&](const std::string& company, const std::string& symbol, int canTrade) {
    TCompParamItem* row = params.Add();
    row->CompId = company;
    row->Symbol = symbol;
    row->CanTrade = canTrade;
    return row;
  };
  TCompParamItem* blocked = addRow("C1", "EURUSD", 0);
  addRow("C1", "EURUSD", 1);
  addRow("C1", "GBPUSD", 1);
  addRow("C2", "EURUSD", 2);

  // Company and symbol match in any case, and the first matching row, which blocks trading, wins
  // over the later row that allows it.
  EXPECT_FALSE(params.CompanyCanTrade("c1", "eurusd"));
  EXPECT_TRUE(params.CompanyCanTrade("C1", "GBPUSD"));
  EXPECT_FALSE(params.CompanyCanTrade("C2", "EURUSD"));  // only 1 allows
  EXPECT_TRUE(params.CompanyCanTrade("C3", "EURUSD"));   // no row: allowed
  TCompParamItem* row = nullptr;
  EXPECT_TRUE(params.FindCompParam("C1", "EURUSD", row));
  EXPECT_EQ(row, blocked);
  EXPECT_FALSE(params.FindCompParam("C3", "EURUSD", row));
  EXPECT_EQ(row, nullptr);
}

TEST(SystemParams, OnlyEffectiveParametersOverrideTheDefaults) {
  TSYSParams params;
  auto addParam = [&](const std::string& id, const std::string& value, int state) {
    TSYSParamItem* row = params.Add();
    row->ParamId = id;
    row->ParamValue = value;
    row->State = state;
  };
  addParam("BatchCloseAll", "true", 1);
  addParam("Simulate_AllowRegiste", "1", 0);
  addParam("Account_ForceSell", "50", 1);
  addParam("PendBillUseMrg", "x1", 1);
  addParam("SysDayEndTime", "5:30", 1);
  addParam("Flag", "1", 1);

  EXPECT_FALSE(params.GetBoolParam(kParamBatchCloseAll, true));  // only "1" is true
  EXPECT_TRUE(params.GetBoolParam(kParamSimulateAllowRegiste, kDefaultSimulateAllowRegiste));
  EXPECT_TRUE(params.GetBoolParam("flag", false));
  // Parameter ids match in any case, and the value 50 overrides the default.
  EXPECT_EQ(params.GetIntParam("ACCOUNT_FORCESELL", kDefaultAccountForceSell), 50);
  EXPECT_EQ(params.GetIntParam(kParamPendBillUseMrg, 7), 7);  // not a number
  EXPECT_EQ(params.GetIntParam("Missing", 3), 3);
  EXPECT_EQ(params.GetStrParam(kParamSysDayEndTime, kDefaultSysDayEndTime), "5:30");
  EXPECT_EQ(params.GetStrParam(kParamSysDayStartTime, kDefaultSysDayStartTime), "7:00");
  TSYSParamItem* row = nullptr;
  EXPECT_TRUE(params.FindParam("simulate_allowregiste", row));
  // FindParam also finds the row whose State is 0.
  EXPECT_EQ(row->State, 0);
}

TEST(SystemParams, ServerTimeShiftsByTheZoneDifference) {
  TSYSParams params;
  const TDateTime noon = EncodeDateTime(2024, 3, 1, 12);
  params.LocalTimeZone = 8;
  EXPECT_EQ(params.ServerTimeZone(), kDefaultServerTimeZone);
  // ToServerTime subtracts the difference between the local and server zones as a fraction of a
  // day; with a local zone of 8, the default server zone lies 13 hours behind.
  EXPECT_DOUBLE_EQ(params.ToServerTime(noon), noon - 13.0 / 24.0);

  TSYSParams eastern;
  TSYSParamItem* zone = eastern.Add();
  zone->ParamId = "ServerTimeZone";
  zone->ParamValue = "8";
  zone->State = 1;
  eastern.LocalTimeZone = 8;
  EXPECT_DOUBLE_EQ(eastern.ToServerTime(noon), noon);
  eastern.LocalTimeZone = -5;
  // A local zone of -5 against a server zone of 8 moves the time 13 hours forward.
  EXPECT_DOUBLE_EQ(eastern.ToServerTime(noon), noon + 13.0 / 24.0);

  zone->ParamValue = "2";  // cached once read
  EXPECT_EQ(eastern.ServerTimeZone(), 8);
  // before is read first, so the server clock read just after it must fall within the next hour.
  const TDateTime before = eastern.ToServerTime(Now());
  const TDateTime serverNow = eastern.ServerNow();
  EXPECT_GE(serverNow, before);
  EXPECT_LT(serverNow - before, 1.0 / 24.0);
}

TEST(SystemParams, ANewParameterListIsReadForTheZoneAfresh) {
  TSYSParams params;
  TSYSParamItem zone;
  zone.ParamId = "ServerTimeZone";
  zone.ParamValue = "8";
  zone.State = 1;
  TMemoryStream stream;
  zone.WriteToStream(stream);
  // Each buffer holds one serialized ServerTimeZone row, valued 8 and 2.
  const std::string eight = stream.Bytes();
  zone.ParamValue = "2";
  TMemoryStream other;
  zone.WriteToStream(other);
  const std::string two = other.Bytes();

  ASSERT_TRUE(params.ReadFromBuf(eight.data(), eight.size(), true, false));
  EXPECT_EQ(params.ServerTimeZone(), 8);
  // What a parameter push or a login to another server group does.
  ASSERT_TRUE(params.ReadFromBuf(two.data(), two.size(), true, false));
  // The cached 8 does not survive the new list.
  EXPECT_EQ(params.ServerTimeZone(), 2);
}

TEST(SystemParams, AZoneOfZeroIsReadAgainEachTime) {
  TSYSParams params;
  TSYSParamItem* zone = params.Add();
  zone->ParamId = "ServerTimeZone";
  zone->ParamValue = "0";
  zone->State = 1;
  // A zone of zero is not cached, so changing the row to 3 shows up on the next call.
  EXPECT_EQ(params.ServerTimeZone(), 0);
  zone->ParamValue = "3";
  EXPECT_EQ(params.ServerTimeZone(), 3);
  // LocalTimeZone starts out as the value from LocalTimeZoneHours.
  EXPECT_EQ(params.LocalTimeZone, LocalTimeZoneHours());
}

}  // namespace
