// vorant-soak: headless terminals (the real trading component and quote store, no windows)
// trading at random against a vorant-dealer on loopback, with the dealer killed and restarted
// on the same database on request and idle connections held open against its trading port.
// At the end everything the terminals were told is checked against the dealer's database.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SoakDealer.h"
#include "SoakLedger.h"
#include "SoakStats.h"
#include "SoakTerminal.h"
#include "TradeWire.h"
#include "model/UChartWire.h"

namespace {

// Deposit booked to every soak customer before the dealer starts.
constexpr double kDeposit = 1000000.0;
// The longest the end check waits for re-logins and answers; it goes on as soon as all are in.
// A kill in the last seconds of a heavily loaded run needs tens of seconds to recover from.
constexpr int kSettleMs = 60000;

struct TOptions {
  std::string Dealer;
  int Terminals = 10;
  int Seconds = 30;
  double QuoteRate = 2.0;
  // Seeds the random choices of the trading loop and is also handed to the dealer.
  std::uint32_t Seed = 1;
  int KillEvery = 0;       // seconds; 0: never
  int IdleAttackers = 0;
  int ThinkMs = 2000;      // mean time between two actions of one terminal
  int SlowReaders = 1;     // quote and chart-data connections that stop reading
  int ProgressEvery = 0;   // seconds between progress lines; 0: none
};

// Fills options from the command line. Any numeric value that does not parse, or is outside its
// range (at least one terminal, one second and one think millisecond, with no count negative),
// prints one line on stderr and gives false.
bool ParseOptions(const QCoreApplication& app, TOptions& options) {
  QCommandLineParser parser;
  parser.setApplicationDescription("Soak test of the terminal stack against vorant-dealer.");
  parser.addHelpOption();
  const QCommandLineOption dealer("dealer", "vorant-dealer to run (default: beside this program).", "path");
  const QCommandLineOption terminals("terminals", "Headless terminals (default 10).", "n", "10");
  const QCommandLineOption seconds("seconds", "Length of the run (default 30).", "s", "30");
  const QCommandLineOption quoteRate("quote-rate", "Quotes per second per product (default 2).", "r", "2");
  const QCommandLineOption seed("seed", "Seed of the terminals' choices and the prices (default 1).", "k", "1");
  const QCommandLineOption killEvery("kill-dealer-every", "Kill the dealer with SIGKILL every S seconds and start "
                                                          "it again on the same database.", "s", "0");
  const QCommandLineOption idle("idle-attackers", "Idle connections held open against the trading port.", "n", "0");
  const QCommandLineOption think("think-ms", "Mean time between two actions of one terminal (default 2000).", "ms",
                                 "2000");
  const QCommandLineOption slow("slow-readers", "Quote connections and chart-data connections that never read "
                                                "(default 1 of each).", "n", "1");
  const QCommandLineOption progress("progress", "Print a progress line every S seconds (default: none).", "s", "0");
  parser.addOptions({dealer, terminals, seconds, quoteRate, seed, killEvery, idle, think, slow, progress});
  parser.process(app);
  // One flag per numeric option, nine in all; all of them must be set by a successful conversion.
  bool ok[9] = {};
  options.Terminals = parser.value(terminals).toInt(&ok[0]);
  options.Seconds = parser.value(seconds).toInt(&ok[1]);
  options.QuoteRate = parser.value(quoteRate).toDouble(&ok[2]);
  options.Seed = parser.value(seed).toUInt(&ok[3]);
  options.KillEvery = parser.value(killEvery).toInt(&ok[4]);
  options.IdleAttackers = parser.value(idle).toInt(&ok[5]);
  options.ThinkMs = parser.value(think).toInt(&ok[6]);
  options.SlowReaders = parser.value(slow).toInt(&ok[7]);
  options.ProgressEvery = parser.value(progress).toInt(&ok[8]);
  if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || options.Terminals < 1 ||
      options.Seconds < 1 || options.KillEvery < 0 || options.IdleAttackers < 0 || options.ThinkMs < 1 ||
      options.SlowReaders < 0 || options.ProgressEvery < 0) {
    std::fprintf(stderr, "vorant-soak: bad option value, see --help\n");
    return false;
  }
  // Without --dealer, the dealer program is looked for beside this program.
  options.Dealer = parser.isSet(dealer) ? parser.value(dealer).toStdString()
                                        : (QCoreApplication::applicationDirPath() + "/vorant-dealer").toStdString();
  return true;
}

