#pragma once
// The dealer simulator's demo account as the screenshot programs use it: the data module's
// objects wired as the data module wires them, the login with the start-up's loading steps,
// and small helpers to report and wait.
#include <string>

#include "ShotSupport.h"
#include "TradingRig.h"

// The data module's objects of the demo account, not yet logged in.
using TDemoAccount = TTradingRig;

// Says what failed on stderr, prefixed with the program's name; false.
bool ShotFail(const char* program, const std::string& what);
// Logs the demo account in and loads it; false (said on stderr) when that fails.
bool LogIn(TDemoAccount& account, const TDealerPorts& ports, const char* program);

// Runs the event loop until done() holds or ms have passed; the last value of done().
template <class Predicate>
bool WaitFor(Predicate done, int ms) {
  for (int waited = 0; waited < ms && !done(); waited += 50) TShotSession::Settle(50);
  return done();
}
