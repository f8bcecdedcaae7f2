#pragma once
// Date-times as days since 1899-12-30 00:00 with the time of day as the fraction,
// the form records carry on the wire, and their formatting with the system's
// pattern letters (yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s, zzz, "/" and ":").
#include <cstdint>
#include <string>

using TDateTime = double;

// Days between 1899-12-30 and 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

// Days from 1970-01-01 of a proleptic Gregorian date. Months outside 1…12 roll over into the
// years around; a day outside the month counts on from the month's first day.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);

// The current local date-time.
TDateTime Now();
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int millisecond = 0);
// Splits a date-time into its parts; false for values outside years 1 to 9999.
bool DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& millisecond);

// Formats by the pattern; "/" writes dateSeparator and ":" writes ":". Text in single or
// double quotes is copied. "mm" after "h" or "hh" is minutes. Out-of-range values give "".
std::string FormatDateTime(const std::string& pattern, TDateTime value, char dateSeparator = '-');

// The date separator of the system's short-date format.
constexpr char kSystemDateSeparator = '-';
