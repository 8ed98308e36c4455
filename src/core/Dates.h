// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the archive stores them: day numbers counted from 30 December
// 1899 (day 0) in local time, the time of day as the fraction.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace marevo {

// Month and day names used when a date is formatted. The core never asks the
// system for them: the desktop program passes the system locale's names,
// tests and the command line pass English.
struct LocaleNames {
    std::array<std::string, 12> shortMonths;  // January first
    std::array<std::string, 7> shortDays;     // Sunday first
    static LocaleNames English();
};

struct DateParts {
    int year = 1899, month = 12, day = 30;  // month and day 1-based
    int hour = 0, minute = 0, second = 0;
    int dayOfWeek = 6;  // 0 = Sunday
};

// Day number of a calendar date and time (Gregorian calendar).
double MakeDate(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);

// Calendar parts of a day number, the time rounded to the nearest second.
DateParts SplitDate(double date);

// Formats a day number by a pattern of the letters d, dd, ddd, m, mm, mmm,
// yyyy, hh, nn (minutes; "mm" right after "hh" is minutes too) and any other
// characters kept as they stand. Used with "ddd, dd mmm yyyy", "yyyy mmm" and
// "dd mmm yyyy hh:mm".
std::string FormatDate(double date, std::string_view pattern, const LocaleNames& names);

// Whether a day number is a moment Marevo can show and convert: from
// 1 January 100 to the last second of 31 December 9999, the years that are
// shown and typed with four digits (and the calendar's). Not so a time that
// is no number, an infinity or any other: a stored time outside it is
// damage.
bool IsShownDate(double date);
// A day number as a message names one that isn't a date: "nan", "inf",
// "1e+300", "-700000".
std::string DayNumberText(double date);

// Day number of a moment given as seconds since the epoch, in local time.
double DateFromTimeT(std::time_t t);

// The local clock.
double Now();                         // day number of this moment
double SecondsSinceMidnight();        // time of day with fractions

}  // namespace marevo
