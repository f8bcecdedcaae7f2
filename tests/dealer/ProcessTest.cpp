// vorant-dealer as a process: options, the start-up line, and a store that survives a restart.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

#include "DealerTestSupport.h"
#include "StoreDatabase.h"
#include "TestSupport.h"

using namespace dealertest;

namespace {

// Path of the built dealer binary.
const QString kDealer = QString(VORANT_BIN_DIR) + "/vorant-dealer";

// Starts the dealer and reads the trade port from its start-up line.
bool StartDealer(QProcess& process, const QStringList& arguments, std::uint16_t& tradePort) {
  process.start(kDealer, arguments);
  if (!process.waitForStarted(5000)) return false;
  QByteArray output;
  // Reads stdout until the first newline, and gives up if no output arrives for 10 seconds.
  while (!output.contains('\n')) {
    if (!process.waitForReadyRead(10000)) return false;
    output += process.readAllStandardOutput();
  }
  // Only the trade port is taken from the line. A missing match or a port of 0 counts as a failed
  // start.
  const QRegularExpressionMatch match =
      QRegularExpression(R"(^vorant-dealer listening trade=(\d+))").match(QString::fromUtf8(output));
  if (!match.hasMatch()) return false;
  tradePort = static_cast<std::uint16_t>(match.captured(1).toUInt());
  return tradePort != 0;
}

void Stop(QProcess& process) {
  // Asks the process to end, and kills it if it has not finished within 5 seconds.
  process.terminate();
  if (!process.waitForFinished(5000)) process.kill();
  process.waitForFinished(5000);
}

TEST(ProcessTest, HelpDocumentsEveryOptionAndBadOptionsFail) {
  QProcess help;
  help.start(kDealer, {"--help"});
  ASSERT_TRUE(help.waitForFinished(10000));
  // --help must exit with 0 and print each option name.
  EXPECT_EQ(help.exitCode(), 0);
  const QString text = QString::fromUtf8(help.readAllStandardOutput());
  for (const char* option : {"--bind", "--trade-port", "--quote-port", "--history-port", "--http-port", "--db", "--seed"}) {
    EXPECT_TRUE(text.contains(option)) << option;
  }
  // An out-of-range port, an unknown bind address, a negative seed and a stray argument must each
  // make the dealer exit with code 2.
  for (const QStringList& bad : {QStringList{"--trade-port", "70000"}, QStringList{"--bind", "nowhere"},
                                 QStringList{"--seed", "-1"}, QStringList{"stray"}}) {
    QProcess process;
    process.start(kDealer, bad);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2) << bad.join(' ').toStdString();
  }
}

TEST(ProcessTest, TheStoreSurvivesARestart) {
  QTemporaryDir dir;
  const QString db = dir.filePath("dealer.db");
  std::string ticket;
  {
    QProcess dealer;
    std::uint16_t port = 0;
    // Every port is 0 so the system picks free ones, the database lives in the temporary folder,
    // and the seed is fixed.
    ASSERT_TRUE(StartDealer(dealer, {"--trade-port", "0", "--quote-port", "0", "--history-port", "0", "--http-port",
                                     "0", "--db", db, "--seed", "5"},
                            port));
    TTestTerminal terminal;
    ASSERT_TRUE(terminal.Connect(port));
    // Every login in these tests must return reply code 103.
    ASSERT_EQ(terminal.Login("800001", "demo123", 0), 103);
    // Posts a market order with code 5301, then waits for the 5302 push whose decoded result
    // carries the bill id kept for after the restart.
    terminal.Post(5301, RecordBytes(MarketOrder("800001", "EURUSD", 1, 2)));
    std::string body;
    ASSERT_TRUE(terminal.WaitPush(5302, body));
    TOrderResult result;
    ASSERT_TRUE(DecodeTradeResult(body, result));
    ticket = result.BillId;
    // The push with code 301 must also arrive before this first dealer is stopped.
    ASSERT_TRUE(terminal.WaitPush(301, body));
    Stop(dealer);
  }
  QProcess dealer;
  std::uint16_t port = 0;
  // The second run opens the same database file.
  ASSERT_TRUE(StartDealer(dealer, {"--trade-port", "0", "--db", db}, port));
  TTestTerminal terminal;
  ASSERT_TRUE(terminal.Connect(port));
  ASSERT_EQ(terminal.Login("800001", "demo123", 0), 103);
  TCustBill_Query query;
  query.CustId = "800001";
  // Asks for the customer's bills in state 1, which are read back as open positions.
  query.BillState = 1;
  std::uint16_t code = 0;
  std::string body;
  ASSERT_TRUE(terminal.Request(6021, RecordBytes(query), code, body));
  ASSERT_EQ(code, 6021);
  TCustBills bills(TCustBillsKind::OpenPositions);
  ASSERT_TRUE(bills.ReadFromBuf(body.data(), body.size(), true, false));
  ASSERT_EQ(bills.Count(), 1);
  EXPECT_EQ(bills.Items(0)->BillId, ticket);
  // The position opened in the first run comes back with the same bill id and amount.
  EXPECT_EQ(bills.Items(0)->Amount, 200000);
  // The next order continues the numbering instead of reusing the number.
  terminal.Post(5301, RecordBytes(MarketOrder("800001", "EURUSD", 1, 1)));
  ASSERT_TRUE(terminal.WaitPush(5302, body));
  TOrderResult result;
  ASSERT_TRUE(DecodeTradeResult(body, result));
  EXPECT_NE(result.BillId, ticket);
  Stop(dealer);
}

