#include "AppTestSupport.h"

#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "model/USoftDistribution.h"

namespace apptest {

TAppTimeouts ShortTimeouts() {
  TAppTimeouts timeouts;
  timeouts.Request = 600;
  timeouts.Probe = 400;
  timeouts.Connect = 600;
  timeouts.UpdaterPause = 0;
  return timeouts;
}

void TProgramFolderTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  SetProgramFolder(folder_.path().toStdString());
  SetLogFileName(Path("vorant.log"));
  DebugMode = false;
  ClientDebug = false;
  RememberedLine = 0;
}

void TProgramFolderTest::TearDown() {
  dm_.reset();
  SetProgramFolder("");
  SetLogFileName("");
  DebugMode = false;
  ClientDebug = false;
  RememberedLine = 0;
}

std::string TProgramFolderTest::Path(const std::string& name) const {
  return JoinPath({folder_.path().toStdString(), name});
}

std::string TProgramFolderTest::LogText() const { return testsupport::ReadFileBytes(Path("vorant.log")); }

void TProgramFolderTest::EditDistribution(const std::function<void(TSoftDistribution&)>& edit) {
  TSoftDistribution record;
  std::string error;
  record.LoadFromDistributionFile(Path(kDistributionFileName), error);
  edit(record);
  ASSERT_TRUE(record.SaveToDistributionFile(Path(kDistributionFileName), error)) << error;
}

TAppDM& TProgramFolderTest::CreateDM() {
  dm_.reset();
  dm_ = std::make_unique<TAppDM>(ShortTimeouts(), false);
  AppDM = dm_.get();
  return *dm_;
}

}  // namespace apptest
