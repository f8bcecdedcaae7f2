/*
 * Finds a process by scanning the numeric entries of /proc and comparing each executable's base
 * name, or its command name when the executable link cannot be read. Ends a process by sending
 * SIGTERM and polling for it until a deadline, then sending SIGKILL.
 */
#include "core/UProcesses.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <fstream>
#include <thread>

#include "core/UTextHelpers.h"

namespace {

// Both slash kinds end the directory part, so "C:\bin\Tool.EXE" gives "Tool". A name of just
// ".exe" is kept as it is.
std::string BaseNameWithoutExe(const std::string& name) {
  std::string base = name.substr(name.find_last_of("/\\") + 1);
  if (base.size() > 4 && SameText(std::string_view(base).substr(base.size() - 4), ".exe")) {
    base.resize(base.size() - 4);
  }
  return base;
}

bool ProcessExists(pid_t pid) {
  // Signal 0 only probes. EPERM means the process exists but belongs to another user.
  if (::kill(pid, 0) == 0) return true;
  return errno == EPERM;
}

}  // namespace

pid_t FindProcessByName(const std::string& exeName) {
  const std::string wanted = BaseNameWithoutExe(exeName);
  if (wanted.empty()) return 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (dirent* entry = ::readdir(proc)) {
    // Non-numeric entries such as "self" give 0 and are skipped.
    const int pid = StrToIntDef(entry->d_name, 0);
    if (pid <= 0) continue;
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::string(entry->d_name) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    std::string name;
    if (n > 0) {
      name = std::string(target, static_cast<std::size_t>(n));
      const std::string deleted = " (deleted)";
      // The kernel adds this suffix to the link of an executable that has been replaced or removed
      // on disk.
      if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
    } else {
      // Another user's process: its command name is still readable.
      std::ifstream comm("/proc/" + std::string(entry->d_name) + "/comm");
      std::getline(comm, name);
    }
    if (SameText(BaseNameWithoutExe(name), wanted)) {
      found = pid;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

bool EndProcess(pid_t pid) {
  if (pid <= 0) return false;
  // The deadline is taken before the signal is sent, and the process is polled every 20 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
  ::kill(pid, SIGTERM);
  while (ProcessExists(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
