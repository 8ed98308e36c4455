// SPDX-License-Identifier: GPL-3.0-or-later
// The archive logic's view of the main window: texts converted at the
// widget's edge, questions and messages through the prompts, the folder list
// kept sorted by caption.
#include "gui/QtView.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringConverter>
#include <QTimer>
#include <algorithm>

#include "append/AddedReport.h"
#include "core/Text.h"
#include "gui/FolderView.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "store/Archive.h"

namespace marevo {
namespace {

// A forced repaint at most this often during a long run.
constexpr qint64 kRepaintMilliseconds = 30;
// Display texts shown at once in each such interval.
constexpr int kTextsPerInterval = 3;
// Where a folder entry keeps its caption's own bytes, for the sorting.
constexpr int kCaptionRole = Qt::UserRole + 1;

const char* const kBrowseTitle = "Select folder which contains files";

bool ValidUtf8(std::string_view bytes) {
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result becomes a QString.
    [[maybe_unused]] const QString text =
        decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// Whether a sorts after b, comparing the lower-cased bytes unsigned.
bool SortsAfter(std::string_view a, std::string_view b) {
    const std::string left = LowerCase(a);
    const std::string right = LowerCase(b);
    return std::lexicographical_compare(
        right.begin(), right.end(), left.begin(), left.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Information:
        default:
            return QMessageBox::Information;
    }
}

}  // namespace

QString DisplayText(std::string_view bytes) {
    QString text = ValidUtf8(bytes)
                       ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                       : QString::fromStdString(Cp1252ToUtf8(bytes));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QtView::QtView(MainWindow& window) : window_(window) {}

bool QtView::RepaintDue(QElapsedTimer& last) {
    if (last.isValid() && last.elapsed() < kRepaintMilliseconds)
        return false;
    last.start();
    return true;
}

void QtView::ShowStatus(const std::string& text) {
    EndBurst();
    window_.ShowStatusText(DisplayText(text));
}

void QtView::ShowWarning(const std::string& text) {
    ShowStatus(text);
    // The command that earned it may still write its own note there (the
    // extended search shows its query as it shows the results): the warning
    // is shown again once the command is over, so that it is read.
    QTimer::singleShot(0, &window_,
                       [this, shown = DisplayText(text)] { window_.ShowStatusText(shown); });
}

void QtView::WatchDisplay() {
    QObject::connect(window_.TelexDisplay(), &QPlainTextEdit::textChanged, &window_, [this] {
        // A text put there by someone else is newer than the one held back.
        if (!settingText_)
            pendingText_.reset();
    });
}

void QtView::SetDisplay(const QString& text, bool repaint) {
    QPlainTextEdit* display = window_.TelexDisplay();
    settingText_ = true;
    display->setPlainText(text);
    settingText_ = false;
    if (repaint && RepaintDue(textPainted_))
        display->viewport()->repaint();
}

void QtView::ShowTelexText(const std::string& text) {
    // Laying out the text costs more than storing a telex; an import of
    // thousands of files shows a few progress texts per interval, not all.
    if (!burstStart_.isValid() || burstStart_.elapsed() >= kRepaintMilliseconds) {
        burstStart_.start();
        burstTexts_ = 0;
    }
    if (++burstTexts_ <= kTextsPerInterval) {
        pendingText_.reset();
        SetDisplay(DisplayText(text), true);
        return;
    }
    pendingText_ = DisplayText(text);
    if (!flushQueued_) {
        flushQueued_ = true;
        QTimer::singleShot(0, &window_, [this] {
            flushQueued_ = false;
            FlushTelexText();
        });
    }
}

void QtView::FlushTelexText() {
    if (!pendingText_)
        return;
    const QString text = std::move(*pendingText_);
    pendingText_.reset();
    SetDisplay(text, true);
}

void QtView::EndBurst() {
    FlushTelexText();
    burstStart_.invalidate();
    burstTexts_ = 0;
}

void QtView::ShowTotalTelexes(long long total) {
    QLabel* label = window_.Label1(3);
    label->setText(QString::number(total));
    if (RepaintDue(totalPainted_))
        label->repaint();
}

bool QtView::AskYesNo(const std::string& text) {
    EndBurst();
    return Prompts::Question(&window_, DisplayText(text));
}

void QtView::ShowMessage(const std::string& text, MessageIcon icon) {
    EndBurst();
    Prompts::Message(&window_, DisplayText(text), BoxIcon(icon));
}

std::string QtView::BrowseFolder() {
    EndBurst();
    const QString chosen = Prompts::PickFolder(&window_, QString::fromLatin1(kBrowseTitle));
    return QFile::encodeName(chosen).toStdString();
}

void QtView::ClearFolderList() {
    EndBurst();
    QComboBox* list = window_.FolderList();
    // Clearing a list runs nothing.
    const QSignalBlocker blocker(list);
    list->clear();
}

void QtView::AddFolderEntry(const std::string& caption, int folder) {
    EndBurst();
    QComboBox* list = window_.FolderList();
    // After the last entry that sorts no later, as a sorted list adds it.
    int row = list->count();
    for (int i = 0; i < list->count(); ++i) {
        const QByteArray other = list->itemData(i, kCaptionRole).toByteArray();
        if (SortsAfter(std::string_view(other.constData(), static_cast<std::size_t>(other.size())),
                       caption)) {
            row = i;
            break;
        }
    }
    const QSignalBlocker blocker(list);
    const int selected = list->currentIndex();
    list->insertItem(row, DisplayText(caption), folder);
    list->setItemData(row, QByteArray(caption.data(), static_cast<qsizetype>(caption.size())),
                      kCaptionRole);
    // Adding an entry selects nothing (the combo box picks the first entry
    // of an empty list on its own).
    if (selected < 0)
        list->setCurrentIndex(-1);
}

void QtView::ShowFolder(int folder) {
    EndBurst();
    QComboBox* list = window_.FolderList();
    {
        // The list's own signal is the user's choice; this is the program's.
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(list->findData(folder));
    }
    if (list->currentIndex() >= 0)
        window_.folderView().LoadSelectedFolder();
}

void QtView::ShowImported(const Archive& archive, const ImportReport& report) {
    if (report.failure)
        ShowMessage(ImportFailureText(archive, report), MessageIcon::Critical);
    ShowFolder(archive.shownFolder());
    // The files skipped are named over the report.
    if (!report.failure)
        ShowTelexText(ReportText(archive, report.counts));
    if (!report.skipped.empty())
        ShowMessage(SkippedFilesText(report), MessageIcon::Warning);
}

void QtView::ShowFiltered(const Archive& archive, const std::vector<int>& counts) {
    ShowFolder(archive.shownFolder());
    ShowTelexText(ReportText(archive, counts));
}

}  // namespace marevo
