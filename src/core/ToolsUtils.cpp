#include "core/ToolsUtils.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/UByteOrder.h"
#include "core/URounding.h"

// ---------------------------------------------------------------- compression

namespace {

// Setting up zlib's state costs more than packing a quote-sized payload, so each thread keeps
// one deflater per level and one inflater and resets them between payloads. The output is
// byte for byte that of compress2.
class TZlibStreams {
 public:
  TZlibStreams() = default;
  TZlibStreams(const TZlibStreams&) = delete;
  TZlibStreams& operator=(const TZlibStreams&) = delete;
  ~TZlibStreams() {
    for (int i = 0; i < kLevels; ++i) {
      if (deflaterReady_[i]) deflateEnd(&deflaters_[i]);
    }
    if (inflaterReady_) inflateEnd(&inflater_);
  }

  z_stream* Deflater(int level) {
    static constexpr int kZlibLevels[kLevels] = {Z_NO_COMPRESSION, Z_BEST_SPEED,
                                                 Z_DEFAULT_COMPRESSION, Z_BEST_COMPRESSION};
    const int index = level < 0 ? 0 : (level >= kLevels ? kLevels - 1 : level);
    z_stream* zs = &deflaters_[index];
    if (deflaterReady_[index]) {
      if (deflateReset(zs) == Z_OK) return zs;
      deflateEnd(zs);
      deflaterReady_[index] = false;
    }
    *zs = z_stream{};
    if (deflateInit(zs, kZlibLevels[index]) != Z_OK) return nullptr;
    deflaterReady_[index] = true;
    return zs;
  }

  z_stream* Inflater() {
    if (inflaterReady_) {
      if (inflateReset(&inflater_) == Z_OK) return &inflater_;
      inflateEnd(&inflater_);
      inflaterReady_ = false;
    }
    inflater_ = z_stream{};
    if (inflateInit(&inflater_) != Z_OK) return nullptr;
    inflaterReady_ = true;
    return &inflater_;
  }

 private:
  static constexpr int kLevels = 4;
  z_stream deflaters_[kLevels]{};
  bool deflaterReady_[kLevels]{};
  z_stream inflater_{};
  bool inflaterReady_ = false;
};

TZlibStreams& ThreadZlibStreams() {
  thread_local TZlibStreams streams;
  return streams;
}

}  // namespace

std::string CompressBytes(std::string_view plain, int level) {
  z_stream* zs = ThreadZlibStreams().Deflater(level);
  if (zs == nullptr) return {};
  const uLong bound = compressBound(static_cast<uLong>(plain.size()));
  std::string out(4 + bound, '\0');
  StoreLittleEndian(out.data(), static_cast<std::uint32_t>(plain.size()));
  zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs->avail_in = static_cast<uInt>(plain.size());
  zs->next_out = reinterpret_cast<Bytef*>(out.data() + 4);
  zs->avail_out = static_cast<uInt>(bound);
  if (deflate(zs, Z_FINISH) != Z_STREAM_END) return {};
  out.resize(4 + zs->total_out);
  return out;
}

bool DecompressBytes(std::string_view packed, std::string& plain) {
  if (packed.size() < 4) return false;
  const auto length = LoadLittleEndian<std::uint32_t>(packed.data());
  if (length > kMaxDecompressedSize) return false;
  // A deflate stream expands at most about 1032:1; a larger claim cannot be honest.
  if (static_cast<std::uint64_t>(length) > (packed.size() - 4) * 1032ull + 64) return false;
  z_stream* zs = ThreadZlibStreams().Inflater();
  if (zs == nullptr) return false;
  std::string out(length, '\0');
  // One spare byte of room tells a stream that inflates to more than it declared.
  unsigned char spare;
  zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + 4));
  zs->avail_in = static_cast<uInt>(packed.size() - 4);
  zs->next_out = length > 0 ? reinterpret_cast<Bytef*>(out.data()) : &spare;
  zs->avail_out = length > 0 ? length : 1;
  int rc = inflate(zs, Z_FINISH);
  if (length > 0 && rc == Z_BUF_ERROR && zs->avail_out == 0) {
    zs->next_out = &spare;
    zs->avail_out = 1;
    rc = inflate(zs, Z_FINISH);
  }
  if (rc != Z_STREAM_END || zs->total_out != length) return false;
  plain = std::move(out);
  return true;
}

