// The terminal's own request channel against the dealer: requests, posted orders and pushes.
#include <gtest/gtest.h>

#include <vector>

#include "DealerTestSupport.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "net/UIPTrading.h"

using namespace dealertest;

namespace {

// Wraps the terminal's compressed request link to the dealer's port and records each push code in
// the order it arrives.
struct TChannel {
  explicit TChannel(std::uint16_t port) {
    link.RemoteHost = "127.0.0.1";
    link.RemotePort = port;
    link.Compress = true;
    link.TimeOut = 5000;
    link.OnRecvPush = [this](TIPClientTrading*, std::uint16_t code, std::int32_t, const char*) {
      pushes.push_back(code);
    };
  }
  // Returns 0 when SendData fails, otherwise the reply code, with the reply body copied into
  // response; the code is a signed 16-bit value, so callers cast it back before comparing it with
  // 65535.
  std::int16_t Send(std::uint16_t code, const std::string& body, std::string& response) {
    std::int16_t result = 0;
    const char* data = nullptr;
    std::int32_t length = 0;
    if (!link.SendData(code, body.data(), static_cast<std::int32_t>(body.size()), result, data, length)) return 0;
    response.assign(data, static_cast<std::size_t>(length));
    return result;
  }
  bool Pushed(std::uint16_t code) const { return std::find(pushes.begin(), pushes.end(), code) != pushes.end(); }
  TIPClientTrading link;
  std::vector<std::uint16_t> pushes;
};

// The login body is a customer record with only the id and the credential set.
std::string LoginRecord(const std::string& custId, const std::string& password) {
  TCustomerItem customer;
  customer.CustId = custId;
  customer.password = PasswordCredential(password);
  return RecordBytes(customer);
}

TEST(TerminalLinkTest, LogsInTradesAndReceivesPushes) {
  TDealer dealer;
  TChannel first(dealer.Server->Port());
  std::string body;
  ASSERT_EQ(first.Send(306, LoginRecord("800001", "demo123"), body), 103);
  ASSERT_EQ(first.Send(2012, {}, body), 2012);
  EXPECT_FALSE(body.empty());
  EXPECT_EQ(static_cast<std::uint16_t>(first.Send(65535, std::string(1024, '\0'), body)), 65535);

  const std::string order = RecordBytes(MarketOrder("800001", "EURUSD", 1, 1));
  ASSERT_TRUE(first.link.PostData(5301, order.data(), static_cast<std::int32_t>(order.size())));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return first.Pushed(301); }));
  // The posted order must produce exactly the pushes 5302, 5105 and 301, in that order.
  EXPECT_EQ(first.pushes, (std::vector<std::uint16_t>{5302, 5105, 301}));

  TChannel second(dealer.Server->Port());
  // A second login to the same account, sent with code 307, makes the dealer push 108 to the first
  // channel.
  ASSERT_EQ(second.Send(307, LoginRecord("800001", "demo123"), body), 103);
  EXPECT_TRUE(testsupport::WaitUntil([&] { return first.Pushed(108); }));
}

}  // namespace
