#pragma once
// Free helper functions used by every layer: paths, the password credential, number and time
// formatting, price comparison, quantity lists and input checks. The header also brings the
// engines that live in their own units: stream compression (core/UCompression), text helpers
// (core/UTextHelpers) and the process helpers of the updater swap (core/UProcesses).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/UCompression.h"
#include "core/UDateTime.h"
#include "core/UMemoryStream.h"
#include "core/UProcesses.h"
#include "core/UTextHelpers.h"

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
void QtyListFromText(const std::string& text, const std::string& separator, TStringList& list,
                     int maximum, bool keepEmpty = false);
void QtyListFromArray(const std::vector<int>& values, TStringList& list, int maximum);
void ScaleQtyList(TStringList& list, double factor);
int IndexOfValue(const TStringList& list, double value);

// ---- Input checks of the registration dialog.
bool IsIDCardNumber(const std::string& text);
bool IsPhoneNumber(const std::string& text);

// ---- Small functions.
inline const std::string& IfThenStr(bool condition, const std::string& a, const std::string& b) {
  return condition ? a : b;
}
bool IntInArray(int value, const std::vector<int>& values);
