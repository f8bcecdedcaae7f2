// vorant-dealer: a local dealer server that speaks the terminal's protocol on loopback.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QRandomGenerator>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DealerStore.h"
#include "DistributionWriter.h"
#include "HistoryServer.h"
#include "HttpServer.h"
#include "MarketPrices.h"
#include "OrderEngine.h"
#include "QuoteServer.h"
#include "ScenarioControl.h"
#include "ScenarioTrading.h"
#include "TradeServer.h"

namespace {

// Exit status 2 is for a bad command line, 1 for a failure while starting.
constexpr int kUsageError = 2;
constexpr int kStartError = 1;

// Returns the code so each check can end main with one return statement.
int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "vorant-dealer: %s\n", message.c_str());
  return code;
}

// toUInt rejects text that is not an unsigned number; 0 is accepted and means any free port.
bool ReadPort(const QCommandLineParser& parser, const QString& option, std::uint16_t& port) {
  bool ok = false;
  const uint value = parser.value(option).toUInt(&ok);
  if (!ok || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("vorant-dealer");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Local dealer simulator for the Vorant Trade System terminal.\n"
      "Serves trading on --trade-port. Port 0 takes any free port; the chosen ports are printed\n"
      "on one line at start-up: vorant-dealer listening trade=<port> ...\n"
      "Demo accounts (practice 800001/demo123, 800002/demo456, live 900001/live123) are listed\n"
      "in the README.");
  parser.addHelpOption();
  const QCommandLineOption bind("bind", "Address to listen on (default 127.0.0.1).", "address", "127.0.0.1");
  const QCommandLineOption tradePort("trade-port", "Trading port (default 4791).", "port", "4791");
  const QCommandLineOption quotePort("quote-port", "Quote port (default 4792).", "port", "4792");
  const QCommandLineOption historyPort("history-port", "Chart data port (default 4793).", "port", "4793");
  const QCommandLineOption httpPort("http-port", "News, pages and scenario control (default 4794).", "port",
                                    "4794");
  const QCommandLineOption db("db", "SQLite file that keeps the dealer's data across restarts "
                                    "(default: in memory, lost at exit).", "file", kMemoryStore);
  const QCommandLineOption seed("seed", "Seed of the price simulation, for reproducible runs "
                                        "(default: random).", "number");
  const QCommandLineOption quoteRate("quote-rate", "Quotes per second per product (default 2; 0: prices move "
                                                   "only by scenario commands).", "rate", "2");
  const QCommandLineOption writeDistribution("write-distribution", "Write a Distribution.dst for the terminal "
                                                                   "naming this dealer's ports and pages.", "file");
  const QCommandLineOption writeCntConfig("write-cntconfig", "Write a CntConfig.ini for a terminal started with "
                                                             "DEBUG.", "file");
  const QCommandLineOption clientDebug("client-debug", "Turn on [Client] Debug in the written CntConfig.ini "
                                                      "(statement designer, resource table saved on exit).");
  parser.addOptions({bind, tradePort, quotePort, historyPort, httpPort, db, seed, quoteRate, writeDistribution,
                     writeCntConfig, clientDebug});
  // Qt handles --help and unknown options here and exits the process itself.
  parser.process(app);
  if (!parser.positionalArguments().isEmpty()) return Fail(kUsageError, "unexpected argument, see --help");

  QHostAddress address;
  // Only a literal IP address is accepted, not a host name.
  if (!address.setAddress(parser.value(bind))) return Fail(kUsageError, "--bind needs an IP address");
  // The order here matches portOptions below and the ports[0..3] indexes used when listening:
  // trade, quote, history, http.
  std::vector<std::pair<const char*, std::uint16_t>> ports = {{"trade", 0}, {"quote", 0}, {"history", 0}, {"http", 0}};
  const QCommandLineOption* portOptions[] = {&tradePort, &quotePort, &historyPort, &httpPort};
  for (std::size_t i = 0; i < ports.size(); ++i) {
    // The option's first name, such as "trade-port", serves both to read the value and to build
    // the message.
    if (!ReadPort(parser, portOptions[i]->names().constFirst(), ports[i].second)) {
      return Fail(kUsageError, "--" + portOptions[i]->names().constFirst().toStdString() + " needs a port 0-65535");
    }
  }
  // A random seed unless --seed gives one; the seed feeds TMarketPrices.
  std::uint32_t priceSeed = QRandomGenerator::global()->generate();
  if (parser.isSet(seed)) {
    bool ok = false;
    priceSeed = parser.value(seed).toUInt(&ok);
    if (!ok) return Fail(kUsageError, "--seed needs a non-negative number");
  }

  bool rateOk = false;
  const double rate = parser.value(quoteRate).toDouble(&rateOk);
  // The negated range test also rejects NaN, since every comparison with NaN is false.
  if (!rateOk || !(rate >= 0.0 && rate <= 1000.0)) return Fail(kUsageError, "--quote-rate needs a number 0-1000");

  TDealerStore store;
  std::string error;
  // The store is opened first because the prices are built from store.Products and the engine and
  // trade server use the store.
  if (!store.Open(parser.value(db).toStdString(), error)) return Fail(kStartError, "store: " + error);
  TMarketPrices prices(store.Products, priceSeed);
  TOrderEngine engine(store, prices);
  TTradeServer trade(store, engine);
  if (!trade.Listen(address, ports[0].second, error)) return Fail(kStartError, "trade port: " + error);
  TQuoteServer quotes(prices);
  THistoryServer history(prices);
  TScenarioControl scenario(prices);
  BindScenarioTrading(scenario.Hooks, trade, store);
  THttpServer http(prices, scenario);
  if (!quotes.Listen(address, ports[1].second, error)) return Fail(kStartError, "quote port: " + error);
  if (!history.Listen(address, ports[2].second, error)) return Fail(kStartError, "history port: " + error);
  if (!http.Listen(address, ports[3].second, error)) return Fail(kStartError, "http port: " + error);

  TDealerEndpoints endpoints;
  endpoints.Host = address.toString().toStdString();
  // Ports are read back from the servers, so a requested port 0 shows the port actually taken.
  endpoints.TradePort = trade.Port();
  endpoints.QuotePort = quotes.Port();
  endpoints.HistoryPort = history.Port();
  endpoints.HttpPort = http.Port();
  // The files are written only after every port is bound, so they name the real ports.
  if (parser.isSet(writeDistribution) &&
      !WriteDistributionFile(parser.value(writeDistribution).toStdString(), endpoints, error)) {
    return Fail(kStartError, error);
  }
  if (parser.isSet(writeCntConfig) && !WriteCntConfigFile(parser.value(writeCntConfig).toStdString(), endpoints, error,
                                                            parser.isSet(clientDebug))) {
    return Fail(kStartError, error);
  }
  // The printed line follows the format that --help documents.
  std::string line = "vorant-dealer listening trade=" + std::to_string(trade.Port()) +
                     " quote=" + std::to_string(quotes.Port()) + " history=" + std::to_string(history.Port()) +
                     " http=" + std::to_string(http.Port());
  std::printf("%s\n", line.c_str());
  // Flushing matters when stdout is a pipe, where it is fully buffered and the line would
  // otherwise stay unseen.
  std::fflush(stdout);
  // Prices start moving only after everything listens and the ports are printed.
  prices.Start(rate);
  return QCoreApplication::exec();
}
