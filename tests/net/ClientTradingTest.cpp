// The trading operations against a scripted dealer on loopback: each operation's success and
// failure answers, the login retries, the automatic re-login, and every push.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <deque>
#include <map>
#include <string_view>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "TestText.h"
#include "TradingRig.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "core/UGbk.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustFunds.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "net/UClientTrading.h"
#include "net/UTickContainer.h"

using nettest::PayloadCode;
using nettest::PayloadId;
using nettest::TLogCapture;
using nettest::TScriptedPeer;
using testsupport::Gbk;
using testsupport::WaitUntil;

namespace {

// Decodes a request body captured by the peer into a record. The consumed count is ignored, and a
// failed read is reported as a test failure while the record is still returned.
template <class Record>
Record ReadRecord(const std::string& bytes) {
  Record record;
  std::size_t consumed = 0;
  EXPECT_TRUE(record.ReadObjectFromBuf(bytes.data(), bytes.size(), consumed));
  return record;
}

// The value is copied in host byte order. It is used as the body of a refusal carrying a server
// error code.
std::string Int32Bytes(std::int32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// The price is fixed at 1.2345. Tests cut or extend this result by one byte to show that only its
// exact length is read.
std::string TradeResultBytes(std::uint16_t status, std::uint16_t error, const std::string& billId = "B100") {
  return TOrderResult{billId, 1.2345, status, error}.Encode();
}

// Each bill has fixed margin 1000 and floating profit 50, so recomputed accounts have known
// values, for example equity 5000 + 50 = 5050.
TCustBillItem MakeBill(const std::string& billId, std::int32_t state, const std::string& symbol = "EURUSD") {
  TCustBillItem bill;
  bill.BillId = billId;
  bill.CustId = "C001";
  bill.State = state;
  bill.Symbol = symbol;
  bill.Amount = 100000;
  bill.usedMrg = 1000.0;
  bill.MTMpl = 50.0;
  bill.itype = kSideBuy;
  return bill;
}

// Digit is derived from the unit; for XAUUSD, 0.01 gives 2, as checked below.
TProductItem MakeProduct(const std::string& symbol, double unit) {
  TProductItem product;
  product.Symbol = symbol;
  product.DSymbol = symbol + ".D";
  product.dUnit = unit;
  product.Pips = 3;
  product.Digit = DigitsOfUnit(unit);
  return product;
}

// A record list body.
template <class Record>
std::string ListBytes(const std::vector<Record>& records) {
  // The list body is the records back to back, with no count in front of them.
  std::string bytes;
  for (const Record& record : records) bytes += RecordBytes(record);
  return bytes;
}

// Bytes that do not read as any record: a string length far past the end.
const std::string kGarbage = std::string("\xff\xff\xff\x7f", 4) + "xx";

// One scripted reply: the result code and body, sent back under the request's id.
struct TAnswer {
  std::uint16_t Code = 0;
  std::string Body;
  bool Silent = false;  // no answer at all: the request times out
};
const TAnswer kNoAnswer{0, "", true};

// Constructed before the trading objects and destroyed after them.
struct TPeerSide {
  TLogCapture log;
  TScriptedPeer peer{true};
};

// TPeerSide is listed before TTradingRig, so the peer and the log capture are built before the
// trading objects and outlive them. Every notification the client raises is counted by name in
// raised.
class ClientTrading : public ::testing::Test, protected TPeerSide, protected TTradingRig {
 protected:
  ClientTrading() {
    // Points the rig at the loopback peer with no proxy.
    config.Trade_Port = peer.Port();
    config.ProxyIs = 0;
    customer.CustId = "C001";
    trading.TimeOut = 3000;
    // Each handler checks the sender and bumps a counter. Tests wait on these counters instead of
    // sleeping.
    for (auto [event, name] : {std::pair{&trading.OnCompanyChanged, "company"},
                               {&trading.OnCustomerChanged, "customer"},
                               {&trading.OnProductsChanged, "products"},
                               {&trading.OnOpenBillsChanged, "open"},
                               {&trading.OnPendBillsChanged, "pending"},
                               {&trading.OnHistorysChanged, "history"},
                               {&trading.OnMailsChanged, "mails"},
                               {&trading.OnLoginEnded, "ended"}}) {
      *event = [this, name = std::string(name)](TClientTrading* sender) {
        EXPECT_EQ(sender, &trading);
        ++raised[name];
      };
    }
    // Every request that reaches the peer is recorded and answered from the script.
    peer.OnMessage = [this](const std::string& payload) { Serve(payload); };
  }

  void Connect() {
    trading.SetActive(true);
    ASSERT_TRUE(trading.Connected());
    // The link comes up at once, but the peer notices the accept asynchronously, so this waits for
    // the client to appear before any push is sent.
    ASSERT_TRUE(WaitUntil([&] { return peer.HasClient(); }));
  }

  // Logged in against a peer that leaves the first re-login unanswered and answers the next;
  // re-logins and drops are counted.
  void LoggedInWithFirstReLoginUnanswered(std::int32_t timeOutMs) {
    Script(tradingcode::kLogin, {{tradingcode::kLoggedIn, ""}});
    Script(tradingcode::kReLogin, {kNoAnswer, {tradingcode::kLoggedIn, ""}});
    trading.TimeOut = timeOutMs;
    // A short reconnect interval lets the retry loop run several times within one test's wait.
    trading.Link().ReconnectInterval = 50;
    Connect();
    std::int32_t error = 0;
    ASSERT_TRUE(trading.Login(error));
    // The counters are hooked only after the first login, so that login is not counted.
    trading.OnReLoggedIn = [this](TClientTrading*) { ++reLogins; };
    trading.OnLinkDropped = [this](TClientTrading*) { ++drops; };
  }

  // Answers are taken in order; the last one of a code repeats.
  void Script(std::uint16_t code, std::vector<TAnswer> script) {
    answers[code] = std::deque<TAnswer>(script.begin(), script.end());
  }

  // Id 0 marks a push, which the client handles without any waiting request.
  void Push(std::uint16_t code, const std::string& body) { peer.SendMessage(TradingPayload(0, code, body)); }

  // Sends a push and waits until the named notification count reaches the expected one.
  void PushAndWait(std::uint16_t code, const std::string& body, const std::string& event, int count = 1) {
    Push(code, body);
    ASSERT_TRUE(WaitUntil([&] { return raised[event] >= count; })) << "push " << code << " raised no " << event;
  }

  // A push that changes nothing visible: a marker push behind it shows that it was handled.
  void PushAndSettle(std::uint16_t code, const std::string& body) {
    Push(code, body);
    // The mails push goes out behind the first push on the same connection. Once its notification
    // arrives, the earlier push has been processed.
    const int before = raised["mails"];
    PushAndWait(tradingcode::kMails, "", "mails", before + 1);
  }

  // The bodies of the requests with this code, in arrival order.
  std::vector<std::string> RequestsOf(std::uint16_t code) const {
    std::vector<std::string> bodies;
    for (const auto& [requestCode, body] : requests)
      if (requestCode == code) bodies.push_back(body);
    return bodies;
  }

  // The text the client should show for a server code: the table's entry, or the GBK form of the
  // default when the code is missing. A missing code is also added to the table.
  std::string Text(std::int64_t code, const char* utf8Default) {
    return resources.GetResByNumber("", code, Gbk(utf8Default));
  }

  void Serve(const std::string& payload) {
    const std::uint16_t code = PayloadCode(payload);
    // The first six bytes are the header that PayloadCode and PayloadId read; only the body is
    // kept.
    requests.emplace_back(code, payload.substr(6));
    auto found = answers.find(code);
    if (found == answers.end() || found->second.empty()) return;
    const TAnswer answer = found->second.front();
    if (found->second.size() > 1) found->second.pop_front();
    // Posted requests carry id 0 and get no reply. A silent answer still takes its place in the
    // script: with {kNoAnswer, X}, the first request goes unanswered and every later one gets X.
    if (answer.Silent || PayloadId(payload) == 0) return;
    peer.SendMessage(TradingPayload(PayloadId(payload), answer.Code, answer.Body));
  }

  std::map<std::uint16_t, std::deque<TAnswer>> answers;
  std::vector<std::pair<std::uint16_t, std::string>> requests;
  std::map<std::string, int> raised;
  int reLogins = 0;
  int drops = 0;
};

// ---- Logging in

TEST_F(ClientTrading, LoginSendsTheCustomerAndMarksItOnline) {
  // The stored credential is sent as given; the test compares the record that the peer received.
  customer.password = PasswordCredential("secret");
  customer.itype = 1;
  Script(tradingcode::kLogin, {{tradingcode::kLoggedIn, ""}});
  Connect();
  std::int32_t error = -1;
  ASSERT_TRUE(trading.Login(error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(customer.bOnline, 1);
  // A successful login sets both bOnline and LoginKind to 1.
  EXPECT_EQ(trading.LoginKind, 1);
  const auto sent = RequestsOf(tradingcode::kLogin);
  ASSERT_EQ(sent.size(), 1u);
  const auto record = ReadRecord<TCustomerItem>(sent[0]);
  EXPECT_EQ(record.CustId, "C001");
  EXPECT_EQ(record.password, PasswordCredential("secret"));
  EXPECT_EQ(record.itype, 1);
}

TEST_F(ClientTrading, LoginRetriesOnlyAfterNetworkFailures) {
  struct TCase {
    const char* Name;
    std::vector<TAnswer> Script;
    bool Ok;
    std::int32_t Error;
    std::size_t Attempts;
  };
  // Only an unanswered request is retried, for up to three attempts in all. A 104 answer carrying
  // an error number ends the login at once with that number. Three time-outs give kErrorNetwork.
  const std::vector<TCase> cases{
      {"wrong password", {{104, Int32Bytes(20005)}}, false, 20005, 1},
      {"two time-outs, then in", {kNoAnswer, kNoAnswer, {tradingcode::kLoggedIn, ""}}, true, 0, 3},
      {"three time-outs", {kNoAnswer}, false, kErrorNetwork, 3},
      {"time-out, then refused", {kNoAnswer, {104, Int32Bytes(20004)}}, false, 20004, 2},
  };
  // The short time-out lets the three-attempt cases end quickly.
  trading.TimeOut = 150;
  Connect();
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // The cases share one connection and fixture, so the counters and state are reset for each
    // case.
    requests.clear();
    customer.bOnline = 0;
    trading.LoginKind = 0;
    Script(tradingcode::kLogin, test.Script);
    std::int32_t error = -1;
    EXPECT_EQ(trading.Login(error), test.Ok);
    EXPECT_EQ(error, test.Error);
    EXPECT_EQ(RequestsOf(tradingcode::kLogin).size(), test.Attempts);
    EXPECT_EQ(customer.bOnline, test.Ok ? 1 : 0);
    EXPECT_EQ(trading.LoginKind, test.Ok ? 1 : 0);
  }
}

TEST_F(ClientTrading, LoginWithoutAServerFailsWithTheNetworkCode) {
  // Nothing listens on this port, so SetActive cannot connect and Login fails without sending
  // anything.
  config.Trade_Port = nettest::UnusedPort();
  trading.SetActive(true);
  EXPECT_FALSE(trading.Connected());
  std::int32_t error = 0;
  EXPECT_FALSE(trading.Login(error));
  EXPECT_EQ(error, kErrorNetwork);
}

TEST_F(ClientTrading, EveryReconnectLogsInAgainOnceLoggedIn) {
  Script(tradingcode::kLogin, {{tradingcode::kLoggedIn, ""}});
  Script(tradingcode::kReLogin, {{tradingcode::kLoggedIn, ""}});
  trading.Link().KeepAliveInterval = 100;
  Connect();
  EXPECT_TRUE(RequestsOf(tradingcode::kReLogin).empty()) << "no re-login before the first login";
  std::int32_t error = 0;
  ASSERT_TRUE(trading.Login(error));

  std::vector<std::string> states;
  for (auto [event, name] : {std::pair{&trading.OnLinkDropped, "dropped"},
                             {&trading.OnReconnecting, "reconnecting"},
                             {&trading.OnReconnected, "reconnected"},
                             {&trading.OnReLoggedIn, "logged in"}}) {
    *event = [&states, name = std::string(name)](TClientTrading*) { states.push_back(name); };
  }
  // Dropping the client makes the link reconnect, and the second connection must carry the stored
  // customer's re-login.
  peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return !RequestsOf(tradingcode::kReLogin).empty(); }));
  EXPECT_EQ(ReadRecord<TCustomerItem>(RequestsOf(tradingcode::kReLogin)[0]).CustId, "C001");
  EXPECT_EQ(peer.Connections(), 2);
  ASSERT_TRUE(WaitUntil([&] { return states.size() == 4; }));
  // A predicate that is never true turns WaitUntil into a pause of the given milliseconds, which
  // lets any extra re-login arrive before counting.
  WaitUntil([] { return false; }, 100);
  // One reconnect raises these four notifications in exactly this order.
  EXPECT_EQ(states, (std::vector<std::string>{"dropped", "reconnecting", "reconnected", "logged in"}));
  EXPECT_EQ(RequestsOf(tradingcode::kReLogin).size(), 1u) << "one re-login per reconnect";
}

