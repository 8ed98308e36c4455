// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar's month as its dialog shows it: a grid of 37 cells, Monday
// first, with the day numbers, their colours and the selected day, the
// labels of the chosen date, and the moves by month and year. The dialog
// only paints what this says.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "search/DateText.h"

namespace marevo {

class CalendarMonth {
  public:
    static constexpr int kCells = 37;      // a 31-day month that begins on a Sunday ends in cell 36
    static constexpr int kNoCell = -9999;  // the selected cell after a month that can't be drawn
    enum class Ink { Black, Red, Blue };

    // names: month names and patterns; today: today's day number.
    CalendarMonth(const DateFormat& names, std::int32_t today);

    // Takes day d: its month is drawn with d selected. False when the month
    // can't be drawn (a year outside 100..9999); nothing can be shown then.
    bool Take(std::int32_t d);
    // The month after or before, the year after or before, with the selected
    // day kept; a day the month doesn't have becomes its last, and stays so
    // for later moves. False as for Take.
    bool NextMonth();
    bool PreviousMonth();
    bool NextYear();
    bool PreviousYear();
    // Draws the shown month again, nothing changed.
    bool Redraw() { return Draw(); }
    // A click on cell: selects its day; an empty cell changes nothing.
    void Click(int cell);
    // The selected day, as Ok takes it.
    std::int32_t Confirm();

    std::string Caption(int cell) const { return captions_.at(static_cast<std::size_t>(cell)); }
    Ink TextInk(int cell) const { return inks_.at(static_cast<std::size_t>(cell)); }
    int SelectedCell() const { return selected_; }
    int FirstCell() const { return firstCell_; }  // weekday of the 1st, Monday 1 .. Sunday 7
    std::int32_t Date() const { return date_; }
    int Year() const { return year_; }
    int Month() const { return month_; }
    int Day() const { return day_; }

    std::string MonthLabel() const;      // "MMM yyyy"
    std::string DateLabel() const;       // "dd MMMM yyyy"
    std::string DayOfYearLabel() const;  // day of the year "/" days left, today included
    std::string WeekLabel() const;       // day of the year \ 7
    std::string PreviousMonthTip() const;
    std::string NextMonthTip() const;
    std::string PreviousYearTip() const;
    std::string NextYearTip() const;

  private:
    bool Draw();
    void ShowDate();
    int DayOfYear() const;

    const DateFormat& names_;
    std::int32_t today_;
    std::int32_t date_ = 0;
    int year_ = 1900, month_ = 1, day_ = 1;
    int selected_ = 0;
    int firstCell_ = 1;
    std::array<std::string, kCells> captions_;
    std::array<Ink, kCells> inks_{};
};

}  // namespace marevo
