/*
 * Checks how ShouldRun and HasSwitch parse the start switches, and that the built executable exits
 * at once with code 0 and no output when started without its switch. Also checks that
 * DispatchCatching turns an exception thrown by a handler into a false result and a log line.
 */
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/UStartup.h"
#include "app/UTerminalApplication.h"

namespace {

TEST(Startup, RunsOnlyWithItsSwitchAfterAnyPrefixInAnyCase) {
  struct Case {
    QStringList arguments;
    bool runs;
    bool debug;
  };
  const std::vector<Case> cases = {
      {{}, false, false},
      {{"DEBUG"}, false, false},
      {{"-DEBUG"}, true, true},
      {{"/debug"}, true, true},
      {{"\\Debug"}, true, true},
      {{"-zavoz"}, true, false},
      {{"/ZaVoZ"}, true, false},
      {{"\\ZAVOZ"}, true, false},
      {{"--zavoz"}, false, false},
      {{"-zavozx"}, false, false},
      {{"+zavoz"}, false, false},
      {{"-"}, false, false},
      {{"x", "-other", "/Zavoz"}, true, false},
      {{"-ZAVOZ", "-DEBUG"}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldRun(c.arguments), c.runs) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(HasSwitch(c.arguments, QStringLiteral("DEBUG")), c.debug) << c.arguments.join(' ').toStdString();
  }
}

TEST(Startup, TheTerminalEndsAtOnceWithoutItsSwitch) {
  QElapsedTimer clock;
  clock.start();
  const testsupport::TProcessResult result =
      testsupport::RunExecutable(std::string(VORANT_BIN_DIR) + "/vorant", {"-help", "DEBUG"});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_TRUE(result.Out.empty());
  EXPECT_LT(clock.elapsed(), 20000);
}

class DispatchTest : public apptest::TProgramFolderTest {};

TEST_F(DispatchTest, ExceptionsFromEventHandlersAreLoggedAndSwallowed) {
  struct Case {
    std::function<bool()> dispatch;
    bool result;
    std::string logged;
  };
  // A std::runtime_error logs its what() text, while a thrown int is logged as an unknown
  // exception. Both make the dispatch return false.
  const std::vector<Case> cases = {
      {[] { return true; }, true, ""},
      {[]() -> bool { throw std::runtime_error("boom"); }, false, ";Application Error: boom"},
      {[]() -> bool { throw 42; }, false, ";Application Error: unknown exception"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DispatchCatching(c.dispatch), c.result);
    if (!c.logged.empty()) {
      EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
    }
  }
}

}  // namespace