TEST_F(ClientTrading, ARestartedServerSeesOneReLoginWithoutWaitingForTheKeepAlive) {
  Script(tradingcode::kLogin, {{tradingcode::kLoggedIn, ""}});
  Script(tradingcode::kReLogin, {{tradingcode::kLoggedIn, ""}});
  trading.Link().ReconnectInterval = 50;
  Connect();
  std::int32_t error = 0;
  ASSERT_TRUE(trading.Login(error));
  trading.OnReLoggedIn = [this](TClientTrading*) { ++reLogins; };

  // Down for a while: the retries fail and log in nobody.
  peer.Close();
  peer.DropClient();
  // While the peer is closed, every reconnect attempt fails.
  WaitUntil([] { return false; }, 300);
  EXPECT_FALSE(trading.Connected());
  EXPECT_EQ(reLogins, 0);

  // Back: logged in again well inside the 5 s keep-alive period, once.
  ASSERT_TRUE(peer.Reopen());
  // 2000 ms is well inside the keep-alive period, so the reconnect retry found the server, not the
  // keep-alive.
  ASSERT_TRUE(WaitUntil([&] { return reLogins == 1; }, 2000));
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(reLogins, 1);
  EXPECT_EQ(RequestsOf(tradingcode::kReLogin).size(), 1u);
  EXPECT_EQ(peer.Connections(), 2);
}

TEST_F(ClientTrading, AFailedAutomaticReLoginIsLoggedAndReported) {
  Script(tradingcode::kLogin, {{tradingcode::kLoggedIn, ""}});
  // The re-login is refused with 20003. That code's table text reaches OnReLoginFailed and the
  // log.
  Script(tradingcode::kReLogin, {{104, Int32Bytes(20003)}});
  trading.Link().KeepAliveInterval = 100;
  Connect();
  std::int32_t error = 0;
  ASSERT_TRUE(trading.Login(error));
  std::vector<std::string> failures;
  trading.OnReLoginFailed = [&](TClientTrading* sender, const std::string& errorText) {
    EXPECT_EQ(sender, &trading);
    failures.push_back(errorText);
  };
  // A refusal must not also be reported as a success.
  trading.OnReLoggedIn = [&](TClientTrading*) { ADD_FAILURE() << "reported as logged in"; };
  peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return !failures.empty(); }));
  EXPECT_EQ(failures[0], Gbk("帐号不存在,操作失败"));
  EXPECT_TRUE(log.AnyStartsWith("TClientTrading automatic re-login failed: " + failures[0]));
}

