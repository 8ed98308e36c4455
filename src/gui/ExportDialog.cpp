// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ExportDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Text.h"
#include "gui/AccessibleControls.h"
#include "gui/LocaleDates.h"
#include "gui/Look.h"
#include "gui/Prompts.h"

namespace marevo {
namespace {

// A name shown in a button's text: an '&' of its own is no shortcut.
QString Plain(const QString& text) {
    // Doubling each '&' keeps, for example, "R&D" shown as written instead of turning D into a
    // shortcut letter.
    QString plain = text.trimmed();
    plain.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return plain;
}

// Counts read as marevo-cli prints them: "8000 telexes".
QString Telexes(long long n) {
    // Only exactly 1 is singular; 0 gives "0 telexes".
    return n == 1 ? QStringLiteral("1 telex") : QStringLiteral("%1 telexes").arg(n);
}

// One export format's radio label (with its shortcut letter), the button's objectName, the file
// suffix and the file-dialog filter.
struct FormatChoice {
    ExportFormat format;
    const char* text;
    const char* name;
    const char* suffix;
    const char* filter;
};

// The buttons of the Format group are made in this order, from top to bottom.
const std::array<FormatChoice, 4> kFormats = {{
    {ExportFormat::Pdf, "&PDF, each telex on its own page after a list of contents", "exportPdf",
     "pdf", "PDF files (*.pdf)"},
    {ExportFormat::Text, "Plain te&xt", "exportText", "txt", "Text files (*.txt)"},
    {ExportFormat::Mbox, "M&box, one mail per telex for a mail program", "exportMbox", "mbox",
     "Mailboxes (*.mbox)"},
    {ExportFormat::Csv, "&CSV list of folder, record, time, size and first line", "exportCsv",
     "csv", "CSV files (*.csv)"},
}};

// A format missing from the table gets PDF's entry, so the suffix and the filter are never null.
const FormatChoice& ChoiceOf(ExportFormat format) {
    for (const FormatChoice& choice : kFormats) {
        if (choice.format == format)
            return choice;
    }
    return kFormats[0];
}

}  // namespace

ExportDialog::ExportDialog(const ExportOffer& offer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(QStringLiteral("Export telexes"));
    if (parent != nullptr)
        setWindowIcon(parent->windowIcon());
    setFont(look::Tahoma(8.25));

    auto* whatBox = new QGroupBox(QStringLiteral("Telexes"), this);
    what_ = new QButtonGroup(this);
    auto* whatLayout = new QVBoxLayout(whatBox);
    // With no shown telex, this choice is listed but disabled, and Choose can never check it.
    QRadioButton* telex = AddChoice(
        what_, static_cast<int>(ExportWhat::Telex),
        offer.telex.isEmpty() ? QStringLiteral("The shown &telex")
                              : QStringLiteral("The shown &telex, %1").arg(Plain(offer.telex)),
        "exportTelex");
    telex->setEnabled(!offer.telex.isEmpty());
    whatLayout->addWidget(telex, 0, Qt::AlignLeft);

    QRadioButton* month = AddChoice(what_, static_cast<int>(ExportWhat::Month),
                                    QStringLiteral("The &month"), "exportMonth");
    months_ = new NamedComboBox(whatBox);
    months_->setObjectName(QStringLiteral("exportMonths"));
    months_->setAccessibleName(QStringLiteral("Month to export"));
    months_->addItems(offer.months);
    // A negative offer.month starts on the first month of the list.
    months_->setCurrentIndex(offer.month >= 0 ? offer.month : 0);
    month->setEnabled(!offer.months.isEmpty());
    months_->setEnabled(!offer.months.isEmpty());
    // Picking a month is choosing to export it.
    connect(months_, &QComboBox::activated, this, [this] { Choose(ExportWhat::Month); });
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(month);
    monthRow->addWidget(months_);
    monthRow->addStretch();
    whatLayout->addLayout(monthRow);

    QRadioButton* folder = AddChoice(what_, static_cast<int>(ExportWhat::Folder),
                                     QStringLiteral("The whole &folder %1, %2")
                                         .arg(Plain(offer.folder), Telexes(offer.folderTelexes)),
                                     "exportFolder");
    // An empty folder can't be chosen.
    folder->setEnabled(offer.folderTelexes > 0);
    whatLayout->addWidget(folder, 0, Qt::AlignLeft);

    QString results = QStringLiteral("The &search results");
    // A count of 0 adds ", none" and disables the choice. A negative count adds no count, yet the
    // choice stays enabled because it is not 0. A positive count adds it, e.g. 3 gives "The
    // &search results, 3 telexes".
    if (offer.searchResults == 0)
        results += QStringLiteral(", none");
    else if (offer.searchResults > 0)
        results += QStringLiteral(", ") + Telexes(offer.searchResults);
    QRadioButton* search = AddChoice(what_, static_cast<int>(ExportWhat::SearchResults), results,
                                     "exportSearchResults");
    search->setEnabled(offer.searchResults != 0);
    whatLayout->addWidget(search, 0, Qt::AlignLeft);

    // The days of the folder or the search results, typed as the extended
    // search takes them; a box left empty sets no limit at its end.
    dateFormat_ = LocaleDateFormat();
    range_ = new QCheckBox(QStringLiteral("Only the &days from"), whatBox);
    range_->setObjectName(QStringLiteral("exportRange"));
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(range_);
    for (std::size_t i = 0; i < dates_.size(); ++i) {
        auto* date = new QLineEdit(whatBox);
        date->setObjectName(i == 0 ? QStringLiteral("exportFrom") : QStringLiteral("exportTo"));
        date->setAccessibleName(i == 0 ? QStringLiteral("From date") : QStringLiteral("To date"));
        // The box is as wide as the sample "00 Mmm 0000" in its own font, plus 16 pixels.
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00 Mmm 0000")) +
                            16);
        if (i == 1)
            rangeRow->addWidget(new QLabel(QStringLiteral("to"), whatBox));
        rangeRow->addWidget(date);
        dates_[i] = date;
    }
    rangeRow->addStretch();
    whatLayout->addLayout(rangeRow);
    // Both the checkbox and the radio group drive WhatChanged, so the date boxes follow either
    // change.
    connect(range_, &QCheckBox::toggled, this, &ExportDialog::WhatChanged);
    connect(what_, &QButtonGroup::idToggled, this, &ExportDialog::WhatChanged);

