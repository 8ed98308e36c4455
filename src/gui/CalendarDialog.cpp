// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar dialog: its controls at their places and its events.
#include "gui/CalendarDialog.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <utility>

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

constexpr int kColumns = 7;
constexpr int kRows = (CalendarMonth::kCells + kColumns - 1) / kColumns;

// A cell painted as the day labels were: its paper, and its number at the
// right in its ink. Nothing else: the yellow paper is the mark of the
// chosen day, with the focus or without it.
class DayPainter : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.row() * kColumns + index.column() >= CalendarMonth::kCells)
            return;  // beyond the month's 37 cells: the dialog's own white
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        QPalette palette = option.palette;
        palette.setColor(QPalette::WindowText,
                         index.data(Qt::ForegroundRole).value<QBrush>().color());
        painter->setFont(option.font);
        option.widget->style()->drawItemText(
            painter, option.rect, Qt::AlignRight | Qt::AlignVCenter, palette, true,
            index.data(Qt::DisplayRole).toString(), QPalette::WindowText);
    }
};

// The table of days: the dialog chooses what is current, never the table's
// own keys and clicks, which it hands on.
class DayGrid : public QTableWidget {
  public:
    DayGrid(QWidget* parent, std::function<bool(const QKeyEvent*)> key,
            std::function<void(int)> press, std::function<void(int)> doublePress)
        : QTableWidget(kRows, kColumns, parent),
          key_(std::move(key)),
          press_(std::move(press)),
          doublePress_(std::move(doublePress)) {
        setObjectName(QStringLiteral("LblDay"));
        setItemDelegate(new DayPainter(this));
        setFrameShape(QFrame::NoFrame);
        setShowGrid(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Tab leaves the table for the buttons.
        setTabKeyNavigation(false);
        setAutoScroll(false);
        for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
            header->hide();
            header->setMinimumSectionSize(0);
            header->setSectionResizeMode(QHeaderView::Fixed);
        }
        horizontalHeader()->setDefaultSectionSize(look::Px(360));
        verticalHeader()->setDefaultSectionSize(look::Px(300));
        // The cells beyond the month's 37 show the dialog's white.
        look::SetBackground(viewport(), kWhite);
        for (int i = 0; i < kRows * kColumns; ++i) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            setItem(i / kColumns, i % kColumns, item);
        }
        // The heads are hidden (the labels above show the days' short
        // names), yet assistive technologies read them with a column.
        for (int c = 0; c < kColumns; ++c)
            setHorizontalHeaderItem(c, new QTableWidgetItem(QLocale().dayName(c + 1)));
        for (int r = 0; r < kRows; ++r) setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    }

    QTableWidgetItem* Cell(int i) const { return item(i / kColumns, i % kColumns); }

    // Tells assistive technologies that the current cell has the focus.
    void AnnounceCurrent() {
        const QModelIndex current = currentIndex();
        if (!QAccessible::isActive() || !hasFocus() || !current.isValid())
            return;
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
        QAccessibleTableInterface* cells = table != nullptr ? table->tableInterface() : nullptr;
        QAccessibleInterface* cell =
            cells != nullptr ? cells->cellAt(current.row(), current.column()) : nullptr;
        if (cell == nullptr)
            return;
        QAccessibleEvent focused(table, QAccessible::Focus);
        focused.setChild(table->indexOfChild(cell));
        QAccessible::updateAccessibility(&focused);
    }

  protected:
    void focusInEvent(QFocusEvent* event) override {
        QTableWidget::focusInEvent(event);
        // Qt tells that the table has the focus, not which of its cells:
        // the chosen day is told once that is done.
        QTimer::singleShot(0, this, [this] { AnnounceCurrent(); });
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Enter, Escape and the rest are the dialog's.
        if (!key_(event))
            event->ignore();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            press_(CellAt(event->position().toPoint()));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            doublePress_(CellAt(event->position().toPoint()));
    }
    void mouseMoveEvent(QMouseEvent* /*event*/) override {}
    void mouseReleaseEvent(QMouseEvent* /*event*/) override {}

  private:
    int CellAt(QPoint point) const {
        const QModelIndex index = indexAt(point);
        return index.isValid() ? index.row() * kColumns + index.column() : -1;
    }

    std::function<bool(const QKeyEvent*)> key_;
    std::function<void(int)> press_;
    std::function<void(int)> doublePress_;
};