// A server that takes the connection and never answers (restarted and still busy, or a link
// dead on the far side) must not leave the terminal logged out: each unanswered re-login ends
// its connection and the next one tries again, soon, until an answer comes.
TEST_F(ClientTrading, AnUnansweredReLoginRetriesOnAFreshConnection) {
  // Each re-login waits 200 ms for its answer.
  LoggedInWithFirstReLoginUnanswered(200);
  trading.OnReLoginFailed = [&](TClientTrading*, const std::string& text) {
    ADD_FAILURE() << "given up as logged out: " << text;
  };

  // Accepts and never reads: every attempt waits out its time and starts over.
  peer.Silent = true;
  peer.DropClient();
  // Four connections mean the first one plus at least three retries, each started after an
  // unanswered re-login.
  ASSERT_TRUE(WaitUntil([&] { return peer.Connections() >= 4; }, 3000)) << peer.Connections();
  EXPECT_EQ(reLogins, 0);
  EXPECT_TRUE(log.AnyStartsWith("TClientTrading automatic re-login got no answer, reconnecting"));

  // Reads but answers the first re-login with silence, then logs the terminal in.
  std::vector<int> reLoginConnections;
  peer.OnMessage = [&](const std::string& payload) {
    // Records which connection each re-login arrives on, so the test can show that the answered
    // one came on a newer connection.
    if (PayloadCode(payload) == tradingcode::kReLogin) reLoginConnections.push_back(peer.Connections());
    Serve(payload);
  };
  peer.Silent = false;
  ASSERT_TRUE(WaitUntil([&] { return reLogins == 1; }, 3000));
  // Serve did not run while the peer was silent, so the kNoAnswer entry was still first. One
  // silent re-login followed by one answered re-login makes two.
  ASSERT_EQ(reLoginConnections.size(), 2u);
  EXPECT_GT(reLoginConnections[1], reLoginConnections[0]) << "answered on the connection that stayed silent";
  EXPECT_TRUE(trading.Connected());
  // The first drop plus at least one per unanswered attempt.
  EXPECT_GE(drops, 4);
  // Logged in for good: the link is kept.
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(reLogins, 1);
  EXPECT_TRUE(trading.Connected());
}

// Another wait (a dialog's request, another link) can keep a re-login's wait from returning
// while the link drops and the next connection logs in. The late outcome of the old re-login
// must leave the new, logged-in connection alone.
TEST_F(ClientTrading, AReLoginOvertakenByANewerConnectionLeavesThatConnectionAlone) {
  // The long time-out keeps the first re-login waiting long enough for the nested wait below to
  // start.
  LoggedInWithFirstReLoginUnanswered(2000);
  bool waitStarted = false;
  trading.OnReLoginFailed = [&](TClientTrading*, const std::string& text) { ADD_FAILURE() << text; };
  // Only the first reconnect starts the nested wait.
  trading.OnReconnected = [&](TClientTrading*) {
    if (waitStarted) return;
    waitStarted = true;
    // Fires inside the first re-login's wait and waits itself, as a dialog would.
    QTimer::singleShot(50, [&] {
      peer.DropClient();
      WaitUntil([&] { return reLogins == 1; }, 3000);
    });
  };
  peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return reLogins == 1; }, 5000));
  WaitUntil([] { return false; }, 300);
  // There must be one success, two drops (the test's and the nested one) and three connections;
  // the late outcome of the first re-login must not drop the third connection.
  EXPECT_EQ(reLogins, 1);
  EXPECT_EQ(drops, 2);
  EXPECT_EQ(peer.Connections(), 3);
  EXPECT_TRUE(trading.Connected());
}

TEST_F(ClientTrading, ReLoginsAfterAPasswordChangeUseTheNewCredential) {
  customer.password = PasswordCredential("old");
  Script(tradingcode::kLogin, {{tradingcode::kLoggedIn, ""}});
  Script(tradingcode::kReLogin, {{tradingcode::kLoggedIn, ""}});
  Script(tradingcode::kChangePassword, {{tradingcode::kDone, ""}});
  trading.Link().KeepAliveInterval = 100;
  Connect();
  std::int32_t error = 0;
  ASSERT_TRUE(trading.Login(error));
  std::string text;
  // The id is given in lower case and still matches the logged-in customer, so the stored
  // credential is replaced and the next re-login uses it.
  ASSERT_TRUE(trading.ChangePassword("c001", kAccountKindCustomer, PasswordCredential("new"), text));
  EXPECT_EQ(customer.password, PasswordCredential("new"));
  peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return !RequestsOf(tradingcode::kReLogin).empty(); }));
  EXPECT_EQ(ReadRecord<TCustomerItem>(RequestsOf(tradingcode::kReLogin)[0]).password, PasswordCredential("new"));
  // Another account's password (a manager's change) leaves the customer's alone.
  ASSERT_TRUE(trading.ChangePassword("C002", kAccountKindCustomer, PasswordCredential("other"), text));
  EXPECT_EQ(customer.password, PasswordCredential("new"));
}

// A password change the server may or may not have taken before the link went: the automatic
// re-login must end logged in with whichever credential the server holds, or report the
// refusal of the known one when it holds neither (or hangs up on it), trying the new one once.
TEST_F(ClientTrading, AReLoginAfterAnUnansweredPasswordChangeTriesBothCredentials) {
  struct TCase {
    const char* serverHolds;  // the server's password after the change
    bool hangsUpOnRefusal;
    int reLogins, failures;
    const char* customerEndsWith;
    std::vector<const char*> tried;  // the first re-logins
  };
  const TCase cases[] = {
      {"new", false, 1, 0, "new", {"old", "new"}},
      {"old", false, 1, 0, "old", {"old"}},
      {"other", false, 0, 1, "old", {"old", "new"}},
      // The new credential cannot reach a server that hung up; the refusal stands.
      {"new", true, 0, 1, "old", {"old", "old"}},
  };
  // Each case builds its own peer and rig, so reconnect state cannot pass from one case to the
  // next.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.serverHolds);
    TPeerSide side;
    TTradingRig rig;
    rig.config.Trade_Port = side.peer.Port();
    rig.config.ProxyIs = 0;
    rig.customer.CustId = "C001";
    rig.customer.password = PasswordCredential("old");
    rig.trading.TimeOut = 1000;
    rig.trading.Link().ReconnectInterval = 50;
    std::vector<std::string> tried;
    side.peer.OnMessage = [&](const std::string& payload) {
      const std::uint16_t code = PayloadCode(payload);
      if (code == tradingcode::kChangePassword) {
        side.peer.DropClient();  // taken or not, never answered
        return;
      }
      TAnswer answer{tradingcode::kLoggedIn, ""};
      if (code == tradingcode::kReLogin) {
        const std::string credential = ReadRecord<TCustomerItem>(payload.substr(6)).password;
        for (const char* password : {"old", "new"}) {
          if (credential == PasswordCredential(password)) tried.emplace_back(password);
        }
        // A re-login succeeds only with the credential the server holds; any other credential gets
        // a refusal carrying 20003.
        if (credential != PasswordCredential(c.serverHolds)) answer = {104, Int32Bytes(20003)};
      }
      side.peer.SendMessage(TradingPayload(PayloadId(payload), answer.Code, answer.Body));
      if (answer.Code == 104 && c.hangsUpOnRefusal) side.peer.DropClient();
    };
    rig.trading.SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return side.peer.HasClient(); }));
    std::int32_t error = 0;
    ASSERT_TRUE(rig.trading.Login(error));
    int reLogins = 0;
    std::vector<std::string> failures;
    rig.trading.OnReLoggedIn = [&](TClientTrading*) { ++reLogins; };
    rig.trading.OnReLoginFailed = [&](TClientTrading*, const std::string& text) { failures.push_back(text); };

    std::string text;
    // The change is never answered, so it fails and the customer keeps the old credential unless a
    // re-login succeeds with the new one.
    EXPECT_FALSE(rig.trading.ChangePassword("C001", kAccountKindCustomer, PasswordCredential("new"), text));
    ASSERT_TRUE(WaitUntil([&] {
      // Waits until the expected credentials have been tried and at least one outcome has been
      // reported.
      return tried.size() >= c.tried.size() && reLogins + static_cast<int>(failures.size()) > 0;
    }));
    WaitUntil([] { return false; }, 200);  // nothing else follows, but a hang-up's reconnects
    EXPECT_EQ(reLogins, c.reLogins);
    ASSERT_GE(static_cast<int>(failures.size()), c.failures);
    // After a hang-up the reconnects keep trying the known credential, so exact counts are checked
    // only for servers that stay connected.
    if (!c.hangsUpOnRefusal) {
      EXPECT_EQ(static_cast<int>(failures.size()), c.failures);
    }
    if (c.failures > 0) {
      EXPECT_EQ(failures[0], Gbk("帐号不存在,操作失败"));  // the known credential's refusal
    }
    EXPECT_EQ(rig.customer.password, PasswordCredential(c.customerEndsWith));
    // A server that hangs up on refusals is reconnected to (as after any refusal) with the
    // known credential, never with the new one in a loop.
    ASSERT_GE(tried.size(), c.tried.size());
    if (!c.hangsUpOnRefusal) {
      EXPECT_EQ(tried.size(), c.tried.size());
    }
    EXPECT_EQ(std::vector<std::string>(tried.begin(), tried.begin() + static_cast<std::ptrdiff_t>(c.tried.size())),
              std::vector<std::string>(c.tried.begin(), c.tried.end()));
    // The new credential is tried at most once, and only in the cases that expect it.
    EXPECT_EQ(std::count(tried.begin(), tried.end(), "new"),
              std::count(c.tried.begin(), c.tried.end(), std::string_view("new")));
  }
}

