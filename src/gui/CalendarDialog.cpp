// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar dialog: its controls at their places and its events.
#include "gui/CalendarDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "core/Dates.h"
#include "core/Text.h"
#include "gui/DialogLook.h"
#include "gui/LocaleDates.h"
#include "gui/Prompts.h"

namespace marevo {
namespace {

using look::Twips;

const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kLightYellow(255, 255, 128);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

const char* const kDayNames[7] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};

QString Text(const std::string& cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

QFont SansSerif(double points, bool bold = false) {
    return look::DialogFont(QStringLiteral("MS Sans Serif"), points, bold);
}

QLabel* Label(QWidget* parent, const char* name, const QRect& place, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setFont(SansSerif(9.75));
    return label;
}

}  // namespace

CalendarDialog::CalendarDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("tlxCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    if (parent != nullptr)
        setWindowIcon(parent->window()->windowIcon());
    setFixedSize(look::Px(3645), look::Px(2490));
    look::SetBackground(this, kWhite);
    Build();
}

QPushButton* CalendarDialog::Button(int index, const char* caption, int left, int top, int width,
                                    int height) {
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QStringLiteral("CmdMenu%1").arg(index));
    button->setGeometry(Twips(left, top, width, height));
    button->setFont(look::DialogFont(QStringLiteral("MS Sans Serif"), 8.25));
    look::SetBackground(button, kWhite);
    // Enter is Ok's, whichever button has the focus.
    button->setAutoDefault(false);
    // The arrow keys choose the day, whichever button has the focus.
    button->installEventFilter(this);
    buttons_[static_cast<std::size_t>(index)] = button;
    return button;
}

void CalendarDialog::Build() {
    connect(Button(7, "<", 120, 0, 255, 280), &QPushButton::clicked, this,
            [this] { Move(month_->PreviousMonth()); });
    connect(Button(6, "<<", 375, 0, 300, 280), &QPushButton::clicked, this,
            [this] { Move(month_->PreviousYear()); });
    connect(Button(5, ">>", 2145, 0, 300, 280), &QPushButton::clicked, this,
            [this] { Move(month_->NextYear()); });
    connect(Button(4, ">", 2445, 0, 255, 280), &QPushButton::clicked, this,
            [this] { Move(month_->NextMonth()); });
    monthLabel_ = Label(this, "LblYear", Twips(675, 0, 1470, 255), Qt::AlignHCenter);
    // Said as words; the arrows alone read as "less than".
    buttons_[7]->setAccessibleName(QStringLiteral("Previous month"));
    buttons_[6]->setAccessibleName(QStringLiteral("Previous year"));
    buttons_[5]->setAccessibleName(QStringLiteral("Next year"));
    buttons_[4]->setAccessibleName(QStringLiteral("Next month"));

    for (int c = 0; c < 7; ++c) {
        QLabel* name = Label(this, "", Twips(120 + 360 * c, 360, 360, 300), Qt::AlignRight);
        name->setObjectName(QStringLiteral("LblName%1").arg(c));
        name->setText(QString::fromLatin1(kDayNames[c]));
        look::SetBackground(name, kLightYellow);
        look::SetInk(name, c == 6 ? kRed : kBlack);
    }
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        QLabel* day = Label(this, "", Twips(120 + 360 * (i % 7), 660 + 300 * (i / 7), 360, 300),
                            Qt::AlignRight);
        day->setObjectName(QStringLiteral("LblDay%1").arg(i));
        day->setFont(SansSerif(9.75, true));
        day->installEventFilter(this);
        days_[static_cast<std::size_t>(i)] = day;
    }
    dateLabel_ = Label(this, "Label1_0", Twips(840, 2160, 1800, 300), Qt::AlignRight);
    week_ = Label(this, "Label1_2", Twips(2760, 1920, 840, 225), Qt::AlignHCenter);
    week_->setToolTip(QStringLiteral("Week"));
    dayOfYear_ = Label(this, "Label1_1", Twips(2760, 2160, 840, 225), Qt::AlignHCenter);
    dayOfYear_->setToolTip(QStringLiteral("Day of year"));
    for (QLabel* small : {week_, dayOfYear_})
        small->setFont(look::DialogFont(QStringLiteral("MS Sans Serif"), 8.25));

    QPushButton* ok = Button(3, "&Ok", 2760, 120, 855, 375);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CalendarDialog::Ok);
    connect(Button(2, "&Today", 2760, 540, 855, 375), &QPushButton::clicked, this,
            [this] { Move(month_->Take(today_)); });
    connect(Button(1, "&Go To", 2760, 960, 855, 375), &QPushButton::clicked, this,
            &CalendarDialog::GoTo);
    // Escape rejects the dialog, as Cancel does.
    connect(Button(0, "&Cancel", 2760, 1440, 855, 375), &QPushButton::clicked, this,
            &QDialog::reject);
}