// Connections that connect and never log in; replaced whenever the dealer closes one.
class TIdleAttackers {
 public:
  TIdleAttackers(const TSoakEndpoints& endpoints, int count) : endpoints_(endpoints) {
    for (int i = 0; i < count; ++i) {
      sockets_.push_back(std::make_unique<QTcpSocket>());
      QTcpSocket* socket = sockets_.back().get();
      // Each disconnect, including those caused by a dealer kill, is counted and followed by a
      // reconnect 100 ms later; the socket is the context of both lambdas, so they go away with
      // it.
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        ++Replaced;
        QTimer::singleShot(100, socket, [this, socket] { Open(*socket); });
      });
      Open(*socket);
    }
  }
  // Counts sockets connected at the moment of the call; one that is still reconnecting is not
  // included.
  int Held() const {
    return static_cast<int>(std::count_if(sockets_.begin(), sockets_.end(), [](const auto& socket) {
      return socket->state() == QAbstractSocket::ConnectedState;
    }));
  }
  std::int64_t Replaced = 0;

 private:
  void Open(QTcpSocket& socket) {
    // Abort drops any connection or attempt still pending before the new connect.
    socket.abort();
    socket.connectToHost(QString::fromStdString(endpoints_.Host), endpoints_.TradePort);
  }
  TSoakEndpoints endpoints_;
  std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

// Clients that never read: quote connections, and chart-data connections that keep asking for
// history. The dealer must skip or drop them rather than hold what they do not read; a dropped
// one comes back, as a stubborn client would.
class TSlowReaders {
 public:
  TSlowReaders(const TSoakEndpoints& endpoints, int count) : endpoints_(endpoints) {
    // A single EURUSD M1 chart-data request is framed once here and reused for every write.
    THistoryRecord request;
    request.Symbol = "EURUSD";
    request.Period = kPeriodM1;
    request_ = EncodeFrame(EncodeHistoryRequest(request), true);
    // Each count adds one quote reader and one chart-data reader, so 2 gives four sockets.
    for (int i = 0; i < count; ++i) {
      Add(endpoints_.QuotePort, false);
      Add(endpoints_.HistoryPort, true);
    }
    // Every 50 ms each connected chart-data socket writes the request again, so its requests keep
    // piling up while it never reads.
    QObject::connect(&asker_, &QTimer::timeout, [this] {
      for (const auto& socket : askers_) {
        if (socket->state() == QAbstractSocket::ConnectedState) {
          socket->write(request_.data(), static_cast<qint64>(request_.size()));
        }
      }
    });
    asker_.start(50);
  }
  // Chart-data connections the dealer closed.
  std::int64_t HistoryDrops = 0;

 private:
  void Add(std::uint16_t port, bool asks) {
    sockets_.push_back(std::make_unique<QTcpSocket>());
    QTcpSocket* socket = sockets_.back().get();
    // Qt takes little from the kernel and never hands it on, so the kernel's window closes.
    socket->setReadBufferSize(4096);
    if (asks) askers_.push_back(socket);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, port, asks] {
      if (asks) ++HistoryDrops;
      // Reconnects 1 s after each disconnect; only chart-data drops are counted in HistoryDrops.
      QTimer::singleShot(1000, socket, [this, socket, port] { Open(*socket, port); });
    });
    Open(*socket, port);
  }
  void Open(QTcpSocket& socket, std::uint16_t port) {
    socket.abort();
    socket.connectToHost(QString::fromStdString(endpoints_.Host), port);
  }
  TSoakEndpoints endpoints_;
  std::string request_;
  std::vector<std::unique_ptr<QTcpSocket>> sockets_;
  std::vector<QTcpSocket*> askers_;
  QTimer asker_;
};

// Runs the event loop for ms milliseconds in rounds of at most 10 ms, so timers, sockets and
// re-logins keep working while main waits.
void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool AllLoggedIn(const std::vector<std::unique_ptr<TSoakTerminal>>& terminals) {
  return std::all_of(terminals.begin(), terminals.end(), [](const auto& t) { return t->LoggedIn(); });
}

