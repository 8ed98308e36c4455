// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar dialog driven offscreen as a user drives it: the grid, the
// colours, the moves by month and year, Ok, Enter and a double click writing
// the date into the box, Cancel, Escape and the close box leaving it, "&Go To"
// and a month it can't draw; the keys choosing the day with the focus on it.
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "gui/CalendarDialog.h"
#include "gui/Prompts.h"
#include "widget_tests.h"

using namespace marevo;

namespace {

// A date box and the calendar opened on it.
class Calendar {
  public:
    explicit Calendar(const QString& boxText) {
        Prompts::Script();
        box.setText(boxText);
        dialog = std::make_unique<CalendarDialog>(&owner);
    }

    // Opens the calendar on the box and runs steps while it is shown; it is
    // cancelled afterwards if the steps left it open.
    void WhileOpen(const std::function<void()>& steps) {
        QTimer::singleShot(0, dialog.get(), [this, steps] {
            if (!dialog->isVisible())
                return;
            QApplication::setActiveWindow(dialog.get());
            shown = true;
            steps();
            if (dialog->isVisible())
                dialog->reject();
        });
        dialog->Initiate(&box);
    }

    QLabel* Label(const QString& name) const { return dialog->findChild<QLabel*>(name); }
    QPushButton* Button(int index) const {
        return dialog->findChild<QPushButton*>(QStringLiteral("CmdMenu%1").arg(index));
    }
    void Press(int index) const { QTest::mouseClick(Button(index), Qt::LeftButton); }
    QString Chosen() const { return Label(QStringLiteral("Label1_0"))->text(); }
    // Cell i of the month's days: row i / 7, column i % 7.
    QModelIndex Index(int i) const { return dialog->Days()->model()->index(i / 7, i % 7); }
    QTableWidgetItem* Cell(int i) const { return dialog->Days()->item(i / 7, i % 7); }
    QString Text(int i) const { return Cell(i)->text(); }
    // A click or a double click in the middle of cell i, as the user clicks.
    void Click(int i) const {
        QTest::mouseClick(dialog->Days()->viewport(), Qt::LeftButton, {},
                          dialog->Days()->visualRect(Index(i)).center());
    }
    void DoubleClick(int i) const {
        QTest::mouseDClick(dialog->Days()->viewport(), Qt::LeftButton, {},
                           dialog->Days()->visualRect(Index(i)).center());
    }
    // The cell that holds day, -1 when none.
    int CellOf(int day) const {
        for (int i = 0; i < 37; ++i) {
            if (Text(i) == QString::number(day))
                return i;
        }
        return -1;
    }
    QColor Ink(int cell) const { return Cell(cell)->foreground().color(); }
    QColor Paper(int cell) const { return Cell(cell)->background().color(); }
    int YellowCells() const {
        int yellow = 0;
        for (int i = 0; i < 37; ++i) yellow += Paper(i) == QColor(255, 255, 0) ? 1 : 0;
        return yellow;
    }

    QWidget owner;
    QLineEdit box{&owner};
    std::unique_ptr<CalendarDialog> dialog;
    bool shown = false;
};

}  // namespace

class CalendarDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void gridColoursAndLabels();
    void movesKeepTheDayShortenedWhereNeeded();
    void todayIsBlueOnlyInItsMonth();
    void okEnterAndDoubleClickWriteTheBox_data();
    void okEnterAndDoubleClickWriteTheBox();
    void goToAndWrongDates();
    void arrowKeysChooseTheDay();
    void yearPast9999EndsTheCalendar();
};

