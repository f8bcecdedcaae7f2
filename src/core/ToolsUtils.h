#pragma once
// Free helper functions used by every layer: paths, stream compression, the password
// credential, number and time formatting, price comparison, quantity lists, text tokens,
// input checks and the process helpers of the updater swap.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/UDateTime.h"
#include "core/UMemoryStream.h"

using TStringList = std::vector<std::string>;

// ---- Stream compression: 4-byte little-endian length, then an RFC 1950 zlib stream.

// Largest uncompressed payload accepted; a larger declared length is refused before
// anything is reserved.
constexpr std::uint32_t kMaxDecompressedSize = 64u * 1024u * 1024u;
// Compression levels: none, fastest, default, best.
constexpr int kCompressionDefault = 2;

// Replaces the stream's content by its compressed form and returns compressed ÷ plain
// size; an empty stream is left unchanged and the result is −1.
double CompressStream(TMemoryStream& stream, int level = kCompressionDefault);
// Replaces the stream's content by the inflated bytes and rewinds. Data that is not in the
// format, declares more than kMaxDecompressedSize or inflates to another length leaves the
// stream unchanged and gives false.
bool DecompressStream(TMemoryStream& stream);
// The same on plain byte strings.
std::string CompressBytes(std::string_view plain, int level = kCompressionDefault);
bool DecompressBytes(std::string_view packed, std::string& plain);

// ---- Password credential: first 16 lower-case hex digits of MD5(trim(upper(text))).
std::string PasswordCredential(const std::string& text);

// ---- Paths.
// Folder of the running program, without a trailing separator (redirectable for tools and tests).
std::string ProgramFolder();
// Full path of the running program.
std::string ProgramPath();
// Overrides ProgramFolder(); an empty folder restores the default.
void SetProgramFolder(const std::string& folder);
// Joins the parts with the native separator; "\" and "/" both become "/", doubled
// separators collapse and one trailing separator is removed.
std::string JoinPath(const std::vector<std::string>& parts);

// ---- Number formatting, always with "," for thousands and "." for decimals.
// Pattern "##,###,###,##0." with up to 7 decimals; blankZero turns exactly 0 into "".
std::string FormatAmount(int decimals, bool blankZero, const std::string& prefix, double value);
// Pattern "0." with `digits` decimals (0 to 7).
std::string FormatPrice(int digits, bool blankZero, const std::string& prefix, double value);
// The shortest plain decimal text of a price (up to 15 significant digits, no trailing zeros,
// no separators): 1.2 for 1.20000, 1500 for 1500.0.
std::string FormatShortestDecimal(double value);
// Decimals of a price whose pip is dUnit: 0 to 4.
int DigitsOfUnit(double dUnit);

// ---- Price comparison.
bool SamePrice(double a, double b);
int CompareTicks(double a, double b);

// ---- Time.
std::int64_t UnixNow();
std::string FormatUnixTime(std::int64_t seconds);
int LocalTimeZoneHours();
TDateTime ShiftHours(int fromZone, int toZone, TDateTime value);
std::string FormatDateTimeSep(const std::string& pattern, char dateSeparator, TDateTime value);
std::string FormatDateTimeShort(const std::string& pattern, char dateSeparator, TDateTime value);
std::string FormatUnixDateTime(std::int64_t seconds, const std::string& pattern, char dateSeparator);

// ---- Quantity lists of the order dialogs.
void SplitText(const std::string& text, const std::string& separator, TStringList& list,
               bool keepEmpty = false);
void QtyListFromText(const std::string& text, const std::string& separator, TStringList& list,
                     int maximum, bool keepEmpty = false);
void QtyListFromArray(const std::vector<int>& values, TStringList& list, int maximum);
void ScaleQtyList(TStringList& list, double factor);
int IndexOfValue(const TStringList& list, double value);

// ---- Text tokens of the indicator store.
void TakeToken(std::string& text, char separator, std::string& token);
void TakeBetween(std::string& text, const std::string& startMarker, const std::string& endMarker,
                 std::string& piece);
void TakeBefore(std::string& text, const std::string& marker, std::string& piece);
// Text without blanks and control characters at both ends.
std::string Trim(const std::string& text);
// ASCII upper case; other bytes (GBK) pass unchanged.
std::string UpperCase(std::string text);
// ASCII comparison without regard to case; no allocation.
bool SameText(std::string_view a, std::string_view b);
// Integer value of a text, or the default when it is not a whole decimal integer.
int StrToIntDef(const std::string& text, int defaultValue);

// ---- Input checks of the registration dialog.
bool IsIDCardNumber(const std::string& text);
bool IsPhoneNumber(const std::string& text);

// ---- Small functions.
inline const std::string& IfThenStr(bool condition, const std::string& a, const std::string& b) {
  return condition ? a : b;
}
bool IntInArray(int value, const std::vector<int>& values);

// ---- Processes (the updater swap).
// Process id of the first process whose executable base name matches, without regard to
// case; a name ending in ".exe" also matches the bare name. 0 when none runs.
pid_t FindProcessByName(const std::string& exeName);
// Waits up to 5000 ms for the process to end, then kills it; true when it is gone.
bool EndProcess(pid_t pid);