// After the drop the link keeps trying to reconnect. SetActive(false) must end that, so the link
// is not connected and its keep-alive timer has stopped.
TEST_F(ClientTrading, SwitchingOffStopsTheReconnects) {
  trading.Link().KeepAliveInterval = 50;
  Connect();
  peer.DropClient();
  ASSERT_TRUE(WaitUntil([&] { return !trading.Connected(); }));
  trading.SetActive(false);
  EXPECT_FALSE(trading.Link().WasConnected());
  EXPECT_FALSE(trading.Link().KeepAliveRunning());
}

TEST_F(ClientTrading, CustomerReLoginReportsTheServerCode) {
  Script(tradingcode::kReLogin, {{104, Int32Bytes(20003)}});
  Connect();
  std::string text;
  EXPECT_FALSE(trading.CustomerReLogin(customer, text));
  // A refusal's text is the table entry for its code.
  EXPECT_EQ(text, Text(20003, ""));
  EXPECT_EQ(text, Gbk("帐号不存在,操作失败"));
  // A code the table lacks: the operation's default text.
  Script(tradingcode::kReLogin, {{104, Int32Bytes(29999)}});
  EXPECT_FALSE(trading.CustomerReLogin(customer, text));
  EXPECT_EQ(text, Gbk("帐号或密码错误，登录失败."));
}

// ---- Loading

TEST_F(ClientTrading, GetSysParamsReplacesTheParameters) {
  TSYSParamItem param;
  param.ParamId = "PendBillUseMrg";
  param.ParamValue = "1";
  param.State = 1;
  // The stale entry shows that the list is replaced rather than appended to: two records give a
  // count of 2.
  sysParams.Add()->ParamId = "stale";
  // The three answers are a list of two records, an unexpected code 2040, and an unreadable body
  // under the right code.
  Script(tradingcode::kSysParams, {{tradingcode::kSysParams, ListBytes(std::vector{param, param})},
                                 {2040, ""},
                                 {tradingcode::kSysParams, kGarbage}});
  Connect();
  std::string text;
  ASSERT_TRUE(trading.GetSysParams(text));
  ASSERT_EQ(sysParams.Count(), 2);
  EXPECT_EQ(sysParams.GetIntParam("PendBillUseMrg", 0), 1);

  text.clear();
  EXPECT_FALSE(trading.GetSysParams(text));
  EXPECT_EQ(text, "") << "another result code fails without a text";
  EXPECT_FALSE(trading.GetSysParams(text));
  // An unreadable body under the right code fails with the unknown-error text.
  EXPECT_EQ(text, Gbk("未知的错误."));
}

TEST_F(ClientTrading, GetCompanyReadsTheRecordAndKeepsItsOnlineValue) {
  TCompanyItem sent;
  sent.CompId = "root";
  sent.CName = "Top";
  sent.Online = 0;
  TCompanyItem target;
  // Online is kept from the local record, not taken from the 0 that was sent.
  target.Online = 1;
  target.CName = "before";
  Script(tradingcode::kCompany, {{tradingcode::kCompany, RecordBytes(sent)}, {tradingcode::kCompany, kGarbage}, {7, ""}});
  Connect();
  std::string text;
  ASSERT_TRUE(trading.GetCompany(kTopCompanyId, target, text));
  EXPECT_EQ(RequestsOf(tradingcode::kCompany)[0], "root");
  EXPECT_EQ(target.CName, "Top");
  EXPECT_EQ(target.Online, 1);
  EXPECT_EQ(raised["company"], 1);

  target.CName = "kept";
  EXPECT_FALSE(trading.GetCompany("C", target, text));
  EXPECT_EQ(text, Gbk("未知的错误."));
  EXPECT_EQ(target.CName, "kept") << "a bad body leaves the record alone";
  text.clear();
  EXPECT_FALSE(trading.GetCompany("C", target, text));
  EXPECT_EQ(text, "");
  // Neither failure raised the company notification.
  EXPECT_EQ(raised["company"], 1);
}

TEST_F(ClientTrading, GetCustomerRecomputesTheAccount) {
  customer.bOnline = 1;
  // An open bill with margin 1000 and profit 50 makes the recomputation visible: used margin 1000
  // and equity 5000 + 50 = 5050.
  openBills.Add()->Assign(MakeBill("B1", kBillStateOpen));
  TCustomerItem sent;
  sent.CustId = "C001";
  sent.Balance = 5000.0;
  sent.bOnline = 0;
  // The second answer comes under the company code, so the second GetCustomer fails with the
  // unknown-error text.
  Script(tradingcode::kCustomer, {{tradingcode::kCustomer, RecordBytes(sent)}, {tradingcode::kCompany, RecordBytes(sent)}});
  Connect();
  std::string text;
  ASSERT_TRUE(trading.GetCustomer("C001", text));
  EXPECT_EQ(RequestsOf(tradingcode::kCustomer)[0], "C001");
  EXPECT_EQ(customer.Balance, 5000.0);
  EXPECT_EQ(customer.bOnline, 1);
  EXPECT_EQ(customer.usedMrg, 1000.0) << "the account was recomputed from the open positions";
  EXPECT_EQ(customer.Equity, 5050.0);
  EXPECT_EQ(customer.OpenBills, &openBills) << "fields outside the record stay";
  EXPECT_EQ(raised["customer"], 1);

  EXPECT_FALSE(trading.GetCustomer("C001", text));
  EXPECT_EQ(text, Gbk("未知的错误."));
}

TEST_F(ClientTrading, GetProductsRegistersEverySymbolWithTheQuoteStore) {
  const std::string list = ListBytes(std::vector{MakeProduct("EURUSD", 0.0001), MakeProduct("XAUUSD", 0.01)});
  // The second call gets kNoRecords, which GetProducts treats as a failure.
  Script(tradingcode::kProducts, {{tradingcode::kProducts, list}, {tradingcode::kNoRecords, ""}});
  Connect();
  std::string text;
  ASSERT_TRUE(trading.GetProducts(text));
  ASSERT_TRUE(trading.GetProducts(text) == false);
  EXPECT_EQ(text, Gbk("未知的错误."));
  EXPECT_EQ(products.Count(), 2);
  // Each product got an entry in the quote store, found by symbol in any case, with its DSymbol,
  // digits and pips copied over.
  ASSERT_EQ(ticks.Count(), 2);
  TSymbolTicks* gold = nullptr;
  ASSERT_TRUE(ticks.FindSymbol("xauusd", gold));
  EXPECT_EQ(gold->DSymbol, "XAUUSD.D");
  EXPECT_EQ(gold->Digit, 2);
  EXPECT_EQ(gold->Pips, 3);
  EXPECT_EQ(raised["products"], 1);
}

