#pragma once
// Small helpers shared by the test suites.
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Runs the Qt event loop until the predicate holds or the time-out passes; true when it held.
bool WaitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// Bytes from a string of hexadecimal digits; blanks are ignored ("03 00 41").
std::string FromHex(const std::string& hex);
// Lower-case hexadecimal digits separated by single blanks.
std::string ToHex(const std::string& bytes);

// Reads a whole file as bytes; empty when it does not exist.
std::string ReadFileBytes(const std::string& path);
// Writes bytes to a file, replacing it.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A temporary folder for one test (a fixture's base), removed with it.
class TTempFolder {
 public:
  // The path of the named file in the folder.
  std::string Path(const char* name) const;
  // Writes the bytes to the named file, replacing it; its path.
  std::string Write(const char* name, const std::string& bytes);

 private:
  QTemporaryDir dir_;
};

// Output of an executable run to its end.
struct TProcessResult {
  int ExitCode = -1;  // -1 when it did not start, crashed or timed out
  std::string Out;
  std::string Err;
};
// Runs the executable with the arguments, writing `input` to its standard input.
TProcessResult RunExecutable(const std::string& path, const std::vector<std::string>& args,
                             const std::string& input = {});

// Sets an environment variable for one scope (nullptr unsets it) and restores it after.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  void Set(const char* value);
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
