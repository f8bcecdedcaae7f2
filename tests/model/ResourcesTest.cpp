/*
 * Exercises the scoped text table and its language files. The table starts from 74 built-in
 * entries stored as GBK. A lookup matches scope and key in any case, and a missing key is added
 * with the default it was asked with. SetRes overwrites an entry only when asked to. Reload
 * rebuilds the table from the built-ins, overlays the file, drops keys added in memory and sorts
 * the entries. The language code comes from the file's base name.
 */
#include "model/USYSResources.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <vector>

#include "TestSupport.h"
#include "core/UGbk.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A language file holding exactly the given entries.
void WriteLanguageFile(const std::string& fileName,
                       const std::vector<std::array<std::string, 3>>& entries) {
  // Clear removes the built-in entries first, so the saved file holds only the given rows; the
  // true flag makes SetRes write each text.
  TSYSResources table;
  table.Clear();
  for (const auto& [scope, key, text] : entries) table.SetRes(scope, key, true, text);
  table.FileName = fileName;
  ASSERT_TRUE(table.SaveToFile());
}

TEST(Resources, BuiltInTextsAreStoredAsGbkAndFoundInAnyCase) {
  TSYSResources resources;
  // This is the built-in count. It stays 74 through the lookups below until the scoped lookup adds
  // one entry.
  EXPECT_EQ(resources.Count(), 74);
  EXPECT_EQ(resources.GetRes("", "Sell", "x"), Utf8ToGbk("卖出"));
  EXPECT_EQ(resources.GetRes("", "sell", "x"), Utf8ToGbk("卖出"));
  // The raw GBK bytes are compared, so this checks the stored form itself rather than a conversion
  // of it.
  EXPECT_EQ(testsupport::ToHex(resources.GetRes("", "Buy", "")), "c2 f2 c8 eb");
  EXPECT_EQ(resources.GetResByNumber("", 10002, ""),
            Utf8ToGbk("网络连接无效或操作超时网络连接无效或操作超时"));
  // 60005 is already a built-in key, since the count does not grow, and its stored text is the
  // number itself.
  EXPECT_EQ(resources.GetResByNumber("", 60005, ""), "60005");
  // A numeric key can also be looked up through GetRes as its decimal string; some built-in texts
  // are plain ASCII.
  EXPECT_EQ(resources.GetRes("", "30051", ""), "Account Register failed, please check AccountId.");
  EXPECT_EQ(resources.GetRes("", "AccountSimpleInfoShow", ""),
            Utf8ToGbk("账户 <B>%s</B>  余额 <B>%s</B> 净值 <B>%s</B> 浮动盈亏 <B>%s</B> "
                      "可用保证金 <B>%s</B> 风险率 <B>%s</B>"));
  // Scopes are separate: a form's own "Sell" is not the global one.
  EXPECT_EQ(resources.GetRes("TfrmOrder", "Sell", "S"), "S");
  // Only the TfrmOrder lookup added an entry; every key looked up before it was already built in.
  EXPECT_EQ(resources.Count(), 75);
}

TEST(Resources, MissingKeysReturnTheDefaultAndJoinTheTable) {
  TSYSResources resources;
  EXPECT_EQ(resources.GetRes("", "Foo", "Bar"), "Bar");
  // 'FOO' finds the 'Foo' entry just added, so the first default 'Bar' wins over 'Other'.
  EXPECT_EQ(resources.GetRes("", "FOO", "Other"), "Bar");
  // An added entry goes to the end of the list and keeps the spelling of the lookup that added it.
  const TResItem* added = resources.Items(resources.Count() - 1);
  EXPECT_EQ(added->ClassId, "");
  EXPECT_EQ(added->ResID, "Foo");
  EXPECT_EQ(added->Resource, "Bar");
  // An empty default still adds an entry, under the scope it was asked with.
  EXPECT_EQ(resources.GetRes("Grid", "Empty", ""), "");
  EXPECT_EQ(resources.Items(resources.Count() - 1)->ResID, "Empty");
  // A negative number is stored under its decimal text, here "-3".
  EXPECT_EQ(resources.GetResByNumber("", -3, "minus"), "minus");
  EXPECT_EQ(resources.Items(resources.Count() - 1)->ResID, "-3");
}

TEST(Resources, SetResOverwritesOnlyWhenAsked) {
  TSYSResources resources;
  // With false, an existing text is left alone. The key match ignores case, so the 'SELL' call
  // below replaces 'Sell'.
  resources.SetRes("", "Sell", false, "ignored");
  EXPECT_EQ(resources.GetRes("", "Sell", ""), Utf8ToGbk("卖出"));
  resources.SetRes("", "SELL", true, "Sell");
  EXPECT_EQ(resources.GetRes("", "Sell", ""), "Sell");
  // A missing key is added even with false, which takes the count from 74 to 75.
  resources.SetResByNumber("", 99999, false, "new");
  EXPECT_EQ(resources.GetRes("", "99999", ""), "new");
  EXPECT_EQ(resources.Count(), 75);
}

