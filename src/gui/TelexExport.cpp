// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/TelexExport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStandardPaths>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "core/Dates.h"
#include "export/ExportFile.h"
#include "export/ExportSource.h"
#include "gui/ExportDialog.h"
#include "gui/ExportRun.h"
#include "gui/FailureGuard.h"
#include "gui/FolderView.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "gui/TelexListModel.h"

namespace marevo {
namespace {

// The telex list's context menu, by mouse and by keys.
class TelexListMenu : public QObject {
  public:
    TelexListMenu(QListView* list, QAction* action) : QObject(list), list_(list), action_(action) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& place) { Show(list_->viewport()->mapToGlobal(place)); });
        list->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool menuKey =
                (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier) ||
                (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
            if (!menuKey)
                return false;
            Show(AtCurrentEntry());
            return true;
        }
        // Some systems follow the Menu key with a context menu event of their
        // own: the key has shown the menu already.
        return event->type() == QEvent::ContextMenu &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    }

  private:
    // Under the chosen entry, where the keys' menu belongs.
    QPoint AtCurrentEntry() const {
        const QRect entry = list_->visualRect(list_->currentIndex());
        const QPoint place = entry.isValid() ? entry.bottomLeft() : QPoint(0, 0);
        return list_->viewport()->mapToGlobal(place);
    }
    void Show(const QPoint& place) {
        auto* menu = new QMenu(list_);
        menu->setObjectName(QStringLiteral("telexListMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(action_);
        menu->popup(place);
    }

    QListView* list_;
    QAction* action_;
};

// Ctrl+E is the window's, whatever control has the focus: a text box of
// the window that would take it for a key of its own (the end of the line,
// on some systems) is refused it, and the shortcut runs.
class WindowShortcut : public QObject {
  public:
    WindowShortcut(QWidget* window, QAction* action)
        : QObject(window), window_(window), action_(action) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (widget == nullptr || widget->window() != window_ ||
            QKeySequence(key->keyCombination()) != action_->shortcut())
            return false;
        event->ignore();
        return true;
    }

  private:
    QWidget* window_;
    QAction* action_;
};

// The shown folder's months in the order of its month list, with the
// records of each in the order of its telex list.
struct MonthRecords {
    std::string key;
    std::vector<std::int32_t> records;
};

std::vector<MonthRecords> MonthsOf(const LoadedFolder& loaded) {
    std::vector<MonthRecords> months;
    for (std::int32_t position = 0; position < loaded.recordCount(); ++position) {
        const std::int32_t r = loaded.index.dateOrder[static_cast<std::size_t>(position)];
        const std::string_view month = loaded.index.records[static_cast<std::size_t>(r)].Month();
        if (months.empty() || months.back().key != month)
            months.push_back({std::string(month), {}});
        months.back().records.push_back(r);
    }
    return months;
}

// The folder the last export went to, for the next one; the documents
// folder at first (the home folder on a system that has none).
QString& ExportFolder() {
    static QString folder = [] {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QDir(documents).exists() ? documents : QDir::homePath();
    }();
    return folder;
}

// Whether the search results hold telexes, as far as telling it costs
// nothing: counted when they are shown, else "some" (-1) when their data
// file isn't empty.
long long SearchResultsToOffer(const Archive& archive, bool shown) {
    if (shown)
        return archive.loadedFolder().recordCount();
    if (archive.folders().empty())
        return 0;
    std::error_code ec;
    const auto size = std::filesystem::file_size(archive.PathOf(archive.folder(0).dataFile), ec);
    return ec || size == 0 ? 0 : -1;
}

// The search results of scope, read into an archive of their own that only
// reads: the window's loaded folder stays as its lists show it.
std::function<TelexesToExport()> SearchResultsReader(Archive& archive, const ExportScope& scope) {
    auto reader =
        std::make_shared<Archive>(archive.ReadOnlyCopy("an export only reads the archive"));
    return [reader, scope] { return LoadTelexesToExport(*reader, 0, scope); };
}

