// The terminal's own files beside a read-only program folder: the shipped copies are read until
// the user has one, and what the terminal writes lands in the user's folders.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/UAppDM.h"
#include "app/UStatements.h"
#include "core/ToolsUtils.h"
#include "core/UUserFiles.h"
#include "model/USYSResources.h"
#include "model/USoftDistribution.h"

using testsupport::ReadFileBytes;
using testsupport::TScopedEnv;
using testsupport::WriteFileBytes;

namespace {

// The program folder is made read-only, and XDG_CONFIG_HOME and XDG_DATA_HOME point into a
// temporary home. As a result the user's folders are the subfolders built by Config and Data.
class RelocatedFiles : public apptest::TProgramFolderTest, protected TTradingRig {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    ASSERT_TRUE(home_.isValid());
    // Access is forced to ReadOnly after the base SetUp. TearDown sets it back to Detect after the
    // base teardown, so later tests are not affected.
    SetProgramFolderAccess(TProgramFolderAccess::ReadOnly);
  }
  void TearDown() override {
    TProgramFolderTest::TearDown();
    SetProgramFolderAccess(TProgramFolderAccess::Detect);
  }
  std::string Config(const std::string& name) const { return home + "/config/vorant/" + name; }
  std::string Data(const std::string& name) const { return home + "/data/vorant/" + name; }

  QTemporaryDir home_;
  // Declared after home_, so it is initialised from the created directory. The two environment
  // members below are declared later and are built from it in turn.
  const std::string home = home_.path().toStdString();
  const TScopedEnv configEnv_{"XDG_CONFIG_HOME", (home + "/config").c_str()};
  const TScopedEnv dataEnv_{"XDG_DATA_HOME", (home + "/data").c_str()};
};

// With Debug=1 in the server config, the resources table is read from the shipped file while the
// user has none. Destroying the module writes it to the user's data folder and leaves the shipped
// bytes as they were.
TEST_F(RelocatedFiles, DebugResourceTableIsReadShippedAndSavedToTheUser) {
  WriteFileBytes(Path(kServerConfigFile), "[Client]\r\nDebug=1\r\n");
  std::filesystem::create_directories(Config(""));
  WriteFileBytes(Config("user.cfg"), "[userConfig]\r\nSYSResourceFile=English.lng\r\n");
  TSYSResources shipped;
  shipped.FileName = Path("English.lng");
  ASSERT_TRUE(shipped.SaveToFile());
  const std::string shippedBytes = ReadFileBytes(Path("English.lng"));

  // Only the shipped English.lng exists at this point, so that is the file the module reads.
  EXPECT_EQ(CreateDM().Resources->FileName, Path("English.lng"));
  dm_.reset();  // saves the table in debug mode
  EXPECT_TRUE(std::filesystem::exists(Data("English.lng"))) << LogText();
  EXPECT_EQ(ReadFileBytes(Path("English.lng")), shippedBytes);
  // From now on the user's copy is the one read.
  EXPECT_EQ(CreateDM().Resources->FileName, Data("English.lng"));
}

// The user's copy holds the account layout under the activity file name, so the first print shows
// the account heading. After that copy is removed, the shipped activity layout is read. Both
// reports name the user's path as the place to save.
TEST_F(RelocatedFiles, StatementLayoutReadsTheUsersCopyFirstAndIsSavedToIt) {
  const std::string shippedFolder = VORANT_BIN_DIR;
  ASSERT_TRUE(std::filesystem::copy_file(shippedFolder + "/" + kActivityLayoutFile, Path(kActivityLayoutFile)));
  std::filesystem::create_directories(Data(""));
  // The user's copy differs from the shipped one: it holds the account layout.
  ASSERT_TRUE(std::filesystem::copy_file(shippedFolder + "/" + kAccountLayoutFile, Data(kActivityLayoutFile)));

  TStatements statements(context);
  std::vector<std::string> headings, saveTo;
  statements.OnShow = [&](TStatementReport& report, bool) {
    std::string html, error;
    ASSERT_TRUE(report.RenderHtml(html, error)) << error;
    headings.push_back(html.find("活动报表") != std::string::npos ? "activity" : "account");
    saveTo.push_back(report.LayoutFileName);
  };
  // The period runs from day 46000.0 to day 46010.0; these tests only use it to trigger printing.
  statements.PrintActivityStatement(46000.0, 46010.0);
  std::filesystem::remove(Data(kActivityLayoutFile));
  statements.PrintActivityStatement(46000.0, 46010.0);
  EXPECT_EQ(headings, (std::vector<std::string>{"account", "activity"}));
  EXPECT_EQ(saveTo, (std::vector<std::string>(2, Data(kActivityLayoutFile))));
}

// Once a distribution exists in the user's data folder it replaces the shipped one, and reading it
// leaves DistributionError empty.
TEST_F(RelocatedFiles, ServerListIsReadFromTheUsersCopyFirst) {
  const auto write = [](const std::string& path, const char* host) {
    TSoftDistribution record;
    record.TradeHost = host;
    std::string error;
    ASSERT_TRUE(record.SaveToDistributionFile(path, error)) << error;
  };
  write(Path(kDistributionFileName), "shipped.example");
  EXPECT_EQ(CreateDM().Distribution->TradeHost, "shipped.example");
  std::filesystem::create_directories(Data(""));
  write(Data(kDistributionFileName), "127.0.0.1");
  const TAppDM& dm = CreateDM();
  EXPECT_EQ(dm.Distribution->TradeHost, "127.0.0.1");
  EXPECT_TRUE(dm.DistributionError.empty()) << dm.DistributionError;
}

}  // namespace
