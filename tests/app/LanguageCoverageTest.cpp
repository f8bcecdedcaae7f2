// Every text the windows ask the resource table for is in every shipped language file: the
// login dialog, the main window and the account, registration and order dialogs run once over
// a table that records what they look up.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>

#include "ExplorerTestSupport.h"
#include "app/UAbout.h"
#include "app/UAccountDlgX.h"
#include "app/UAccountPwd.h"
#include "app/UAccountRpt.h"
#include "app/UBroadcastDlg.h"
#include "app/UCustFundInOut.h"
#include "app/UCustRegister.h"
#include "app/ULoginX.h"
#include "core/USerializer.h"
#include "model/USYSResources.h"
#include "views/UOrderNewDlgEx.h"
#include "views/UOrderSellDlgEx.h"
#include "views/UTradePendDlg.h"

namespace {

using TKey = std::pair<std::string, std::string>;  // scope, key; both lower case

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::set<TKey> Keys(const TSYSResources& table) {
  std::set<TKey> keys;
  for (const TResItem& item : table) keys.insert({Lower(item.ClassId), Lower(item.ResID)});
  return keys;
}

std::set<TKey> LanguageFileKeys(const std::string& language) {
  TSYSResources table;
  table.Clear();
  TSerializerCollection serializer;
  EXPECT_TRUE(serializer.LoadCollectionFromFile(table, LanguageFileName(VORANT_BIN_DIR, language))) << language;
  return Keys(table);
}

TEST(LanguageCoverageTest, EveryLanguageFileHoldsEveryTextTheWindowsLookUp) {
  explorertest::TExplorerRig rig;
  std::string error;
  ASSERT_TRUE(rig.LogIn(explorertest::kPractice, explorertest::kPracticePassword, error)) << error;
  // The recording table: nothing but what the windows add while they are built.
  rig.dm.Resources->Clear();
  { TfrmLoginX login(rig.dm); }
  rig.OpenWindow();
  QApplication::processEvents();
  rig.CloseWindow();
  TTerminalContext& context = rig.dm.Context();
  { TfrmAccountPwd dialog(context); }
  { TfrmCustFundInOut dialog(context); }
  { TfrmAccountRpt dialog(context); }
  { TfrmAccountDlgX dialog(context); }
  { TfrmAbout dialog(context); }
  { TfrmBroadcastDlg dialog(context); }
  { TfrmCustRegister dialog(context, *rig.dm.Trading, [](std::string&) { return false; }); }
  { TfrmOrderNewDlgEx dialog(context); }
  { TfrmOrderSellDlgEx dialog(context); }
  { TfrmTradePendDlg dialog(context); }
  const std::set<TKey> asked = Keys(*rig.dm.Resources);
  ASSERT_FALSE(asked.empty());

  for (const char* language : {"Simplified", "Traditional", "English"}) {
    const std::set<TKey> held = LanguageFileKeys(language);
    for (const TKey& key : asked) {
      EXPECT_TRUE(held.count(key)) << language << ".lng lacks scope '" << key.first << "' key '" << key.second << "'";
    }
  }
}

}  // namespace
