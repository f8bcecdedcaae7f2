#pragma once
// Process lookup and ending for the updater swap, through /proc.
#include <sys/types.h>

#include <string>

// Process id of the first process whose executable base name matches, without regard to
// case; a name ending in ".exe" also matches the bare name. 0 when none runs.
pid_t FindProcessByName(const std::string& exeName);
// Waits up to 5000 ms for the process to end, then kills it; true when it is gone.
bool EndProcess(pid_t pid);