// Counts read as marevo-cli prints them: "8000 telexes".
QString TelexCount(std::size_t n) {
    return n == 1 ? QStringLiteral("1 telex") : QStringLiteral("%1 telexes").arg(n);
}

// "yyyy-mm-dd" of a day number, for a file name.
QString IsoDay(std::int32_t day) {
    const DateParts parts = SplitDate(day);
    return QStringLiteral("%1-%2-%3")
        .arg(parts.year, 4, 10, QLatin1Char('0'))
        .arg(parts.month, 2, 10, QLatin1Char('0'))
        .arg(parts.day, 2, 10, QLatin1Char('0'));
}

// The days chosen, as a file name says them: " 2024-03-01 to 2024-03-31",
// " from 2024-03-01", " to 2024-03-31", or nothing.
QString DaysInName(const ExportScope& scope) {
    if (scope.fromDay && scope.toDay)
        return QStringLiteral(" %1 to %2").arg(IsoDay(*scope.fromDay), IsoDay(*scope.toDay));
    if (scope.fromDay)
        return QStringLiteral(" from ") + IsoDay(*scope.fromDay);
    if (scope.toDay)
        return QStringLiteral(" to ") + IsoDay(*scope.toDay);
    return {};
}

// What became of an export, in the status line; records left out are told
// in a message box, as damage always is.
void TellExported(QWidget* window, const std::function<void(const QString&)>& status,
                  const ExportRunResult& result, const QString& file, bool daysChosen) {
    if (result.outcome == ExportOutcome::Cancelled) {
        status(QStringLiteral("Export cancelled: %1 was not written").arg(file));
        return;
    }
    if (!result.outside.empty()) {
        Prompts::Message(window,
                         QStringLiteral("%1 of the telexes chosen could not be read: their "
                                        "records point outside the folder's data file. They "
                                        "were left out of %2.")
                             .arg(result.outside.size())
                             .arg(file),
                         QMessageBox::Warning);
    }
    if (result.telexes == 0 && (!daysChosen || !result.outside.empty()))
        status(QStringLiteral("Nothing exported: %1 was not written").arg(file));
    else if (result.telexes == 0)
        status(QStringLiteral("Nothing exported: no telex lies in the days chosen; %1 was not "
                              "written")
                   .arg(file));
    else
        status(QStringLiteral("%1 exported to %2").arg(TelexCount(result.telexes), file));
}

}  // namespace

TelexExport::TelexExport(Archive& archive, FolderView& folderView, Widgets widgets,
                         FailureGuard& guard, Hooks hooks)
    : QObject(widgets.window),
      archive_(archive),
      folderView_(folderView),
      w_(widgets),
      guard_(guard),
      hooks_(std::move(hooks)) {
    action_ = new QAction(QStringLiteral("Export…"), w_.window);
    action_->setObjectName(QStringLiteral("actionExport"));
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(action_, &QAction::triggered, this, [this] {
        if (hooks_.mayStart())
            guard_.Run("Export", [this] { Export(); });
    });
    w_.window->addAction(action_);
    new TelexListMenu(w_.telexList, action_);
    new WindowShortcut(w_.window, action_);
}

