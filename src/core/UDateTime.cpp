/*
 * Converts between calendar dates and TDateTime values, which count days from 1899-12-30 with the
 * time of day as the fraction, and formats those values by a pattern. EncodeDateTime gets a day
 * count from 1970-01-01 through DaysFromCivil, then adds kUnixEpochDays and the fraction of the
 * day. DecodeDateTime goes the other way: it rounds to whole milliseconds, splits off the day, and
 * passes it to CivilFromDays. FormatDateTime decodes once, then walks the pattern from left to
 * right, trying longer tokens before shorter ones.
 */
#include "core/UDateTime.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Inverse of DaysFromCivil. It shifts the count so that day 0 is 0000-03-01, splits it into
// 400-year eras of 146097 days, and counts the month from March so that the leap day falls last.
// Example: z=0 gives z=719468, era 4, doe 135080, yoe 369, doy 306, mp 10, so day 1, month 1 and
// year 1969+1=1970.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // C++ division truncates toward zero, so subtracting 146096 first makes the division floor for
  // negative counts.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// Pads on the left with zeros up to width and never cuts, so year 12345 with width 4 stays five
// digits.
std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), '0');
  return text;
}

// Only the text side is lowered, so each token must be written in lower case. The match fails when
// the text ends before the token does.
bool StartsWithNoCase(const std::string& text, std::size_t at, const char* token) {
  for (std::size_t i = 0; token[i] != '\0'; ++i) {
    if (at + i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != token[i]) return false;
  }
  return true;
}

}  // namespace

// Normalises the month into 1…12 by carrying into the year. Month 13 becomes January of year+1.
// Month 0 gives (0-1)/12=0 and a remainder of 0, which the branch turns into December of year-1.
// Example: 2000-03-01 gives era 5, yearOfEra 0, dayOfYear 0, and 5*146097-719468 = 11017.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  if (month <= 0) {
    month += 12;
    --year;
  }
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // to_time_t drops the sub-second part, so the milliseconds are recovered separately from the
  // epoch count modulo 1000.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, static_cast<int>(millis));
}

// Parts are not range-checked. Hour 25, for example, adds more than one whole day. 12:00 gives
// 43200000/86400000 = 0.5.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
  const double days = static_cast<double>(
      DaysFromCivil(year, month, day));
  const double time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) /
                      (kSecondsPerDay * 1000.0);
  return days + kUnixEpochDays + time;
}

bool DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& millisecond) {
  // Valid range: 0001-01-01 to 9999-12-31.
  if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0) return false;
  // Whole milliseconds, counted from the epoch, avoid 23:59:59.999 drifting to the next day.
  const double totalMs = std::round(value * kSecondsPerDay * 1000.0);
  const double msPerDay = kSecondsPerDay * 1000.0;
  // floor rather than trunc, so a negative total lands on the earlier day.
  double days = std::floor(totalMs / msPerDay);
  double msOfDay = totalMs - days * msPerDay;
  // Before the epoch the fraction still counts forwards from midnight of the day itself.
  if (value < 0 && msOfDay != 0.0) {
    // Example: -1.25 first gives days -2 with 0.75 of a day. This branch resets it to day -1 at
    // 0.25 of a day, which is 1899-12-29 06:00.
    const double fraction = std::fabs(value - std::trunc(value));
    days = std::trunc(value);
    msOfDay = std::round(fraction * msPerDay);
  }
  // Shifts the 1899-based day count to the 1970-based count that CivilFromDays expects.
  CivilFromDays(static_cast<std::int64_t>(days) - static_cast<std::int64_t>(kUnixEpochDays), year,
                month, day);
  const auto ms = static_cast<std::int64_t>(msOfDay);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  millisecond = static_cast<int>(ms % 1000);
  return true;
}

std::string FormatDateTime(const std::string& pattern, TDateTime value, char dateSeparator) {
  int year, month, day, hour, minute, second, millisecond;
  if (!DecodeDateTime(value, year, month, day, hour, minute, second, millisecond)) return {};
  std::string out;
  // Set by an hour token and cleared by the next "m"/"mm", so only the first "m" after an hour
  // means minutes.
  bool afterHour = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '"' || c == '\'') {
      const std::size_t close = pattern.find(c, i + 1);
      const std::size_t end = close == std::string::npos ? pattern.size() : close;
      out.append(pattern, i + 1, end - i - 1);
      // An unclosed quote copies the rest of the pattern.
      i = close == std::string::npos ? end : end + 1;
      continue;
    }
    // Longer tokens are tested first, so "yyyy" is not read as two "yy". A lone "y" matches no
    // token and is copied as is.
    if (StartsWithNoCase(pattern, i, "yyyy")) { out += Padded(year, 4); i += 4; continue; }
    if (StartsWithNoCase(pattern, i, "yy")) { out += Padded(year % 100, 2); i += 2; continue; }
    if (StartsWithNoCase(pattern, i, "zzz")) { out += Padded(millisecond, 3); i += 3; continue; }
    if (StartsWithNoCase(pattern, i, "hh")) { out += Padded(hour, 2); i += 2; afterHour = true; continue; }
    if (StartsWithNoCase(pattern, i, "h")) { out += std::to_string(hour); i += 1; afterHour = true; continue; }
    if (StartsWithNoCase(pattern, i, "mm")) {
      out += Padded(afterHour ? minute : month, 2);
      i += 2;
      afterHour = false;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "m")) {
      out += std::to_string(afterHour ? minute : month);
      i += 1;
      afterHour = false;
      continue;
    }
    if (StartsWithNoCase(pattern, i, "dd")) { out += Padded(day, 2); i += 2; continue; }
    if (StartsWithNoCase(pattern, i, "d")) { out += std::to_string(day); i += 1; continue; }
    if (StartsWithNoCase(pattern, i, "nn")) { out += Padded(minute, 2); i += 2; continue; }
    if (StartsWithNoCase(pattern, i, "n")) { out += std::to_string(minute); i += 1; continue; }
    if (StartsWithNoCase(pattern, i, "ss")) { out += Padded(second, 2); i += 2; continue; }
    if (StartsWithNoCase(pattern, i, "s")) { out += std::to_string(second); i += 1; continue; }
    out.push_back(c == '/' ? dateSeparator : c);
    ++i;
  }
  return out;
}
