/*
 * Checks RoundTo against a table: a negative exponent keeps that many decimals, a positive one
 * rounds to hundreds, and exact halves go to the even neighbour, so 2.5 gives 2 and 1250 gives
 * 1200.
 */
#include "core/URounding.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundTo, KeepsTheAskedDecimalsAndTakesHalvesToTheEvenNeighbour) {
  struct Case {
    double value;
    int exponent;
    double expected;
  } cases[] = {
      {1.234567, -4, 1.2346}, {1.23445, -4, 1.2344}, {1.23455, -4, 1.2346}, {-1.23455, -4, -1.2346},
      {19.74333, -2, 19.74},  {2.5, 0, 2.0},         {3.5, 0, 4.0},         {1250.0, 2, 1200.0},
      {1350.0, 2, 1400.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundTo(c.value, c.exponent), c.expected) << c.value;
}

}  // namespace
