// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the user reads and types them in the extended search and the
// calendar: the short date of the user's locale, always with a four-digit
// year, and yyyy-mm-dd. CheckDate is the check of a typed date.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marevo {

// A date pattern in Qt's letters (d, dd, M, MM, MMM, MMMM, yyyy; text in
// single quotes and other characters stand as they are) and the month names
// it uses. The core never asks the system: the window passes its locale's.
struct DateFormat {
    std::string shortDate = "dd/MM/yyyy";
    std::array<std::string, 12> shortMonths;  // January first
    std::array<std::string, 12> longMonths;
    static DateFormat English();
};

// A locale's short date pattern with the year in four digits. A pattern with
// fields this program doesn't read (day names, times) gives "yyyy-MM-dd".
std::string FourDigitYearPattern(std::string_view pattern);

// Day number day (whole days since 30 December 1899) in pattern.
std::string FormatDay(std::int32_t day, std::string_view pattern, const DateFormat& format);
// Day number day as a short date.
std::string FormatShortDate(std::int32_t day, const DateFormat& format);

// The day number of a typed date: a short date or yyyy-mm-dd (month names in
// any letter case, one or two digits for day and month), blanks around it
// allowed, a year from 100 to 9999. None for anything else.
std::optional<std::int32_t> ParseDate(std::string_view text, const DateFormat& format);

struct DateCheck {
    enum class Kind { Empty, Valid, Invalid };
    Kind kind = Kind::Empty;
    std::int32_t day = 0;  // the day number of a valid date
    // What the user is told of an invalid date: the text, "Wrong format or
    // date doesn't exist", "Use format " and today's short date, on lines
    // joined by single LF characters.
    std::string message;

    // The result as a number: 0 for empty, -1 for invalid.
    std::int32_t Number() const { return kind == Kind::Valid ? day : kind == Kind::Empty ? 0 : -1; }
};

// Checks a typed date. An empty value stays empty; a valid one becomes its
// short date; an invalid one becomes "" and the result carries the message
// (showing it is the caller's part).
DateCheck CheckDate(std::string& value, const DateFormat& format, std::int32_t today);

// Today's day number from the local clock's day number now.
std::int32_t DayOf(double now);

}  // namespace marevo
