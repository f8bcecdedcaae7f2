#include "views/UMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(OpenURL, AddsTheSchemeOnlyWhenMissing) {
  EXPECT_EQ(NormalizeURL(""), "");
  EXPECT_EQ(NormalizeURL("www.example.com/pay"), "http://www.example.com/pay");
  EXPECT_EQ(NormalizeURL("https://example.com"), "https://example.com");
}

TEST(MessageBoxHooks, ReplaceBoxesAndBrowserForTheirScopeOnly) {
  std::vector<std::string> seen;
  {
    TScopedMessageBoxHooks hooks({[&](QWidget*, const std::string& text) { seen.push_back("info:" + text); },
                                  [&](QWidget*, const std::string& text) {
                                    seen.push_back("ask:" + text);
                                    return true;
                                  },
                                  [&](const std::string& url) { seen.push_back("open:" + url); }});
    ShowInfo(nullptr, "a");
    EXPECT_TRUE(AskYesNo(nullptr, "b"));
    OpenURL("example.com");
    OpenURL("");  // nothing to open
  }
  // The empty URL never reaches the hook, and the other URL arrives with its scheme added.
  EXPECT_EQ(seen, (std::vector<std::string>{"info:a", "ask:b", "open:http://example.com"}));
  // Leaving the scope clears the hooks again.
  EXPECT_FALSE(MessageBoxHooks().Info);
  EXPECT_FALSE(MessageBoxHooks().Open);
}