void CalendarDialog::Initiate(QLineEdit* box) {
    target_ = box;
    format_ = LocaleDateFormat();
    today_ = DayOf(Now());
    month_.emplace(format_, today_);
    std::string typed = Utf8ToCp1252(box->text().toStdString());
    const DateCheck check = CheckDate(typed, format_, today_);
    if (check.kind == DateCheck::Kind::Invalid)
        Prompts::Message(this, Text(check.message), QMessageBox::NoIcon);
    const std::int32_t day = check.Number() > 0 ? check.Number() : today_;
    if (!month_->Take(day)) {
        Fail();
        return;
    }
    Paint();
    if (!isVisible())
        exec();
}

void CalendarDialog::Move(bool drawn) {
    if (drawn)
        Paint();
    else
        Fail();
}

void CalendarDialog::Fail() {
    Prompts::Message(this, QStringLiteral("Error creating calendar !"), QMessageBox::NoIcon);
    unloaded_ = true;
    if (isVisible())
        reject();
}

void CalendarDialog::Paint() {
    const CalendarMonth& month = *month_;
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        QLabel* cell = days_[static_cast<std::size_t>(i)];
        cell->setText(QString::fromStdString(month.Caption(i)));
        const CalendarMonth::Ink ink = month.TextInk(i);
        look::SetInk(cell, ink == CalendarMonth::Ink::Red    ? kRed
                           : ink == CalendarMonth::Ink::Blue ? kBlue
                                                             : kBlack);
        look::SetBackground(cell, i == month.SelectedCell() ? kYellow : kWhite);
    }
    monthLabel_->setText(Text(month.MonthLabel()));
    dateLabel_->setText(Text(month.DateLabel()));
    dayOfYear_->setText(QString::fromStdString(month.DayOfYearLabel()));
    week_->setText(QString::fromStdString(month.WeekLabel()));
    buttons_[7]->setToolTip(Text(month.PreviousMonthTip()));
    buttons_[4]->setToolTip(Text(month.NextMonthTip()));
    buttons_[6]->setToolTip(QString::fromStdString(month.PreviousYearTip()));
    buttons_[5]->setToolTip(QString::fromStdString(month.NextYearTip()));
}

void CalendarDialog::Ok() {
    const std::int32_t day = month_->Confirm();
    if (target_ != nullptr)
        target_->setText(Text(FormatShortDate(day, format_)));
    accept();
}

void CalendarDialog::GoTo() {
    const QString prompt =
        QStringLiteral("Goto date\r\nUse format ") + Text(FormatShortDate(today_, format_));
    std::string answer =
        Utf8ToCp1252(Prompts::Input(this, prompt, QStringLiteral("Calendar")).toStdString());
    const DateCheck check = CheckDate(answer, format_, today_);
    if (check.kind == DateCheck::Kind::Invalid)
        Prompts::Message(this, Text(check.message), QMessageBox::NoIcon);
    Move(check.Number() > 0 ? month_->Take(check.Number()) : month_->Redraw());
}

void CalendarDialog::closeEvent(QCloseEvent* event) {
    unloaded_ = true;
    QDialog::closeEvent(event);
}

bool CalendarDialog::DayKey(const QKeyEvent* key) {
    if (!month_ || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A day or a week, as the grid shows them; a month with the page keys.
    int step = 0;
    switch (key->key()) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -7;
            break;
        case Qt::Key_Down:
            step = 7;
            break;
        case Qt::Key_PageUp:
            Move(month_->PreviousMonth());
            return true;
        case Qt::Key_PageDown:
            Move(month_->NextMonth());
            return true;
        default:
            return false;
    }
    Move(month_->Take(month_->Date() + step));
    return true;
}

void CalendarDialog::keyPressEvent(QKeyEvent* event) {
    if (!DayKey(event))
        QDialog::keyPressEvent(event);
}

bool CalendarDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched) != nullptr &&
        DayKey(static_cast<QKeyEvent*>(event)))
        return true;
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        if (watched != days_[static_cast<std::size_t>(i)])
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            month_->Click(i);
            Paint();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Its first click has chosen the day, when the cell holds one.
            month_->Click(i);
            Ok();
            return true;
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace marevo
