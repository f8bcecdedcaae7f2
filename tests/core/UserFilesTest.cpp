// Where written files go: beside a writable program, in the XDG folders beside a read-only one.
#include "core/UUserFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "core/UIniFile.h"
#include "core/USysDebugLog.h"

using testsupport::ReadFileBytes;
using testsupport::TScopedEnv;
using testsupport::WriteFileBytes;

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::path(path)); }

// A program folder with shipped files and two user folders that do not exist yet.
class UserFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    std::filesystem::create_directories(program_);
  }
  TUserFiles Files(TProgramFolderAccess access) const { return TUserFiles(program_, access, config_, data_); }

  QTemporaryDir root_;
  const std::string base_ = root_.path().toStdString();
  const std::string program_ = base_ + "/lib/vorant";
  const std::string config_ = base_ + "/home/.config/vorant";
  const std::string data_ = base_ + "/home/.local/share/vorant";
};

TEST_F(UserFiles, EveryWrittenFileGoesBesideAWritableProgramOrToItsUserFolder) {
  struct TCase {
    const char* Name;
    TUserFileKind Kind;
  };
  const TCase cases[] = {
      {"user.cfg", TUserFileKind::Config},          // settings and the window layout
      {"charts.cfg", TUserFileKind::Config},        // the chart workspace
      {"chartind.dat", TUserFileKind::Config},      // the chart template
      {"vorant.log", TUserFileKind::Data},          // the debug log
      {"zor_RptCustSingle_cs.dat", TUserFileKind::Data},  // a statement layout
      {"zor_RptCustTrade_cs.dat", TUserFileKind::Data},
      {"Chart.ind", TUserFileKind::Data},           // the indicator library
      {"MYMA.txt", TUserFileKind::Data},            // a formula file
      {"Simplified.lng", TUserFileKind::Data},      // a resource table saved in debug mode
  };
  const TUserFiles writable = Files(TProgramFolderAccess::Writable);
  const TUserFiles readOnly = Files(TProgramFolderAccess::ReadOnly);
  EXPECT_FALSE(writable.Relocated());
  EXPECT_TRUE(readOnly.Relocated());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(UserFileKind(c.Name), c.Kind);
    EXPECT_EQ(writable.WritePath(c.Name), program_ + "/" + c.Name);
    EXPECT_EQ(writable.ReadPath(c.Name), program_ + "/" + c.Name);
    const std::string& folder = c.Kind == TUserFileKind::Config ? config_ : data_;
    EXPECT_EQ(readOnly.WritePath(c.Name), folder + "/" + c.Name);
    // Nothing of the user's yet: the shipped copy is read.
    EXPECT_EQ(readOnly.ReadPath(c.Name), program_ + "/" + c.Name);
  }
}

TEST_F(UserFiles, ProgramFolderUnderUsrOrNotWritableIsReadOnly) {
  // As root access() grants writing anywhere, so /usr decides by its place alone.
  EXPECT_TRUE(IsReadOnlyProgramFolder("/usr/lib/vorant"));
  EXPECT_TRUE(IsReadOnlyProgramFolder("/usr"));
  EXPECT_TRUE(IsReadOnlyProgramFolder(base_ + "/missing"));
  EXPECT_FALSE(IsReadOnlyProgramFolder(program_));
  EXPECT_FALSE(Files(TProgramFolderAccess::Detect).Relocated());
  EXPECT_TRUE(TUserFiles("/usr/lib/vorant", TProgramFolderAccess::Detect, config_, data_).Relocated());
  // A setting overrides what the folder looks like, both ways.
  EXPECT_FALSE(TUserFiles("/usr/lib/vorant", TProgramFolderAccess::Writable, config_, data_).Relocated());
  EXPECT_TRUE(Files(TProgramFolderAccess::ReadOnly).Relocated());
}

TEST_F(UserFiles, TheUsersCopyWinsOverTheShippedOneOnlyWhenRelocated) {
  WriteFileBytes(program_ + "/Chart.ind", "shipped");
  const TUserFiles readOnly = Files(TProgramFolderAccess::ReadOnly);
  WriteFileBytes(readOnly.WritePath("Chart.ind"), "edited");
  EXPECT_EQ(ReadFileBytes(readOnly.ReadPath("Chart.ind")), "edited");
  EXPECT_EQ(ReadFileBytes(program_ + "/Chart.ind"), "shipped");
  // Beside a writable program the program folder's file is the only one.
  EXPECT_EQ(ReadFileBytes(Files(TProgramFolderAccess::Writable).ReadPath("Chart.ind")), "shipped");
}

TEST_F(UserFiles, WritingCreatesOnlyTheFolderItNeeds) {
  const TUserFiles readOnly = Files(TProgramFolderAccess::ReadOnly);
  EXPECT_FALSE(Exists(config_));
  readOnly.WritePath("user.cfg");
  EXPECT_TRUE(std::filesystem::is_directory(config_));
  EXPECT_FALSE(Exists(data_));
  readOnly.WritePath("Chart.ind");
  EXPECT_TRUE(std::filesystem::is_directory(data_));
  // Reading never creates anything.
  QTemporaryDir other;
  TUserFiles(program_, TProgramFolderAccess::ReadOnly, other.path().toStdString() + "/c", other.path().toStdString() + "/d")
      .ReadPath("user.cfg");
  EXPECT_FALSE(Exists(other.path().toStdString() + "/c"));
}

