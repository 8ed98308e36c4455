// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the folder, month and telex lists with the telex display,
// the fifteen menu labels with their letter tags and Alt shortcuts, the quick
// search box, the counters and the status line.
//
// The window builds its controls and runs the commands that work on them;
// it owns the parts that each keep one concern: the command table (every
// command is a QAction that runs through it), the menu labels, the pop-up
// list of "Move telex", the session controller (the archive's lock, state,
// start and end), the arrivals on the update path, the export, and the one
// failure guard that every command and step runs through.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"
#include "gui/Commands.h"
#include "gui/FailureGuard.h"
#include "session/ArchiveSession.h"
#include "store/Archive.h"

class QAction;
class QComboBox;
class QLabel;
class QListView;
class QListWidget;
class QPlainTextEdit;

namespace marevo {

class ArrivalsWatch;
class CommandTable;
class FolderView;
class IncomingTelexes;
class MarginTextEdit;
class MenuLabels;
class MoveTargets;
class QtView;
class SessionController;
class TelexExport;
class TelexListModel;

inline constexpr int kCounterLabelCount = 13;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    MainWindow(ArchiveSession& session, Settings& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence of the desktop program after the window exists:
    // shows the window with the hourglass, reads the settings, fills the
    // search history, builds the folder table and shows the first folder,
    // then offers the received files for import.
    void StartUp(const std::vector<std::string>& args);

    // Runs a menu command. A failure of the command is shown in a message
    // box and the program goes on.
    void RunCommand(Command command);
    // The command's action: triggering it runs the command.
    QAction* Action(Command command) const;
    // The shutdown work, then the end of the event loop.
    void SaveAndExit();

    View& view();
    FolderView& folderView() { return *folderView_; }
    // The watch on the update path; null until the start-up is done.
    ArrivalsWatch* Arrivals() const;

    // The status line Label1(2).
    void ShowStatusText(const QString& text);
    // Label1(n) for n in 0..12: the counters, their captions and the status line.
    QLabel* Label1(int n) const { return counterLabels_.at(static_cast<std::size_t>(n)); }
    QPlainTextEdit* TelexDisplay() const;
    QComboBox* FolderList() const { return folderList_; }
    QComboBox* MonthList() const { return monthList_; }
    QComboBox* SearchBox() const { return searchBox_; }
    QListView* TelexList() const { return telexList_; }
    QListWidget* FolderPopup() const { return targetFolders_; }

    // Replaces the drop-down list of the search box by these entries.
    void SetSearchHistory(const std::vector<std::string>& entries);
    // The entries of the search box's drop-down list, lower case, in order.
    std::vector<std::string> SearchHistory() const;

    // Hover highlighting of the menu labels.
    int HoverIndex() const;
    bool MenuLit(int index) const;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildLists();
    void BuildDisplay();
    void BuildCounters();
    void ConnectHandlers();
    void SetTabOrder();

    // Raises a usage counter; one that can't be written is said in the
    // status line and never fails the command that earned it.
    void CountUse(std::string_view key);

    // Which handler runs each command, and the commands.
    void HandleCommands();
    void ReadFloppy();
    void CopyTelex();
    void DeleteTelex();
    void PrintTelex();
    void SetRules();
    void FilterShownFolder();
    void CheckDuplicates();
    void ChangeFolder();
    void ConfigureProgram();
    void SearchSelection();
    void ExtendedSearch();
    void ShowAbout();
    void OpenInstructions();
    void OpenHelp();
    bool TelexSelected() const;
    bool FolderNotEmpty() const;

    Archive& archive_;
    Settings& settings_;
    std::unique_ptr<QtView> view_;
    FailureGuard guard_;
    FolderView* folderView_ = nullptr;
    CommandTable* commands_ = nullptr;
    MenuLabels* menu_ = nullptr;
    MoveTargets* moveTargets_ = nullptr;
    TelexExport* export_ = nullptr;
    std::unique_ptr<SessionController> session_;
    std::unique_ptr<IncomingTelexes> arrivals_;

    QComboBox* folderList_ = nullptr;  // cmbFilter1
    QComboBox* monthList_ = nullptr;   // cmbFilter0
    QListView* telexList_ = nullptr;   // lstFiles
    TelexListModel* telexModel_ = nullptr;
    QListWidget* targetFolders_ = nullptr;  // lstFolder, the pop-up of "Move telex"
    QComboBox* searchBox_ = nullptr;        // cmbSearch
    MarginTextEdit* display_ = nullptr;     // txtTelex
    std::array<QLabel*, kCounterLabelCount> counterLabels_{};  // Label1
};

}  // namespace marevo
