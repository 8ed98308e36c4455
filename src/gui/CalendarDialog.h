// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar (tlxCalendar): a month of days, Monday first, from which the
// user picks a date into a date box of the extended search. It shows what
// CalendarMonth computes; its buttons move by month and year, go to a typed
// date or to today, and Ok writes the chosen date into the box.
//
// The days are a table of seven columns, cell i of the month in row i / 7
// and column i % 7, whose chosen cell is its current and selected one and
// has the keyboard focus: a screen reader reads it by its full date as the
// arrow keys move it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <optional>

#include "search/CalendarMonth.h"
#include "search/DateText.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace marevo {

class CalendarDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CalendarDialog(QWidget* parent = nullptr);

    // Shows the month of box's date (today's when the box holds none, after
    // CheckDate's message for a wrong one) modally, until Ok or Cancel hides
    // the dialog or it is closed. Ok writes the chosen date into box as a
    // short date; anything else leaves box as it was.
    void Initiate(QLineEdit* box);

    // Whether the dialog was closed (its close box, or a month it could not
    // draw): the next Initiate wants a new one.
    bool Unloaded() const { return unloaded_; }

    // The table of the month's days.
    QTableWidget* Days() const { return days_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build();
    QPushButton* Button(int index, const char* caption, int left, int top, int width, int height);
    // Runs a move of the month; a month that can't be drawn ends the dialog.
    void Move(bool drawn);
    // The keys that choose a day from the keyboard; true when key was one.
    bool DayKey(const QKeyEvent* key);
    void DayPressed(int cell);
    void Paint();
    // The grid's current cell follows the chosen day, and is announced anew
    // when the day in it changed while the cell stayed.
    void FocusChosenCell(const QString& chosenBefore);
    void Ok();
    void GoTo();
    void Fail();

    DateFormat format_;
    std::int32_t today_ = 0;
    std::optional<CalendarMonth> month_;
    QPointer<QLineEdit> target_;
    bool unloaded_ = false;

    QTableWidget* days_ = nullptr;           // LblDay
    std::array<QPushButton*, 8> buttons_{};  // CmdMenu
    QLabel* monthLabel_ = nullptr;           // LblYear
    QLabel* dateLabel_ = nullptr;            // Label1(0)
    QLabel* dayOfYear_ = nullptr;            // Label1(1)
    QLabel* week_ = nullptr;                 // Label1(2)
};

}  // namespace marevo
