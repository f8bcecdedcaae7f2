/*
 * Tests for the terminal's data module, TAppDM, inside a throwaway program folder. The first group
 * builds the module with no dealer and checks its wiring, how it reads the distribution and
 * CntConfig files, the updater swap and the day-time parameters. The second group logs in against
 * an in-process dealer and checks the fall-back over server groups and lines, the probing, the
 * nine-step account load and registration. Every test sets the globals DebugMode, ClientDebug and
 * RememberedLine and writes the folder's files before CreateDM, because the module reads them
 * while it is being built.
 */
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestDealer.h"
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "core/UClientConfig.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USoftDistribution.h"
#include "net/UClientTrading.h"
#include "net/UTickContainer.h"

using apptest::ClosedPort;
using apptest::TAppTestDealer;
using apptest::TCountingPort;
using apptest::TDroppingRelay;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Adds nothing: each test gets a fresh temporary folder and reset globals from
// TProgramFolderTest::SetUp.
class DataModuleTest : public apptest::TProgramFolderTest {};

// The folder starts empty, so there is no Distribution.dst: the module records an error but still
// builds every object, with an empty distribution.
TEST_F(DataModuleTest, CreatesEveryObjectWiredAndEmptyWithoutDistribution) {
  TAppDM& dm = CreateDM();
  EXPECT_FALSE(dm.DistributionError.empty());
  EXPECT_TRUE(dm.Distribution->TradeHost.empty());
  const TTerminalContext& c = dm.Context();
  // The pointers have different types, so they are compared as const void*; each of the fifteen
  // context objects must exist.
  for (const void* object : {static_cast<const void*>(c.Distribution), static_cast<const void*>(c.Config),
                             static_cast<const void*>(c.Resources), static_cast<const void*>(c.Customer),
                             static_cast<const void*>(c.SysParams), static_cast<const void*>(c.TopCompany),
                             static_cast<const void*>(c.Company), static_cast<const void*>(c.CompParams),
                             static_cast<const void*>(c.Products), static_cast<const void*>(c.OpenBills),
                             static_cast<const void*>(c.PendBills), static_cast<const void*>(c.Historys),
                             static_cast<const void*>(c.Mails), static_cast<const void*>(c.Ticks),
                             static_cast<const void*>(c.Trading)}) {
    EXPECT_NE(object, nullptr);
  }
  // TopCompany and Company are separate objects even before any account is loaded.
  EXPECT_NE(c.TopCompany, c.Company);
  // These checks pin how the objects are wired to each other: the bill lists, trading and ticks
  // share the module's own instances.
  EXPECT_EQ(dm.Customer->OpenBills, dm.OpenBills.get());
  EXPECT_EQ(dm.Customer->PendingBills, dm.PendBills.get());
  EXPECT_EQ(dm.OpenBills->Products, dm.Products.get());
  EXPECT_EQ(dm.PendBills->SYSParams, dm.SysParams.get());
  EXPECT_EQ(dm.Trading->Customer, dm.Customer.get());
  EXPECT_EQ(dm.Trading->TickContainer, dm.Ticks.get());
  // CreateDM passes ShortTimeouts(), so the request time-out comes from there.
  EXPECT_EQ(dm.Trading->TimeOut, apptest::ShortTimeouts().Request);
  EXPECT_FALSE(dm.Trading->Connected());
  EXPECT_EQ(dm.Products->Count(), 0);

  // The flag images are a strip of twelve, each 28 by 15 pixels.
  ASSERT_EQ(dm.Imgflag().size(), 12u);
  EXPECT_EQ(dm.Imgflag()[0].size(), QSize(28, 15));
  EXPECT_EQ(dm.ImgUpdown().size(), 2u);
  // A known picture name gives an image; an unknown name gives a null image rather than a failure.
  EXPECT_FALSE(dm.PictureContainer1("usd.BMP").isNull());
  EXPECT_TRUE(dm.PictureContainer1("XYZ.bmp").isNull());
  EXPECT_EQ(AppDM, &dm);
  // Destroying the module must clear the global AppDM that CreateDM set.
  dm_.reset();
  EXPECT_EQ(AppDM, nullptr);
}

