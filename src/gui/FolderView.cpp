// SPDX-License-Identifier: GPL-3.0-or-later
// The folder view's handlers: loading the chosen folder into memory and
// filling the month and telex lists, narrowing the list to a month, showing
// the chosen telex with the counters, and the list side of delete and move.
#include "gui/FolderView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPlainTextEdit>
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "gui/FailureGuard.h"
#include "gui/TelexListModel.h"

namespace marevo {
namespace {

constexpr const char* kAllTelexes = " All telexes";
constexpr const char* kSearchResult = " Search Result";
// Where a month entry keeps the number of telexes its caption shows.
constexpr int kMonthCountRole = Qt::UserRole + 1;

QString ToQString(std::string_view cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

QString Number(long long value) {
    return QString::number(value);
}

// A month entry's caption: the stored key, then its number of telexes.
QString MonthCaption(std::string_view key, long long n) {
    return ToQString(key) + QStringLiteral("  [%1]").arg(n);
}

// The months of the loaded folder in date order, each with its number of
// telexes.
std::vector<std::pair<std::string, long long>> MonthsOf(const LoadedFolder& loaded) {
    std::vector<std::pair<std::string, long long>> months;
    for (std::int32_t position = 0; position < loaded.recordCount(); ++position) {
        const std::int32_t r = loaded.index.dateOrder[static_cast<std::size_t>(position)];
        const std::string_view month = loaded.index.records[static_cast<std::size_t>(r)].Month();
        if (months.empty() || month != months.back().first)
            months.emplace_back(month, 0);
        ++months.back().second;
    }
    return months;
}

std::string MonthKey(const QComboBox* monthList, int entry) {
    const QVariant stored = monthList->itemData(entry);
    if (stored.typeId() == QMetaType::QByteArray)
        return stored.toByteArray().toStdString();
    return Utf8ToCp1252(monthList->itemText(entry).toStdString()).substr(0, 8);
}

}  // namespace

FolderView::FolderView(Archive& archive, Settings& settings, View& view, FailureGuard& guard,
                       FolderViewWidgets widgets, QObject* parent)
    : QObject(parent),
      archive_(archive),
      settings_(settings),
      view_(view),
      guard_(guard),
      w_(widgets) {
    if (w_.telexModel == nullptr)
        w_.telexModel = new TelexListModel(this);
    w_.telexModel->SetSource(&archive_.loadedFolder());
    if (w_.telexList->model() != w_.telexModel)
        w_.telexList->setModel(w_.telexModel);
    // Equal row heights let the view lay out 100,000 entries without asking
    // each one for its size.
    w_.telexList->setUniformItemSizes(true);
    w_.telexList->setSelectionMode(QAbstractItemView::SingleSelection);
    w_.telexList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The found text stays marked while the user works in the lists.
    QPalette palette = w_.display->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    w_.display->setPalette(palette);

    // The query is the text as typed: no completion from the history, and
    // Enter adds nothing by itself (the search keeps the history).
    w_.searchBox->setInsertPolicy(QComboBox::NoInsert);
    if (w_.searchBox->isEditable())
        w_.searchBox->setCompleter(nullptr);
    w_.searchBox->installEventFilter(this);
    if (w_.searchBox->lineEdit() != nullptr)
        w_.searchBox->lineEdit()->installEventFilter(this);

    // The lists' signals carry the user's choices only: the program changes
    // their selection with the signals blocked and calls the handler itself.
    connect(w_.folderList, &QComboBox::currentIndexChanged, this,
            [this] { guard_.Run("Opening the folder", [this] { LoadSelectedFolder(); }); });
    connect(w_.monthList, &QComboBox::currentIndexChanged, this,
            [this] { guard_.Run("Listing the telexes", [this] { FilterByMonth(); }); });
    // The selection, not the current row, says which telex is chosen: a mouse
    // press moves the current row before it selects the entry, the keys select
    // before they move it. selectionChanged comes once the choice is made,
    // whichever way it was made.
    connect(w_.telexList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { guard_.Run("Showing the telex", [this] { TelexChosen(); }); });
    // The display shows the selected telex or no telex at all: any other text
    // put there (a report, a listing, a note) takes the selection away, so no
    // command can act on a telex the user doesn't see.
    connect(w_.display, &QPlainTextEdit::textChanged, this, [this] {
        if (!showingTelex_)
            DeselectQuietly();
    });
    connect(w_.searchBox, &QComboBox::activated, this,
            [this] { guard_.Run("Search", [this] { QuickSearch(); }); });
}

bool FolderView::ListHidden() const {
    if (listHidden_ || filling_ > 0)
        return true;
    // Only an explicit hide counts: a list whose window isn't shown yet is
    // not hidden in this sense.
    return w_.telexList->isHidden() && w_.telexList->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void FolderView::HideList() {
    listHidden_ = true;
    w_.telexList->hide();
}

void FolderView::ShowList() {
    w_.telexList->show();
    listHidden_ = false;
}

void FolderView::SelectRow(int row) {
    const QModelIndex index = w_.telexModel->index(row);
    w_.telexList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

int FolderView::SelectedRow() const {
    const QModelIndexList rows = w_.telexList->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
}

void FolderView::DeselectQuietly() {
    if (SelectedRow() < 0)
        return;
    ++filling_;
    w_.telexList->selectionModel()->clearSelection();
    --filling_;
}

void FolderView::TelexChosen() {
    if (ListHidden())
        return;
    if (SelectedRow() < 0) {
        // No entry chosen (a Ctrl+click took it away): no telex is shown.
        w_.display->clear();
        return;
    }
    ShowSelectedTelex();
}

int FolderView::SelectedRecord() const {
    return w_.telexModel->RecordAt(SelectedRow());
}

void FolderView::SetDisplay(std::string_view text) {
    w_.display->setPlainText(ToQString(text));
}

void FolderView::ShowWorkFolder() {
    const std::filesystem::path& folder =
        archive_.workFolder().empty() ? settings_.workFolder() : archive_.workFolder();
    view_.ShowStatus(Utf8ToCp1252(folder.string()));
}

void FolderView::LoadSelectedFolder() {
    if (ListHidden() || w_.folderList->count() == 0)
        return;
    if (w_.folderList->currentIndex() < 0) {
        // The default folder sorts second; choosing it is loading it, which
        // is what the rest of this handler does.
        const QSignalBlocker block(w_.folderList);
        w_.folderList->setCurrentIndex(std::min(1, w_.folderList->count() - 1));
    }
    const int folder = w_.folderList->currentData().toInt();
    if (folder == 0)
        view_.ShowStatus(settings_.lastQuery());
    else
        ShowWorkFolder();
    archive_.SetShownFolder(folder);

    SetDisplay("Loading Data");
    w_.display->repaint();
    try {
        archive_.LoadFolder(folder);
    } catch (...) {
        // The lists name records of the folder shown before; left standing
        // they would point into whatever was half loaded.
        ClearView();
        throw;
    }

    if (archive_.loadedFolder().recordCount() > 0) {
        HideList();
        FillMonthList();
        const auto& order = archive_.loadedFolder().index.dateOrder;
        w_.telexModel->Set(std::vector<std::int32_t>(
            order.begin(), order.begin() + archive_.loadedFolder().recordCount()));
        ShowList();
    } else {
        {
            const QSignalBlocker block(w_.monthList);
            w_.monthList->clear();
        }
        w_.telexModel->Clear();
    }

    if (w_.telexModel->rowCount() > 0) {
        SelectRow(0);
        archive_.BuildTextMap();
    } else {
        SetDisplay("Nothing to display");
        // The figures of the folder shown before would describe nothing here.
        ShowCounters(-1);
        archive_.BuildTextMap();
    }
}

// Month entries in date order: the stored 8-character key, two blanks and
// the number of telexes of that month in brackets. The key itself rides along
// as item data, so that choosing the entry compares the stored bytes.
void FolderView::FillMonthList() {
    const QSignalBlocker block(w_.monthList);
    w_.monthList->clear();
    w_.monthList->addItems({kAllTelexes, kSearchResult});
    for (const auto& [key, n] : MonthsOf(archive_.loadedFolder())) {
        const int entry = w_.monthList->count();
        w_.monthList->addItem(MonthCaption(key, n),
                              QByteArray(key.data(), static_cast<int>(key.size())));
        w_.monthList->setItemData(entry, n, kMonthCountRole);
    }
    w_.monthList->setCurrentIndex(0);
}

// After a telex left the loaded folder: every month entry shows its number
// again, as a fresh load would. A month left without telexes goes, except the
// one the list shows, which stays chosen (with 0) until the user leaves it.
// An emptied folder has no month entries at all, as when it is loaded.
void FolderView::RecountMonths() {
    const QSignalBlocker block(w_.monthList);
    if (archive_.loadedFolder().recordCount() == 0) {
        w_.monthList->clear();
        return;
    }
    const auto months = MonthsOf(archive_.loadedFolder());
    for (int entry = w_.monthList->count() - 1; entry >= 2; --entry) {
        const std::string key = MonthKey(w_.monthList, entry);
        const auto found = std::find_if(months.begin(), months.end(),
                                        [&](const auto& month) { return month.first == key; });
        const long long n = found == months.end() ? 0 : found->second;
        if (n == 0 && entry != w_.monthList->currentIndex()) {
            w_.monthList->removeItem(entry);
            continue;
        }
        w_.monthList->setItemText(entry, MonthCaption(key, n));
        w_.monthList->setItemData(entry, n, kMonthCountRole);
    }
}

// A month kept with no telexes goes once the user chooses another entry.
void FolderView::DropEmptyMonths() {
    const QSignalBlocker block(w_.monthList);
    for (int entry = w_.monthList->count() - 1; entry >= 2; --entry) {
        const QVariant n = w_.monthList->itemData(entry, kMonthCountRole);
        if (n.isValid() && n.toLongLong() == 0 && entry != w_.monthList->currentIndex())
            w_.monthList->removeItem(entry);
    }
}

void FolderView::FilterByMonth() {
    if (ListHidden())
        return;
    DropEmptyMonths();
    const int choice = w_.monthList->currentIndex();
    if (choice < 0)
        return;
    if (choice == 1) {
        QuickSearch();
        view_.ShowStatus(settings_.lastQuery());
        return;
    }
    const std::string key = MonthKey(w_.monthList, choice);
    ShowWorkFolder();

    HideList();
    const LoadedFolder& loaded = archive_.loadedFolder();
    std::vector<std::int32_t> records;
    records.reserve(static_cast<std::size_t>(loaded.recordCount()));
    for (std::int32_t position = 0; position < loaded.recordCount(); ++position) {
        const std::int32_t r = loaded.index.dateOrder[static_cast<std::size_t>(position)];
        if (choice == 0 || loaded.index.records[static_cast<std::size_t>(r)].Month() == key)
            records.push_back(r);
    }
    w_.telexModel->Set(std::move(records));
    if (w_.telexModel->rowCount() > 0)
        SelectRow(0);
    ShowList();
    ShowSelectedTelex();
    w_.telexList->setFocus();
    hitHighlight_ = false;
}

void FolderView::ShowSelectedTelex() {
    const int row = SelectedRow();
    if (row < 0 || ListHidden())
        return;
    const LoadedFolder& loaded = archive_.loadedFolder();
    // A record that points outside the data file shows as an empty telex.
    const std::string_view text = loaded.TelexText(w_.telexModel->RecordAt(row));
    ShowCounters(static_cast<long long>(text.size()));
    showingTelex_ = true;
    SetDisplay(text);
    showingTelex_ = false;
    if (hitHighlight_)
        HighlightQuery(text);
}

void FolderView::ShowCounters(long long telexSize) {
    const LoadedFolder& loaded = archive_.loadedFolder();
    w_.filtered->setText(Number(w_.telexModel->rowCount()));
    w_.inFile->setText(Number(loaded.recordCount()));
    // No telex shown: the size stays blank, as before the first one.
    w_.telexSize->setText(telexSize < 0 ? QString() : Number(telexSize));
    w_.fileSize->setText(Number(static_cast<long long>(loaded.text.size())));
    w_.folderSize->setText(Number(archive_.totalBytes()));
}

void FolderView::ClearView() {
    {
        const QSignalBlocker block(w_.monthList);
        w_.monthList->clear();
    }
    w_.telexModel->Clear();
    w_.display->clear();
}

void FolderView::DeleteSelected() {
    ChangeSelected([this](std::int32_t rec) { archive_.DeleteTelex(rec); });
}

void FolderView::MoveSelected(int target) {
    ChangeSelected([this, target](std::int32_t rec) { archive_.MoveTelex(rec, target); });
}

void FolderView::ChangeSelected(const std::function<void(std::int32_t)>& change) {
    const int row = SelectedRow();
    if (row < 0)
        return;
    const std::int32_t rec = w_.telexModel->RecordAt(row);
    // On a failure the archive puts the shown folder back as it was, so the
    // list still names the right telexes; when the change was written whole
    // but not finished (or even reloading failed), it keeps no folder
    // loaded, and the list must name nothing.
    try {
        change(rec);
    } catch (...) {
        const LoadedFolder& loaded = archive_.loadedFolder();
        if (loaded.indexFolder != archive_.shownFolder() ||
            loaded.textFolder != archive_.shownFolder()) {
            ClearView();
        }
        throw;
    }
    view_.ShowTotalTelexes(archive_.totalTelexes());
    if (archive_.loadedFolder().recordCount() == 0)
        w_.display->clear();
    RemoveFromList(row, rec);
}

// Every entry keeps naming its telex after the renumbering, the removed
// entry's place goes to the one below it (or the one above at the end), and
// the telex now selected is shown. The month counts and the counters follow
// the folder as it is now, also when the list is left empty.
void FolderView::RemoveFromList(int row, std::int32_t rec) {
    ++filling_;
    w_.telexModel->LowerFrom(rec);
    w_.telexModel->Remove(row);
    const int count = w_.telexModel->rowCount();
    if (count > 0)
        SelectRow(std::min(row, count - 1));
    else
        w_.telexList->selectionModel()->clear();
    --filling_;
    RecountMonths();
    if (count > 0) {
        ShowSelectedTelex();
    } else {
        w_.display->clear();  // the list shows nothing, so neither does the display
        ShowCounters(-1);
    }
}

}  // namespace marevo
