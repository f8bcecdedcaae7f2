// Chart files beside a read-only program folder: the indicator library, the chart template and
// formula files are read from the user's copy first and written only into the user's folders.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <map>

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "chart/UChartXMng.h"
#include "chart/note.h"
#include "core/ToolsUtils.h"
#include "core/UUserFiles.h"

using testsupport::ReadFileBytes;
using testsupport::TScopedEnv;
using testsupport::WriteFileBytes;

namespace {

// Members are built in declaration order, so base_ takes dir_'s path before program_ and both
// environment overrides use it. XDG_CONFIG_HOME and XDG_DATA_HOME then point into the temporary
// folder, and the TScopedEnv members restore them when the fixture is destroyed.
class RelocatedChartFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    std::filesystem::create_directories(program_);
    // The program folder exists but is declared read-only, so any write into it is what the tests
    // look for.
    SetProgramFolder(program_);
    SetProgramFolderAccess(TProgramFolderAccess::ReadOnly);
  }
  void TearDown() override {
    // The process-wide folder and access mode are reset so that later tests see detection again.
    SetProgramFolder({});
    SetProgramFolderAccess(TProgramFolderAccess::Detect);
  }
  std::string Shipped(const std::string& name) const { return program_ + "/" + name; }
  std::string Config(const std::string& name) const { return base_ + "/config/vorant/" + name; }
  std::string Data(const std::string& name) const { return base_ + "/data/vorant/" + name; }
  // Every file under the program folder with its bytes.
  std::map<std::string, std::string> ProgramFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(program_))
      files[entry.path().string()] = entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "";
    return files;
  }

  QTemporaryDir dir_;
  const std::string base_ = dir_.path().toStdString();
  const std::string program_ = base_ + "/lib/vorant";
  const TScopedEnv configEnv_{"XDG_CONFIG_HOME", (base_ + "/config").c_str()};
  const TScopedEnv dataEnv_{"XDG_DATA_HOME", (base_ + "/data").c_str()};
};

TEST_F(RelocatedChartFiles, IndicatorLibraryIsReadShippedThenSavedAndReadFromTheUser) {
  ASSERT_TRUE(std::filesystem::copy_file(VORANT_BIN_DIR "/Chart.ind", Shipped("Chart.ind")));
  const auto before = ProgramFiles();
  auto manager = std::make_unique<TQJChartXMng>(nullptr);
  const int shipped = manager->Library().Count();
  ASSERT_GT(shipped, 0);
  const int row = manager->Library().IndexOf("MA");
  ASSERT_GE(row, 0);
  // The parameter is primed before ConfigureIndicators because it applies to the next library
  // dialog that opens.
  charttest::SetFirstParameterInNextLibraryDialog(row, QStringLiteral("3"));
  manager->ConfigureIndicators();
  EXPECT_EQ(ProgramFiles(), before);
  // A fresh manager must now read the user's saved copy, with the shipped count and the edited
  // parameter 3.
  manager = std::make_unique<TQJChartXMng>(nullptr);
  EXPECT_EQ(manager->Library().LibraryFile, Data("Chart.ind"));
  EXPECT_EQ(manager->Library().Count(), shipped);
  EXPECT_EQ(manager->Library().FindIndicator("MA")->Parameters.Items(0)->Value, "3");
}

TEST_F(RelocatedChartFiles, TemplateAndFormulaFilesAreWrittenToTheUser) {
  charttest::ChartFixture f(100);
  f.chart->SetTechWindows(2);
  f.chart->ChartIndicators = {"MA", "KDJ"};
  ASSERT_TRUE(f.chart->SaveTemplate());
  EXPECT_EQ(LoadChartTemplate(Config("chartind.dat")), (TStringList{"MA", "KDJ"}));

  // A formula read from anywhere is stored under its name in the user's data folder.
  const std::string source = base_ + "/MYIND.WFC";
  // The formula source lies outside both the program folder and the user folders.
  WriteFileBytes(source, "X:MA(C,5);\r\n*old\r\n");
  ASSERT_TRUE(f.chart->Pane(1).Formula().CompileFile(source));
  TNotes notes;
  notes.Prepare(f.chart->Pane(1).Formula());
  notes.Memo1->setPlainText(QStringLiteral("new"));
  std::string error;
  ASSERT_TRUE(notes.Store(f.chart->Pane(1), &error)) << error;
  // The memo text replaces the text of the starred line, and the file is stored under its name in
  // the user's data folder.
  EXPECT_EQ(ReadFileBytes(Data("MYIND.WFC")), "X:MA(C,5);\r\n*new\r\n");
  // The folder made in SetUp must still be empty.
  EXPECT_TRUE(ProgramFiles().empty());
}

}  // namespace