TEST_F(ClientTrading, GetCompParamsFailsWithoutAText) {
  TCompParamItem row;
  row.CompId = "CO";
  row.Symbol = "EURUSD";
  Script(tradingcode::kCompParams, {{tradingcode::kCompParams, ListBytes(std::vector{row})}, {1, ""}});
  Connect();
  std::string text;
  ASSERT_TRUE(trading.GetCompParams("CO", text));
  EXPECT_EQ(RequestsOf(tradingcode::kCompParams)[0], "CO");
  EXPECT_EQ(compParams.Count(), 1);
  // Code 1 is not a parameter list, so the call fails and sets no text.
  EXPECT_FALSE(trading.GetCompParams("CO", text));
  EXPECT_EQ(text, "");
}

// ---- Queries

TEST_F(ClientTrading, QueryBillsAcceptsItsFourResultCodes) {
  const std::string two = ListBytes(std::vector{MakeBill("B1", 1), MakeBill("B2", 1)});
  struct TCase {
    std::uint16_t Code;
    std::string Body;
    bool Ok;
    int Count;
  };
  // kQueryBills, kOpenBills and kPendBills replace the list with the records sent, and kNoRecords
  // empties it. kQueryHistorys fails and leaves the three preset entries. A readable record
  // followed by garbage fails but keeps the one record read.
  const std::vector<TCase> cases{
      {tradingcode::kQueryBills, two, true, 2},       {tradingcode::kNoRecords, "", true, 0},
      {tradingcode::kOpenBills, two, true, 2},        {tradingcode::kPendBills, two, true, 2},
      {tradingcode::kQueryHistorys, two, false, 3},  // untouched
      {tradingcode::kQueryBills, RecordBytes(MakeBill("B1", 1)) + kGarbage, false, 1},
  };
  Connect();
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Code);
    TCustBills target(TCustBillsKind::OpenPositions);
    // Three placeholder entries show whether the list was replaced.
    for (int i = 0; i < 3; ++i) target.Add();
    Script(tradingcode::kQueryBills, {{test.Code, test.Body}});
    std::string text;
    EXPECT_EQ(trading.QueryBills(TCustBill_Query{}, target, text), test.Ok);
    EXPECT_EQ(target.Count(), test.Count);
    // None of these failures sets a text.
    EXPECT_EQ(text, "");
  }
}

TEST_F(ClientTrading, QueryBillsByStateFillsTheListOfThatState) {
  Script(tradingcode::kQueryBills, {{tradingcode::kQueryBills, ListBytes(std::vector{MakeBill("P1", 2)})}});
  Connect();
  std::string text;
  ASSERT_TRUE(trading.QueryBillsByState("C001", kBillStatePending, text));
  EXPECT_EQ(pendBills.Count(), 1);
  EXPECT_EQ(openBills.Count(), 0);
  // The request asks for the given customer and state, with CustiType -1, an empty CompId and
  // subCust 1.
  const auto query = ReadRecord<TCustBill_Query>(RequestsOf(tradingcode::kQueryBills)[0]);
  EXPECT_EQ(query.BillState, 2);
  EXPECT_EQ(query.CustId, "C001");
  EXPECT_EQ(query.CustiType, -1);
  EXPECT_EQ(query.CompId, "");
  EXPECT_EQ(query.subCust, 1);
  // State 3 fails even though the script still has a bill list to answer with.
  EXPECT_FALSE(trading.QueryBillsByState("C001", 3, text));
}

TEST_F(ClientTrading, QueryHistorysAcceptsOnlyItsOwnCode) {
  TCustHistoryItem closed;
  closed.OPENBILLID = "B1";
  Script(tradingcode::kQueryHistorys, {{tradingcode::kNoRecords, ""}, {tradingcode::kQueryHistorys, RecordBytes(closed)}});
  Connect();
  std::string text;
  // kNoRecords fails here, unlike in QueryBills.
  EXPECT_FALSE(trading.QueryTodayHistorys("C001", text));
  const TDateTime before = sysParams.ServerNow();
  ASSERT_TRUE(trading.QueryTodayHistorys("C001", text));
  EXPECT_EQ(historys.Count(), 1);
  // The first call also sent a request, so the second one is the one read here.
  const auto query = ReadRecord<TCustBill_Query>(RequestsOf(tradingcode::kQueryHistorys)[1]);
  EXPECT_EQ(query.BillState, 1);
  EXPECT_EQ(query.CustiType, -1);
  EXPECT_EQ(query.subCust, 1);
  // dtEnd is the server's current time within one minute (1/24/60 of a day), and dtStart is one
  // day earlier.
  EXPECT_NEAR(query.dtEnd, before, 1.0 / 24 / 60);
  EXPECT_DOUBLE_EQ(query.dtEnd - query.dtStart, 1.0);
}

TEST_F(ClientTrading, FundQueriesAcceptTheirCodeAndNoRecords) {
  TCustFundItem fund;
  fund.BILLID = "F1";
  TCustFundSummItem summary;
  summary.CustId = "C001";
  // Each script is a record, then kNoRecords (a success with an empty list), then a foreign code
  // (a failure).
  Script(tradingcode::kFunds, {{tradingcode::kFunds, RecordBytes(fund)}, {tradingcode::kNoRecords, ""}, {6004, ""}});
  Script(tradingcode::kFundSumms,
         {{tradingcode::kFundSumms, RecordBytes(summary)}, {tradingcode::kNoRecords, ""}, {6002, ""}});
  Connect();
  TCustFund_Query query;
  query.CustId = "C001";
  TCustFunds funds;
  TCustFundSumms summaries;
  std::string text;
  ASSERT_TRUE(trading.QueryFunds(query, funds, text));
  EXPECT_EQ(funds.Count(), 1);
  EXPECT_EQ(ReadRecord<TCustFund_Query>(RequestsOf(tradingcode::kFunds)[0]).CustId, "C001");
  ASSERT_TRUE(trading.QueryFunds(query, funds, text));
  EXPECT_EQ(funds.Count(), 0);
  EXPECT_FALSE(trading.QueryFunds(query, funds, text));
  ASSERT_TRUE(trading.QueryFundSumms(query, summaries, text));
  EXPECT_EQ(summaries.Count(), 1);
  ASSERT_TRUE(trading.QueryFundSumms(query, summaries, text));
  EXPECT_EQ(summaries.Count(), 0);
  EXPECT_FALSE(trading.QueryFundSumms(query, summaries, text));
}

// ---- Orders

