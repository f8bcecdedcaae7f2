/*
 * Shared test helpers: waiting on Qt events, hexadecimal conversion, reading and writing whole
 * files, files in a temporary folder, running an executable to its end, and setting an environment
 * variable for one scope. WaitUntil needs a running Qt application for processEvents to deliver
 * events. TScopedEnv sets its variable in the constructor and puts back the earlier value, or
 * removes the variable, in the destructor.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& predicate, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The predicate is tested before the deadline on each pass, so one that already holds returns
  // true without waiting.
  while (!predicate()) {
    if (deadline.hasExpired()) return false;
    // Events are handled for up to 10 ms, then 1 ms of sleep keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  int high = -1;
  // Characters other than hexadecimal digits are skipped, and digits pair up in order. "0a b"
  // gives the single byte 0x0a, and the unpaired trailing digit is dropped.
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

std::string ToHex(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  // Bytes are read as unsigned char so that values of 0x80 and above index kDigits by their high
  // nibble, never by a negative value.
  for (unsigned char b : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file returns the same empty string as an empty file.
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TTempFolder::Path(const char* name) const { return dir_.filePath(name).toStdString(); }

std::string TTempFolder::Write(const char* name, const std::string& bytes) {
  const std::string path = Path(name);
  WriteFileBytes(path, bytes);
  return path;
}

TProcessResult RunExecutable(const std::string& path, const std::vector<std::string>& args,
                             const std::string& input) {
  QStringList arguments;
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  QProcess process;
  process.start(QString::fromStdString(path), arguments);
  TProcessResult result;
  // When the process does not start, the result keeps ExitCode -1 and empty output.
  if (!process.waitForStarted(10000)) return result;
  process.write(input.data(), static_cast<qint64>(input.size()));
  // Closing standard input lets a child that reads to end of input go on and finish.
  process.closeWriteChannel();
  const bool finished = process.waitForFinished(60000);
  // A crash or a 60-second timeout leaves ExitCode at -1, but whatever output was produced is
  // still collected.
  if (finished && process.exitStatus() == QProcess::NormalExit) result.ExitCode = process.exitCode();
  result.Out = process.readAllStandardOutput().toStdString();
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

TScopedEnv::TScopedEnv(const char* name, const char* value) : name_(name) {
  // The old value is copied before Set, since a later setenv may invalidate the pointer getenv
  // returned.
  if (const char* old = std::getenv(name)) old_ = old;
  Set(value);
}

TScopedEnv::~TScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }

void TScopedEnv::Set(const char* value) {
  if (value) {
    ::setenv(name_, value, 1);
  } else {
    ::unsetenv(name_);
  }
}

}  // namespace testsupport
