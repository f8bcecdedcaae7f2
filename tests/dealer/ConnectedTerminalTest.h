#pragma once
// The fixture of the request tests: a dealer in-process and a minimal terminal connected to
// its trading port.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DealerTestSupport.h"

namespace dealertest {

class TConnectedTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal.Connect(dealer.Server->Port())); }

  // Sends a request and expects its answer; the answer's result code.
  std::uint16_t Ask(std::uint16_t code, const std::string& body, std::string& response) {
    std::uint16_t result = 0;
    EXPECT_TRUE(terminal.Request(code, body, result, response));
    return result;
  }

  TDealer dealer;
  TTestTerminal terminal;
};

}  // namespace dealertest
