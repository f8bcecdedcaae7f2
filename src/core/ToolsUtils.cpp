/*
 * Shared helpers with no state of their own except a program-folder override guarded by a mutex.
 * Prices and amounts are printed after half-even rounding with fixed decimals and explicit NaN and
 * infinity texts. Prices are compared on scaled integers rather than raw doubles. TDateTime values
 * are built from Unix seconds via kSecondsPerDay and kUnixEpochDays. Quantity lists are text lists
 * cut at a maximum and rescaled without grouping so the dialogs can parse them back.
 */
#include "core/ToolsUtils.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "core/URounding.h"

// ---------------------------------------------------------------- credential

std::string PasswordCredential(const std::string& text) {
  // Trimming and upper-casing first makes " abc" and "ABC" give the same credential.
  const std::string normal = UpperCase(Trim(text));
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray(normal.data(), static_cast<qsizetype>(normal.size())),
                               QCryptographicHash::Md5)
          .toHex();
  // toHex yields 32 lower-case hex digits; only the first 16 are kept.
  return std::string(digest.constData(), 16);
}

// ---------------------------------------------------------------- paths

namespace {

std::mutex& FolderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

std::string ExecutablePath() {
  if (QCoreApplication::instance() != nullptr) {
    return QCoreApplication::applicationFilePath().toStdString();
  }
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so n bytes are taken. On failure the fallback name
  // carries no slash, which makes ProgramFolder return ".".
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("vorant");
}

}  // namespace

std::string ProgramPath() { return ExecutablePath(); }

std::string ProgramFolder() {
  {
    std::lock_guard<std::mutex> guard(FolderMutex());
    // The override wins whenever it is non-empty; the lock only guards reading it.
    if (!FolderOverride().empty()) return FolderOverride();
  }
  const std::string path = ExecutablePath();
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/x" gives "/", and "/a/b/x" gives "/a/b".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(FolderMutex());
  FolderOverride() = folder;
}

std::string JoinPath(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    joined += part;
    joined += '/';
  }
  for (char& c : joined) {
    if (c == '\\') c = '/';
  }
  // Each pass turns every pair into one slash, so a run of four slashes becomes two after the
  // first pass and one after the second. Example: {"a\\", "b"} gives "a//b/", then "a/b/", and
  // finally "a/b".
  for (int pass = 0; pass < 2; ++pass) {
    std::string collapsed;
    collapsed.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
      if (joined[i] == '/' && i + 1 < joined.size() && joined[i + 1] == '/') {
        collapsed += '/';
        ++i;
      } else {
        collapsed += joined[i];
      }
    }
    joined = std::move(collapsed);
  }
  // A bare "/", as from one empty part, is kept; no parts at all give "".
  if (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  return joined;
}

// ---------------------------------------------------------------- numbers

namespace {

// Formats |value| rounded to `decimals`, optionally with thousands separators.
std::string FormatFixed(double value, int decimals, bool grouped) {
  if (decimals < 0) decimals = 0;
  // Decimals are clamped to 0..7, so asking for 9 prints 7.
  if (decimals > 7) decimals = 7;
  if (!std::isfinite(value)) return value != value ? "NAN" : (value > 0 ? "INF" : "-INF");
  const double rounded = RoundHalfEven(value, decimals);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(rounded));
  std::string digits(buffer);
  // A negative value that prints as all zeros, such as "0.00", gets no minus sign.
  const bool negative = rounded < 0 && std::strspn(buffer, "0.") != digits.size();
  if (grouped) {
    const std::size_t point = digits.find('.');
    const std::size_t integerEnd = point == std::string::npos ? digits.size() : point;
    std::string withCommas;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      // A comma goes before each digit whose distance to the integer end is a multiple of three:
      // 1234567.5 with 2 decimals gives "1,234,567.50".
      if (i > 0 && i < integerEnd && (integerEnd - i) % 3 == 0) withCommas += ',';
      withCommas += digits[i];
    }
    digits = std::move(withCommas);
  }
  return negative ? "-" + digits : digits;
}

}  // namespace

std::string FormatAmount(int decimals, bool blankZero, const std::string& prefix, double value) {
  if (blankZero && value == 0.0) return {};
  return prefix + FormatFixed(value, decimals, true);
}

std::string FormatPrice(int digits, bool blankZero, const std::string& prefix, double value) {
  if (blankZero && value == 0.0) return {};
  return prefix + FormatFixed(value, digits, false);
}

std::string FormatShortestDecimal(double value) {
  if (!std::isfinite(value)) return FormatFixed(value, 0, false);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  const std::string text(buffer);
  // "-0" is reported as "0" in both forms.
  if (text.find('e') == std::string::npos) return text == "-0" ? "0" : text;
  // Far from 1 the general form turns exponential; prices are written out.
  std::snprintf(buffer, sizeof buffer, "%.7f", value);
  std::string fixed(buffer);
  while (fixed.back() == '0') fixed.pop_back();
  if (fixed.back() == '.') fixed.pop_back();
  return fixed == "-0" ? "0" : fixed;
}

int DigitsOfUnit(double dUnit) {
  // A unit of 0.01 gives x = 100 and 2 digits; any unit of 1 or more gives 0.
  const double x = dUnit * 10000.0;
  if (x >= 10000.0) return 0;
  if (x >= 1000.0) return 1;
  if (x >= 100.0) return 2;
  if (x >= 10.0) return 3;
  return 4;
}