TEST_F(DataModuleTest, ADamagedDistributionLeavesNoHalfRecord) {
  // A short, damaged distribution file: loading must fail as a whole, leaving every field at its
  // empty default.
  WriteFileBytes(Path(kDistributionFileName), std::string("\x05\x00\x00\x00TradeHost\x7f", 14));
  TAppDM& dm = CreateDM();
  EXPECT_FALSE(dm.DistributionError.empty());
  EXPECT_TRUE(dm.Distribution->TradeHost.empty());
  EXPECT_EQ(dm.Distribution->TradePort, 0);
}

TEST_F(DataModuleTest, LoadConfigTakesServersFromTheDistributionUnlessDebugging) {
  struct Case {
    bool debug;
    std::string cntConfig;
    std::string expectedHost;
    bool expectedClientDebug;
  };
  const std::vector<Case> cases = {
      {false, "", "dealer.example", false},
      {false, "[Client]\r\nDebug=1\r\n[SvrConfig]\r\nZOR_Host=10.1.1.1\r\n", "dealer.example", true},
      {false, "[Client]\r\nDebug=0\r\n", "dealer.example", false},
      {true, "[Client]\r\nDebug=1\r\n[SvrConfig]\r\nZOR_Host=10.1.1.1\r\n", "10.1.1.1", true},
      {false, "[Client]\r\nDebug=yes\r\n", "dealer.example", false},
  };
  EditDistribution([](TSoftDistribution& d) {
    d.TradeHost = "dealer.example";
    d.TradePort = 4100;
    d.TickPort = 4101;
    d.DataHost = "data.example";
    d.DataPort = 4102;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cntConfig);
    // Removes the previous case's file, so an empty cntConfig really means there is no file.
    QFile::remove(QString::fromStdString(Path(kServerConfigFile)));
    if (!c.cntConfig.empty()) WriteFileBytes(Path(kServerConfigFile), c.cntConfig);
    // Set before CreateDM, since the configuration is loaded while the module is built.
    DebugMode = c.debug;
    ClientDebug = false;
    TAppDM& dm = CreateDM();
    EXPECT_EQ(dm.Config->ZOR_Host, c.expectedHost);
    EXPECT_EQ(ClientDebug, c.expectedClientDebug);
    EXPECT_EQ(dm.Context().ClientDebug, c.expectedClientDebug);
    // Without debugging, every port and the tick-centre host also come from the distribution.
    if (!c.debug) {
      EXPECT_EQ(dm.Config->Trade_Port, 4100);
      EXPECT_EQ(dm.Config->Tick_Port, 4101);
      EXPECT_EQ(dm.Config->TickCenter_Host, "data.example");
      EXPECT_EQ(dm.Config->TickCenter_Port, 4102);
    }
  }
}

