#include "views/UMessageBoxes.h"

#include <gtest/gtest.h>

TEST(OpenURL, AddsTheSchemeOnlyWhenMissing) {
  EXPECT_EQ(NormalizeURL(""), "");
  EXPECT_EQ(NormalizeURL("www.example.com/pay"), "http://www.example.com/pay");
  EXPECT_EQ(NormalizeURL("https://example.com"), "https://example.com");
}