TEST_F(UserFiles, AFolderThatCannotBeMadeIsLoggedAndTheWriteFailsCleanly) {
  // A file where the folder should be: neither it nor anything under it can be created.
  WriteFileBytes(base_ + "/blocked", "a file");
  const std::string log = base_ + "/test.log";
  SetLogFileName(log);
  const TUserFiles blocked(program_, TProgramFolderAccess::ReadOnly, base_ + "/blocked/vorant", data_);
  const std::string path = blocked.WritePath("user.cfg");
  SetLogFileName("");
  EXPECT_EQ(path, base_ + "/blocked/vorant/user.cfg");
  const std::string logged = ReadFileBytes(log);
  EXPECT_NE(logged.find("Cannot create the folder " + base_ + "/blocked/vorant"), std::string::npos) << logged;
  EXPECT_NE(logged.find("user.cfg is not saved"), std::string::npos) << logged;
  std::string error;
  EXPECT_FALSE(blocked.MakeFolderOf("user.cfg", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFileBytes(base_ + "/blocked"), "a file");
}

TEST_F(UserFiles, SavePathMovesOnlyProgramFolderFiles) {
  const TUserFiles readOnly = Files(TProgramFolderAccess::ReadOnly);
  EXPECT_EQ(readOnly.SavePathOf(program_ + "/English.lng"), data_ + "/English.lng");
  EXPECT_EQ(readOnly.SavePathOf(data_ + "/English.lng"), data_ + "/English.lng");
  EXPECT_EQ(readOnly.SavePathOf("/elsewhere/English.lng"), "/elsewhere/English.lng");
  EXPECT_EQ(Files(TProgramFolderAccess::Writable).SavePathOf(program_ + "/English.lng"), program_ + "/English.lng");
}

TEST_F(UserFiles, UserFoldersComeFromTheXdgVariablesOrHome) {
  struct TCase {
    const char* ConfigHome;  // nullptr: unset
    const char* DataHome;
    std::string Config;
    std::string Data;
  };
  const std::string home = base_ + "/home";
  const TCase cases[] = {
      {nullptr, nullptr, home + "/.config/vorant", home + "/.local/share/vorant"},
      {"/xdg/config", "/xdg/data", "/xdg/config/vorant", "/xdg/data/vorant"},
      // Relative values are not to be used; nor is an empty one.
      {"relative/config", "", home + "/.config/vorant", home + "/.local/share/vorant"},
  };
  const TScopedEnv homeEnv("HOME", home.c_str());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Config);
    const TScopedEnv config("XDG_CONFIG_HOME", c.ConfigHome);
    const TScopedEnv data("XDG_DATA_HOME", c.DataHome);
    const TUserFiles files = TUserFiles::FromEnvironment(program_, TProgramFolderAccess::ReadOnly);
    EXPECT_EQ(files.FolderOf("user.cfg"), c.Config);
    EXPECT_EQ(files.FolderOf("Chart.ind"), c.Data);
  }
}

// The process-wide rule as the programs use it, with a read-only program folder.
class RelocatedProgram : public UserFiles {
 protected:
  void SetUp() override {
    UserFiles::SetUp();
    SetProgramFolder(program_);
    SetProgramFolderAccess(TProgramFolderAccess::ReadOnly);
  }
  void TearDown() override {
    SetProgramFolder("");
    SetProgramFolderAccess(TProgramFolderAccess::Detect);
  }
  const TScopedEnv configEnv_{"XDG_CONFIG_HOME", config_.substr(0, config_.size() - 7).c_str()};
  const TScopedEnv dataEnv_{"XDG_DATA_HOME", data_.substr(0, data_.size() - 7).c_str()};
};

TEST_F(RelocatedProgram, ConfigurationStartsFromTheShippedCopyAndIsSavedToTheUser) {
  const std::string shipped = "[Preset]\r\nTheme=dark\r\n[userConfig]\r\nlastuser=admin\r\n";
  WriteFileBytes(program_ + "/user.cfg", shipped);
  TClientConfig config(nullptr);
  config.Load();
  EXPECT_EQ(config.lastuser, "admin");
  config.lastuser = "trader";
  ASSERT_TRUE(config.Save());
  EXPECT_EQ(ReadFileBytes(program_ + "/user.cfg"), shipped);
  const TIniFile saved(config_ + "/user.cfg");
  EXPECT_EQ(saved.ReadString("userConfig", "lastuser", ""), "trader");
  EXPECT_EQ(saved.ReadString("Preset", "Theme", ""), "dark");
  // Read back from the user's copy from now on.
  TClientConfig again(nullptr);
  again.Load();
  EXPECT_EQ(again.lastuser, "trader");
}

TEST_F(RelocatedProgram, UnmakeableConfigFolderFailsTheSaveAndKeepsEverything) {
  std::filesystem::create_directories(base_ + "/home");
  WriteFileBytes(base_ + "/home/.config", "not a folder");
  WriteFileBytes(program_ + "/user.cfg", "[userConfig]\r\nlastuser=admin\r\n");
  TClientConfig config(nullptr);
  config.Load();
  config.lastuser = "trader";
  EXPECT_FALSE(config.Save());
  EXPECT_EQ(config.lastuser, "trader");
  EXPECT_EQ(ReadFileBytes(program_ + "/user.cfg"), "[userConfig]\r\nlastuser=admin\r\n");
  // Once the folder can be made, the same choices are saved.
  std::filesystem::remove(base_ + "/home/.config");
  EXPECT_TRUE(config.Save());
  EXPECT_EQ(TIniFile(config_ + "/user.cfg").ReadString("userConfig", "lastuser", ""), "trader");
}

TEST_F(RelocatedProgram, TheLogGoesToTheDataFolder) {
  SetLogFileName("");
  const std::string log = LogFileName();
  EXPECT_EQ(log.rfind(data_ + "/", 0), 0u) << log;
  WriteLog("relocated line");
  EXPECT_NE(ReadFileBytes(log).find("relocated line"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(program_));
}

}  // namespace