bool SamePrice(double a, double b) {
  // Equal when both agree after rounding to six decimals.
  return RoundHalfEvenToInt64(a * 1000000.0) == RoundHalfEvenToInt64(b * 1000000.0);
}

int CompareTicks(double a, double b) {
  // Compared at four decimals: 1.23454 and 1.23456 become 12345 and 12346, giving -1.
  const std::int64_t x = RoundHalfEvenToInt64(a * 10000.0);
  const std::int64_t y = RoundHalfEvenToInt64(b * 10000.0);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------- time

std::int64_t UnixNow() { return RoundHalfEvenToInt64((Now() - kUnixEpochDays) * kSecondsPerDay); }

std::string FormatUnixTime(std::int64_t seconds) {
  return FormatDateTime("hh:nn:ss", static_cast<double>(seconds) / kSecondsPerDay + kUnixEpochDays);
}

int LocalTimeZoneHours() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is minus the bias: seconds east of UTC.
  return static_cast<int>(local.tm_gmtoff / 60 / 60);
}

TDateTime ShiftHours(int fromZone, int toZone, TDateTime value) {
  // From zone 0 to zone 8 adds 8/24 of a day.
  return value + (toZone - fromZone) / 24.0;
}

std::string FormatDateTimeSep(const std::string& pattern, char dateSeparator, TDateTime value) {
  // Zero means no time and prints nothing; a value between 0 and 1 holds only a time of day, so
  // the date pattern is replaced.
  if (value == 0.0) return {};
  if (value > 0.0 && value < 1.0) return FormatDateTime("hh:nn:ss", value, dateSeparator);
  return FormatDateTime(pattern, value, dateSeparator);
}

std::string FormatDateTimeShort(const std::string& pattern, char dateSeparator, TDateTime value) {
  if (value == 0.0) return {};
  if (value > 0.0 && value < 1.0) return FormatDateTime("hh:nn", value, dateSeparator);
  return FormatDateTime(pattern, value, dateSeparator);
}

std::string FormatUnixDateTime(std::int64_t seconds, const std::string& pattern, char dateSeparator) {
  return FormatDateTimeSep(pattern, dateSeparator,
                           static_cast<double>(seconds) / kSecondsPerDay + kUnixEpochDays);
}

// ---------------------------------------------------------------- lists

void QtyListFromText(const std::string& text, const std::string& separator, TStringList& list,
                     int maximum, bool keepEmpty) {
  TStringList pieces;
  SplitText(text, separator, pieces, keepEmpty);
  list.clear();
  // A maximum of 0 keeps every piece.
  if (maximum == 0) {
    list = std::move(pieces);
    return;
  }
  for (const std::string& piece : pieces) {
    // Stops at the first piece above the maximum; a non-numeric piece reads as 0 and is kept.
    if (StrToIntDef(Trim(piece), 0) > maximum) break;
    list.push_back(piece);
  }
  const std::string maxText = std::to_string(maximum);
  bool present = false;
  for (const std::string& entry : list) present = present || entry == maxText;
  // Example: "1,2,5,10" with maximum 4 keeps "1" and "2", then puts "4" in front. With maximum 5,
  // "5" is already present and nothing is added.
  if (!present) list.insert(list.begin(), maxText);
}

void QtyListFromArray(const std::vector<int>& values, TStringList& list, int maximum) {
  list.clear();
  for (int value : values) {
    // As with the text form, the list ends at the first value above the maximum, but the maximum
    // itself is not added.
    if (maximum != 0 && value > maximum) break;
    list.push_back(std::to_string(value));
  }
}

void ScaleQtyList(TStringList& list, double factor) {
  for (std::string& entry : list) {
    char* end = nullptr;
    const double v = std::strtod(entry.c_str(), &end);
    const double scaled = factor * v;
    // Example: "3" scaled by 0.5 gives 1.5 with one decimal. A result above 9 gets none, one below
    // 0.1 gets two, and a zero result becomes "".
    const int decimals = scaled < 0.1 ? 2 : (scaled > 9 ? 0 : 1);
    // No thousands separators: the dialogs read the texts back as numbers.
    entry = FormatPrice(decimals, true, "", scaled);
  }
}

int IndexOfValue(const TStringList& list, double value) {
  // An empty list gives -1, while a list without a match gives 0, its first entry.
  if (list.empty()) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string text = Trim(list[i]);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Entries that do not start with a number are skipped; numbers within 1e-9 of the value match.
    if (end != text.c_str() && std::fabs(v - value) < 1e-9) return static_cast<int>(i);
  }
  return 0;
}

// ---------------------------------------------------------------- checks

bool IsIDCardNumber(const std::string& text) {
  if (text.size() != 18) return false;
  for (char c : text) {
    // Exactly 18 characters, each a digit or a letter from A to X in either case.
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'X') || (c >= 'a' && c <= 'x');
    if (!ok) return false;
  }
  return true;
}

bool IsPhoneNumber(const std::string& text) {
  // More than six characters, all digits or '-'.
  if (text.size() <= 6) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

bool IntInArray(int value, const std::vector<int>& values) {
  for (int v : values) {
    if (v == value) return true;
  }
  return false;
}