void CalendarDialogTest::gridColoursAndLabels() {
    Calendar calendar(QStringLiteral("15/01/2024"));  // January 2024 begins on a Monday
    calendar.WhileOpen([&] {
        QCOMPARE(calendar.dialog->windowTitle(), QStringLiteral("Calendar"));
        QCOMPARE(calendar.Text(0), QStringLiteral("1"));
        QCOMPARE(calendar.Text(36), QString());
        QCOMPARE(calendar.Ink(6), QColor(255, 0, 0));  // Sunday the 7th
        QCOMPARE(calendar.Ink(7), QColor(0, 0, 0));
        QCOMPARE(calendar.Paper(14), QColor(255, 255, 0));
        QCOMPARE(calendar.YellowCells(), 1);
        QCOMPARE(calendar.Chosen(), QStringLiteral("15 January 2024"));
        QCOMPARE(calendar.Label(QStringLiteral("LblYear"))->text(), QStringLiteral("Jan 2024"));
        QCOMPARE(calendar.Label(QStringLiteral("Label1_1"))->text(), QStringLiteral("15/352"));
        QCOMPARE(calendar.Label(QStringLiteral("Label1_2"))->text(), QStringLiteral("2"));
        QCOMPARE(calendar.Button(7)->toolTip(), QStringLiteral("December"));
        QCOMPARE(calendar.Button(4)->toolTip(), QStringLiteral("February"));
        QCOMPARE(calendar.Button(6)->toolTip(), QStringLiteral("2023"));
        QCOMPARE(calendar.Label(QStringLiteral("LblName6"))->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
        // A click on an empty cell changes nothing; on a day it chooses it.
        calendar.Click(36);
        QCOMPARE(calendar.Chosen(), QStringLiteral("15 January 2024"));
        calendar.Click(0);
        QCOMPARE(calendar.Chosen(), QStringLiteral("01 January 2024"));
        QCOMPARE(calendar.Label(QStringLiteral("Label1_1"))->text(), QStringLiteral("1/366"));
        QCOMPARE(calendar.Label(QStringLiteral("Label1_2"))->text(), QStringLiteral("0"));
        QCOMPARE(calendar.YellowCells(), 1);
        calendar.Press(7);  // "<": December, a Friday first, 31 days
        QCOMPARE(calendar.CellOf(1), 4);
        QCOMPARE(calendar.Label(QStringLiteral("Label1_1"))->text(), QStringLiteral("335/31"));
        calendar.Press(5);  // ">>"
        calendar.Click(calendar.CellOf(31));
        QCOMPARE(calendar.Label(QStringLiteral("Label1_1"))->text(), QStringLiteral("366/1"));
        QCOMPARE(calendar.Label(QStringLiteral("Label1_2"))->text(), QStringLiteral("52"));
    });
    QVERIFY(calendar.shown);
    QCOMPARE(calendar.box.text(), QStringLiteral("15/01/2024"));  // cancelled
}

void CalendarDialogTest::movesKeepTheDayShortenedWhereNeeded() {
    struct Case {
        const char* box;
        std::vector<int> buttons;  // 4 ">", 5 ">>", 6 "<<", 7 "<"
        const char* chosen;
    };
    const Case cases[] = {
        {"31/01/2024", {4}, "29 February 2024"},  {"31/01/2023", {4}, "28 February 2023"},
        {"31/01/2024", {4, 4}, "29 March 2024"},  {"31/12/2023", {4}, "31 January 2024"},
        {"10/01/2024", {7}, "10 December 2023"},  {"29/02/2024", {5}, "28 February 2025"},
        {"17/05/2023", {5, 6, 6}, "17 May 2022"},
    };
    for (const Case& c : cases) {
        Calendar calendar(QString::fromLatin1(c.box));
        calendar.WhileOpen([&] {
            for (const int button : c.buttons) calendar.Press(button);
            QCOMPARE(calendar.Chosen(), QString::fromLatin1(c.chosen));
            QCOMPARE(calendar.YellowCells(), 1);
        });
        QVERIFY(calendar.shown);
    }
}

void CalendarDialogTest::todayIsBlueOnlyInItsMonth() {
    const QDate today = QDate::currentDate();
    Calendar calendar{QString()};  // an empty box opens on today, without a message
    calendar.WhileOpen([&] {
        QCOMPARE(calendar.Chosen(), QLocale().toString(today, QStringLiteral("dd MMMM yyyy")));
        QCOMPARE(calendar.Ink(calendar.CellOf(today.day())), QColor(0, 0, 255));
        calendar.Press(4);
        for (int i = 0; i < 37; ++i) QVERIFY(calendar.Ink(i) != QColor(0, 0, 255));
        calendar.Press(2);  // "&Today"
        QCOMPARE(calendar.Ink(calendar.CellOf(today.day())), QColor(0, 0, 255));
    });
    QVERIFY(Prompts::Shown().isEmpty());
}

void CalendarDialogTest::okEnterAndDoubleClickWriteTheBox_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("box");
    QTest::newRow("Ok") << "ok"
                        << "20/03/2024";
    QTest::newRow("Enter") << "enter"
                           << "20/03/2024";
    QTest::newRow("double click on a day") << "double"
                                           << "22/03/2024";
    QTest::newRow("double click on an empty cell") << "double empty"
                                                   << "20/03/2024";
    QTest::newRow("Cancel") << "cancel"
                            << "2024-03-05";
    QTest::newRow("Escape") << "escape"
                            << "2024-03-05";
    QTest::newRow("close box") << "close"
                               << "2024-03-05";
}

void CalendarDialogTest::okEnterAndDoubleClickWriteTheBox() {
    QFETCH(QString, how);
    QFETCH(QString, box);
    Calendar calendar(QStringLiteral("2024-03-05"));
    calendar.WhileOpen([&] {
        calendar.Click(calendar.CellOf(20));
        if (how == "ok")
            calendar.Press(3);
        else if (how == "enter")
            QTest::keyClick(calendar.dialog.get(), Qt::Key_Return);
        else if (how == "double")
            calendar.DoubleClick(calendar.CellOf(22));
        else if (how == "double empty")
            calendar.DoubleClick(0);
        else if (how == "cancel")
            calendar.Press(0);
        else if (how == "escape")
            QTest::keyClick(calendar.dialog.get(), Qt::Key_Escape);
        else
            calendar.dialog->close();
        QVERIFY(!calendar.dialog->isVisible());
    });
    QCOMPARE(calendar.box.text(), box);
    QCOMPARE(calendar.dialog->Unloaded(), how == "close");
}

