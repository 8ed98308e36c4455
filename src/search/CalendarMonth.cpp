// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar's month grid and its moves.
#include "search/CalendarMonth.h"

#include "core/Dates.h"

namespace marevo {
namespace {

// The years the calendar can draw; Take and every move fail outside them and leave no cell
// selected.
constexpr int kFirstCalendarYear = 100;
constexpr int kLastCalendarYear = 9999;

std::int32_t DayNumber(int year, int month, int day) {
    return static_cast<std::int32_t>(MakeDate(year, month, day));
}

}  // namespace

CalendarMonth::CalendarMonth(const DateFormat& names, std::int32_t today)
    : names_(names), today_(today) {}

bool CalendarMonth::Take(std::int32_t d) {
    if (d < DayNumber(kFirstCalendarYear, 1, 1) || d > DayNumber(kLastCalendarYear, 12, 31)) {
        selected_ = kNoCell;
        return false;
    }
    const DateParts parts = SplitDate(d);
    date_ = d;
    year_ = parts.year;
    month_ = parts.month;
    day_ = parts.day;
    return Draw();
}

// Month 12 wraps to month 1 of the next year; Draw then checks that year against the range.
bool CalendarMonth::NextMonth() {
    if (++month_ == 13) {
        month_ = 1;
        ++year_;
    }
    return Draw();
}

bool CalendarMonth::PreviousMonth() {
    if (--month_ == 0) {
        month_ = 12;
        --year_;
    }
    return Draw();
}

// The day is kept, so 29 February moved to a common year is clamped to the 28th by Draw.
bool CalendarMonth::NextYear() {
    ++year_;
    return Draw();
}

bool CalendarMonth::PreviousYear() {
    --year_;
    return Draw();
}

bool CalendarMonth::Draw() {
    if (year_ < kFirstCalendarYear || year_ > kLastCalendarYear) {
        selected_ = kNoCell;
        return false;
    }
    const std::int32_t first = DayNumber(year_, month_, 1);
    const int weekday = SplitDate(first).dayOfWeek;  // 0 = Sunday
    firstCell_ = weekday == 0 ? 7 : weekday;
    // The month's length is the day before the first of the next month: for February 2024 that is
    // 29 February, so 29; December looks at 1 January of the next year.
    const int days =
        SplitDate(DayNumber(month_ == 12 ? year_ + 1 : year_, month_ % 12 + 1, 1) - 1).day;
    for (int i = 0; i < kCells; ++i) {
        // Sunday, 0 from SplitDate, became 7 above, so cell i shows day i + 2 - firstCell_: for a
        // month beginning on a Wednesday firstCell_ is 3, cells 0 and 1 are blank and cell 2 holds
        // the 1st.
        const int day = i + 2 - firstCell_;
        captions_[static_cast<std::size_t>(i)] = day >= 1 && day <= days ? std::to_string(day) : "";
        inks_[static_cast<std::size_t>(i)] = i % 7 == 6 ? Ink::Red : Ink::Black;
    }
    const DateParts today = SplitDate(today_);
    if (today.year == year_ && today.month == month_)
        inks_[static_cast<std::size_t>(today.day + firstCell_ - 2)] = Ink::Blue;
    // The selection stays on a day: a day past the end of a shorter month
    // becomes its last day.
    if (day_ > days)
        day_ = days;
    if (day_ < 1)
        day_ = 1;
    selected_ = day_ + firstCell_ - 2;
    // date_ is recomputed after the clamp, so it names the day actually selected.
    ShowDate();
    return true;
}

void CalendarMonth::ShowDate() {
    date_ = DayNumber(year_, month_, day_);
}

void CalendarMonth::Click(int cell) {
    // A blank caption marks a cell outside the month, so only days of the month can be picked.
    if (cell < 0 || cell >= kCells || captions_[static_cast<std::size_t>(cell)].empty())
        return;
    selected_ = cell;
    day_ = cell - firstCell_ + 2;
    ShowDate();
}

std::int32_t CalendarMonth::Confirm() {
    // After a failed draw no cell is selected and date_ is returned as it was last set.
    if (selected_ != kNoCell) {
        day_ = selected_ - firstCell_ + 2;
        ShowDate();
    }
    return date_;
}

int CalendarMonth::DayOfYear() const {
    return date_ - DayNumber(year_, 1, 1) + 1;
}

std::string CalendarMonth::MonthLabel() const {
    return FormatDay(date_, "MMM yyyy", names_);
}

std::string CalendarMonth::DateLabel() const {
    return FormatDay(date_, "dd MMMM yyyy", names_);
}

std::string CalendarMonth::DayOfYearLabel() const {
    // Days to 31 December counting date_ itself: 31 December gives 1.
    const int left = DayNumber(year_, 12, 31) - date_ + 1;
    return std::to_string(DayOfYear()) + "/" + std::to_string(left);
}

std::string CalendarMonth::WeekLabel() const {
    // Whole weeks by integer division: days 1 to 6 give 0.
    return std::to_string(DayOfYear() / 7);
}

std::string CalendarMonth::PreviousMonthTip() const {
    // (month_ + 10) % 12 is the zero-based index of the month before: March (3) gives 1, February;
    // January gives 11, December.
    return names_.longMonths[static_cast<std::size_t>((month_ + 10) % 12)];
}

std::string CalendarMonth::NextMonthTip() const {
    // month_ % 12 is the zero-based index of the month after: December (12) gives 0, January.
    return names_.longMonths[static_cast<std::size_t>(month_ % 12)];
}

std::string CalendarMonth::PreviousYearTip() const {
    return std::to_string(year_ - 1);
}

std::string CalendarMonth::NextYearTip() const {
    return std::to_string(year_ + 1);
}

}  // namespace marevo
