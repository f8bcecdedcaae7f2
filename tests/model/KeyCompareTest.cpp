/*
 * Checks SameKey against SameText as the reference over every pair of middle bytes and over every
 * length and position of a single changed byte, then on a few whole keys.
 */
#include "model/UKeyCompare.h"

#include <gtest/gtest.h>

#include "core/ToolsUtils.h"

namespace {

TEST(SameKey, AgreesWithSameTextOnEveryPairOfBytes) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      // The outer letters differ only in case, so the result rests on the middle byte pair.
      const std::string a{'E', static_cast<char>(x), 'R'};
      const std::string b{'e', static_cast<char>(y), 'r'};
      ASSERT_EQ(SameKey(a, b), SameText(a, b)) << x << " " << y;
    }
  }
}

TEST(SameKey, EveryLengthAndPositionOfADifferenceCounts) {
  // Keys of 0 to 20 bytes with one byte changed anywhere: the word-wise steps must not skip it.
  for (std::size_t size = 0; size <= 20; ++size) {
    const std::string key(size, 'K');
    for (std::size_t at = 0; at < size; ++at) {
      for (const char other : {'k', 'L', '\xcb', '\0'}) {
        std::string changed = key;
        changed[at] = other;
        ASSERT_EQ(SameKey(key, changed), SameText(key, changed)) << size << " " << at << " " << other;
      }
    }
    EXPECT_TRUE(SameKey(key, key));
  }
}

TEST(SameKey, ComparesWholeKeys) {
  EXPECT_TRUE(SameKey("", ""));
  EXPECT_TRUE(SameKey("EURUSD", "eurUSD"));
  // A trailing space makes the keys unequal, so the lengths must match as well.
  EXPECT_FALSE(SameKey("EURUSD", "EURUSD "));
  EXPECT_FALSE(SameKey("EURUSD", "EURUSE"));
  EXPECT_FALSE(SameKey("B1", "b2"));
}

}  // namespace
