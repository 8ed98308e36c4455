// The folder view of the main window: the folder list chooses a folder, the
// month list narrows it to one month or to the last quick-search result, the
// telex list lists that view and the display shows the chosen telex with the
// counters. Also the quick search, and the list side of delete and move.
//
// FolderView connects the signals itself (in its constructor): folderList
// currentIndexChanged -> LoadSelectedFolder, monthList currentIndexChanged ->
// FilterByMonth, the telex list's current-row change -> ShowSelectedTelex,
// Enter in searchBox and a pick from its history -> QuickSearch. The window
// must not connect them again. It only creates the widgets and a
// TelexListModel (ui/TelexListModel.h) for telexModel; FolderView sets that
// model on telexList.
#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "core/Settings.h"
#include "core/View.h"
#include "store/Archive.h"

class QComboBox;
class QLabel;
class QListView;
class QPlainTextEdit;

namespace marevo {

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
    FolderView(Archive& archive, Settings& settings, View& view, FolderViewWidgets widgets,
               QObject* parent = nullptr);

    // Selection handlers of the folder list, the month list and the telex list.
    void LoadSelectedFolder();
    void FilterByMonth();
    void ShowSelectedTelex();

    // Searches the loaded folder for the text of the search box.
    void QuickSearch();

    // Record number of the selected telex, -1 when none is selected.
    int SelectedRecord() const;
    int SelectedRow() const;
    // Deletes the selected telex and selects the next one.
    void DeleteSelected();
    // Moves the selected telex into folder target.
    void MoveSelected(int target);

    bool hitHighlight() const { return hitHighlight_; }

private:
    Archive& archive_;
    Settings& settings_;
    View& view_;
    FolderViewWidgets w_;
    bool hitHighlight_ = false;
};

}  // namespace marevo