void CalendarDialogTest::goToAndWrongDates() {
    // A wrong date in the box: CheckDate's message, then today's month.
    Calendar calendar(QStringLiteral("31/02/2024"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    calendar.WhileOpen([&] {
        QCOMPARE(Prompts::Shown(),
                 QStringList({QStringLiteral("31/02/2024\nWrong format or date doesn't exist\nUse "
                                             "format ") +
                              today}));
        QCOMPARE(calendar.Chosen(), QLocale().toString(QDate::currentDate(), "dd MMMM yyyy"));
        calendar.Press(6);
        const QString month = calendar.Chosen();
        // An empty answer (or a cancelled box), a wrong date, a date not
        // after 30 December 1899: the month stays.
        for (const char* answer : {"", "31/04/2024", "1899-12-30"}) {
            Prompts::Shown().clear();
            Prompts::QueueInput(QString::fromLatin1(answer));
            calendar.Press(1);
            QCOMPARE(Prompts::Shown().first(), QStringLiteral("Goto date\r\nUse format ") + today);
            QCOMPARE(calendar.Chosen(), month);
        }
        QCOMPARE(Prompts::Shown().size(), 1);  // 1899-12-30 is a date, only not taken
        Prompts::QueueInput(QStringLiteral("17/05/2020"));
        calendar.Press(1);
        QCOMPARE(calendar.Chosen(), QStringLiteral("17 May 2020"));
        QCOMPARE(calendar.YellowCells(), 1);
    });
    QVERIFY(calendar.shown);
}

void CalendarDialogTest::arrowKeysChooseTheDay() {
    Calendar calendar(QStringLiteral("31/01/2024"));
    calendar.WhileOpen([&] {
        QTableWidget* days = calendar.dialog->Days();
        // The chosen day is the days' current and only selected cell, and it
        // has the keys: a screen reader reads it by its full date.
        const auto chosenCell = [&] {
            if (QApplication::focusWidget() != days)
                return QStringLiteral("(the focus elsewhere)");
            if (days->selectionModel()->selectedIndexes() != QModelIndexList{days->currentIndex()})
                return QStringLiteral("(another cell selected)");
            return days->currentIndex().data(Qt::AccessibleTextRole).toString();
        };
        const auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        QCOMPARE(chosenCell(), QStringLiteral("Wednesday, 31 January 2024"));
        key(Qt::Key_Right);  // into February
        QCOMPARE(calendar.Chosen(), QStringLiteral("01 February 2024"));
        QCOMPARE(calendar.Label(QStringLiteral("LblYear"))->text(), QStringLiteral("Feb 2024"));
        QCOMPARE(chosenCell(), QStringLiteral("Thursday, 1 February 2024"));
        QCOMPARE(days->accessibleName(), QStringLiteral("February 2024"));
        key(Qt::Key_Down);
        QCOMPARE(calendar.Chosen(), QStringLiteral("08 February 2024"));
        key(Qt::Key_Up);
        key(Qt::Key_Left);
        QCOMPARE(calendar.Chosen(), QStringLiteral("31 January 2024"));
        QCOMPARE(calendar.YellowCells(), 1);
        // From a button the keys move the day, and the focus with it.
        calendar.Button(1)->setFocus();  // "&Go To"
        key(Qt::Key_PageDown);           // the day kept where the month is shorter
        QCOMPARE(calendar.Chosen(), QStringLiteral("29 February 2024"));
        QCOMPARE(chosenCell(), QStringLiteral("Thursday, 29 February 2024"));
        key(Qt::Key_PageUp);
        QCOMPARE(calendar.Chosen(), QStringLiteral("29 January 2024"));
        // An empty cell is no day: it can't be chosen or selected.
        QVERIFY(!(calendar.Cell(36)->flags() & Qt::ItemIsSelectable));
        QVERIFY(calendar.Cell(36)->data(Qt::AccessibleTextRole).toString().isEmpty());
        QTest::keyClick(calendar.dialog.get(), Qt::Key_Return);  // takes the day
        QVERIFY(!calendar.dialog->isVisible());
    });
    QCOMPARE(calendar.box.text(), QStringLiteral("29/01/2024"));
}

void CalendarDialogTest::yearPast9999EndsTheCalendar() {
    Calendar calendar(QStringLiteral("31/12/9999"));
    calendar.WhileOpen([&] {
        calendar.Press(5);
        QVERIFY(!calendar.dialog->isVisible());
    });
    QCOMPARE(Prompts::Shown(), QStringList({QStringLiteral("Error creating calendar !")}));
    QVERIFY(calendar.dialog->Unloaded());
    QCOMPARE(calendar.box.text(), QStringLiteral("31/12/9999"));
}

MAREVO_WIDGET_TEST(CalendarDialogTest)
#include "calendar_dialog_test.moc"
