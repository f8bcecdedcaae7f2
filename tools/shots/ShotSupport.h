#pragma once
// What every screenshot program shares: the output folder, the dealer simulator's ports that
// scripts/shots.sh started, and saving a window as a PNG the way the user would see it.
#include <QString>
#include <cstdint>

class QWidget;

struct TDealerPorts {
  std::uint16_t Trade = 0;
  std::uint16_t Quote = 0;
  std::uint16_t History = 0;
  std::uint16_t Http = 0;
  bool Known() const { return Trade != 0; }
};

class TShotSession {
 public:
  // Reads --out DIR (default build/shots) and the VORANT_SHOT_*_PORT variables.
  TShotSession(int argc, char** argv);

  const QString& OutDir() const { return outDir_; }
  const TDealerPorts& Dealer() const { return dealer_; }
  // Shows the widget, lets pending paints and timers run for settleMs, grabs it and writes
  // <out>/<name>.png. Returns false (and says why on stderr) when the file cannot be written.
  bool Save(QWidget& widget, const QString& name, int settleMs = 150);
  // Runs the event loop for ms milliseconds (quotes arrive, timers fire).
  static void Settle(int ms);
  // Exit code for main: 1 when any Save failed.
  int Result() const { return failures_ == 0 ? 0 : 1; }

 private:
  QString outDir_;
  TDealerPorts dealer_;
  int failures_ = 0;
};
