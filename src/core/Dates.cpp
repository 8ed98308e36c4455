// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Dates.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace marevo {
namespace {

// Days from 1970-01-01 of a Gregorian date (Howard Hinnant's algorithm).
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Counts the year from 1 March, so January and February belong to the year before and a leap
    // day falls last in the year: 15 February 2024 is handled as month 2 of year 2023.
    y -= m <= 2;
    // The subtraction of 399 makes the division round down for years before 0, so each era of 400
    // years (146097 days) starts at a multiple of 400.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day of the year counted from 1 March: March gives (153*0+2)/5 = 0, so 1 March is 0, and
    // February (month 2, index 11) gives 337, so 1 February is 337.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 1 March of year 0 to 1 January 1970, which moves day 0 to 1970.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil: it takes days from 1970 and writes the Gregorian year, month
// (1-12) and day (1-31).
void CivilFromDays(long long z, int* year, int* month, int* day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

// MakeDate subtracts this count and SplitDate adds it back, so day 0 of the archive is 30 December
// 1899, and 1 January 1970 is day 25569.
constexpr long long kEpochOffset = DaysFromCivil(1899, 12, 30);  // day 0 in days from 1970

// n with at least width digits, zeros in front, as printf's "%0*d" writes
// it; every index record's two captions are made of these, so the common
// case doesn't go through printf.
void AppendDigits(std::string& out, int n, int width) {
    char digits[12];
    int count = 0;
    // The digit loop only handles n >= 0, so a negative number goes through snprintf.
    if (n < 0) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*d", width, n);
        out += buffer;
        return;
    }
    // The digits are collected last first and written backwards: for n=7 and width 2, the array
    // holds '7','0' and the output is "07".
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    for (; count < width; ++count) digits[count] = '0';
    while (count > 0) out += digits[--count];
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view part) {
    // The caller keeps at <= text.size(), so the subtraction can't wrap.
    return text.size() - at >= part.size() && text.compare(at, part.size(), part) == 0;
}

}  // namespace

LocaleNames LocaleNames::English() {
    return {{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
            {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}};
}

double MakeDate(int year, int month, int day, int hour, int minute, double second) {
    const long long days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        kEpochOffset;
    // The time of day becomes the fraction, so MakeDate(1899, 12, 30, 12) is 0.5.
    return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateParts SplitDate(double date) {
    DateParts parts;
    // Parts keeps its defaults for these dates: 30 December 1899, 00:00:00, a Saturday.
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6)
        return parts;  // outside any calendar use
    // Rounding to the second comes before the split, so 23:59:59.6 rolls over into the next day.
    const long long seconds = std::llround(date * 86400.0);
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // For negative dates % gives a negative remainder: -0.25 gives -21600 seconds, days 0, rest
    // -21600, and this turns it into 29 December 1899 at 18:00.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilFromDays(days + kEpochOffset, &parts.year, &parts.month, &parts.day);
    parts.hour = static_cast<int>(rest / 3600);
    parts.minute = static_cast<int>(rest / 60 % 60);
    parts.second = static_cast<int>(rest % 60);
    const long long weekday = (days + kEpochOffset + 4) % 7;  // 1970-01-01 was a Thursday
    parts.dayOfWeek = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
    return parts;
}

std::string FormatDate(double date, std::string_view pattern, const LocaleNames& names) {
    const DateParts p = SplitDate(date);
    std::string out;
    bool afterHour = false;  // "mm" right after an hour means minutes
    std::size_t i = 0;
    while (i < pattern.size()) {
        // Longer tokens are tried first, so "yyyy" isn't read as two "yy" and "mmm" isn't read as
        // "mm" followed by text.
        if (StartsWith(pattern, i, "yyyy")) {
            AppendDigits(out, p.year, 4);
            i += 4;
        } else if (StartsWith(pattern, i, "yy")) {
            AppendDigits(out, p.year % 100, 2);
            i += 2;
        } else if (StartsWith(pattern, i, "ddd")) {
            out += names.shortDays[p.dayOfWeek];
            i += 3;
        } else if (StartsWith(pattern, i, "dd")) {
            AppendDigits(out, p.day, 2);
            i += 2;
        } else if (StartsWith(pattern, i, "d")) {
            out += std::to_string(p.day);
            i += 1;
        } else if (StartsWith(pattern, i, "mmm")) {
            out += names.shortMonths[p.month - 1];
            i += 3;
        } else if (StartsWith(pattern, i, "mm") || StartsWith(pattern, i, "nn")) {
            // "nn" is always minutes, and "mm" is minutes only right after "hh".
            const bool minutes = afterHour || pattern[i] == 'n';
            AppendDigits(out, minutes ? p.minute : p.month, 2);
            afterHour = false;
            i += 2;
            continue;
        } else if (StartsWith(pattern, i, "hh")) {
            AppendDigits(out, p.hour, 2);
            // This branch skips the reset at the bottom, and so does a literal character. In
            // "hh:mm" the flag passes through the ':', so mm gives the minutes.
            afterHour = true;
            i += 2;
            continue;
        } else if (StartsWith(pattern, i, "ss")) {
            AppendDigits(out, p.second, 2);
            i += 2;
        } else {
            out += pattern[i++];
            continue;
        }
        // Any other token clears the flag: in "hh ss mm" the mm is the month.
        afterHour = false;
    }
    return out;
}

bool IsShownDate(double date) {
    static const double first = MakeDate(100, 1, 1);
    // SplitDate rounds to the second: from half a second before the year
    // 10000 on, a time would read as that year.
    static const double end = MakeDate(10000, 1, 1) - 0.5 / 86400.0;
    return date >= first && date < end;  // false for NaN
}

std::string DayNumberText(double date) {
    char text[32];
    // %g keeps six significant digits, so 1e300 becomes "1e+300" and -700000 stays as it is.
    std::snprintf(text, sizeof text, "%g", date);
    return text;
}

double DateFromTimeT(std::time_t t) {
    std::tm local{};
    // When localtime fails, local stays all zero, which MakeDate reads as day 0 of January 1900.
    if (const std::tm* tm = std::localtime(&t))
        local = *tm;
    return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec);
}

double Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The part of a second between now and the whole second t, which to_time_t leaves out.
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
    return DateFromTimeT(t) + fraction / 86400.0;
}

double SecondsSinceMidnight() {
    const double now = Now();
    // floor also keeps the fraction of a negative day number in [0, 1).
    return (now - std::floor(now)) * 86400.0;
}

}  // namespace marevo
