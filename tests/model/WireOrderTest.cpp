// The field tables of the record classes are the wire format: the names, their kinds and
// their visiting order must be exactly what the peer expects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustFunds.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "model/USoftDistribution.h"

namespace {

// One record class and its expected field table: a factory for a fresh object, the field count and
// the field list.
struct TWireCase {
  const char* ClassName;
  std::function<std::unique_ptr<TPersistent>()> Create;
  // This is checked against the word count of Fields, so a slip in the list shows before the
  // tables are compared.
  int FieldCount;
  // "name:kind" in wire order; kinds: i int32, d double, t date-time, s string.
  const char* Fields;
};

// Returns a factory, so each test builds its own object of the concrete class behind a TPersistent
// pointer.
template <class T>
std::function<std::unique_ptr<TPersistent>()> Maker() {
  return [] { return std::make_unique<T>(); };
}

// Maps a field to the letter used in Fields. An integer that is not signed 32-bit, or a float that
// is not double, gives '?', which matches no table entry and so fails the comparison.
char KindLetter(const TFieldInfo& field) {
  switch (field.Kind) {
    case TFieldKind::Integer:
      return field.OrdType == TOrdType::S32 ? 'i' : '?';
    case TFieldKind::Float:
      return field.FloatType == TFloatType::Double ? 'd' : '?';
    case TFieldKind::DateTime:
      return 't';
    case TFieldKind::String:
      return 's';
    default:
      return '?';
  }
}

// Built once on first use and shared by both tests. Each list is written in the order the class's
// field table visits its fields.
const std::vector<TWireCase>& WireCases() {
  static const std::vector<TWireCase> cases{
      {"TProductItem", Maker<TProductItem>(), 32,
       "Ask:d Bid:d CanTrade:i Comm:d Currency:s CurrImgIdx:i CurrRefSymbol:s DAmount:i "
       "DesCurency:s DesImgIdx:i Digit:i DSymbol:s dUnit:d FMarginInit:d FMrgCal:i "
       "FMrgRate:d FPipValue:d FProfitCal:i HangPips:i itype:i LimitPips:i MRate:d Pips:i "
       "PrmBuy:d PrmSell:d Rate:d RefSymbol:s Seq:i sName:s State:i StopPips:i Symbol:s"},
      {"TCompParamItem", Maker<TCompParamItem>(), 8,
       "CanTrade:i Comm:d CompId:s FMrgRate:d Leverage:i PrmBuy:d PrmSell:d Symbol:s"},
      {"TSYSParamItem", Maker<TSYSParamItem>(), 3,
       "ParamId:s ParamValue:s State:i"},
      {"TSoftDistribution", Maker<TSoftDistribution>(), 51,
       "AdminUpdateFile:s ClientUpdateFile:s CompanyName:s CompHomepage:s CompShortName:s "
       "CustPayType:i CustPayUrl:s DataHost:s DataHost2:s DataPort:i DataPort2:i "
       "ImgCompTitleClassName:s ImgSoftTitleClassName:s ManageUpdateFile:s SoftHelpUrl:s "
       "SoftName:s SoftStatement:s TickHPort:i TickHPort2:i TickHPort3:i TickHPort4:i "
       "TickHPort5:i TickPort:i TickPort2:i TickPort3:i TickPort4:i TickPort5:i TradeHost:s "
       "TradeHost2:s TradeHost2B:s TradeHost3:s TradeHost3B:s TradeHost4:s TradeHost4B:s "
       "TradeHost5:s TradeHost5B:s TradeHostB:s TradeHostName:s TradeHostName2:s "
       "TradeHostName3:s TradeHostName4:s TradeHostName5:s TradePort:i TradePort2:i "
       "TradePort3:i TradePort4:i TradePort5:i UpdateHost:s UpdatePort:i UserRegType:i "
       "UserRegUrl:s"},
      {"TCustomerItem", Maker<TCustomerItem>(), 45,
       "Address:s Amount:i Area:s Balance:d BankCode:s BankName:s bOnline:i Comm:d "
       "CommScale:d CompId:s Currency:s CustId:s DefaultQty:i dtLogin:t dtLogout:t dtOpen:t "
       "Email:s Equity:d Fax:s FirstName:s iCustId:i IDCard:s IPLogin:s itype:i LastName:s "
       "Leverage:i MC:d MinMC:d Mnmt:d MnmtScale:d Mobile:s MTMpl:d Netpl:d OpenTrades:i "
       "password:s Prms:d Qty:i Sale:s State:i Tel:s UnitSize:i usblMrg:d usblMrgScale:d "
       "usedMrg:d usedMrgScale:d"},
      {"TCompanyItem", Maker<TCompanyItem>(), 27,
       "Address:s CName:s Comm:d CompId:s CustIdPrefix:s dtLogin:t dtLogout:t dtOpen:t "
       "Email:s Fax:s Grade:i HomePage:s IPLogin:s Linker:s Mnmt:d Mobile:s Online:i "
       "OrderIdPrefix:s Password:s PCompID:s PCustIdPrefix:s POrderIdPrefix:s PostCode:s "
       "QtyList:s ShortName:s state:i Tel:s"},
      {"TCustFund_Query", Maker<TCustFund_Query>(), 8,
       "CompId:s CustId:s CustiType:i dtEnd:t dtStart:t ProState:i stype:s SubCust:i"},
      {"TCustFundItem", Maker<TCustFundItem>(), 22,
       "ACTIVE:i AMOUNT:d AUTODO:i BEFAMOUNT:d BILLID:s BILLTYPE:s CLOSEPRICE:d CompId:s "
       "CUSTID:s CustName:s DES:s DTCLOSE:t DTLOG:t DTOPEN:t FID:i FUNDTYPE:s ITYPE:i "
       "LASTAMOUNT:d OPENPRICE:d QTY:i STYPE:s SYMBOL:s"},
      {"TCustFundSummItem", Maker<TCustFundSummItem>(), 25,
       "Amount_AD:d Amount_CF:d Amount_DP:d Amount_DV:d Amount_FC:d Amount_PF:d Amount_PL:d "
       "Amount_WH:d Balance:d Balance_End:d Balance_Start:d compid:s CompName:s CustId:s "
       "custname:s dtEnd:t dtStart:t Equity:d HBillAmount:i HBillNum:d HBillQty:i iCustId:i "
       "MTMpl:d Sale:s usedMrg:d"},
      {"TMailItem", Maker<TMailItem>(), 13,
       "content:s cType:i dt:t dtEnd:t dtStart:t FId:i itype:i mailfrom:s mailto:s remark:s "
       "sendok:i state:i subject:s"},
      {"TCustBill_Query", Maker<TCustBill_Query>(), 8,
       "BillState:i CompId:s CustId:s CustiType:i dtEnd:t dtStart:t subCust:i Symbol:s"},
      {"TCustBillItem", Maker<TCustBillItem>(), 39,
       "AlertAlias:s AlertEmail:s Amount:i BillId:s CloseAmount:i ClosePrice:d CloseQty:i "
       "Comm:d CompId:s CustId:s CustName:s dtOpen:t dUnit:d FId:i itype:i Leverage:i "
       "Limit:d MTMpl:d OpenPrice:d pips:i Price:d Prms:d Qty:i RefBillId:s ReOpenDt:t "
       "reserved_1:i reserved_2:i reserved_3:s reserved_4:s reserved_5:d reserved_6:d "
       "State:i Stop:d StopMPips:i stype:s Symbol:s UnitSize:i usedMrg:d validDt:t"},
      {"TCustHistoryItem", Maker<TCustHistoryItem>(), 31,
       "AMOUNT:i CLOSEBILLID:s CLOSEDT:t CLOSEPRICE:d Comm:d CompId:s CUSTID:s CustName:s "
       "DUNIT:d FID:i ITYPE:i LEVERAGE:i Limit:d MTMPL:d Netpl:d OPENBILLID:s OPENDT:t "
       "OPENPRICE:d PIPS:i Prms:d QTY:i reserved_1:i reserved_2:i reserved_3:s reserved_4:s "
       "reserved_5:d reserved_6:d STATE:i Stop:d SYMBOL:s UNITSIZE:i"},
      {"TResItem", Maker<TResItem>(), 3,
       "ClassId:s ResID:s Resource:s"},
  };
  return cases;
}

TEST(WireOrder, EveryRecordClassVisitsItsFieldsInTheTabledOrderWithTheTabledKinds) {
  for (const TWireCase& wire : WireCases()) {
    SCOPED_TRACE(wire.ClassName);
    const std::unique_ptr<TPersistent> object = wire.Create();
    // The class name must match exactly, as must the field names.
    EXPECT_EQ(object->ClassName(), wire.ClassName);
    const TFieldTable* table = object->FieldTable();
    // A class without a field table would carry no fields, so this case stops here.
    ASSERT_NE(table, nullptr);

    std::vector<std::string> expected;
    std::istringstream words(wire.Fields);
    // Splitting on whitespace gives one "name:kind" word per field.
    for (std::string word; words >> word;) expected.push_back(word);
    ASSERT_EQ(static_cast<int>(expected.size()), wire.FieldCount);

    std::vector<std::string> actual;
    // The same form is built from the real table in its visiting order, so a rename, a kind change
    // or a reordering each shows as a vector difference.
    for (const TFieldInfo& field : *table) actual.push_back(std::string(field.Name) + ':' + KindLetter(field));
    EXPECT_EQ(actual, expected);
  }
}

// A field mapped onto another field's member would lose a value on the wire: give every field
// a distinct value through its setter and expect each getter to return its own.
TEST(WireOrder, EveryFieldOwnsItsMember) {
  for (const TWireCase& wire : WireCases()) {
    SCOPED_TRACE(wire.ClassName);
    const std::unique_ptr<TPersistent> object = wire.Create();
    const TFieldTable& table = *object->FieldTable();
    // Field n gets the value n, or n + 0.5 for floats, so no two fields share a value. The seed
    // advances for every field, which keeps both passes aligned.
    int seed = 1;
    for (const TFieldInfo& field : table) {
      // Each field is set only through the accessors its kind reports, and the second pass reads
      // it back through the same ones.
      if (field.IsOrdinal()) field.SetOrd(*object, seed);
      if (field.IsFloat()) field.SetFloat(*object, seed + 0.5);
      if (field.Kind == TFieldKind::String) field.SetString(*object, "v" + std::to_string(seed));
      ++seed;
    }
    // If two fields shared one member, the earlier field would read back the later field's value
    // and fail here.
    seed = 1;
    for (const TFieldInfo& field : table) {
      // Names the failing field in the report.
      SCOPED_TRACE(std::string(field.Name));
      if (field.IsOrdinal()) {
        EXPECT_EQ(field.GetOrd(*object), seed);
      }
      if (field.IsFloat()) {
        EXPECT_EQ(field.GetFloat(*object), seed + 0.5);
      }
      if (field.Kind == TFieldKind::String) {
        std::string text;
        field.GetString(*object, text);
        EXPECT_EQ(text, "v" + std::to_string(seed));
      }
      ++seed;
    }
  }
}

}  // namespace
