#include "core/USysDebugLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/ToolsUtils.h"
#include "core/UUserFiles.h"

namespace {

std::mutex& OverrideMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& OverrideName() {
  static std::string name;
  return name;
}

}  // namespace

std::string LogFileName() {
  {
    std::lock_guard<std::mutex> guard(OverrideMutex());
    if (!OverrideName().empty()) return OverrideName();
  }
  const std::string program = ProgramPath();
  const TUserFiles files = CurrentUserFiles();
  if (!files.Relocated()) return program + ".log";
  // Made quietly: a folder that cannot be made drops the line like any unopenable log.
  const std::string name = program.substr(program.find_last_of('/') + 1) + ".log";
  std::string ignored;
  files.MakeFolderOf(name, ignored);
  return JoinPath({files.FolderOf(name), name});
}

void SetLogFileName(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(OverrideMutex());
  OverrideName() = fileName;
}

void WriteLog(const std::string& message) {
  try {
    const std::string line = FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()) + ";" + message + "\r\n";
    // Opened and closed per line so several writers and processes can append; O_APPEND
    // keeps each line whole. A log that cannot be opened drops the line.
    const int fd = ::open(LogFileName().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written <= 0) break;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
  } catch (...) {
    // The log is called from error paths; it must never raise into them.
  }
}

void WriteLogFmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    message.assign(buffer.data(), static_cast<std::size_t>(needed));
  }
  va_end(args);
  WriteLog(message);
}