// The keys that choose a day: the arrows, and the page keys for a month.
bool IsDayKey(const QKeyEvent* key) {
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

QDate DateOf(std::int32_t day) {
    return QDate(1899, 12, 30).addDays(day);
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

    for (int c = 0; c < 7; ++c) {
        QLabel* name = Label(this, "", Twips(120 + 360 * c, 360, 360, 300), Qt::AlignRight);
        name->setObjectName(QStringLiteral("LblName%1").arg(c));
        name->setText(QString::fromLatin1(kDayNames[c]));
        look::SetBackground(name, kLightYellow);
        look::SetInk(name, c == 6 ? kRed : kBlack);
    }
    auto* days = new DayGrid(
        this, [this](const QKeyEvent* key) { return DayKey(key); },
        [this](int cell) { DayPressed(cell); },
        [this](int cell) {
            // Its first click has chosen the day, when the cell holds one.
            DayPressed(cell);
            Ok();
        });
    days->setGeometry(Twips(120, 660, 360 * kColumns, 300 * kRows));
    days->setFont(SansSerif(9.75, true));
    days_ = days;
    // The chosen date stands in the last row, right of its two days.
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
    // The chosen day has the keys from the start, so that a screen reader
    // reads it.
    days_->setFocus(Qt::OtherFocusReason);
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
    auto* days = static_cast<DayGrid*>(days_);
    const QTableWidgetItem* current = days->currentItem();
    const QString chosenBefore =
        current != nullptr ? current->data(Qt::AccessibleTextRole).toString() : QString();
    const QDate first(month.Year(), month.Month(), 1);
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        QTableWidgetItem* cell = days->Cell(i);
        const QString caption = QString::fromStdString(month.Caption(i));
        cell->setText(caption);
        const CalendarMonth::Ink ink = month.TextInk(i);
        cell->setForeground(ink == CalendarMonth::Ink::Red    ? kRed
                            : ink == CalendarMonth::Ink::Blue ? kBlue
                                                              : kBlack);
        cell->setBackground(i == month.SelectedCell() ? kYellow : kWhite);
        // A day is read by its full date, as the locale writes it; an empty
        // cell is no day and can't be chosen.
        const QDate date = first.addDays(i + 1 - month.FirstCell());
        cell->setData(Qt::AccessibleTextRole, caption.isEmpty()
                                                  ? QString()
                                                  : QLocale().toString(date, QLocale::LongFormat));
        cell->setData(Qt::AccessibleDescriptionRole, !caption.isEmpty() && date == DateOf(today_)
                                                         ? QStringLiteral("Today")
                                                         : QString());
        cell->setFlags(caption.isEmpty() ? Qt::ItemIsEnabled
                                         : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    days->setAccessibleName(QLocale().toString(first, QStringLiteral("MMMM yyyy")));
    FocusChosenCell(chosenBefore);
    monthLabel_->setText(Text(month.MonthLabel()));
    dateLabel_->setText(Text(month.DateLabel()));
    dayOfYear_->setText(QString::fromStdString(month.DayOfYearLabel()));
    week_->setText(QString::fromStdString(month.WeekLabel()));
    buttons_[7]->setToolTip(Text(month.PreviousMonthTip()));
    buttons_[4]->setToolTip(Text(month.NextMonthTip()));
    buttons_[6]->setToolTip(QString::fromStdString(month.PreviousYearTip()));
    buttons_[5]->setToolTip(QString::fromStdString(month.NextYearTip()));
    // Each says where it goes; the arrows alone read as "less than".
    const std::pair<int, const char*> moves[] = {
        {7, "Previous month, "}, {4, "Next month, "}, {6, "Previous year, "}, {5, "Next year, "}};
    for (const auto& [index, words] : moves) {
        QPushButton* button = buttons_[static_cast<std::size_t>(index)];
        const QString name = QString::fromLatin1(words) + button->toolTip();
        if (button->accessibleName() != name)  // a name set is announced
            button->setAccessibleName(name);
    }
}

void CalendarDialog::FocusChosenCell(const QString& chosenBefore) {
    auto* days = static_cast<DayGrid*>(days_);
    const int selected = month_->SelectedCell();
    const QModelIndex chosen = days->model()->index(selected / kColumns, selected % kColumns);
    if (days->currentIndex() != chosen) {
        // The table tells assistive technologies of its new current cell.
        days->selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
        return;
    }
    days->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    if (chosen.data(Qt::AccessibleTextRole).toString() != chosenBefore) {
        // Another month put another day into the same cell: it has the
        // focus anew, so that its new date is read.
        days->AnnounceCurrent();
    }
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
    if (!month_ || !IsDayKey(key))
        return false;
    // A day or a week, as the grid shows them; a month with the page keys.
    switch (key->key()) {
        case Qt::Key_PageUp:
            Move(month_->PreviousMonth());
            break;
        case Qt::Key_PageDown:
            Move(month_->NextMonth());
            break;
        default: {
            const int step = key->key() == Qt::Key_Left    ? -1
                             : key->key() == Qt::Key_Right ? 1
                             : key->key() == Qt::Key_Up    ? -7
                                                           : 7;
            Move(month_->Take(month_->Date() + step));
        }
    }
    return true;
}

void CalendarDialog::keyPressEvent(QKeyEvent* event) {
    if (!DayKey(event))
        QDialog::keyPressEvent(event);
}

void CalendarDialog::DayPressed(int cell) {
    if (cell < 0 || cell >= CalendarMonth::kCells)
        return;
    month_->Click(cell);
    Paint();
}

bool CalendarDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched) != nullptr) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (month_ && IsDayKey(key)) {
            // The day moves, and the keys go with it to the days, where a
            // screen reader follows them.
            days_->setFocus(Qt::OtherFocusReason);
            return DayKey(key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace marevo