double CompressStream(TMemoryStream& stream, int level) {
  if (stream.Size() == 0) return -1.0;
  const double plainSize = static_cast<double>(stream.Size());
  std::string packed = CompressBytes(stream.Bytes(), level);
  if (packed.empty()) return -1.0;
  stream.Assign(std::move(packed));
  stream.Seek(stream.Size());
  return static_cast<double>(stream.Size()) / plainSize;
}

bool DecompressStream(TMemoryStream& stream) {
  std::string plain;
  if (!DecompressBytes(stream.Bytes(), plain)) return false;
  stream.Assign(std::move(plain));
  return true;
}

// ---------------------------------------------------------------- credential

std::string PasswordCredential(const std::string& text) {
  const std::string normal = UpperCase(Trim(text));
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray(normal.data(), static_cast<qsizetype>(normal.size())),
                               QCryptographicHash::Md5)
          .toHex();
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
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("vorant");
}

}  // namespace

std::string ProgramPath() { return ExecutablePath(); }

std::string ProgramFolder() {
  {
    std::lock_guard<std::mutex> guard(FolderMutex());
    if (!FolderOverride().empty()) return FolderOverride();
  }
  const std::string path = ExecutablePath();
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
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
  if (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  return joined;
}

// ---------------------------------------------------------------- numbers

namespace {

// Formats |value| rounded to `decimals`, optionally with thousands separators.
std::string FormatFixed(double value, int decimals, bool grouped) {
  if (decimals < 0) decimals = 0;
  if (decimals > 7) decimals = 7;
  if (!std::isfinite(value)) return value != value ? "NAN" : (value > 0 ? "INF" : "-INF");
  const double rounded = RoundHalfEven(value, decimals);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(rounded));
  std::string digits(buffer);
  const bool negative = rounded < 0 && std::strspn(buffer, "0.") != digits.size();
  if (grouped) {
    const std::size_t point = digits.find('.');
    const std::size_t integerEnd = point == std::string::npos ? digits.size() : point;
    std::string withCommas;
    for (std::size_t i = 0; i < digits.size(); ++i) {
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
  if (text.find('e') == std::string::npos) return text == "-0" ? "0" : text;
  // Far from 1 the general form turns exponential; prices are written out.
  std::snprintf(buffer, sizeof buffer, "%.7f", value);
  std::string fixed(buffer);
  while (fixed.back() == '0') fixed.pop_back();
  if (fixed.back() == '.') fixed.pop_back();
  return fixed == "-0" ? "0" : fixed;
}

int DigitsOfUnit(double dUnit) {
  const double x = dUnit * 10000.0;
  if (x >= 10000.0) return 0;
  if (x >= 1000.0) return 1;
  if (x >= 100.0) return 2;
  if (x >= 10.0) return 3;
  return 4;
}

bool SamePrice(double a, double b) {
  return RoundHalfEvenToInt64(a * 1000000.0) == RoundHalfEvenToInt64(b * 1000000.0);
}

int CompareTicks(double a, double b) {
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
  return value + (toZone - fromZone) / 24.0;
}

std::string FormatDateTimeSep(const std::string& pattern, char dateSeparator, TDateTime value) {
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

void SplitText(const std::string& text, const std::string& separator, TStringList& list,
               bool keepEmpty) {
  list.clear();
  if (separator.empty()) {
    if (!text.empty()) list.push_back(text);
    return;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string::npos) break;
    std::string piece = text.substr(start, at - start);
    if (keepEmpty || !piece.empty()) list.push_back(std::move(piece));
    start = at + separator.size();
  }
  if (start < text.size()) list.push_back(text.substr(start));
}

void QtyListFromText(const std::string& text, const std::string& separator, TStringList& list,
                     int maximum, bool keepEmpty) {
  TStringList pieces;
  SplitText(text, separator, pieces, keepEmpty);
  list.clear();
  if (maximum == 0) {
    list = std::move(pieces);
    return;
  }
  for (const std::string& piece : pieces) {
    if (StrToIntDef(Trim(piece), 0) > maximum) break;
    list.push_back(piece);
  }
  const std::string maxText = std::to_string(maximum);
  bool present = false;
  for (const std::string& entry : list) present = present || entry == maxText;
  if (!present) list.insert(list.begin(), maxText);
}

void QtyListFromArray(const std::vector<int>& values, TStringList& list, int maximum) {
  list.clear();
  for (int value : values) {
    if (maximum != 0 && value > maximum) break;
    list.push_back(std::to_string(value));
  }
}

void ScaleQtyList(TStringList& list, double factor) {
  for (std::string& entry : list) {
    char* end = nullptr;
    const double v = std::strtod(entry.c_str(), &end);
    const double scaled = factor * v;
    const int decimals = scaled < 0.1 ? 2 : (scaled > 9 ? 0 : 1);
    // No thousands separators: the dialogs read the texts back as numbers.
    entry = FormatPrice(decimals, true, "", scaled);
  }
}

int IndexOfValue(const TStringList& list, double value) {
  if (list.empty()) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string text = Trim(list[i]);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && std::fabs(v - value) < 1e-9) return static_cast<int>(i);
  }
  return 0;
}

// ---------------------------------------------------------------- text

std::string Trim(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

int StrToIntDef(const std::string& text, int defaultValue) {
  if (text.empty()) return defaultValue;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return defaultValue;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return defaultValue;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return defaultValue;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return defaultValue;
  return static_cast<int>(value);
}

void TakeToken(std::string& text, char separator, std::string& token) {
  const std::size_t at = text.find(separator);
  if (at == std::string::npos) {
    token = Trim(text);
    text.clear();
    return;
  }
  token = Trim(text.substr(0, at));
  text = Trim(text.substr(at + 1));
}

void TakeBetween(std::string& text, const std::string& startMarker, const std::string& endMarker,
                 std::string& piece) {
  const std::size_t start = text.find(startMarker);
  if (start != std::string::npos) text.erase(0, start + startMarker.size());
  const std::size_t end = text.find(endMarker);
  if (end == std::string::npos) {
    piece = Trim(text);
    text.clear();
    return;
  }
  piece = Trim(text.substr(0, end));
  text = Trim(text.substr(end + endMarker.size()));
}

void TakeBefore(std::string& text, const std::string& marker, std::string& piece) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) {
    piece.clear();
  } else {
    piece = Trim(text.substr(0, at));
    text = Trim(text.substr(at + marker.size()));
  }
  if (piece.empty()) {
    piece = Trim(text);
    text.clear();
  }
}

// ---------------------------------------------------------------- checks

bool IsIDCardNumber(const std::string& text) {
  if (text.size() != 18) return false;
  for (char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'X') || (c >= 'a' && c <= 'x');
    if (!ok) return false;
  }
  return true;
}

bool IsPhoneNumber(const std::string& text) {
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

// ---------------------------------------------------------------- processes

namespace {

std::string BaseNameWithoutExe(const std::string& name) {
  std::string base = name.substr(name.find_last_of("/\\") + 1);
  if (base.size() > 4 && SameText(std::string_view(base).substr(base.size() - 4), ".exe")) {
    base.resize(base.size() - 4);
  }
  return base;
}

bool ProcessExists(pid_t pid) {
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
    const int pid = StrToIntDef(entry->d_name, 0);
    if (pid <= 0) continue;
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::string(entry->d_name) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    std::string name;
    if (n > 0) {
      name = std::string(target, static_cast<std::size_t>(n));
      const std::string deleted = " (deleted)";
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