    auto* formatBox = new QGroupBox(QStringLiteral("Format"), this);
    format_ = new QButtonGroup(this);
    auto* formatLayout = new QVBoxLayout(formatBox);
    for (const FormatChoice& choice : kFormats) {
        formatLayout->addWidget(AddChoice(format_, static_cast<int>(choice.format),
                                          QString::fromUtf8(choice.text), choice.name),
                                0, Qt::AlignLeft);
    }
    // PDF is the format chosen when the dialog opens.
    format_->button(static_cast<int>(ExportFormat::Pdf))->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    export_ = buttons->addButton(QStringLiteral("&Export…"), QDialogButtonBox::AcceptRole);
    export_->setObjectName(QStringLiteral("exportOk"));
    export_->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("exportCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(whatBox);
    layout->addWidget(formatBox);
    layout->addWidget(buttons);
    // Fixed at the layout's preferred size, measured once every widget is in place.
    setFixedSize(sizeHint());

    // The choice offered first, else the first one that exports anything.
    Choose(offer.what);
    // Choose checks only enabled buttons. If the offered choice is disabled, ids 0 to 3 are tried
    // in turn until one takes. When none is enabled, nothing is checked and Export stays disabled.
    for (int id = 0; what_->checkedButton() == nullptr && id < 4; ++id)
        Choose(static_cast<ExportWhat>(id));
    export_->setEnabled(what_->checkedButton() != nullptr);
    if (what_->checkedButton() != nullptr)
        what_->checkedButton()->setFocus();
    // Sets the range controls for the initial choice; the toggles above may not all have fired for
    // it.
    WhatChanged();
}

// The range applies only to the folder or to the search results. Its date boxes also need the
// checkbox ticked.
void ExportDialog::WhatChanged() {
    const bool days = What() == ExportWhat::Folder || What() == ExportWhat::SearchResults;
    range_->setEnabled(days);
    for (QLineEdit* date : dates_) date->setEnabled(days && range_->isChecked());
}

// The box's stored day is cleared before the check, so a result that is neither Invalid nor Valid
// leaves that end without a limit.
bool ExportDialog::CheckBox(int box) {
    QLineEdit* date = dates_[static_cast<std::size_t>(box)];
    std::string typed = Utf8ToCp1252(date->text().toStdString());
    const DateCheck check = CheckDate(typed, dateFormat_, DayOf(Now()));
    days_[static_cast<std::size_t>(box)].reset();
    // On a wrong date the check's own message is shown, and the box gets the focus with its text
    // selected, ready to be retyped.
    if (check.kind == DateCheck::Kind::Invalid) {
        Prompts::Message(this, QString::fromStdString(Cp1252ToUtf8(check.message)),
                         QMessageBox::NoIcon);
        date->setFocus(Qt::OtherFocusReason);
        date->selectAll();
        return false;
    }
    if (check.kind == DateCheck::Kind::Valid) {
        days_[static_cast<std::size_t>(box)] = check.day;
        // The box is set to typed as it stands once the check is done.
        date->setText(QString::fromStdString(Cp1252ToUtf8(typed)));
    }
    return true;
}

// Clearing days_ first means a disabled or unticked range exports with no limits. Because of
// short-circuiting, To is not checked once From fails. Equal days pass. A From after To keeps the
// dialog open with the focus on From.
void ExportDialog::accept() {
    days_ = {};
    if (range_->isEnabled() && range_->isChecked()) {
        if (!CheckBox(0) || !CheckBox(1))
            return;
        if (days_[0] && days_[1] && *days_[0] > *days_[1]) {
            Prompts::Message(this,
                             QStringLiteral("The first day comes after the last: that range "
                                            "holds no day."),
                             QMessageBox::Warning);
            dates_[0]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QDialog::accept();
}

// The radio is parented to the dialog, and its id in the group is the value What and Format
// return.
QRadioButton* ExportDialog::AddChoice(QButtonGroup* group, int id, const QString& text,
                                      const char* name) {
    auto* button = new QRadioButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    group->addButton(button, id);
    return button;
}

// An id with no button gives null, and nothing changes.
void ExportDialog::Choose(ExportWhat what) {
    QAbstractButton* button = what_->button(static_cast<int>(what));
    if (button != nullptr && button->isEnabled())
        button->setChecked(true);
}

// With nothing checked, checkedId is -1, which is cast as it stands.
ExportWhat ExportDialog::What() const {
    return static_cast<ExportWhat>(what_->checkedId());
}

// The index into offer.months of the month in the combo box.
int ExportDialog::Month() const {
    return months_->currentIndex();
}

ExportFormat ExportDialog::Format() const {
    return static_cast<ExportFormat>(format_->checkedId());
}

// Leading apostrophes are stripped and the name trimmed again each time. Characters a file name
// can't hold, and control characters, become '-'. A name that is empty or starts with '.' gets
// "Telexes" in front. For example, "'Inbox: May" gives "Inbox- May.pdf", and "" gives
// "Telexes.pdf".
QString ProposedExportName(const QString& folder, const QString& what, ExportFormat format) {
    QString name = what.trimmed();
    // The default folder's name begins with one, to sort first in the list.
    while (name.startsWith(QLatin1Char('\''))) name = name.mid(1).trimmed();
    for (QChar& c : name) {
        if (QStringLiteral(":/\\*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('-');
    }
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("Telexes"));
    return QDir(folder).filePath(name + QLatin1Char('.') + ExportSuffix(format));
}

// Taken through ChoiceOf, so an unknown format gives "pdf".
QString ExportSuffix(ExportFormat format) {
    return QString::fromLatin1(ChoiceOf(format).suffix);
}

QString ExportFilter(ExportFormat format) {
    return QString::fromLatin1(ChoiceOf(format).filter);
}

}  // namespace marevo
