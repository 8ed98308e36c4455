// The main window: the folder, month and telex lists with the telex display,
// the fifteen menu labels with their letter tags and Alt shortcuts, the quick
// search box, the counters and the status line. Every command is a QAction
// (ui/Commands.h) and goes through RunCommand.
//
// Its files: MainWindow.cpp builds the controls, MainWindowEvents.cpp handles
// hover, keys, clicks, the close box and failures, MainMenu.cpp runs the
// commands, MainWindowStartup.cpp starts and ends a run, MainWindowExport.cpp
// exports telexes (the telex list's context menu and Ctrl+E).
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"
#include "gui/Commands.h"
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
class FolderView;
class MarginTextEdit;
class QtView;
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
    ArrivalsWatch* Arrivals() const { return arrivals_; }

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
    int HoverIndex() const { return hoverIndex_; }
    bool MenuLit(int index) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildLists();
    void BuildDisplay();
    void BuildMenu();
    void BuildCounters();
    void ConnectHandlers();

    // Runs work and shows a failure that escapes it, as "doing failed" with
    // the file and the system's description, instead of ending the program.
    void Guarded(std::string_view doing, const std::function<void()>& work);
    // Raises a usage counter; one that can't be written is said in the
    // status line and never fails the command that earned it.
    void CountUse(std::string_view key);

    // Writes the loaded folder, the counters and the search history back,
    // once per run, and tells the user what could not be written.
    void ShutdownWork();
    // Opens the archive of the work folder for this window, which takes its
    // lock; without it (another Marevo holds it, the folder can't be
    // written) the archive is read-only. Reads the folder table.
    void OpenWorkFolder();
    // After a write was refused because another program held the lock:
    // takes it when that program has gone, reads the archive again and says
    // so (true; the refused command is not run), else false.
    bool RetakeWorkFolder();
    // Tells the user once that the archive is read-only and why, and what
    // damage reading its folder table found, after news when there is any.
    void TellArchiveState(std::string news = {});
    // Whether a command changes the archive, and so is refused read-only.
    static bool Writes(Command command);

    // MainWindowArrivals.cpp: new telexes on the update path while the
    // window runs, announced, or imported with the tick of the settings.
    void WatchArrivals();
    void NewTelexes(const std::vector<std::string>& names);

    void HoverStep(int index);
    void SetMenuLit(int index, bool lit);
    bool MenuKey(QObject* watched, QEvent* event);
    bool FolderPopupEvent(QEvent* event);
    void HideFolderPopup();

    // The commands this window runs itself.
    void ReadFloppy();
    void CopyTelex();
    void DeleteTelex();
    void ShowFolderList();
    void ChooseTargetFolder(int row);
    void ChangeFolder();
    void SearchSelection();
    void ExtendedSearch();
    void OpenInstructions();
    void OpenHelp();
    // MainWindowRules.cpp: the rules window, the re-filter of the shown
    // folder, and the offer at start to put back an interrupted one.
    void SetRules();
    void FilterShownFolder();
    void OfferRestore();
    // MainWindowCommands.cpp: the commands that open windows of their own.
    void PrintTelex();
    void CheckDuplicates();
    void ConfigureProgram();
    void ShowAbout();
    // MainWindowExport.cpp: "Export…" with its shortcut and the telex list's
    // context menu, and the export it runs.
    void BuildExport();
    void Export();
    bool TelexSelected() const;
    bool FolderNotEmpty() const;

    // The lock, the archive and why it is read-only; archive_ is its archive.
    ArchiveSession& session_;
    Archive& archive_;
    Settings& settings_;
    std::unique_ptr<QtView> view_;
    FolderView* folderView_ = nullptr;
    ArrivalsWatch* arrivals_ = nullptr;

    QComboBox* folderList_ = nullptr;  // cmbFilter1
    QComboBox* monthList_ = nullptr;   // cmbFilter0
    QListView* telexList_ = nullptr;   // lstFiles
    TelexListModel* telexModel_ = nullptr;
    QListWidget* targetFolders_ = nullptr;  // lstFolder, the pop-up of "Move telex"
    QComboBox* searchBox_ = nullptr;        // cmbSearch
    MarginTextEdit* display_ = nullptr;     // txtTelex
    std::array<QAction*, kCommandCount> actions_{};
    QAction* exportAction_ = nullptr;
    std::array<QLabel*, kCommandCount> menuLabels_{};          // lblMenu
    std::array<QLabel*, kCommandCount> menuTags_{};            // lblC
    std::array<QLabel*, kCounterLabelCount> counterLabels_{};  // Label1

    int hoverIndex_ = 0;
    int pressedMenu_ = -1;
    bool exiting_ = false;
    bool settingsRead_ = false;  // the start read Telex.Ini
    int busy_ = 0;               // a command or the start-up runs: no import may start
};

}  // namespace marevo