TEST_F(ClientTrading, TradeOperationsReadTheTradeResult) {
  struct TCase {
    const char* Name;
    TAnswer Answer;
    bool Ok;
    std::int64_t TextCode;
  };
  // Both operations read a trade result of exactly 24 bytes. A done status means success; any
  // other status selects the text of the result's error number. Under a different answer code, a
  // readable result's error number is still used. Anything unreadable gives kErrorTrade, and no
  // answer gives kErrorNetwork.
  const std::vector<TCase> cases{
      {"done", {tradingcode::kDone, TradeResultBytes(kOrderStatusDone, 0)}, true, 0},
      {"refused", {tradingcode::kDone, TradeResultBytes(5002, 30008)}, false, 30008},
      {"23 bytes", {tradingcode::kDone, TradeResultBytes(kOrderStatusDone, 0).substr(0, 23)}, false, kErrorTrade},
      {"25 bytes", {tradingcode::kDone, TradeResultBytes(kOrderStatusDone, 0) + "x"}, false, kErrorTrade},
      {"other code with a result", {102, TradeResultBytes(5002, 30010)}, false, 30010},
      {"other code without one", {102, "abc"}, false, kErrorTrade},
      {"no answer", kNoAnswer, false, kErrorNetwork},
  };
  trading.TimeOut = 150;
  Connect();
  const TCustBillItem bill = MakeBill("P1", kBillStatePending);
  // Member-function pointers run the same cases through both operations.
  for (const auto& [operation, code] :
       {std::pair{&TClientTrading::DeletePendOrder, tradingcode::kDeletePendOrder},
        std::pair{&TClientTrading::ModifyOrder, tradingcode::kModifyOrder}}) {
    for (const TCase& test : cases) {
      SCOPED_TRACE(std::string(test.Name) + " " + std::to_string(code));
      Script(code, {test.Answer});
      std::string text;
      EXPECT_EQ((trading.*operation)(bill, text), test.Ok);
      EXPECT_EQ(text, test.Ok ? "" : Text(test.TextCode, "?"));
    }
    EXPECT_EQ(ReadRecord<TCustBillItem>(RequestsOf(code).at(0)).BillId, "P1");
  }
  EXPECT_EQ(Text(kErrorTrade, "?"), Gbk("交易发生未知错误."));
  EXPECT_EQ(Text(30008, "?"), Gbk("交易保证金不足，交易失败."));
}

TEST_F(ClientTrading, ARecordTooLargeForTheRequestBufferIsNotSent) {
  TCustBillItem bill = MakeBill("P1", kBillStatePending);
  // A field as long as the request buffer makes the record too large to fit, so nothing is sent.
  bill.AlertAlias = std::string(kRequestBufferSize, 'a');
  Connect();
  std::string text;
  EXPECT_FALSE(trading.ModifyOrder(bill, text));
  EXPECT_EQ(text, Gbk("对象序列化错误"));
  EXPECT_FALSE(trading.PostNewOrder(bill, text));
  EXPECT_EQ(text, Gbk("对象序列化错误"));
  TCustomerItem large;
  large.Address = bill.AlertAlias;
  text.clear();
  EXPECT_FALSE(trading.RegisterCustomer(large, text));
  // RegisterCustomer sets no text for this failure, unlike the order operations.
  EXPECT_EQ(text, "");
  // The marker push gives the client time to send, and the peer has still seen no request.
  PushAndSettle(1, "");
  EXPECT_TRUE(requests.empty());
}

TEST_F(ClientTrading, PostedRequestsCarryIdZeroAndTheirBody) {
  Connect();
  std::string text;
  // Posted operations return once the request is sent and expect no reply; all five arrive in call
  // order.
  ASSERT_TRUE(trading.PostNewOrder(MakeBill("N1", 1), text));
  ASSERT_TRUE(trading.PostCloseOrder(MakeBill("B7", 1), text));
  ASSERT_TRUE(trading.PostCloseAll("C001"));
  ASSERT_TRUE(trading.PostRefreshAccount("C001"));
  ASSERT_TRUE(trading.PostClientReady());
  ASSERT_TRUE(WaitUntil([&] { return requests.size() == 5; }));
  EXPECT_EQ(requests[0].first, tradingcode::kNewOrder);
  EXPECT_EQ(ReadRecord<TCustBillItem>(requests[0].second).BillId, "N1");
  EXPECT_EQ(requests[1].first, tradingcode::kCloseOrder);
  EXPECT_EQ(ReadRecord<TCustBillItem>(requests[1].second).BillId, "B7");
  EXPECT_EQ(requests[2], (std::pair<std::uint16_t, std::string>{tradingcode::kCloseAll, "C001"}));
  EXPECT_EQ(requests[3], (std::pair<std::uint16_t, std::string>{tradingcode::kRefreshAccount, "C001"}));
  EXPECT_EQ(requests[4], (std::pair<std::uint16_t, std::string>{tradingcode::kClientReady, ""}));
  // Every posted payload carries id 0.
  for (const std::string& payload : peer.Received) EXPECT_EQ(PayloadId(payload), 0u);
}

TEST_F(ClientTrading, PostingWithoutAServerFails) {
  config.Trade_Port = nettest::UnusedPort();
  trading.SetActive(true);
  std::string text;
  EXPECT_FALSE(trading.PostNewOrder(MakeBill("N1", 1), text));
  // This is the same text the table holds for 10002.
  EXPECT_EQ(text, Gbk("网络连接无效或操作超时网络连接无效或操作超时"));
  EXPECT_FALSE(trading.PostClientReady());
}

// ---- Account

TEST_F(ClientTrading, ChangePasswordSendsTheFortyOneByteRecord) {
  // The answers are done, then 102 with error 20006, then 102 with an empty body.
  Script(tradingcode::kChangePassword, {{tradingcode::kDone, ""}, {102, Int32Bytes(20006)}, {102, ""}});
  Connect();
  std::string text;
  const std::string credential = PasswordCredential(" new pass ");
  ASSERT_TRUE(trading.ChangePassword("C001", kAccountKindCustomer, credential, text));
  const std::string sent = RequestsOf(tradingcode::kChangePassword)[0];
  // The body is the fixed-size change record, decoded back to compare the id, kind 0 and the
  // credential.
  ASSERT_EQ(sent.size(), kChangePasswordRecordSize);
  TChangePasswordRecord change;
  ASSERT_TRUE(change.Decode(sent));
  EXPECT_EQ(change.CustId, "C001");
  EXPECT_EQ(change.Kind, 0);
  EXPECT_EQ(change.Credential, credential);

  EXPECT_EQ(customer.password, credential);
  customer.password = "kept";
  // The refusal shows the text for 20006, and the stored credential stays as it was.
  EXPECT_FALSE(trading.ChangePassword("C001", 0, credential, text));
  EXPECT_EQ(text, Gbk("修改密码失败"));
  EXPECT_EQ(customer.password, "kept") << "a refused change keeps the old credential";
  EXPECT_FALSE(trading.ChangePassword("C001", 0, credential, text));
  EXPECT_EQ(text, Gbk("未知的错误.")) << "a refusal without a code";
  // A 20-character id does not fit the record, so the serialization error text is given and
  // nothing is sent; the request count stays at 3.
  EXPECT_FALSE(trading.ChangePassword(std::string(20, 'C'), 0, credential, text));
  EXPECT_EQ(text, Gbk("对象序列化错误"));
  EXPECT_EQ(RequestsOf(tradingcode::kChangePassword).size(), 3u);
}

TEST_F(ClientTrading, RegisterCustomerReadsBackTheNewAccount) {
  TCustomerItem assigned;
  assigned.CustId = "D900";
  assigned.FirstName = "New";
  Script(tradingcode::kRegisterCustomer, {{tradingcode::kDone, RecordBytes(assigned)},
                                        {tradingcode::kDone, kGarbage},
                                        {102, Int32Bytes(20104)},
                                        {102, Int32Bytes(29998)}});
  Connect();
  TCustomerItem fresh;
  fresh.FirstName = "New";
  std::string text;
  ASSERT_TRUE(trading.RegisterCustomer(fresh, text));
  EXPECT_EQ(fresh.CustId, "D900");
  // The record is sent as given, with an empty CustId; the new account's id comes back in the
  // answer.
  EXPECT_EQ(ReadRecord<TCustomerItem>(RequestsOf(tradingcode::kRegisterCustomer)[0]).CustId, "");
  EXPECT_FALSE(trading.RegisterCustomer(fresh, text));
  // kDone with an unreadable record gives the serialization error text.
  EXPECT_EQ(text, Gbk("对象序列化错误"));
  // 102 with 20104 gives that code's text, and the unknown 29998 gives the operation's default
  // text.
  EXPECT_FALSE(trading.RegisterCustomer(fresh, text));
  EXPECT_EQ(text, Gbk("新建账户重复."));
  EXPECT_FALSE(trading.RegisterCustomer(fresh, text));
  EXPECT_EQ(text, Gbk("新建账户未知错误."));
}

