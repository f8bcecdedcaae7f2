#pragma once
// A formula object fed with bars, for the evaluator and built-in tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/gongsi.h"

namespace evaltest {

struct TBars {
  std::vector<double> Date, Time, Open, High, Low, Close, Vol;
  int Count() const { return static_cast<int>(Close.size()); }
};

// Random-walk bars that look like a currency pair's 15-minute chart (deterministic).
TBars SampleBars(int count, unsigned seed = 7);
// Bars whose open, high, low and close all equal the given closes.
TBars FlatBars(const std::vector<double>& closes);
// Feeds the bars as the chart does: date, time, open, high, low, close (and vol when set).
void Feed(TGS& gs, const TBars& bars);

class TFormulaTest : public ::testing::Test {
 protected:
  TFormulaTest() {
    Gs.OnMessage = [this](const std::string& message) { Messages.push_back(message); };
  }
  // Compiles (which runs once) and runs again; the result of the second run.
  int RunProgram(const std::string& text);
  // RunProgram reached the end of the compiled lines.
  bool RunsToEnd(const std::string& text);
  // The first Count values of a series (empty when it does not resolve).
  std::vector<double> Values(const std::string& name);
  // Text of a constant, "" when absent.
  std::string Constant(const std::string& name) const;

  TGS Gs;
  std::vector<std::string> Messages;
};

}  // namespace evaltest

// Expects two value lists to agree within 1e-9 (relative to the larger magnitude, at least 1).
#define EXPECT_SERIES(actual, ...)                                          \
  do {                                                                      \
    const std::vector<double> expectedValues = __VA_ARGS__;                 \
    const std::vector<double> actualValues = (actual);                      \
    ASSERT_EQ(actualValues.size(), expectedValues.size());                  \
    for (std::size_t i = 0; i < expectedValues.size(); ++i)                 \
      EXPECT_NEAR(actualValues[i], expectedValues[i],                       \
                  1e-9 * std::max(1.0, std::fabs(expectedValues[i])))       \
          << "bar " << i;                                                   \
  } while (false)
