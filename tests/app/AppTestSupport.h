#pragma once
// A temporary program folder with its own debug log, the process-wide flags reset, and a data
// module with short time-outs, for every test that creates one.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

#include "app/UAppDM.h"

class TSoftDistribution;

namespace apptest {

// Time-outs short enough that a silent server costs a fraction of a second.
TAppTimeouts ShortTimeouts();

class TProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const;
  std::string LogText() const;
  // Edits the Distribution.dst of the folder (an empty record when there is none).
  void EditDistribution(const std::function<void(TSoftDistribution&)>& edit);
  // The data module over the folder as it is now, registered as AppDM.
  TAppDM& CreateDM();

  QTemporaryDir folder_;
  std::unique_ptr<TAppDM> dm_;
};

}  // namespace apptest