// The open positions of the customer as the dealer lists them.
std::set<std::string> OpenTickets(TTestTerminal& terminal, const std::string& custId) {
  // Returns an empty set when the request fails, the reply code differs or the body does not
  // parse, so any of these shows up as lost positions.
  TCustBill_Query query;
  query.CustId = custId;
  query.BillState = 1;
  std::uint16_t code = 0;
  std::string body;
  std::set<std::string> tickets;
  if (!terminal.Request(6021, RecordBytes(query), code, body) || code != 6021) return tickets;
  TCustBills bills(TCustBillsKind::OpenPositions);
  if (!bills.ReadFromBuf(body.data(), body.size(), true, false)) return tickets;
  for (const TCustBillItem& bill : bills) tickets.insert(bill.BillId);
  return tickets;
}

TEST(ProcessTest, AcknowledgedOrdersSurviveASigkillMidBurst) {
  QTemporaryDir dir;
  const QString db = dir.filePath("dealer.db");
  const QStringList arguments = {"--trade-port", "0", "--quote-port", "0", "--history-port", "0",
                                 "--http-port", "0", "--db", db, "--seed", "9"};
  constexpr int kBurst = 45;  // the live demo account's margin holds them all
  std::set<std::string> acknowledged;
  {
    QProcess dealer;
    std::uint16_t port = 0;
    ASSERT_TRUE(StartDealer(dealer, arguments, port));
    TTestTerminal terminal;
    ASSERT_TRUE(terminal.Connect(port));
    ASSERT_EQ(terminal.Login("900001", "live123", 1), 103);
    // All 45 orders are posted without waiting for any reply.
    for (int i = 0; i < kBurst; ++i) terminal.Post(5301, RecordBytes(MarketOrder("900001", "EURUSD", 1, 1)));
    // Killed while the rest of the burst is still being written.
    std::string body;
    // Collects bill ids until a third of the burst (15) is acknowledged, or until a wait for the
    // result push times out.
    while (acknowledged.size() < kBurst / 3 && terminal.WaitPush(5302, body)) {
      TOrderResult result;
      if (DecodeTradeResult(body, result) && !result.BillId.empty()) acknowledged.insert(result.BillId);
    }
    // The kill gives the dealer no chance to finish its work, and CrashExit confirms that it did
    // not end normally.
    dealer.kill();
    ASSERT_TRUE(dealer.waitForFinished(5000));
    ASSERT_EQ(dealer.exitStatus(), QProcess::CrashExit);
  }
  // Fails here if the loop ended on a timeout before reaching 15 acknowledgements.
  ASSERT_GE(acknowledged.size(), static_cast<std::size_t>(kBurst / 3));
  {
    TStoreDatabase store;
    std::string error;
    ASSERT_TRUE(store.Open(db.toStdString(), error)) << error;
    // SQLite's integrity_check returns the single row "ok" when it finds no problem in the file.
    TStoreStatement check(store, "PRAGMA integrity_check");
    ASSERT_TRUE(check.NextRow());
    EXPECT_EQ(check.ColumnText(0), "ok");
  }
  QProcess dealer;
  std::uint16_t port = 0;
  ASSERT_TRUE(StartDealer(dealer, arguments, port));
  TTestTerminal terminal;
  ASSERT_TRUE(terminal.Connect(port));
  ASSERT_EQ(terminal.Login("900001", "live123", 1), 103);
  const std::set<std::string> open = OpenTickets(terminal, "900001");
  // Every acknowledged order must still be open after the restart. Orders not yet acknowledged at
  // the kill may be missing, so only an upper bound of 45 is placed on the total.
  for (const std::string& ticket : acknowledged) EXPECT_TRUE(open.count(ticket)) << "lost " << ticket;
  EXPECT_LE(open.size(), static_cast<std::size_t>(kBurst));
  Stop(dealer);
}

}  // namespace
