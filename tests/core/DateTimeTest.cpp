/*
 * Checks DaysFromCivil's day counts from 1970-01-01, including months and days out of range, and
 * EncodeDateTime's offset from kUnixEpochDays.
 */
#include "core/UDateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, DaysFromCivilRollsMonthsAndDaysOver) {
  struct TCase {
    std::int64_t year, month, day, days;
  } const cases[] = {
      {1970, 1, 1, 0},      {1969, 12, 31, -1},  {2000, 3, 1, 11017}, {1990, 12, 19, 7657},
      {1970, 13, 1, 365},   {1971, 0, 1, 334},   {1970, 1, 0, -1},    {1970, 3, -1, 57},
      {1600, 2, 29, -135081},
  };
  // Out-of-range parts roll over: month 13 of 1970 is 1971-01-01, day 365.
  for (const TCase& c : cases)
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
  EXPECT_DOUBLE_EQ(EncodeDateTime(1970, 1, 2), kUnixEpochDays + 1);
}

}  // namespace
