#pragma once
// What every screenshot program shares: the output folder, the language of the windows, the
// dealer simulator's ports that scripts/shots.sh started, and saving a window as a PNG the way
// the user would see it.
#include <QString>
#include <cstdint>
#include <string>

#include "model/USYSResources.h"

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
  // Reads --out DIR (default build/shots), --language Simplified|Traditional|English (default
  // Simplified) and the VORANT_SHOT_*_PORT variables. Sets the terminal's style and fonts;
  // windows built without a table of their own read the session's table in that language.
  TShotSession(int argc, char** argv);
  ~TShotSession();
  TShotSession(const TShotSession&) = delete;
  TShotSession& operator=(const TShotSession&) = delete;

  const QString& OutDir() const { return outDir_; }
  // "Simplified", "Traditional" or "English", as the language files are named.
  const std::string& Language() const { return language_; }
  bool English() const { return language_ == "English"; }
  // The language file shipped beside the shot programs.
  std::string LanguageFile() const;
  // Loads the session's language into a table of the windows'.
  void LoadLanguage(TSYSResources& table) const;
  // One of the texts by language: Simplified, Traditional, English (UTF-8), for the data a
  // user would type in the windows' language.
  QString Pick(const char* simplified, const char* traditional, const char* english) const;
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
  std::string language_ = "Simplified";
  TSYSResources texts_;
  TDealerPorts dealer_;
  int failures_ = 0;
};