TEST_F(DataModuleTest, CheckUpdateSwapsTheUpdaterForTheNewCopy) {
  struct Case {
    std::vector<std::string> present;  // files before, each holding its own name
    std::string replaced;              // the file that must then hold "rovezo.new"
  };
  // With rovezo.new present, the new copy replaces rovezo.exe, or creates it if missing. If a bare
  // rovezo file exists, that file is replaced instead. Without rovezo.new, nothing is touched.
  const std::vector<Case> cases = {
      {{"rovezo.new", "rovezo.exe"}, "rovezo.exe"},
      {{"rovezo.new"}, "rovezo.exe"},
      {{"rovezo.new", "rovezo"}, "rovezo"},
      {{"rovezo.exe"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.present.size());
    // Clears all three names so no file from an earlier case is left over.
    for (const char* name : {"rovezo.new", "rovezo.exe", "rovezo"}) QFile::remove(QString::fromStdString(Path(name)));
    for (const std::string& name : c.present) WriteFileBytes(Path(name), name);
    CreateDM();
    if (!c.replaced.empty()) {
      EXPECT_EQ(ReadFileBytes(Path(c.replaced)), "rovezo.new");
    }
    for (const std::string& name : c.present) {
      if (name != c.replaced) {
        EXPECT_EQ(ReadFileBytes(Path(name)), name) << name;  // the new copy stays too
      }
    }
  }
}

TEST_F(DataModuleTest, SystemDayTimesReadTheirParametersWithDefaults) {
  struct Case {
    std::string text;
    bool valid;
    double hours;
  };
  // ParseTimeOfDay takes H:MM or H:MM:SS and trims spaces. For example, "23:59:59" gives 23 +
  // 3599/3600 hours, and " 5:15 " gives 5.25. It rejects hour 24, a lone number, a missing minute,
  // letters and four fields.
  const std::vector<Case> cases = {{"4:00", true, 4.0},  {"07:30", true, 7.5}, {"23:59:59", true, 23.0 + 3599.0 / 3600},
                                   {"24:00", false, 0},  {"4", false, 0},     {"4:", false, 0},
                                   {"a:00", false, 0},   {"4:00:00:00", false, 0}, {" 5:15 ", true, 5.25}};
  for (const Case& c : cases) {
    // The -1 start is never asserted for invalid input; only valid cases check the value.
    TDateTime value = -1;
    EXPECT_EQ(ParseTimeOfDay(c.text, value), c.valid) << c.text;
    if (c.valid) {
      // TDateTime is a fraction of a day, so multiplying by 24 gives hours.
      EXPECT_NEAR(value * 24.0, c.hours, 1e-9) << c.text;
    }
  }
  TAppDM& dm = CreateDM();
  // With no parameters loaded, the defaults are 4:00 for day end and 7:00 for day start.
  EXPECT_NEAR(dm.SysDayEndTime() * 24.0, 4.0, 1e-9);
  EXPECT_NEAR(dm.SysDayStartTime() * 24.0, 7.0, 1e-9);
}

// ---- Against the dealer

class LoginTest : public apptest::TProgramFolderTest {
 protected:
  // Every login test starts with a distribution naming the in-process dealer as group 1.
  void SetUp() override {
    TProgramFolderTest::SetUp();
    ASSERT_TRUE(dealer_.WriteDistribution(Path(kDistributionFileName)));
  }
  // Group `index` on loopback at the port (lines A and B alike).
  void SetGroup(int index, std::uint16_t port) {
    // index counts groups from 1 to 5, and row index-1 holds that group's host fields for lines A
    // and B.
    EditDistribution([&](TSoftDistribution& d) {
      std::string* hosts[][2] = {{&d.TradeHost, &d.TradeHostB},   {&d.TradeHost2, &d.TradeHost2B},
                                 {&d.TradeHost3, &d.TradeHost3B}, {&d.TradeHost4, &d.TradeHost4B},
                                 {&d.TradeHost5, &d.TradeHost5B}};
      std::int32_t* ports[] = {&d.TradePort, &d.TradePort2, &d.TradePort3, &d.TradePort4, &d.TradePort5};
      *hosts[index - 1][0] = *hosts[index - 1][1] = "127.0.0.1";
      *ports[index - 1] = port;
    });
  }
  // The outputs are cleared first, so a value left from an earlier call cannot make a check pass.
  bool Login(const std::string& user, const std::string& password, std::uint8_t type) {
    line_ = 0;
    server_ = 0;
    error_.clear();
    return dm_->LoginUser(user, password, type, line_, server_, error_);
  }

  TAppTestDealer dealer_;
  std::int32_t line_ = 0;
  std::int32_t server_ = 0;
  std::string error_;
};

TEST_F(LoginTest, PracticeLoginLoadsTheNineStepsAndDropsUntradableProducts) {
  dealer_.ForbidSymbol("XAGUSD");
  TAppDM& dm = CreateDM();
  // Type 0 is the practice account type used throughout; a live account uses type 1.
  ASSERT_TRUE(Login("800001", "demo123", 0)) << error_;
  EXPECT_EQ(line_, 1);
  EXPECT_EQ(server_, 1);
  EXPECT_EQ(dm.Customer->bOnline, 1);

  std::vector<std::string> events;
  // The callbacks get the step count first, then each step number from 1, then a final done.
  const bool loaded = dm.LoadAccountData(
      error_, [&](TAppDM*, int count) { events.push_back("start " + std::to_string(count)); },
      [&](TAppDM*, int step) {
        events.push_back(std::to_string(step));
        EXPECT_GE(step, 1);
      },
      [&](TAppDM*) { events.push_back("done"); });
  ASSERT_TRUE(loaded) << error_;
  EXPECT_EQ(events, (std::vector<std::string>{"start 9", "1", "2", "3", "4", "5", "6", "7", "8", "9", "done"}));
  EXPECT_EQ(dm.TopCompany->CompId, "root");
  EXPECT_EQ(dm.Company->CompId, "DEMO");
  EXPECT_EQ(dm.Customer->CompId, "DEMO");
  EXPECT_GT(dm.SysParams->Count(), 0);
  EXPECT_NE(dm.Products->ProductBySymbol("EURUSD"), nullptr);
  // The symbol forbidden at the dealer is dropped from the product list rather than loaded as
  // untradable.
  EXPECT_EQ(dm.Products->ProductBySymbol("XAGUSD"), nullptr);
  EXPECT_NE(LogText().find(";0000000   "), std::string::npos);
  EXPECT_EQ(dm.Context().PendBillUseMrg, dm.PendBillUseMrg);
  EXPECT_TRUE(dm.RefreshAccount());

  // Observers are registered before the quote stream starts. StartQuotes(true) connects to the
  // host that answered the login, and StartQuotes(false) stops it.
  dm.RegisterTickObservers();
  dm.StartQuotes(true);
  EXPECT_TRUE(dm.Ticks->Active());
  EXPECT_EQ(dm.Ticks->Host, "127.0.0.1");
  dm.StartQuotes(false);
  EXPECT_FALSE(dm.Ticks->Active());
}

TEST_F(LoginTest, RefusalsStopAtTheirGroupOrTryTheBackups) {
  struct Case {
    std::string user;
    std::string password;
    bool backupTried;
  };
  const std::vector<Case> cases = {
      {"800001", "wrong", false},   // wrong password: no other server would say otherwise
      {"800099", "demo999", false}, // disabled account
      {"123456", "x", true},        // unknown account: the next group may know it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    TCountingPort backup;
    // Group 3 is a port that only counts connections, so a connection attempt shows that the login
    // went on to the backups.
    SetGroup(3, backup.Port());
    TAppDM& dm = CreateDM();
    EXPECT_FALSE(Login(c.user, c.password, 0));
    EXPECT_FALSE(error_.empty());
    // When a backup try is expected, the wait lasts up to 3000; otherwise a brief wait confirms
    // that nothing connected.
    testsupport::WaitUntil([&] { return backup.Connections() > 0; }, c.backupTried ? 3000 : 100);
    EXPECT_EQ(backup.Connections() > 0, c.backupTried);
    EXPECT_EQ(dm.Customer->bOnline, 0);
  }
}

TEST_F(LoginTest, NetworkFailuresFallThroughToGroupFour) {
  // Groups 1 and 3 refuse connections and group 4 holds the dealer, so network failures move on
  // group by group. The port of the group that answered is copied into Config.
  SetGroup(1, ClosedPort());
  SetGroup(3, ClosedPort());
  SetGroup(4, dealer_.TradePort());
  TAppDM& dm = CreateDM();
  ASSERT_TRUE(Login("800001", "demo123", 0)) << error_;
  EXPECT_EQ(server_, 4);
  EXPECT_EQ(dm.Config->Trade_Port, dealer_.TradePort());
}

TEST_F(LoginTest, AnUnreachableDealerWithoutBackupsGivesTheNetworkText) {
  SetGroup(1, ClosedPort());
  CreateDM();
  EXPECT_FALSE(Login("800001", "demo123", 0));
  EXPECT_FALSE(error_.empty());
}

// A live login (type 1) starts at group 2, leaves RememberedLine at 1 and never touches the
// practice group's port.
TEST_F(LoginTest, LiveAccountsUseTheirOwnGroup) {
  TCountingPort practice;
  SetGroup(1, practice.Port());
  SetGroup(2, dealer_.TradePort());
  CreateDM();
  ASSERT_TRUE(Login("900001", "live123", 1)) << error_;
  EXPECT_EQ(server_, 2);
  EXPECT_EQ(RememberedLine, 1);
  EXPECT_EQ(practice.Connections(), 0);
}

TEST_F(LoginTest, PickLineProbesOnlyDistinctHosts) {
  TCountingPort silent;
  TAppDM& dm = CreateDM();
  std::int32_t line = -1;
  EXPECT_TRUE(dm.PickLine("10.9.9.9", "10.9.9.9", silent.Port(), line));
  EXPECT_EQ(line, 1);
  // The predicate is never true, so this just pumps events for 50, giving any connection attempt
  // time to be counted.
  testsupport::WaitUntil([] { return false; }, 50);
  EXPECT_EQ(silent.Connections(), 0);

  struct Case {
    std::string hostA, hostB;
    bool answered;
    std::int32_t line;
  };
  // The dealer listens on 127.0.0.1 only; nothing answers on 127.0.0.2.
  const std::vector<Case> cases = {{"127.0.0.1", "127.0.0.2", true, 1},
                                   {"127.0.0.2", "127.0.0.1", true, 2},
                                   {"127.0.0.2", "127.0.0.3", false, 0}};
  for (const Case& c : cases) {
    line = -1;
    EXPECT_EQ(dm.PickLine(c.hostA, c.hostB, dealer_.TradePort(), line), c.answered) << c.hostA;
    EXPECT_EQ(line, c.line) << c.hostA;
  }
  // The silent port accepts connections but never replies, so a probe needs an answer, not just a
  // connection.
  EXPECT_FALSE(dm.ProbeHost("127.0.0.1", silent.Port()));
  EXPECT_TRUE(dm.ProbeHost("127.0.0.1", dealer_.TradePort()));
}

TEST_F(LoginTest, AChosenLineThatDoesNotAnswerIsChosenAgainByProbing) {
  EditDistribution([](TSoftDistribution& d) { d.TradeHostB = "127.0.0.2"; });
  CreateDM();
  line_ = 2;
  ASSERT_TRUE(dm_->LoginUser("800001", "demo123", 0, line_, server_, error_)) << error_;
  EXPECT_EQ(line_, 1);
  EXPECT_EQ(RememberedLine, 0);  // found by the passes over the groups, not remembered
}

TEST_F(LoginTest, DebugModeLogsInOnTheConfiguredServer) {
  WriteFileBytes(Path(kServerConfigFile), "[SvrConfig]\r\nZOR_Host=127.0.0.1\r\nTrade_Port=" +
                                              std::to_string(dealer_.TradePort()) + "\r\n");
  DebugMode = true;
  CreateDM();
  ASSERT_TRUE(Login("800001", "demo123", 0)) << error_;
  EXPECT_EQ(line_, 0);
  EXPECT_EQ(server_, 1);
  EXPECT_FALSE(Login("800001", "nope", 0));
}

// The relay swallows the first N product requests. Two drops still leave a third attempt that
// succeeds; three drops use up every attempt, the progress stops at 5 and done is never called.
TEST_F(LoginTest, EachLoadingStepHasThreeAttempts) {
  struct Case {
    int dropped;
    bool loaded;
  };
  for (const Case& c : {Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.dropped);
    TDroppingRelay relay(dealer_.TradePort());
    SetGroup(1, relay.Port());
    TAppDM& dm = CreateDM();
    ASSERT_TRUE(Login("800001", "demo123", 0)) << error_;
    relay.Drop(tradingcode::kProducts, c.dropped);
    int lastStep = 0;
    bool done = false;
    // The empty start callback shows the start notification is optional.
    EXPECT_EQ(dm.LoadAccountData(error_, {}, [&](TAppDM*, int step) { lastStep = step; }, [&](TAppDM*) { done = true; }),
              c.loaded);
    EXPECT_EQ(relay.Dropped(), c.dropped);
    EXPECT_EQ(done, c.loaded);
    EXPECT_EQ(lastStep, c.loaded ? 9 : 5);
    EXPECT_EQ(error_.empty(), c.loaded);
  }
}

// Registration needs only a connection to a group that allows it; afterwards Config holds the
// dealer's trade port.
TEST_F(LoginTest, PrepareRegistrationConnectsToAGroupThatAllowsIt) {
  TAppDM& dm = CreateDM();
  std::string error;
  ASSERT_TRUE(dm.PrepareRegistration(error)) << error;
  EXPECT_EQ(dm.Config->Trade_Port, dealer_.TradePort());
  EXPECT_TRUE(error.empty());
}

}  // namespace
