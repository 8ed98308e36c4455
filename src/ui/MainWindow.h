// The main window: the folder, month and telex lists with the telex display,
// the fifteen menu labels with their letter tags and Alt shortcuts, the quick
// search box, the counters and the status line. Every command goes through
// RunCommand.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "store/Archive.h"

class QComboBox;
class QLabel;
class QListView;
class QListWidget;
class QPlainTextEdit;

namespace marevo {

class FolderView;
class MarginTextEdit;
class QtView;
class TelexListModel;

inline constexpr int kMenuCount = 15;
inline constexpr int kLabel1Count = 13;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    MainWindow(Archive& archive, Settings& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence of the desktop program after the window exists:
    // shows the window with the hourglass, reads the settings, fills the
    // search history, builds the folder table and shows the first folder,
    // then offers the received files for import.
    void StartUp(const std::vector<std::string>& args);

    // Runs menu command index (0..14); other values do nothing. A failure of
    // the command is shown in a message box and the program goes on.
    void RunCommand(int index);
    // Fills and shows the pop-up list of target folders for "Move telex".
    void ShowFolderList();
    // The shutdown work, then the end of the event loop.
    void SaveAndExit();

    View& view();
    FolderView& folderView() { return *folderView_; }

    // The status line Label1(2).
    void ShowStatusText(const QString& text);
    // Label1(n) for n in 0..12.
    QLabel* Label1(int n) const { return label1_.at(static_cast<std::size_t>(n)); }
    QPlainTextEdit* TelexDisplay() const;
    QComboBox* FolderList() const { return cmbFilter1_; }
    QComboBox* MonthList() const { return cmbFilter0_; }
    QComboBox* SearchBox() const { return cmbSearch_; }
    QListView* TelexList() const { return lstFiles_; }
    QListWidget* FolderPopup() const { return lstFolder_; }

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

    // Runs work and shows a failure that escapes it instead of ending the
    // program.
    void Guarded(const std::function<void()>& work);

    // Writes the loaded folder, the counters and the search history back;
    // once per run.
    void ShutdownWork();

    void HoverStep(int index);
    void SetMenuLit(int index, bool lit);
    bool MenuKey(QObject* watched, QEvent* event);
    bool FolderPopupEvent(QEvent* event);
    void ChooseTargetFolder(int row);

    void CopyTelex();
    void DeleteTelex();
    void ChangeFolder();
    void SearchSelection();
    void OpenInstructions();
    void OpenHelp();
    bool TelexSelected() const;
    bool FolderNotEmpty() const;

    Archive& archive_;
    Settings& settings_;
    std::unique_ptr<QtView> view_;
    FolderView* folderView_ = nullptr;

    QComboBox* cmbFilter1_ = nullptr;
    QComboBox* cmbFilter0_ = nullptr;
    QListView* lstFiles_ = nullptr;
    TelexListModel* telexModel_ = nullptr;
    QListWidget* lstFolder_ = nullptr;
    QComboBox* cmbSearch_ = nullptr;
    MarginTextEdit* txtTelex_ = nullptr;
    std::array<QLabel*, kMenuCount> lblMenu_{};
    std::array<QLabel*, kMenuCount> lblC_{};
    std::array<QLabel*, kLabel1Count> label1_{};

    int hoverIndex_ = 0;
    int pressedMenu_ = -1;
    bool exiting_ = false;
};

}  // namespace marevo
