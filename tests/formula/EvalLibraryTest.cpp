// The default indicator library shipped beside the executables: the definitions the chart's
// menu names, in the five groups, each compiling and running to the end on real-looking bars.
#include <cmath>

#include "EvalTestFixture.h"
#include "core/UGbk.h"
#include "formula/FuncStr.h"

namespace evaltest {
namespace {

// Loads Chart.ind from the build's executable directory before each test; a failed or empty load
// stops the test with the loader's error.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Library.LoadLibrary(std::string(VORANT_BIN_DIR) + "/Chart.ind")) << Library.LastError;
    ASSERT_GT(Library.Count(), 0);
  }
  TIndicators Library;
};

TEST_F(LibraryTest, HoldsTheCommonIndicatorsInTheFiveGroups) {
  for (const char* name : {"BOLL", "DMI", "KDJ", "W&R", "BIAS", "MACD", "CCI", "CR", "MA", "RSI",
                           "ROC", "PSY"})
    EXPECT_NE(Library.FindIndicator(name), nullptr) << name;
  std::vector<std::string> groups;
  // GroupName holds GBK text, so the UTF-8 literals are converted before comparing; an indicator
  // outside the five groups fails at once.
  for (const char* group : {"趋向类指标", "反趋向类指标", "能量类指标", "压力支撑指标", "其他指标"})
    groups.push_back(Utf8ToGbk(group));
  std::vector<int> perGroup(groups.size(), 0);
  for (const TIndicator& indicator : Library) {
    const auto group = std::find(groups.begin(), groups.end(), indicator.GroupName);
    ASSERT_NE(group, groups.end()) << indicator.SName;
    ++perGroup[static_cast<std::size_t>(group - groups.begin())];
    EXPECT_FALSE(indicator.STitle.empty()) << indicator.SName;
    EXPECT_GT(indicator.Parameters.Count(), 0) << indicator.SName;
    // Remark must start with "*", the compiler's comment marker.
    EXPECT_EQ(indicator.Remark.substr(0, 1), "*") << indicator.SName;
  }
  // Each of the five groups needs at least two indicators.
  for (int count : perGroup) EXPECT_GE(count, 2);
  EXPECT_TRUE(Library.FindIndicator("MA")->MainWin);
  EXPECT_TRUE(Library.FindIndicator("BOLL")->MainWin);
  EXPECT_FALSE(Library.FindIndicator("MACD")->MainWin);
}

TEST_F(LibraryTest, EveryDefinitionCompilesAndRunsToTheEnd) {
  TGS pricePane;
  Feed(pricePane, SampleBars(1500));
  for (const TIndicator& indicator : Library) {
    // Each definition runs in a fresh pane built over pricePane, so it reads the 1500 sample bars
    // and leaves no state for the next definition.
    TGS pane(&pricePane);
    std::vector<std::string> messages;
    pane.OnMessage = [&messages](const std::string& message) { messages.push_back(message); };
    ASSERT_TRUE(pane.Compile(indicator.ToProgramText())) << indicator.SName << ": " << pane.LastError;
    // The test takes a Run result equal to the compiled line count as the program having run to
    // its end.
    EXPECT_EQ(pane.Run(), static_cast<int>(pane.CompiledLines.size()))
        << indicator.SName << ": " << pane.LastError;
    EXPECT_TRUE(messages.empty()) << indicator.SName;
    EXPECT_EQ(pane.TechName, AsciiLowerCase(indicator.SName));
    // Every output line is a series with a finite value at the last bar.
    int lines = 0;
    for (const std::string& entry : pane.DrawList) {
      // rfind from position 0 tests for the "syline=" prefix; the series name is the text after
      // those seven characters up to "::".
      if (entry.rfind("syline=", 0) != 0) continue;
      ++lines;
      const Tbian* series = pane.ResolveSeries(entry.substr(7, entry.find("::") - 7));
      ASSERT_NE(series, nullptr) << indicator.SName << ": " << entry;
      EXPECT_EQ(series->Count, 1500) << indicator.SName << ": " << entry;
      EXPECT_TRUE(std::isfinite(series->Values[1499])) << indicator.SName << ": " << entry;
    }
    EXPECT_GT(lines, 0) << indicator.SName;
  }
  EXPECT_EQ(pricePane.FindSeries("close")->Count, 1500);  // no definition writes an input
}

}  // namespace
}  // namespace evaltest