// Every terminal logged in again since the counts were taken.
bool AllLoggedInAgain(const std::vector<std::unique_ptr<TSoakTerminal>>& terminals,
                      const std::vector<std::int64_t>& reLoginsBefore) {
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    // Needs strictly more re-logins than were counted at the kill; a terminal that is logged in
    // but never logged in again does not count.
    if (!terminals[i]->LoggedIn() || terminals[i]->ReLogins() <= reLoginsBefore[i]) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  TOptions options;
  if (!ParseOptions(app, options)) return 2;

  // The database lives in a temporary folder that is removed when main returns.
  QTemporaryDir folder;
  const std::string database = QDir(folder.path()).filePath("soak.db").toStdString();
  std::vector<TSoakAccount> accounts;
  std::string error;
  // Customers are added before the dealer starts, so the dealer opens a database that already
  // holds them.
  if (!SeedSoakAccounts(database, options.Terminals, kDeposit, accounts, error)) {
    std::fprintf(stderr, "vorant-soak: %s\n", error.c_str());
    return 1;
  }
  TSoakDealer dealer(options.Dealer, database, options.QuoteRate, options.Seed);
  if (!dealer.Start(error)) {
    std::fprintf(stderr, "vorant-soak: %s\n", error.c_str());
    return 1;
  }
  const std::int64_t dealerMemoryStart = dealer.ResidentKb();
  const std::int64_t clientMemoryStart = ResidentKbOf();

  TSoakStats stats;
  std::vector<std::unique_ptr<TSoakTerminal>> terminals;
  QElapsedTimer loginClock;
  loginClock.start();
  // Terminals log in one after another, and the first one that fails ends the run with 1.
  for (const TSoakAccount& account : accounts) {
    terminals.push_back(std::make_unique<TSoakTerminal>(account.CustId, account.Password, stats));
    if (!terminals.back()->Start(dealer.Endpoints(), error)) {
      std::fprintf(stderr, "vorant-soak: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("soak: %d terminals logged in in %lld ms\n", options.Terminals,
              static_cast<long long>(loginClock.elapsed()));
  std::fflush(stdout);

  // Both take the endpoints only after Start has picked the ports.
  TIdleAttackers attackers(dealer.Endpoints(), options.IdleAttackers);
  TSlowReaders slowReaders(dealer.Endpoints(), options.SlowReaders);

  // The trading: every few milliseconds the due number of actions, each by a random terminal.
  std::mt19937 random(options.Seed);
  QElapsedTimer runClock;
  runClock.start();
  // Fractional actions carry over between ticks, so the rate holds even when each tick is worth
  // less than one action.
  double actionsDue = 0.0;
  qint64 lastTick = 0;
  bool acting = false;
  std::int64_t dealerMemoryPeak = dealerMemoryStart;
  // For the progress lines: the longest a single action kept the trader busy, and the actions
  // skipped because their terminal was not logged in.
  qint64 longestActionMs = 0;
  std::int64_t skippedActions = 0;
  QTimer trader;
  QObject::connect(&trader, &QTimer::timeout, [&] {
    if (acting) return;  // a waited request runs the event loop: no nested actions
    acting = true;
    const qint64 now = runClock.elapsed();
    // Example: 10 terminals, ThinkMs 2000 and a 5 ms tick add 0.025 per tick, which is one action
    // every 40 ms, or each terminal every 2 s on average.
    actionsDue += static_cast<double>(now - lastTick) * options.Terminals / options.ThinkMs;
    lastTick = now;
    for (; actionsDue >= 1.0; actionsDue -= 1.0) {
      // A due action whose randomly chosen terminal is logged out is used up, not carried over.
      TSoakTerminal& terminal = *terminals[random() % terminals.size()];
      if (!terminal.LoggedIn()) {
        ++skippedActions;
        continue;
      }
      const qint64 actionStart = runClock.elapsed();
      terminal.Act(random);
      longestActionMs = std::max(longestActionMs, runClock.elapsed() - actionStart);
    }
    acting = false;
  });
  trader.start(5);

  // The faults: kill and restart, then time until every terminal is logged in again.
  int kills = 0;
  std::vector<qint64> reconnectMs;
  QElapsedTimer sinceRestart;
  bool awaitingReLogin = false;
  std::vector<std::int64_t> reLoginsBefore;
  QTimer killer;
  QObject::connect(&killer, &QTimer::timeout, [&] {
    // Memory is sampled just before the kill, the last moment the old process still holds it.
    dealerMemoryPeak = std::max(dealerMemoryPeak, dealer.ResidentKb());
    dealer.Kill();
    ++kills;
    // Re-login counts are taken between the kill and the restart; they are the baseline
    // AllLoggedInAgain compares with.
    reLoginsBefore.clear();
    for (const auto& terminal : terminals) reLoginsBefore.push_back(terminal->ReLogins());
    std::string restartError;
    // A failed restart makes the event loop return 1, and main then exits with 1.
    if (!dealer.Start(restartError)) {
      std::fprintf(stderr, "vorant-soak: restart failed: %s\n", restartError.c_str());
      QCoreApplication::exit(1);
      return;
    }
    // Timing starts once Start has returned, that is after the new dealer's start-up line.
    sinceRestart.start();
    awaitingReLogin = true;
  });
  if (options.KillEvery > 0) killer.start(options.KillEvery * 1000);
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    dealerMemoryPeak = std::max(dealerMemoryPeak, dealer.ResidentKb());
    // If another kill comes before everyone has logged in again, the baseline is replaced and the
    // earlier kill gets no time.
    if (awaitingReLogin && AllLoggedInAgain(terminals, reLoginsBefore)) {
      awaitingReLogin = false;
      reconnectMs.push_back(sinceRestart.elapsed());
      std::printf("soak: kill %d, every terminal logged in again %lld ms after the restart\n", kills,
                  static_cast<long long>(reconnectMs.back()));
      std::fflush(stdout);
    }
  });
  watcher.start(50);
  QTimer reporter;
  QObject::connect(&reporter, &QTimer::timeout, [&] {
    const auto loggedIn = std::count_if(terminals.begin(), terminals.end(), [](const auto& t) { return t->LoggedIn(); });
    const std::int64_t dealerMemory = dealer.ResidentKb();
    dealerMemoryPeak = std::max(dealerMemoryPeak, dealerMemory);
    std::printf("soak: at %lld s: %lld orders, %lld requests, %lld failures, %lld re-logins, %lld logged in, "
                "%lld actions skipped, longest action %lld ms, memory KiB dealer %lld clients %lld\n",
                static_cast<long long>(runClock.elapsed() / 1000), static_cast<long long>(stats.Orders),
                static_cast<long long>(stats.Requests), static_cast<long long>(stats.Failures),
                static_cast<long long>(stats.ReLogins), static_cast<long long>(loggedIn),
                static_cast<long long>(skippedActions), static_cast<long long>(longestActionMs),
                static_cast<long long>(dealerMemory), static_cast<long long>(ResidentKbOf()));
    std::fflush(stdout);
    // The longest action is measured per reporting period.
    longestActionMs = 0;
  });
  if (options.ProgressEvery > 0) reporter.start(options.ProgressEvery * 1000);

  // The run ends after Seconds with 0 from exec; a failed restart ends it earlier with 1.
  QTimer::singleShot(options.Seconds * 1000, &app, [] { QCoreApplication::exit(0); });
  if (QCoreApplication::exec() != 0) return 1;
  const double elapsedS = static_cast<double>(runClock.elapsed()) / 1000.0;
  // Counted now: quotes go on flowing while the terminals settle and reload.
  std::int64_t quotes = 0;
  for (const auto& terminal : terminals) quotes += terminal->Quotes();
  // Trading, kills and progress lines stop, while the watcher keeps timing a pending re-login
  // during the settle.
  trader.stop();
  killer.stop();
  reporter.stop();

  // Settle: every terminal logged in again and every posted order answered.
  QElapsedTimer settle;
  settle.start();
  // Waits up to kSettleMs for either every re-login after the last kill or a plain login of every
  // terminal, and for every post to be answered.
  while (settle.elapsed() < kSettleMs &&
         (!(awaitingReLogin ? AllLoggedInAgain(terminals, reLoginsBefore) : AllLoggedIn(terminals)) ||
          std::any_of(terminals.begin(), terminals.end(), [](const auto& t) { return t->PendingPosts() > 0; }))) {
    Pump(50);
  }
  // Times a last re-login the watcher had not yet seen; if it never came, that kill has no time.
  if (awaitingReLogin && AllLoggedInAgain(terminals, reLoginsBefore)) reconnectMs.push_back(sinceRestart.elapsed());
  watcher.stop();
  // Measured while the dealer still runs, before it is stopped below.
  const std::int64_t dealerMemoryEnd = dealer.ResidentKb();
  const std::int64_t clientMemoryEnd = ResidentKbOf();
  const int attackersHeld = attackers.Held();

  std::vector<std::string> problems;
  for (const auto& terminal : terminals) {
    if (!terminal->LoggedIn()) problems.push_back(terminal->CustId() + ": not logged in at the end");
    if (terminal->ReLoginFailures() > 0) {
      problems.push_back(terminal->CustId() + ": an automatic re-login failed: " + terminal->ReLoginError());
    }
    std::string refreshError;
    // Only logged-in terminals reload their lists and account, so their view is current for the
    // comparison.
    if (terminal->LoggedIn() && !terminal->Refresh(refreshError)) {
      problems.push_back(terminal->CustId() + ": final reload failed: " + refreshError);
    }
  }
  // The dealer is stopped before the store is opened, so the check reads the database as the
  // dealer last left it.
  dealer.Stop();
  CheckAgainstStore(database, terminals, problems);

  std::printf("soak: %d terminals, %.0f s, quote rate %g per product, seed %u, %d idle attackers (%d held at the end, "
              "%lld replaced), %d slow readers of each kind (chart-data ones dropped %lld times, kills included)\n",
              options.Terminals, elapsedS, options.QuoteRate, options.Seed, options.IdleAttackers, attackersHeld,
              static_cast<long long>(attackers.Replaced), options.SlowReaders,
              static_cast<long long>(slowReaders.HistoryDrops));
  std::printf("soak: %lld requests (%.1f/s), %lld orders acknowledged, %lld refused, %lld unanswered, "
              "%lld network failures, %lld re-logins\n",
              static_cast<long long>(stats.Requests), static_cast<double>(stats.Requests) / elapsedS,
              static_cast<long long>(stats.Orders), static_cast<long long>(stats.Refused),
              static_cast<long long>(stats.Unanswered), static_cast<long long>(stats.Failures),
              static_cast<long long>(stats.ReLogins));
  // Per client and second, for example 6000 quotes over 10 terminals and 30 s gives 20.0.
  std::printf("soak: quotes %.1f/s per client\n", static_cast<double>(quotes) / options.Terminals / elapsedS);
  // Percentile(1.0) is the largest latency recorded.
  std::printf("soak: latency ms p50 %.1f p90 %.1f p99 %.1f max %.1f over %zu answers\n", stats.Percentile(0.5),
              stats.Percentile(0.9), stats.Percentile(0.99), stats.Percentile(1.0), stats.LatencyCount());
  if (!reconnectMs.empty()) {
    std::printf("soak: re-login after restart ms max %lld over %zu restarts\n",
                static_cast<long long>(*std::max_element(reconnectMs.begin(), reconnectMs.end())),
                reconnectMs.size());
  }
  std::printf("soak: memory KiB dealer %lld at start, %lld at peak, %lld at end; clients %lld at start, %lld at end\n",
              static_cast<long long>(dealerMemoryStart), static_cast<long long>(dealerMemoryPeak),
              static_cast<long long>(dealerMemoryEnd), static_cast<long long>(clientMemoryStart),
              static_cast<long long>(clientMemoryEnd));
  // At most 20 mismatches are printed, while the count in the last line covers all of them.
  for (std::size_t i = 0; i < problems.size() && i < 20; ++i) std::printf("soak: mismatch: %s\n", problems[i].c_str());
  std::printf("soak: %lld orders, %lld quotes, %d kills, %zu mismatches\n", static_cast<long long>(stats.Orders),
              static_cast<long long>(quotes), kills, problems.size());
  // The exit code is 0 only when no mismatch was found.
  return problems.empty() ? 0 : 1;
}