TEST_F(ClientTrading, ErrorTextsWithoutAResourceTableAreTheDefaults) {
  // With no table, ErrorText returns the UTF-8 default converted to GBK. With a table, a missing
  // code returns the default and adds the key with it, as the lookup after shows.
  trading.Resources = nullptr;
  EXPECT_EQ(trading.ErrorText(30008, "交易发生未知错误."), Gbk("交易发生未知错误."));
  trading.Resources = &resources;
  EXPECT_EQ(trading.ErrorText(30008, "x"), Gbk("交易保证金不足，交易失败."));
  EXPECT_EQ(trading.ErrorText(31234, "x"), "x");
  EXPECT_EQ(resources.GetRes("", "31234", "other"), "x") << "the missing key was added with its default";
}

// ---- Pushes

class TDialog : public TOrderResultReceiver {
 public:
  // Collects every trade result handed to the dialog.
  void OrderResult(const TOrderResult& result) override { Results.push_back(result); }
  std::vector<TOrderResult> Results;
};

TEST_F(ClientTrading, PushLoginEndedIsRaisedFromTheEventQueue) {
  Connect();
  int endedSeenByNextPush = -1;
  trading.OnMailsChanged = [&](TClientTrading*) { endedSeenByNextPush = raised["ended"]; };
  // Both messages in one piece: the second is dispatched before the event loop runs again.
  auto frame = [](std::uint16_t code) { return CompressBytes(TradingPayload(0, code, "")) + "SendOK"; };
  peer.SendRaw(frame(tradingcode::kLoginEnded) + frame(tradingcode::kMails));
  ASSERT_TRUE(WaitUntil([&] { return raised["ended"] == 1; }));
  // The mails handler ran before the login-ended notification, so that notification was queued
  // rather than raised while the read was being handled.
  EXPECT_EQ(endedSeenByNextPush, 0);
}

TEST_F(ClientTrading, CustomerAndCompanyPushesKeepTheOnlineFlags) {
  customer.bOnline = 1;
  company.Online = 1;
  TCustomerItem sentCustomer;
  sentCustomer.CustId = "C001";
  sentCustomer.Balance = 777.0;
  TCompanyItem sentCompany;
  sentCompany.CompId = "CO";
  Connect();
  PushAndWait(tradingcode::kCustomer, RecordBytes(sentCustomer), "customer");
  EXPECT_EQ(customer.Balance, 777.0);
  // Equity is recomputed from the balance with no open bills: 777.
  EXPECT_EQ(customer.Equity, 777.0) << "recomputed";
  EXPECT_EQ(customer.bOnline, 1);
  PushAndWait(tradingcode::kCompany, RecordBytes(sentCompany), "company");
  EXPECT_EQ(company.CompId, "CO");
  EXPECT_EQ(company.Online, 1);
  // An unreadable customer push changes nothing and raises nothing.
  PushAndSettle(tradingcode::kCustomer, kGarbage);
  EXPECT_EQ(raised["customer"], 1);
  EXPECT_EQ(customer.Balance, 777.0);
}

TEST_F(ClientTrading, ACompanyPushForAnotherCompanyIsIgnored) {
  customer.CompId = "CO";
  company.CompId = "CO";
  company.CName = "own";
  TCompanyItem top;
  top.CompId = kTopCompanyId;
  top.CName = "top";
  TCompanyItem own = company;
  own.CName = "renamed";
  Connect();
  // A push for another company id is logged and ignored; only a push for the company's own id is
  // applied.
  PushAndSettle(tradingcode::kCompany, RecordBytes(top));
  EXPECT_EQ(raised["company"], 0);
  EXPECT_EQ(company.CName, "own");
  EXPECT_TRUE(log.AnyStartsWith("TClientTrading ignored company push for root"));
  PushAndWait(tradingcode::kCompany, RecordBytes(own), "company");
  EXPECT_EQ(company.CName, "renamed");
}

TEST_F(ClientTrading, ProductAndParameterPushesReplaceTheLists) {
  products.Add()->Symbol = "OLD";
  sysParams.Add()->ParamId = "OLD";
  TSYSParamItem param;
  param.ParamId = "BatchCloseAll";
  Connect();
  PushAndWait(tradingcode::kProducts, ListBytes(std::vector{MakeProduct("GBPUSD", 0.0001)}), "products");
  ASSERT_EQ(products.Count(), 1);
  EXPECT_EQ(products.Items(0)->Symbol, "GBPUSD");
  TSymbolTicks* item = nullptr;
  EXPECT_TRUE(ticks.FindSymbol("GBPUSD", item));
  // A body with a single record still replaces the whole parameter list.
  PushAndSettle(tradingcode::kSysParams, RecordBytes(param));
  ASSERT_EQ(sysParams.Count(), 1);
  EXPECT_EQ(sysParams.Items(0)->ParamId, "BatchCloseAll");
}

TEST_F(ClientTrading, AProductListPushKeepsSurvivingProductsAndDropsUntradableOnes) {
  customer.CompId = "CO";
  // XAUUSD is barred for company CO, so the pushed list must drop it.
  TCompParamItem* barred = compParams.Add();
  barred->CompId = "CO";
  barred->Symbol = "XAUUSD";
  barred->CanTrade = 0;
  products.Add()->Assign(MakeProduct("EURUSD", 0.0001));
  products.Add()->Assign(MakeProduct("USDJPY", 0.01));
  // LastQuoteTime is not part of the push. Keeping 42 shows that the record was updated in place
  // rather than replaced.
  products.Items(0)->LastQuoteTime = 42;
  // The handles follow the items: one must stay valid on the same object, and the other must
  // become empty when USDJPY leaves the list.
  const TItemHandle<TProductItem> kept(products.Items(0));
  const TItemHandle<TProductItem> gone(products.Items(1));
  // The lower-case symbol shows that matching ignores case.
  TProductItem changed = MakeProduct("eurusd", 0.0001);
  changed.sName = "Euro";
  Connect();
  PushAndWait(tradingcode::kProducts,
              ListBytes(std::vector{MakeProduct("XAUUSD", 0.01), changed, MakeProduct("GBPUSD", 0.0001)}), "products");
  ASSERT_EQ(products.Count(), 2);
  EXPECT_EQ(products.Items(0), kept.Get()) << "updated in place";
  EXPECT_EQ(kept.Get()->sName, "Euro");
  EXPECT_EQ(kept.Get()->LastQuoteTime, 42);
  EXPECT_EQ(products.Items(1)->Symbol, "GBPUSD");
  EXPECT_FALSE(gone);
  EXPECT_EQ(products.ProductBySymbol("XAUUSD"), nullptr) << "the company may not trade it";
}

TEST_F(ClientTrading, OpenPositionPushesMergeAndRecomputeTheAccount) {
  customer.Balance = 10000.0;
  openBills.Add()->Assign(MakeBill("B1", kBillStateOpen));
  Connect();
  TCustBillItem changed = MakeBill("B2", kBillStateOpen);
  changed.usedMrg = 500.0;
  TCustBillItem closed = MakeBill("B1", 3);
  // B1 comes back with state 3 and leaves the list, and B2 joins with the open state. The used
  // margin is then recomputed from B2 alone: 500.
  PushAndWait(tradingcode::kOpenBillsChanged, ListBytes(std::vector{changed, closed}), "customer");
  EXPECT_EQ(raised["open"], 1);
  ASSERT_EQ(openBills.Count(), 1);
  EXPECT_EQ(openBills.Items(0)->BillId, "B2");
  EXPECT_EQ(customer.usedMrg, 500.0);

  // An unreadable body leaves the list alone but still recomputes and notifies the account.
  customer.usedMrg = 0.0;
  PushAndWait(tradingcode::kOpenBillsChanged, RecordBytes(MakeBill("B3", 1)) + kGarbage, "customer", 2);
  EXPECT_EQ(raised["open"], 1);
  ASSERT_EQ(openBills.Count(), 1);
  EXPECT_EQ(openBills.Items(0)->BillId, "B2");
  EXPECT_EQ(customer.usedMrg, 500.0);

  // kOpenBills replaces the whole list.
  PushAndWait(tradingcode::kOpenBills, ListBytes(std::vector{MakeBill("F1", 1), MakeBill("F2", 1)}), "open", 2);
  ASSERT_EQ(openBills.Count(), 2);
  EXPECT_EQ(openBills.Items(0)->BillId, "F1");
}