void TelexExport::Export() {
    const int shown = archive_.shownFolder();
    const LoadedFolder& loaded = archive_.loadedFolder();
    const bool folderShown = shown >= 0 && shown < archive_.folderCount() &&
                             static_cast<std::size_t>(shown) < archive_.folders().size() &&
                             loaded.indexFolder == shown && loaded.textFolder == shown;
    const int row = folderShown ? folderView_.SelectedRow() : -1;
    const bool monthChosen = w_.monthList->currentIndex() >= 2;
    const std::vector<MonthRecords> months =
        folderShown ? MonthsOf(loaded) : std::vector<MonthRecords>{};

    ExportOffer offer;
    if (row >= 0)
        offer.telex = w_.telexModel->index(row).data(Qt::DisplayRole).toString();
    // The month the month list shows, else the shown telex's.
    std::string chosenMonth;
    if (monthChosen)
        chosenMonth = w_.monthList->currentData().toByteArray().toStdString();
    else if (row >= 0)
        chosenMonth =
            loaded.index.records.at(static_cast<std::size_t>(w_.telexModel->RecordAt(row))).Month();
    for (const MonthRecords& month : months) {
        if (month.key == chosenMonth)
            offer.month = static_cast<int>(offer.months.size());
        offer.months << DisplayText(month.key) + QStringLiteral("  [%1]").arg(month.records.size());
    }
    if (folderShown) {
        offer.folder = DisplayText(archive_.folder(shown).name).trimmed();
        offer.folderTelexes = loaded.recordCount();
    }
    offer.searchResults = SearchResultsToOffer(archive_, folderShown && shown == 0);
    offer.what = monthChosen ? ExportWhat::Month : ExportWhat::Folder;

    ExportDialog dialog(offer, w_.window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ExportFormat format = dialog.Format();
    ExportScope days;
    days.fromDay = dialog.FromDay();
    days.toDay = dialog.ToDay();

    // The shown folder's telexes are read where the lists read them.
    const auto fromShown = [this, shown](std::vector<std::int32_t> records) {
        return [this, shown, records = std::move(records)] {
            return TelexesOf(archive_.loadedFolder(), archive_.folder(shown).name, shown == 0,
                             records);
        };
    };
    QString name = offer.folder;
    std::function<TelexesToExport()> gather;
    std::optional<std::vector<std::int32_t>> counted;
    switch (dialog.What()) {
        case ExportWhat::Telex:
            name = offer.telex;
            gather = fromShown({w_.telexModel->RecordAt(row)});
            break;
        case ExportWhat::Month: {
            const MonthRecords& month = months.at(static_cast<std::size_t>(dialog.Month()));
            name += QLatin1Char(' ') + DisplayText(month.key);
            gather = fromShown(month.records);
            break;
        }
        case ExportWhat::Folder:
            name += DaysInName(days);
            counted = RecordsInScope(loaded.index, days);
            gather = fromShown(*counted);
            break;
        case ExportWhat::SearchResults:
            name = QStringLiteral("Search results") + DaysInName(days);
            if (shown == 0) {
                counted = RecordsInScope(loaded.index, days);
                gather = fromShown(*counted);
            } else {
                gather = SearchResultsReader(archive_, days);
            }
            break;
    }
    // The shown folder's telexes are counted already: no file is asked for
    // when the days chosen hold none.
    if (counted && counted->empty()) {
        hooks_.status(QStringLiteral("Nothing exported: no telex lies in the days chosen"));
        Prompts::Message(w_.window, QStringLiteral("No telex lies in the days chosen."),
                         QMessageBox::Information);
        return;
    }

    const QString file = Prompts::SaveFile(w_.window, QStringLiteral("Export telexes"),
                                           ProposedExportName(ExportFolder(), name, format),
                                           ExportFilter(format), ExportSuffix(format));
    if (file.isEmpty())
        return;
    ExportFolder() = QFileInfo(file).absolutePath();
    const QString shownFile = QDir::toNativeSeparators(file);
    try {
        // Only a plain file is replaced: a device, a FIFO, a folder or a
        // link chosen in the save dialog is refused before any work.
        CheckExportTarget(PathOfChosenFile(file), true);
        TellExported(w_.window, hooks_.status, RunExport(w_.window, gather, format, file),
                     shownFile, days.fromDay || days.toDay);
    } catch (...) {
        // The status line must not go on telling of the export before.
        hooks_.status(QStringLiteral("Export failed: %1 was not written").arg(shownFile));
        throw;
    }
}

}  // namespace marevo
