// vorant-dealer as a process: options, the start-up line, and a store that survives a restart.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "DealerTestSupport.h"
#include "TestSupport.h"

using namespace dealertest;

namespace {

const QString kDealer = QString(VORANT_BIN_DIR) + "/vorant-dealer";

// Starts the dealer and reads the trade port from its start-up line.
bool StartDealer(QProcess& process, const QStringList& arguments, std::uint16_t& tradePort) {
  process.start(kDealer, arguments);
  if (!process.waitForStarted(5000)) return false;
  QByteArray output;
  while (!output.contains('\n')) {
    if (!process.waitForReadyRead(10000)) return false;
    output += process.readAllStandardOutput();
  }
  const QRegularExpressionMatch match =
      QRegularExpression(R"(^vorant-dealer listening trade=(\d+))").match(QString::fromUtf8(output));
  if (!match.hasMatch()) return false;
  tradePort = static_cast<std::uint16_t>(match.captured(1).toUInt());
  return tradePort != 0;
}

void Stop(QProcess& process) {
  process.terminate();
  if (!process.waitForFinished(5000)) process.kill();
  process.waitForFinished(5000);
}

TEST(ProcessTest, HelpDocumentsEveryOptionAndBadOptionsFail) {
  QProcess help;
  help.start(kDealer, {"--help"});
  ASSERT_TRUE(help.waitForFinished(10000));
  EXPECT_EQ(help.exitCode(), 0);
  const QString text = QString::fromUtf8(help.readAllStandardOutput());
  for (const char* option : {"--bind", "--trade-port", "--quote-port", "--history-port", "--http-port", "--db", "--seed"}) {
    EXPECT_TRUE(text.contains(option)) << option;
  }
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
    ASSERT_TRUE(StartDealer(dealer, {"--trade-port", "0", "--quote-port", "0", "--history-port", "0", "--http-port",
                                     "0", "--db", db, "--seed", "5"},
                            port));
    TTestTerminal terminal;
    ASSERT_TRUE(terminal.Connect(port));
    ASSERT_EQ(terminal.Login("800001", "demo123", 0), 103);
    terminal.Post(5301, RecordOf(MarketOrder("800001", "EURUSD", 1, 2)));
    std::string body;
    ASSERT_TRUE(terminal.WaitPush(5302, body));
    TOrderResult result;
    ASSERT_TRUE(DecodeTradeResult(body, result));
    ticket = result.BillId;
    ASSERT_TRUE(terminal.WaitPush(301, body));
    Stop(dealer);
  }
  QProcess dealer;
  std::uint16_t port = 0;
  ASSERT_TRUE(StartDealer(dealer, {"--trade-port", "0", "--db", db}, port));
  TTestTerminal terminal;
  ASSERT_TRUE(terminal.Connect(port));
  ASSERT_EQ(terminal.Login("800001", "demo123", 0), 103);
  TCustBill_Query query;
  query.CustId = "800001";
  query.BillState = 1;
  std::uint16_t code = 0;
  std::string body;
  ASSERT_TRUE(terminal.Request(6021, RecordOf(query), code, body));
  ASSERT_EQ(code, 6021);
  TCustBills bills(TCustBillsKind::OpenPositions);
  ASSERT_TRUE(bills.ReadFromBuf(body.data(), body.size(), true, false));
  ASSERT_EQ(bills.Count(), 1);
  EXPECT_EQ(bills.Items(0)->BillId, ticket);
  EXPECT_EQ(bills.Items(0)->Amount, 200000);
  // The next order continues the numbering instead of reusing the number.
  terminal.Post(5301, RecordOf(MarketOrder("800001", "EURUSD", 1, 1)));
  ASSERT_TRUE(terminal.WaitPush(5302, body));
  TOrderResult result;
  ASSERT_TRUE(DecodeTradeResult(body, result));
  EXPECT_NE(result.BillId, ticket);
  Stop(dealer);
}

}  // namespace