TEST(Resources, ReloadOverlaysTheLanguageFileAndSorts) {
  QTemporaryDir dir;
  const std::string fileName = LanguageFileName(dir.path().toStdString(), "English");
  EXPECT_EQ(fileName, dir.path().toStdString() + "/English.lng");
  WriteLanguageFile(fileName, {{"TfrmLogin", "Caption", "Login"}, {"", "sell", "Sell"}, {"", "Zed", "Z"},
                               {"", "ASK", "Ask price"}});
  TSYSResources resources;
  // This entry exists only in memory. Reload rebuilds the table, so the entry is gone afterwards.
  resources.GetRes("", "Transient", "gone after reload");
  resources.FileName = fileName;
  resources.Reload();

  EXPECT_EQ(resources.GetRes("", "Sell", ""), "Sell");
  EXPECT_EQ(resources.GetRes("", "Ask", ""), "Ask price");
  EXPECT_EQ(resources.GetRes("", "Buy", ""), Utf8ToGbk("买入"));  // the file lacks it
  EXPECT_EQ(resources.GetRes("tfrmlogin", "caption", ""), "Login");
  EXPECT_EQ(resources.Count(), 76);  // 74 built-in texts, two of them overridden, plus two
  TResItem* found = nullptr;
  for (TResItem& item : resources) {
    if (item.ResID == "Transient") found = &item;
  }
  EXPECT_EQ(found, nullptr);

  // Ordinal order by scope, then key: digits before upper case before lower case.
  for (int i = 1; i < resources.Count(); ++i) {
    const TResItem& a = *resources.Items(i - 1);
    const TResItem& b = *resources.Items(i);
    EXPECT_TRUE(a.ClassId < b.ClassId || (a.ClassId == b.ClassId && a.ResID < b.ResID))
        << a.ClassId << "/" << a.ResID << " before " << b.ClassId << "/" << b.ResID;
  }
  // Every global entry has the empty scope, and digits sort lowest, so "10001" comes first; the
  // TfrmLogin scope sorts after the empty one.
  EXPECT_EQ(resources.Items(0)->ResID, "10001");
  EXPECT_EQ(resources.Items(resources.Count() - 1)->ClassId, "TfrmLogin");
}

TEST(Resources, MissingOrDamagedFilesLeaveTheBuiltInTexts) {
  QTemporaryDir dir;
  TSYSResources resources;
  // The file does not exist, so Reload keeps just the 74 built-in entries.
  resources.FileName = dir.filePath("Simplified.lng").toStdString();
  resources.Reload();
  EXPECT_EQ(resources.Count(), 74);

  const std::string damaged = dir.filePath("Traditional.lng").toStdString();
  WriteLanguageFile(damaged, {{"", "Sell", "first"}, {"", "Buy", "second"}});
  std::string bytes = ReadFileBytes(damaged);
  bytes += std::string("\x00\x00\x00\x00\x05\x00\x00\x00Ke", 10);  // cut short inside a key
  WriteFileBytes(damaged, bytes);
  resources.FileName = damaged;
  resources.Reload();
  // Entries read before the broken tail are kept; only the cut-short record is lost.
  EXPECT_EQ(resources.GetRes("", "Sell", ""), "first");
  EXPECT_EQ(resources.GetRes("", "Buy", ""), "second");
  EXPECT_EQ(resources.GetRes("", "LIVE", ""), Utf8ToGbk("真实账户"));
  // Sell and Buy replaced built-in texts rather than adding entries, so the count stays 74.
  EXPECT_EQ(resources.Count(), 74);
}

TEST(Resources, SaveWritesEveryEntryForTranslators) {
  QTemporaryDir dir;
  TSYSResources resources;
  resources.FileName = dir.filePath("Simplified.lng").toStdString();
  // This lookup adds btnOk. SaveToFile then writes all 75 entries, built-ins included, so a fresh
  // table reloaded from the file has the same count.
  resources.GetRes("TfrmMain", "btnOk", "OK");
  ASSERT_TRUE(resources.SaveToFile());
  TSYSResources again;
  again.FileName = resources.FileName;
  again.Reload();
  EXPECT_EQ(again.Count(), 75);
  EXPECT_EQ(again.GetRes("TfrmMain", "btnOk", ""), "OK");
}

TEST(Resources, LanguageCodeComesFromTheFileName) {
  struct Case {
    const char* fileName;
    int code;
  } cases[] = {
      {"/opt/vorant/Simplified.lng", kLanguageSimplified},
      {"/opt/vorant/English.lng", kLanguageEnglish},
      {"/opt/vorant/Traditional.lng", kLanguageTraditional},
      {"", kLanguageTraditional},
      {"/home/English/Simplified.lng", kLanguageSimplified},
      {"/home/Simplified/Traditional.lng", kLanguageTraditional},
  };
  TSYSResources resources;
  for (const Case& c : cases) {
    // Only the base name decides the language, whatever the directory names say, and an empty name
    // gives the Traditional code.
    resources.FileName = c.fileName;
    EXPECT_EQ(resources.LanguageCode(), c.code) << c.fileName;
  }
}

}  // namespace
