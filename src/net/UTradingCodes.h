#pragma once
// The numbers both ends of the trading connection agree on: request, result and push codes,
// the server's error codes and the terminal's own, and the top company's id. The terminal
// (net/UClientTrading) and the dealer simulator read them from here.
#include <cstdint>

// Request, result and push codes of the trading connection.
namespace tradingcode {
constexpr std::uint16_t kChangePassword = 20;
constexpr std::uint16_t kDone = 101;
constexpr std::uint16_t kLoggedIn = 103;
constexpr std::uint16_t kNoRecords = 106;
constexpr std::uint16_t kLoginEnded = 108;
constexpr std::uint16_t kCustomer = 301;
constexpr std::uint16_t kRegisterCustomer = 303;
constexpr std::uint16_t kLogin = 306;
constexpr std::uint16_t kReLogin = 307;
constexpr std::uint16_t kRefreshAccount = 323;
constexpr std::uint16_t kCompany = 2001;
constexpr std::uint16_t kProducts = 2012;
constexpr std::uint16_t kSysParams = 2041;
constexpr std::uint16_t kCompParams = 2501;
constexpr std::uint16_t kOpenBillsChanged = 5105;
constexpr std::uint16_t kPendBillsChanged = 5106;
constexpr std::uint16_t kHistorysAdded = 5108;
constexpr std::uint16_t kDeletePendOrder = 5203;
constexpr std::uint16_t kModifyOrder = 5205;
constexpr std::uint16_t kNewOrder = 5301;
constexpr std::uint16_t kNewOrderResult = 5302;
constexpr std::uint16_t kNewOrderResult2 = 5303;
constexpr std::uint16_t kCloseOrder = 5304;
constexpr std::uint16_t kCloseOrderResult = 5305;
constexpr std::uint16_t kCloseOrderResult2 = 5306;
constexpr std::uint16_t kCloseAll = 5307;
constexpr std::uint16_t kFundSumms = 6001;
constexpr std::uint16_t kFunds = 6003;
constexpr std::uint16_t kQueryBills = 6021;
constexpr std::uint16_t kQueryHistorys = 6022;
constexpr std::uint16_t kOpenBills = 6030;
constexpr std::uint16_t kPendBills = 6031;
constexpr std::uint16_t kClientReady = 6501;
constexpr std::uint16_t kMails = 6514;
}  // namespace tradingcode

// The probe's request and expected result code.
constexpr std::uint16_t kProbeCode = 65535;

// Client-side error codes; their texts come from the resource table under the decimal code.
constexpr std::int32_t kErrorUnknown = 10001;
constexpr std::int32_t kErrorNetwork = 10002;
constexpr std::int32_t kErrorSerialization = 10003;
constexpr std::int32_t kErrorTrade = 30000;

// The company id of the top company (GetCompany).
inline constexpr const char* kTopCompanyId = "root";

// Result code of a refused request; the body holds the 4-byte server error code.
inline constexpr std::uint16_t kResultRefused = 102;

// Server error codes; the terminal shows the text its resource table holds for each.
namespace tradeerror {
inline constexpr std::int32_t kUnknownAccount = 20003;
inline constexpr std::int32_t kAccountDisabled = 20004;
inline constexpr std::int32_t kWrongPassword = 20005;
inline constexpr std::int32_t kPasswordNotChanged = 20006;
inline constexpr std::int32_t kRegistrationFailed = 20100;
inline constexpr std::int32_t kNameMissing = 20101;
inline constexpr std::int32_t kRegistrationClosed = 20103;
inline constexpr std::int32_t kTradeUnknownType = 30002;
inline constexpr std::int32_t kTradeFailed = 30003;
inline constexpr std::int32_t kInvalidProduct = 30005;
inline constexpr std::int32_t kInvalidAccount = 30006;
inline constexpr std::int32_t kInvalidQuantity = 30007;
inline constexpr std::int32_t kNoMargin = 30008;
inline constexpr std::int32_t kInvalidOrder = 30009;
inline constexpr std::int32_t kOrderClosed = 30010;
inline constexpr std::int32_t kOrderNotPending = 30011;
inline constexpr std::int32_t kSystemError = 40001;
inline constexpr std::int32_t kRefused = 50001;
}  // namespace tradeerror
