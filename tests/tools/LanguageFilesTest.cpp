// The shipped language files: each holds every text the program has built in and every text any
// other language file holds, so no window falls back to another language; the English file holds
// no untranslated Chinese and the Simplified file
// repeats the built-in texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/UGbk.h"
#include "core/USerializer.h"
#include "model/USYSResources.h"

namespace {

using TKey = std::pair<std::string, std::string>;  // scope, key; both lower case

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The file's own entries, without the built-in texts a loaded table would add.
std::map<TKey, std::string> ReadLanguageFile(const std::string& language) {
  TSYSResources table;
  table.Clear();
  TSerializerCollection serializer;
  EXPECT_TRUE(serializer.LoadCollectionFromFile(table, LanguageFileName(VORANT_BIN_DIR, language))) << language;
  std::map<TKey, std::string> entries;
  for (const TResItem& item : table) entries[{Lower(item.ClassId), Lower(item.ResID)}] = item.Resource;
  return entries;
}

const char* const kLanguages[] = {"Simplified", "Traditional", "English"};

TEST(LanguageFilesTest, EveryFileHoldsEveryKnownKey) {
  std::map<std::string, std::map<TKey, std::string>> files;
  for (const char* language : kLanguages) files[language] = ReadLanguageFile(language);

  // A fresh table records the built-in keys; every file's keys join them.
  std::set<TKey> wanted;
  for (const TResItem& item : TSYSResources()) wanted.insert({Lower(item.ClassId), Lower(item.ResID)});
  for (const auto& [language, entries] : files) {
    EXPECT_FALSE(entries.empty()) << language;
    for (const auto& [key, text] : entries) wanted.insert(key);
  }
  for (const auto& [language, entries] : files) {
    for (const TKey& key : wanted) {
      EXPECT_TRUE(entries.count(key)) << language << ".lng lacks scope '" << key.first << "' key '" << key.second << "'";
    }
  }
}

TEST(LanguageFilesTest, TranslationsAreNotCopiesOfTheBuiltInTexts) {
  const auto english = ReadLanguageFile("English");
  for (const auto& [key, text] : english) {
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << "English text of '" << key.second << "' is not English";
  }
  // The Simplified file repeats the built-in texts; the Traditional one must differ where the
  // scripts do.
  const auto simplified = ReadLanguageFile("Simplified");
  const auto traditional = ReadLanguageFile("Traditional");
  for (const char* key : {"practice", "pendingbill", "marketclose", "20003", "30008"}) {
    const TKey global{"", key};
    ASSERT_TRUE(simplified.count(global) && traditional.count(global)) << key;
    EXPECT_NE(simplified.at(global), traditional.at(global)) << key;
  }
  // With the Simplified file the windows read exactly the built-in texts.
  for (const TResItem& item : TSYSResources()) {
    const TKey key{Lower(item.ClassId), Lower(item.ResID)};
    ASSERT_TRUE(simplified.count(key)) << item.ResID;
    EXPECT_EQ(simplified.at(key), item.Resource) << item.ResID;
  }
}

TEST(LanguageFilesTest, TextsTheDialogsShowLaterKeepTheirLineBreaks) {
  // Looked up only when an order is gone or late, so no window run records them.
  const auto simplified = ReadLanguageFile("Simplified");
  const struct {
    const char* Key;
    const char* Text;
  } cases[] = {
      {"openbillgone", "该持仓订单已不存在."},
      {"orderwaittimeout", "服务器尚未回应,订单结果以订单列表为准.\n可以关闭此窗口,订单不会重复提交."},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(simplified.count({"", c.Key})) << c.Key;
    EXPECT_EQ(GbkToUtf8(simplified.at({"", c.Key})), c.Text) << c.Key;
  }
  for (const char* language : {"Traditional", "English"}) {
    const auto entries = ReadLanguageFile(language);
    ASSERT_TRUE(entries.count({"", "orderwaitdisconnected"})) << language;
    const std::string& text = entries.at({"", "orderwaitdisconnected"});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << language;
  }
}

}  // namespace
