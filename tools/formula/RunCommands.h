#pragma once
// The evaluating commands of vorant-formula: `run` and `library check`.
#include <string>
#include <vector>

// Arguments after the command word(s); the result is the process exit code.
int RunCommand(const std::vector<std::string>& args);
int LibraryCheckCommand(const std::vector<std::string>& args);