TEST_F(ClientTrading, FullBillListsAndMergesKeepTheBillsWhoseNumberSurvives) {
  // A window holds a bill across a wait while each push arrives.
  struct Case {
    std::uint16_t code;
    TCustBills* list;
    std::int32_t state;
    const char* event;
  };
  // For each full list and for the pending merge, a bill whose number comes back keeps its object
  // and takes the new values. A new bill is added, and K2, pushed with another state, leaves the
  // list.
  for (const Case& c : {Case{tradingcode::kOpenBills, &openBills, kBillStateOpen, "open"},
                        Case{tradingcode::kPendBills, &pendBills, kBillStatePending, "pending"},
                        Case{tradingcode::kPendBillsChanged, &pendBills, kBillStatePending, "pending"}}) {
    c.list->Clear();
    c.list->Add()->Assign(MakeBill("K1", c.state));
    c.list->Add()->Assign(MakeBill("K2", c.state));
    const TItemHandle<TCustBillItem> kept(c.list->Items(0));
    const TItemHandle<TCustBillItem> gone(c.list->Items(1));
    TCustBillItem changed = MakeBill("k1", c.state);
    changed.Qty = 7;
    // K2 is pushed with state 3 for the merge and state 9 for the full lists, and it must leave
    // the list either way.
    const bool merge = c.code == tradingcode::kPendBillsChanged;
    const int before = raised[c.event];
    if (!trading.Connected()) Connect();
    PushAndWait(c.code, ListBytes(std::vector{MakeBill("K3", c.state), changed, MakeBill("K2", merge ? 3 : 9)}),
                c.event, before + 1);
    ASSERT_TRUE(kept) << c.code;
    EXPECT_EQ(kept.Get()->Qty, 7) << c.code;
    EXPECT_EQ(kept.Get()->Collection(), c.list) << c.code;
    EXPECT_FALSE(gone) << c.code << ": left the list";
    EXPECT_EQ(c.list->Count(), 2) << c.code;
  }
}

TEST_F(ClientTrading, PendingOrderPushesMergeOrReplace) {
  pendBills.Add()->Assign(MakeBill("P1", kBillStatePending));
  Connect();
  PushAndWait(tradingcode::kPendBillsChanged, RecordBytes(MakeBill("P2", kBillStatePending)), "pending");
  EXPECT_EQ(pendBills.Count(), 2);
  PushAndWait(tradingcode::kPendBills, RecordBytes(MakeBill("P3", kBillStatePending)), "pending", 2);
  ASSERT_EQ(pendBills.Count(), 1);
  EXPECT_EQ(pendBills.Items(0)->BillId, "P3");
  // An empty full list empties the pending list.
  PushAndWait(tradingcode::kPendBills, "", "pending", 3);
  EXPECT_EQ(pendBills.Count(), 0);
  // Emptied and announced even when the new list does not read.
  pendBills.Add()->Assign(MakeBill("P4", kBillStatePending));
  PushAndWait(tradingcode::kPendBills, kGarbage, "pending", 4);
  EXPECT_EQ(pendBills.Count(), 0);
  // An unreadable merge changes nothing and raises nothing, so the count stays at 4.
  PushAndSettle(tradingcode::kPendBillsChanged, kGarbage);
  EXPECT_EQ(raised["pending"], 4);
}

TEST_F(ClientTrading, HistoryPushesAppendOrReplace) {
  TCustHistoryItem closed;
  closed.OPENBILLID = "H1";
  historys.Add()->OPENBILLID = "H0";
  Connect();
  // kHistorysAdded appends, while kQueryHistorys sent as a push replaces the list.
  PushAndWait(tradingcode::kHistorysAdded, RecordBytes(closed), "history");
  EXPECT_EQ(historys.Count(), 2);
  PushAndWait(tradingcode::kQueryHistorys, RecordBytes(closed), "history", 2);
  EXPECT_EQ(historys.Count(), 1);
}

TEST_F(ClientTrading, MailPushesAppend) {
  TMailItem mail;
  mail.subject = "notice";
  mails.Add();
  Connect();
  PushAndWait(tradingcode::kMails, ListBytes(std::vector{mail, mail}), "mails");
  ASSERT_EQ(mails.Count(), 3);
  EXPECT_EQ(mails.Items(2)->subject, "notice");
}

TEST_F(ClientTrading, TradeResultPushesGoToTheActiveDialog) {
  TDialog dialog;
  Connect();
  const std::string result = TradeResultBytes(kOrderStatusDone, 0, "T42");
  // With no active dialog, a result push is dropped.
  PushAndSettle(tradingcode::kNewOrderResult, result);  // nobody waiting: dropped
  {
    // The scope makes the dialog the receiver and restores the previous receiver when it ends.
    const TActiveDialogScope scope(trading, dialog);
    EXPECT_EQ(trading.ActiveDialog(), &dialog);
    for (std::uint16_t code : {tradingcode::kNewOrderResult, tradingcode::kNewOrderResult2,
                               tradingcode::kCloseOrderResult, tradingcode::kCloseOrderResult2}) {
      PushAndSettle(code, result);
      // A cut-short result reaches nobody, so the four full results alone make the 4 checked
      // below.
      PushAndSettle(code, result.substr(0, 23));
    }
    // A dialog opened from this one receives the results until it closes.
    TDialog inner;
    {
      const TActiveDialogScope innerScope(trading, inner);
      PushAndSettle(tradingcode::kNewOrderResult, result);
    }
    EXPECT_EQ(inner.Results.size(), 1u);
    EXPECT_EQ(trading.ActiveDialog(), &dialog);
  }
  // Closed on any path: the next result reaches nobody.
  EXPECT_EQ(trading.ActiveDialog(), nullptr);
  PushAndSettle(tradingcode::kNewOrderResult, result);
  ASSERT_EQ(dialog.Results.size(), 4u);
  EXPECT_EQ(dialog.Results[0].BillId, "T42");
  EXPECT_EQ(dialog.Results[0].Price, 1.2345);
  EXPECT_TRUE(dialog.Results[0].Done());
}

TEST_F(ClientTrading, ALateAnswerIsHandledAsAPush) {
  trading.TimeOut = 100;
  Script(tradingcode::kCustomer, {kNoAnswer});
  Connect();
  std::string text;
  EXPECT_FALSE(trading.GetCustomer("C001", text));
  EXPECT_EQ(text, Gbk("网络连接无效或操作超时网络连接无效或操作超时"));
  TCustomerItem late;
  late.CustId = "C001";
  late.Balance = 42.0;
  // An answer whose id no longer has a waiter is handled like a push of that code.
  peer.SendMessage(TradingPayload(12345, tradingcode::kCustomer, RecordBytes(late)));
  ASSERT_TRUE(WaitUntil([&] { return raised["customer"] == 1; }));
  EXPECT_EQ(customer.Balance, 42.0);
}

TEST_F(ClientTrading, UnknownPushesAreIgnored) {
  Connect();
  // 9999 has no handler, so nothing is raised.
  PushAndSettle(9999, "whatever");
  PushAndSettle(tradingcode::kOpenBills, "");  // handled: an empty full list
  EXPECT_EQ(raised["open"], 1);
  EXPECT_EQ(raised["customer"], 0);
}

}  // namespace
