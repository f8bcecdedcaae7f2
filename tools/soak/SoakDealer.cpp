/*
 * Runs the dealer simulator as a child process for soak tests, giving it four free loopback ports,
 * a database, a seed and a quote rate. Start picks the ports on its first call, launches the
 * program and accepts it only when the first line of its standard output begins with
 * "vorant-dealer listening". Stop asks the process to end and kills it after 10000 without exit,
 * and the destructor calls Stop. ResidentKb reports the child's resident memory from /proc, and 0
 * when the child is not running.
 */
#include "SoakDealer.h"

#include <QFile>
#include <QTcpServer>
#include <memory>
#include <vector>

TSoakDealer::TSoakDealer(std::string program, std::string database, double quoteRate, std::uint32_t seed)
    : program_(std::move(program)), database_(std::move(database)), quoteRate_(quoteRate), seed_(seed) {
  // The child's standard error is passed through, so standard output carries only what Start
  // reads.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TSoakDealer::~TSoakDealer() { Stop(); }

bool TSoakDealer::PickPorts(std::string& error) {
  // Held together while picking, so the four differ.
  std::vector<std::unique_ptr<QTcpServer>> probes;
  std::uint16_t ports[4] = {};
  for (std::uint16_t& port : ports) {
    probes.push_back(std::make_unique<QTcpServer>());
    if (!probes.back()->listen(QHostAddress::LocalHost, 0)) {
      error = "no free loopback port";
      return false;
    }
    port = probes.back()->serverPort();
  }
  endpoints_.TradePort = ports[0];
  endpoints_.QuotePort = ports[1];
  endpoints_.HistoryPort = ports[2];
  httpPort_ = ports[3];
  return true;
}

bool TSoakDealer::Start(std::string& error) {
  // Ports are picked only while TradePort is still 0, so a second Start reuses the same four
  // ports.
  if (endpoints_.TradePort == 0 && !PickPorts(error)) return false;
  const QStringList arguments = {
      "--trade-port", QString::number(endpoints_.TradePort), "--quote-port", QString::number(endpoints_.QuotePort),
      "--history-port", QString::number(endpoints_.HistoryPort), "--http-port", QString::number(httpPort_),
      "--db", QString::fromStdString(database_), "--seed", QString::number(seed_),
      "--quote-rate", QString::number(quoteRate_)};
  process_.start(QString::fromStdString(program_), arguments);
  if (!process_.waitForStarted(10000)) {
    error = "cannot start " + program_ + ": " + process_.errorString().toStdString();
    return false;
  }
  QByteArray output;
  // Reads until a full line has arrived; each wait may take up to 20000, and a timeout fails the
  // start.
  while (!output.contains('\n')) {
    if (!process_.waitForReadyRead(20000)) {
      error = "the dealer did not report its ports";
      return false;
    }
    output += process_.readAllStandardOutput();
  }
  // Only the prefix of the first output is checked.
  if (!output.startsWith("vorant-dealer listening")) {
    error = "unexpected start-up line: " + output.toStdString();
    return false;
  }
  return true;
}

void TSoakDealer::Kill() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(10000);
}

void TSoakDealer::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(10000)) Kill();
}

std::int64_t TSoakDealer::ResidentKb() const {
  // Returns 0 unless the child is running.
  return process_.state() == QProcess::Running ? ResidentKbOf(process_.processId()) : 0;
}

std::int64_t ResidentKbOf(std::int64_t pid) {
  // A pid of 0 or less reads this process's own status.
  QFile status(pid > 0 ? QString("/proc/%1/status").arg(pid) : QString("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // A line such as "VmRSS:   12345 kB" becomes "12345 kB" after mid(6) and trimmed, and its
    // first word gives 12345. With no such line, or an unreadable file, the result is 0.
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return 0;
}
