#include "model/UKeyCompare.h"

#include <gtest/gtest.h>

#include "core/ToolsUtils.h"

namespace {

TEST(SameKey, AgreesWithSameTextOnEveryPairOfBytes) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const std::string a{'E', static_cast<char>(x), 'R'};
      const std::string b{'e', static_cast<char>(y), 'r'};
      ASSERT_EQ(SameKey(a, b), SameText(a, b)) << x << " " << y;
    }
  }
}

TEST(SameKey, ComparesWholeKeys) {
  EXPECT_TRUE(SameKey("", ""));
  EXPECT_TRUE(SameKey("EURUSD", "eurUSD"));
  EXPECT_FALSE(SameKey("EURUSD", "EURUSD "));
  EXPECT_FALSE(SameKey("EURUSD", "EURUSE"));
  EXPECT_FALSE(SameKey("B1", "b2"));
}

}  // namespace
