// SPDX-License-Identifier: GPL-3.0-or-later
// The extended search's dialog: its controls at their places, the folder
// list kept to the folder table, the date boxes, and the Search button's run
// of the search with the dialog's messages.
#include "gui/SearchDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "core/Dates.h"
#include "core/Failure.h"
#include "core/Text.h"
#include "gui/AccessibleControls.h"
#include "gui/CalendarDialog.h"
#include "gui/DialogLook.h"
#include "gui/LocaleDates.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "search/ExtendedSearch.h"

namespace marevo {
namespace {

using look::Twips;

const char* const kSyntaxColumn = "xxx AND yyy\nxxx OR yyy\nxxx NOT yyy\nxxx\n----";
const char* const kHelpColumn =
    "[contains both words]\n[contains any of words]\n[contains first but not the "
    "second]\n[search single word across files]\nLeave emty to serch for date range";

QString Text(std::string_view cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

std::string Typed(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

// The query box's text as the search reads it: a line break pasted into
// it separates words as a blank does.
std::string TypedQuery(const QString& text) {
    return QueryText(Typed(text));
}

// The picture of the calendar buttons: a leaf with a red band and its days.
QIcon CalendarIcon() {
    QPixmap picture(14, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 14, 12, Qt::white);
    painter.fillRect(0, 0, 14, 3, QColor(200, 0, 0));
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 13, 11);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            painter.fillRect(2 + 3 * column, 4 + 2 * row + row, 2, 2, Qt::darkGray);
    }
    return QIcon(picture);
}

QLabel* Caption(QWidget* parent, int index, const char* text, const QRect& place,
                bool lines = false) {
    auto* label = lines ? new LineList(QString::fromLatin1(text), parent)
                        : new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QStringLiteral("Label1_%1").arg(index));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A label whose text is wider than its place (another face than the one the
// place was made for) grows up to right, and beyond that takes a smaller size.
void FitWidth(QLabel* label, int right) {
    const int room = right - label->x() - 2;
    QFont font = label->font();
    while (label->sizeHint().width() > room && font.pointSizeF() > 6) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        label->setFont(font);
    }
    if (label->sizeHint().width() > label->width())
        label->resize(std::min(label->sizeHint().width(), room), label->height());
}

// Shows the hourglass until the object goes.
class Hourglass {
  public:
    Hourglass() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Once, so that the pointer is drawn; no click gets in meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

SearchDialog::SearchDialog(Archive& archive, Settings& settings, View& view,
                           std::function<void()> browse, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      archive_(archive),
      settings_(settings),
      view_(view),
      browse_(std::move(browse)) {
    setObjectName(QStringLiteral("tlxSearch"));
    setWindowTitle(QStringLiteral("Search"));
    if (parent != nullptr)
        setWindowIcon(parent->window()->windowIcon());
    setFixedSize(look::Px(7170), look::Px(4110));
    setFont(look::DialogFont(QStringLiteral("Tahoma"), 8.25));
    Build();
    LoadDates();
    // The program's end unloads the dialog as its close box does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SearchDialog::Unload);
}

void SearchDialog::Build() {
    QLabel* foldersCaption = Caption(this, 0, "Search In", Twips(120, 240, 1815, 255));
    folders_ = new QListWidget(this);
    foldersCaption->setBuddy(folders_);
    // A list takes no name from its label.
    folders_->setAccessibleName(foldersCaption->text());
    folders_->setObjectName(QStringLiteral("lstFolders"));
    folders_->setGeometry(Twips(120, 480, 2055, 3210));
    all_ = new QCheckBox(QStringLiteral("Select &All"), this);
    all_->setObjectName(QStringLiteral("chkAll"));
    all_->setGeometry(Twips(120, 3720, 2055, 255));
    connect(all_, &QCheckBox::clicked, this, &SearchDialog::TickAll);

    Caption(this, 1, "Search For", Twips(3480, 240, 1815, 255));
    QLabel* queryCaption = Caption(this, 2, "Full Text", Twips(2640, 480, 735, 405));
    query_ = new QPlainTextEdit(this);
    queryCaption->setBuddy(query_);
    query_->setObjectName(QStringLiteral("txtSearch"));
    query_->setGeometry(Twips(3480, 480, 3495, 975));
    query_->setToolTip(QStringLiteral("Enter Search Text"));
    query_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    query_->setTabChangesFocus(true);
    // Enter here is the default button's, as everywhere in the dialog: it
    // runs the search instead of starting a new line.
    query_->installEventFilter(this);

    BuildDates();

    QLabel* contentCaption = Caption(this, 5, "Content", Twips(2610, 2235, 750, 285));
    // Two columns of five lines, read as two lists: the forms of a query,
    // and what each finds.
    QLabel* forms = Caption(this, 3, kSyntaxColumn, Twips(3440, 2280, 975, 1215), true);
    QLabel* meanings = Caption(this, 4, kHelpColumn, Twips(4455, 2280, 2580, 1215), true);
    FitWidth(forms, look::Px(4455));
    FitWidth(meanings, width());
    contentCaption->setBuddy(forms);
    forms->setAccessibleName(QStringLiteral("Forms of the search text"));
    meanings->setAccessibleName(QStringLiteral("What each form finds"));

    struct ButtonPlace {
        int index;
        const char* caption;
        int left;
    };
    for (const ButtonPlace& place :
         {ButtonPlace{0, "&Search", 3240}, ButtonPlace{2, "&Browse", 4680},
          ButtonPlace{1, "&Cancel", 5880}}) {
        auto* button = new QPushButton(QString::fromLatin1(place.caption), this);
        button->setObjectName(QStringLiteral("cmdM%1").arg(place.index));
        button->setGeometry(Twips(place.left, 3690, 1215, 360));
        button->setAutoDefault(false);
        if (place.index == 0) {
            button->setDefault(true);
            search_ = button;
            connect(button, &QPushButton::clicked, this, &SearchDialog::SearchClicked);
        } else if (place.index == 1) {
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        } else {
            connect(button, &QPushButton::clicked, this, &SearchDialog::Browse);
        }
    }
}

void SearchDialog::BuildDates() {
    range_ = new QCheckBox(QStringLiteral("&From"), this);
    range_->setObjectName(QStringLiteral("Check1"));
    range_->setGeometry(Twips(2520, 1755, 855, 375));
    connect(range_, &QCheckBox::toggled, this, &SearchDialog::RangeSwitched);
    const QIcon icon = CalendarIcon();
    for (int i = 0; i < 2; ++i) {
        auto* date = new QLineEdit(this);
        date->setObjectName(QStringLiteral("txtDate%1").arg(i));
        date->setGeometry(Twips(i == 0 ? 3480 : 5400, 1800, 1215, 285));
        date->installEventFilter(this);
        // The box right of "&From" and the one after it.
        date->setAccessibleName(i == 0 ? QStringLiteral("From date") : QStringLiteral("To date"));
        dates_[static_cast<std::size_t>(i)] = date;
        auto* calendar = new QPushButton(icon, QString(), this);
        calendar->setObjectName(QStringLiteral("CmdCal%1").arg(i));
        calendar->setGeometry(Twips(i == 0 ? 4680 : 6600, 1800, 375, 285));
        calendar->setToolTip(QStringLiteral("Calendar"));
        calendar->setAccessibleName(i == 0 ? QStringLiteral("Calendar for the from date")
                                           : QStringLiteral("Calendar for the to date"));
        calendar->setAutoDefault(false);
        connect(calendar, &QPushButton::clicked, this, [this, i] { OpenCalendar(i); });
        calendars_[static_cast<std::size_t>(i)] = calendar;
    }
    RangeSwitched(false);
}

void SearchDialog::LoadDates() {
    format_ = LocaleDateFormat();
    const std::int32_t today = DayOf(Now());
    // A value that can't be read leaves today's date.
    fromDay_ = toDay_ = today;
    try {
        fromDay_ = RememberedDay(settings_.ini(), "SearchFrom", today);
    } catch (const std::exception&) {
    }
    try {
        toDay_ = RememberedDay(settings_.ini(), "SearchTo", today);
    } catch (const std::exception&) {
    }
    dates_[0]->setText(Text(FormatShortDate(fromDay_, format_)));
    dates_[1]->setText(Text(FormatShortDate(toDay_, format_)));
}

bool SearchDialog::ListMatchesTable() const {
    const std::vector<int> order = FoldersInListOrder(archive_);
    if (folders_->count() != static_cast<int>(order.size()))
        return false;
    for (int row = 0; row < folders_->count(); ++row) {
        const QListWidgetItem* item = folders_->item(row);
        const int folder = order[static_cast<std::size_t>(row)];
        if (item->data(Qt::UserRole).toInt() != folder ||
            item->text() != Text(archive_.folder(folder).name)) {
            return false;
        }
    }
    return true;
}

void SearchDialog::FillFolderList() {
    folders_->clear();
    // The search results are never offered.
    for (const int folder : FoldersInListOrder(archive_)) {
        auto* item = new QListWidgetItem(Text(archive_.folder(folder).name), folders_);
        item->setData(Qt::UserRole, folder);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (folders_->count() > 0)
        folders_->setCurrentRow(0);
}

void SearchDialog::StartForm() {
    if (!ListMatchesTable()) {
        FillFolderList();
        query_->clear();
    }
    exec();
}

void SearchDialog::TickAll(bool ticked) {
    for (int row = 0; row < folders_->count(); ++row)
        folders_->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void SearchDialog::RangeSwitched(bool on) {
    for (std::size_t i = 0; i < 2; ++i) {
        dates_[i]->setEnabled(on);
        calendars_[i]->setEnabled(on);
    }
}

void SearchDialog::OpenCalendar(int box) {
    if (calendar_ == nullptr)
        calendar_ = new CalendarDialog(this);
    calendar_->Initiate(dates_[static_cast<std::size_t>(box)]);
    // Its close box unloads it; the next click loads it afresh.
    if (calendar_ != nullptr && calendar_->Unloaded())
        delete calendar_;
    dates_[static_cast<std::size_t>(box)]->setFocus(Qt::OtherFocusReason);
}

void SearchDialog::Browse() {
    browse_();
    // The table was read anew: the list names its folders, never one beyond
    // it, and the query stays.
    if (!ListMatchesTable())
        FillFolderList();
}

DateCheck SearchDialog::CheckBox(int box) {
    std::string typed = Typed(dates_[static_cast<std::size_t>(box)]->text());
    const DateCheck check = CheckDate(typed, format_, DayOf(Now()));
    if (check.kind == DateCheck::Kind::Invalid)
        Prompts::Message(this, Text(check.message), QMessageBox::NoIcon);
    return check;
}

void SearchDialog::DateLeft(int box) {
    QLineEdit* date = dates_[static_cast<std::size_t>(box)];
    if (checkingDate_ || date->text().isEmpty())
        return;
    checkingDate_ = true;
    const DateCheck check = CheckBox(box);
    if (check.kind == DateCheck::Kind::Invalid) {
        date->clear();
        // Once the focus has gone where it was going, the box takes it back.
        QTimer::singleShot(0, date, [date] { date->setFocus(Qt::OtherFocusReason); });
    } else {
        date->setText(Text(FormatShortDate(check.day, format_)));
    }
    checkingDate_ = false;
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == query_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search_->click();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window coming up (a message, the calendar) is no leaving.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        for (int i = 0; i < 2 && left; ++i) {
            if (watched == dates_[static_cast<std::size_t>(i)])
                DateLeft(i);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::ReloadShownFolder() {
    // The shown folder is read again, so that the window's later commands act
    // on what it shows; the search results may have changed under it.
    try {
        view_.ShowFolder(archive_.shownFolder());
    } catch (const std::exception& error) {
        view_.ShowMessage(FailureText("Opening the folder", error), MessageIcon::Critical);
    }
}

bool SearchDialog::RunSearch() {
    SearchRequest request;
    for (int row = 0; row < folders_->count(); ++row) {
        if (folders_->item(row)->checkState() == Qt::Checked)
            request.folders.push_back(folders_->item(row)->data(Qt::UserRole).toInt());
    }
    if (request.folders.empty()) {
        Prompts::Message(this, QStringLiteral("Select folder for search!"), QMessageBox::Warning,
                         QStringLiteral("Extended search"));
        folders_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const Hourglass hourglass;
    request.dateRange = range_->isChecked();
    if (request.dateRange) {
        request.fromDay = CheckBox(0).Number();
        // An empty box is no limit at that end: day 0 as the last day would
        // find nothing and say nothing about why.
        const DateCheck to = CheckBox(1);
        request.toDay = to.kind == DateCheck::Kind::Empty ? std::numeric_limits<std::int32_t>::max()
                                                          : to.Number();
        request.fromText = Typed(dates_[0]->text());
        request.toText = Typed(dates_[1]->text());
    }
    request.typed = TypedQuery(query_->toPlainText());
    if (request.typed.empty() && !request.dateRange) {
        Prompts::Message(this, QStringLiteral("Please enter serach string or select date range!"),
                         QMessageBox::NoIcon);
        return false;
    }
    std::int32_t found = 0;
    try {
        found = marevo::RunSearch(archive_, settings_, view_, request);
    } catch (const QuerySyntaxError&) {
        Prompts::Message(this, QStringLiteral("Search box syntax error!\r\nCorrect and try again."),
                         QMessageBox::Critical);
        return false;
    } catch (const std::exception& error) {
        Prompts::Message(this, DisplayText(FailureText("", error)), QMessageBox::NoIcon);
    }
    if (found == 0) {
        ReloadShownFolder();
        return false;
    }
    view_.ShowStatus("Search for : " + request.typed);
    view_.ShowFolder(0);
    return true;
}

void SearchDialog::SearchClicked() {
    bool shown = false;
    try {
        shown = RunSearch();
    } catch (const std::exception& error) {
        // Showing the results failed; the window tells it as its own.
        view_.ShowMessage(FailureText("Extended search", error), MessageIcon::Critical);
    }
    if (shown) {
        accept();
    } else {
        query_->setFocus(Qt::OtherFocusReason);
    }
}

std::int32_t SearchDialog::DayShown(int box, std::int32_t fallback) {
    const std::optional<std::int32_t> day =
        ParseDate(Typed(dates_[static_cast<std::size_t>(box)]->text()), format_);
    return day.value_or(fallback);
}

void SearchDialog::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    // The range the boxes show is the one remembered; a box left empty keeps
    // what was remembered before.
    try {
        settings_.ini().Write("SetUp", "SearchFrom", std::to_string(DayShown(0, fromDay_)));
        settings_.ini().Write("SetUp", "SearchTo", std::to_string(DayShown(1, toDay_)));
    } catch (const std::exception& error) {
        view_.ShowStatus(FailureText("Remembering the search dates", error, ": "));
    }
}

void SearchDialog::closeEvent(QCloseEvent* event) {
    Unload();
    QDialog::closeEvent(event);
}

void SearchDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is bound to no button here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace marevo
