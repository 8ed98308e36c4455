// SPDX-License-Identifier: GPL-3.0-or-later
// The folder view of the main window: the folder list chooses a folder, the
// month list narrows it to one month or to the last quick-search result, the
// telex list lists that view and the display shows the chosen telex with the
// counters. Also the quick search, and the list side of delete and move.
//
// FolderView connects the signals itself (in its constructor): folderList
// currentIndexChanged -> LoadSelectedFolder, monthList currentIndexChanged ->
// FilterByMonth, the telex list's selection change -> ShowSelectedTelex,
// Enter in searchBox and a pick from its history -> QuickSearch. The window
// must not connect them again. It only creates the widgets and a
// TelexListModel (ui/TelexListModel.h) for telexModel; FolderView sets that
// model on telexList (it makes one itself when telexModel is null). It also
// turns off the search box's auto-completion and item insertion, so that
// Enter searches exactly the text typed, and keeps settings.searchHistory()
// equal to the box's drop-down entries after every search.
//
// Those signals carry the user's choices only: where the program changes a
// list's selection it blocks the list's signals and calls the handler itself,
// so no change runs a cascade of handlers. A failure in a handler started by
// the user is shown through View::ShowMessage (Critical); called directly,
// the operations throw.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Settings.h"
#include "core/View.h"
#include "store/Archive.h"

class QComboBox;
class QLabel;
class QListView;
class QPlainTextEdit;

namespace marevo {

class FailureGuard;
class TelexListModel;

// The controls the view works on; the main window owns them.
struct FolderViewWidgets {
    QComboBox* folderList = nullptr;  // cmbFilter1
    QComboBox* monthList = nullptr;   // cmbFilter0
    QListView* telexList = nullptr;   // lstFiles
    TelexListModel* telexModel = nullptr;
    QPlainTextEdit* display = nullptr;  // txtTelex
    QComboBox* searchBox = nullptr;     // cmbSearch
    // Value labels Label1(0), Label1(4), Label1(3), Label1(8), Label1(1), Label1(9).
    QLabel* filtered = nullptr;
    QLabel* inFile = nullptr;
    QLabel* inFolder = nullptr;
    QLabel* telexSize = nullptr;
    QLabel* fileSize = nullptr;
    QLabel* folderSize = nullptr;
};

class FolderView : public QObject {
    Q_OBJECT
  public:
    // A failure of a handler for a user's choice goes to guard, never to Qt.
    FolderView(Archive& archive, Settings& settings, View& view, FailureGuard& guard,
               FolderViewWidgets widgets, QObject* parent = nullptr);

    // Selection handlers of the folder list, the month list and the telex list.
    void LoadSelectedFolder();
    void FilterByMonth();
    void ShowSelectedTelex();

    // Searches the loaded folder for the text of the search box.
    void QuickSearch();
    // The part of the shown telex selected in the display, as it is stored:
    // a line break on screen is the CR LF (or LF) of the telex.
    std::string SelectedTelexPart() const;

    // Record number of the selected telex, -1 when none is selected. The
    // display always shows the selected telex, or no telex when none is.
    int SelectedRecord() const;
    int SelectedRow() const;
    // Deletes the selected telex and selects the next one.
    void DeleteSelected();
    // Moves the selected telex into folder target.
    void MoveSelected(int target);

    bool hitHighlight() const { return hitHighlight_; }

  protected:
    // Enter in the search box starts the quick search.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The telex list counts as hidden while it is hidden or being filled:
    // the three handlers then do nothing, so that a fill's own selections
    // don't run them inside each other.
    bool ListHidden() const;
    void HideList();
    void ShowList();
    // Selects row of the telex list (current and selected).
    void SelectRow(int row);
    // Takes the selection away without running the handler.
    void DeselectQuietly();
    // The telex list's selection changed: show the chosen telex, or none.
    void TelexChosen();
    void SetDisplay(std::string_view text);
    void ShowWorkFolder();
    void FillMonthList();
    void RecountMonths();
    void DropEmptyMonths();
    // The six counters for the list as it is; telexSize < 0: no telex shown.
    void ShowCounters(long long telexSize);
    void ClearView();
    // Deletes or moves the selected telex and takes it off the list.
    void ChangeSelected(const std::function<void(std::int32_t)>& change);
    // After the selected entry's telex (record rec, at row) left the folder.
    void RemoveFromList(int row, std::int32_t rec);
    void HighlightQuery(std::string_view text);
    void AddToHistory(const QString& query);

    Archive& archive_;
    Settings& settings_;
    View& view_;
    FailureGuard& guard_;
    FolderViewWidgets w_;
    bool hitHighlight_ = false;
    bool listHidden_ = false;
    bool showingTelex_ = false;  // the display is being given the selected telex
    int filling_ = 0;
};

}  // namespace marevo
