// SPDX-License-Identifier: GPL-3.0-or-later
// Dates typed and shown by the extended search (CheckDate and the short date
// with a four-digit year) and the calendar's month: the grid, its colours,
// the moves by month and year, and the labels of the chosen day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Dates.h"
#include "search/CalendarMonth.h"
#include "search/DateText.h"

namespace marevo {
namespace {

// Casts MakeDate's day number to std::int32_t, the type ParseDate and CalendarMonth return, so the
// tables compare like with like.
std::int32_t Day(int year, int month, int day) {
    return static_cast<std::int32_t>(MakeDate(year, month, day));
}

TEST(DateTextTest, ShortDatesWithFourDigitYearsAndIsoDatesAreRead) {
    struct Case {
        const char* pattern;
        const char* typed;
        std::int32_t day;  // -1: not a date
    };
    const Case cases[] = {
        {"dd/MM/yyyy", "05/03/2024", Day(2024, 3, 5)},
        {"dd/MM/yyyy", " 5/3/2024 ", Day(2024, 3, 5)},  // one digit, blanks around
        {"dd/MM/yyyy", "2024-03-05", Day(2024, 3, 5)},  // yyyy-mm-dd always
        {"dd/MM/yyyy", "29/02/2024", Day(2024, 2, 29)},
        {"dd/MM/yyyy", "29/02/2023", -1},  // no such day
        {"dd/MM/yyyy", "31/04/2024", -1},
        {"dd/MM/yyyy", "05/03/24", -1},  // the year has four digits
        {"dd/MM/yyyy", "05.03.2024", -1},
        {"dd/MM/yyyy", "05/03/2024 x", -1},
        {"dd/MM/yyyy", "01/01/0099", -1},  // the calendar's years: 100 to 9999
        {"dd/MM/yyyy", "01/01/0100", Day(100, 1, 1)},
        {"dd/MM/yyyy", "", -1},
        {"M/d/yyyy", "3/5/2024", Day(2024, 3, 5)},
        {"dd.MM.yyyy", "05.03.2024", Day(2024, 3, 5)},
        {"d MMM yyyy", "5 mar 2024", Day(2024, 3, 5)},  // names in any letter case
        {"d MMM yyyy", "5 March 2024", Day(2024, 3, 5)},
        {"d MMM yyyy", "5 Mrz 2024", -1},
        {"yyyy-MM-dd", "2024-3-5", Day(2024, 3, 5)},
    };
    for (const Case& c : cases) {
        // A fresh English format for each case stops one case's pattern from leaking into the
        // next; only the short date pattern changes.
        DateFormat format = DateFormat::English();
        format.shortDate = c.pattern;
        const std::optional<std::int32_t> day = ParseDate(c.typed, format);
        // value_or(-1) folds a failed parse into the table's -1 marker; the pattern and the typed
        // text are printed when a case fails.
        EXPECT_EQ(day.value_or(-1), c.day) << c.pattern << " " << c.typed;
    }
}

// Two-digit years widen to yyyy and quoted text is kept as it stands. A pattern with a day name or
// a time falls back to yyyy-MM-dd.
TEST(DateTextTest, LocalePatternsGetFourDigitYears) {
    const std::pair<const char*, const char*> cases[] = {
        {"d/M/yy", "d/M/yyyy"},
        {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"yy'y'MM", "yyyy'y'MM"},             // quoted letters stand as they are
        {"dddd, d MMMM yyyy", "yyyy-MM-dd"},  // day names: not read here
        {"d/M/yy h:mm", "yyyy-MM-dd"},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(FourDigitYearPattern(pattern), expected);
    DateFormat format = DateFormat::English();
    format.shortDate = "d/M/yyyy";
    EXPECT_EQ(FormatShortDate(Day(2024, 3, 5), format), "5/3/2024");
    format.shortDate = "yyyy'y' d. MMMM";
    // Year 987 is padded to four digits, and MMMM gives the full English month name.
    EXPECT_EQ(FormatShortDate(Day(987, 12, 25), format), "0987y 25. December");
    // Reading the formatted text back in lower case gives the same day, so formatting and parsing
    // round-trip.
    EXPECT_EQ(ParseDate("0987y 25. december", format).value_or(-1), Day(987, 12, 25));
}

TEST(DateTextTest, CheckDateRewritesTheTextOrEmptiesIt) {
    DateFormat format = DateFormat::English();
    const std::int32_t today = Day(2024, 6, 30);

    std::string value;
    // Empty text is no error. Its number is 0, not -1, and the text stays empty.
    EXPECT_EQ(CheckDate(value, format, today).Number(), 0);
    EXPECT_EQ(value, "");

    value = "2024-3-5";
    DateCheck check = CheckDate(value, format, today);
    EXPECT_EQ(check.kind, DateCheck::Kind::Valid);
    EXPECT_EQ(check.Number(), Day(2024, 3, 5));
    // Valid input is rewritten in the English short pattern: "2024-3-5" becomes "05/03/2024".
    EXPECT_EQ(value, "05/03/2024");

    value = "31/02/2024";
    check = CheckDate(value, format, today);
    // An impossible day yields -1 and empties the text. The message repeats the typed text, gives
    // the reason, and shows today as an example of the format.
    EXPECT_EQ(check.Number(), -1);
    EXPECT_EQ(value, "");
    EXPECT_EQ(check.message,
              "31/02/2024\nWrong format or date doesn't exist\nUse format 30/06/2024");
}

// The calendar on a given today, English names.
class CalendarTest : public ::testing::Test {
  protected:
    // English month names, used by the labels and tips below.
    DateFormat names = DateFormat::English();

    // The captions of the grid, "" for an empty cell.
    static std::vector<std::string> Captions(const CalendarMonth& month) {
        std::vector<std::string> captions;
        // Collects every cell of the grid in order, empty ones as "".
        for (int i = 0; i < CalendarMonth::kCells; ++i) captions.push_back(month.Caption(i));
        return captions;
    }
};

TEST_F(CalendarTest, GridBeginsOnMondayAndEndsInCell36) {
    CalendarMonth month(names, Day(2000, 1, 1));
    // January 2024 begins on a Monday: day 1 in cell 0.
    ASSERT_TRUE(month.Take(Day(2024, 1, 15)));
    // FirstCell is the 1-based weekday column of day 1, with Monday as 1. A day sits in cell Day +
    // FirstCell - 2, so day 15 goes to 15 + 1 - 2 = 14.
    EXPECT_EQ(month.FirstCell(), 1);
    EXPECT_EQ(month.Caption(0), "1");
    EXPECT_EQ(month.Caption(30), "31");
    EXPECT_EQ(month.Caption(31), "");
    EXPECT_EQ(month.SelectedCell(), 14);
    // October 2023 begins on a Sunday and has 31 days: cells 6 to 36.
    ASSERT_TRUE(month.Take(Day(2023, 10, 1)));
    // Sunday is column 7, so day 31 lands in cell 31 + 7 - 2 = 36, and cells 0 to 5 stay empty.
    EXPECT_EQ(month.FirstCell(), 7);
    std::vector<std::string> expected(6, "");
    for (int d = 1; d <= 31; ++d) expected.push_back(std::to_string(d));
    EXPECT_EQ(Captions(month), expected);
    // The Sunday column is red, the rest black.
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        // Every cell with i % 7 == 6 is red, empty or not, because today (1 January 2000) is
        // outside this month.
        EXPECT_EQ(month.TextInk(i),
                  i % 7 == 6 ? CalendarMonth::Ink::Red : CalendarMonth::Ink::Black)
            << i;
    }
}

TEST_F(CalendarTest, MovesKeepTheDayAndShortenItWhereTheMonthHasFewer) {
    struct Case {
        std::int32_t start;
        std::vector<const char*> moves;  // ">", "<", ">>", "<<"
        std::int32_t end;
    };
    const Case cases[] = {
        {Day(2024, 1, 31), {">"}, Day(2024, 2, 29)},       // leap year
        {Day(2023, 1, 31), {">"}, Day(2023, 2, 28)},       // common year
        {Day(2024, 1, 31), {">", ">"}, Day(2024, 3, 29)},  // the shortened day stays
        {Day(2023, 1, 31), {">", ">"}, Day(2023, 3, 28)},
        {Day(2023, 12, 10), {">"}, Day(2024, 1, 10)},
        {Day(2024, 1, 10), {"<"}, Day(2023, 12, 10)},
        {Day(2023, 5, 17), {">>", "<<", "<<"}, Day(2022, 5, 17)},
        {Day(2024, 2, 29), {">>"}, Day(2025, 2, 28)},
        {Day(2024, 2, 29), {"<<"}, Day(2023, 2, 28)},
    };
    for (const Case& c : cases) {
        CalendarMonth month(names, Day(2000, 1, 1));
        ASSERT_TRUE(month.Take(c.start));
        // Each const char* becomes a std::string so the comparisons below compare text, not
        // pointers.
        for (const std::string move : c.moves) {
            // Each move returns whether the new month could be drawn; every move in the table must
            // succeed.
            const bool drawn = move == ">"    ? month.NextMonth()
                               : move == "<"  ? month.PreviousMonth()
                               : move == ">>" ? month.NextYear()
                                              : month.PreviousYear();
            ASSERT_TRUE(drawn);
        }
        // The shortened day carries on: 31 January becomes 29 February, then 29 March, not 31
        // March.
        EXPECT_EQ(month.Date(), c.end) << FormatShortDate(c.start, names);
        // After any move the selected cell still follows Day + FirstCell - 2, and its caption is
        // the chosen day.
        EXPECT_EQ(month.SelectedCell(), month.Day() + month.FirstCell() - 2);
        EXPECT_EQ(month.Caption(month.SelectedCell()), std::to_string(month.Day()));
    }
}

TEST_F(CalendarTest, LabelsOfTheChosenDay) {
    struct Case {
        std::int32_t day;
        const char *date, *month, *dayOfYear, *week, *before, *after;
    };
    // The day-of-year label is the day's number, then the days left in the year counting that day:
    // 7 January 2023 gives 7 and 365 - 7 + 1 = 359. Sunday 1 January 2023 is week 0 and Saturday 7
    // January is week 1.
    const Case cases[] = {
        {Day(2023, 1, 1), "01 January 2023", "Jan 2023", "1/365", "0", "December", "February"},
        {Day(2023, 1, 7), "07 January 2023", "Jan 2023", "7/359", "1", "December", "February"},
        {Day(2023, 12, 31), "31 December 2023", "Dec 2023", "365/1", "52", "November", "January"},
        {Day(2024, 12, 31), "31 December 2024", "Dec 2024", "366/1", "52", "November", "January"},
    };
    for (const Case& c : cases) {
        CalendarMonth month(names, Day(2000, 1, 1));
        ASSERT_TRUE(month.Take(c.day));
        EXPECT_EQ(month.DateLabel(), c.date);
        EXPECT_EQ(month.MonthLabel(), c.month);
        EXPECT_EQ(month.DayOfYearLabel(), c.dayOfYear) << c.date;
        EXPECT_EQ(month.WeekLabel(), c.week) << c.date;
        EXPECT_EQ(month.PreviousMonthTip(), c.before);
        EXPECT_EQ(month.NextMonthTip(), c.after);
    }
    // The year tips are the neighbouring years as plain numbers.
    CalendarMonth month(names, Day(2000, 1, 1));
    ASSERT_TRUE(month.Take(Day(2024, 5, 1)));
    EXPECT_EQ(month.PreviousYearTip(), "2023");
    EXPECT_EQ(month.NextYearTip(), "2025");
}

TEST_F(CalendarTest, TodayIsBlueOnlyInItsMonthAlsoOnASunday) {
    // 7 January 2024 is a Sunday.
    CalendarMonth month(names, Day(2024, 1, 7));
    ASSERT_TRUE(month.Take(Day(2024, 1, 20)));
    // Today, 7 January 2024, sits in cell 7 + 1 - 2 = 6, the Sunday column. Blue wins over red
    // there, and the next Sunday, in cell 13, stays red.
    EXPECT_EQ(month.TextInk(6), CalendarMonth::Ink::Blue);
    EXPECT_EQ(month.TextInk(13), CalendarMonth::Ink::Red);
    // January 2025 does not hold today, so no cell is blue.
    ASSERT_TRUE(month.NextYear());  // January 2025: another month
    for (int i = 0; i < CalendarMonth::kCells; ++i)
        EXPECT_NE(month.TextInk(i), CalendarMonth::Ink::Blue) << i;
}

TEST_F(CalendarTest, ClicksSelectDaysAndEmptyCellsChangeNothing) {
    CalendarMonth month(names, Day(2000, 1, 1));
    ASSERT_TRUE(month.Take(Day(2023, 10, 10)));  // day 1 in cell 6
    // Cell 3 lies before day 1, which is in cell 6. The click changes nothing, and the selection
    // stays at 10 + 7 - 2 = 15.
    month.Click(3);
    EXPECT_EQ(month.Date(), Day(2023, 10, 10));
    EXPECT_EQ(month.SelectedCell(), 15);
    // Cell 36 holds day 36 - 7 + 2 = 31.
    month.Click(36);
    EXPECT_EQ(month.Date(), Day(2023, 10, 31));
    // Confirm returns the clicked day, and the date label follows it.
    EXPECT_EQ(month.Confirm(), Day(2023, 10, 31));
    EXPECT_EQ(month.DateLabel(), "31 October 2023");
}

TEST_F(CalendarTest, YearsOutsideTheCalendarCantBeDrawn) {
    CalendarMonth month(names, Day(2000, 1, 1));
    ASSERT_TRUE(month.Take(Day(9999, 12, 31)));
    // A month after December 9999 can't be drawn. The call returns false and leaves no cell
    // selected.
    EXPECT_FALSE(month.NextMonth());
    EXPECT_EQ(month.SelectedCell(), CalendarMonth::kNoCell);
    ASSERT_TRUE(month.Take(Day(100, 6, 1)));
    // The calendar's years start at 100, so a year before June 100 is refused.
    EXPECT_FALSE(month.PreviousYear());
    // Take refuses a date in year 99 and returns false.
    EXPECT_FALSE(month.Take(Day(99, 12, 31)));
}

}  // namespace
}  // namespace marevo
