/*
 * Reports failures for the screenshot programs and logs the simulator's demo account in on the
 * dealer's trade port. A failed login comes back as false, with its reason on standard error.
 */
#include "ShotAccount.h"

#include <cstdio>

namespace {
constexpr const char* kPractice = "800001";
constexpr const char* kPracticePassword = "demo123";
}  // namespace

bool ShotFail(const char* program, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program, what.c_str());
  return false;
}

bool LogIn(TDemoAccount& a, const TDealerPorts& ports, const char* program) {
  a.config.Trade_Port = ports.Trade;
  std::string error;
  return a.LogIn(kPractice, kPracticePassword, error) || ShotFail(program, "logging in: " + error);
}
