#include "RunCommands.h"

#include <cstdio>

// Placeholder until the evaluator's commands arrive.
int RunCommand(const std::vector<std::string>&) {
  std::fputs("not available yet\n", stderr);
  return 1;
}

int LibraryCheckCommand(const std::vector<std::string>&) {
  std::fputs("not available yet\n", stderr);
  return 1;
}
