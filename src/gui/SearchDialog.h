// SPDX-License-Identifier: GPL-3.0-or-later
// The extended search's dialog (tlxSearch): the folders to search with a tick
// box each, the query, the date range with its calendars, two columns of
// help, and Search, Browse and Cancel. The search itself is RunSearch
// (search/ExtendedSearch.h); the dialog gathers what it needs, shows its
// messages and shows the results in the main window through the View.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <string>

#include "core/Settings.h"
#include "core/View.h"
#include "gui/CalendarDialog.h"
#include "search/DateText.h"
#include "store/Archive.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace marevo {

class SearchDialog : public QDialog {
    Q_OBJECT
  public:
    // view shows the folders of the main window; browse runs its "Change
    // Folder". The dates remembered in settings are read here.
    SearchDialog(Archive& archive, Settings& settings, View& view, std::function<void()> browse,
                 QWidget* parent);

    // Shows the dialog modally until a search with results or Cancel hides
    // it, or it is closed. The folder list is filled afresh when it no longer
    // names the folders of the table (with nothing ticked and the query
    // emptied); otherwise ticks, query and dates stay as the user left them.
    void StartForm();

    // Unloading: the days the date boxes show are remembered in Telex.Ini
    // (SearchFrom, SearchTo). The close box unloads the dialog, and so does
    // the end of the program; once unloaded, Unloaded() is true and the next
    // search wants a new dialog.
    void Unload();
    bool Unloaded() const { return unloaded_; }

    // The calendar while it is loaded, for tests.
    CalendarDialog* Calendar() const { return calendar_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build();
    void BuildDates();
    void LoadDates();
    // Whether the list names the folders of the table, each by its name.
    bool ListMatchesTable() const;
    void FillFolderList();
    void SearchClicked();
    bool RunSearch();
    void TickAll(bool ticked);
    void RangeSwitched(bool on);
    void OpenCalendar(int box);
    void Browse();
    // A date box left with a text: checked, shown as a short date, or
    // emptied and given the focus again.
    void DateLeft(int box);
    // CheckDate of a date box, its message shown for a wrong date.
    DateCheck CheckBox(int box);
    void ReloadShownFolder();
    std::int32_t DayShown(int box, std::int32_t fallback);

    Archive& archive_;
    Settings& settings_;
    View& view_;
    std::function<void()> browse_;
    DateFormat format_;
    std::int32_t fromDay_ = 0;  // SearchFromDay, SearchToDay as loaded
    std::int32_t toDay_ = 0;
    bool unloaded_ = false;
    bool checkingDate_ = false;

    QListWidget* folders_ = nullptr;           // lstFolders
    QCheckBox* all_ = nullptr;                 // chkAll
    QPlainTextEdit* query_ = nullptr;          // txtSearch
    QCheckBox* range_ = nullptr;               // Check1
    std::array<QLineEdit*, 2> dates_{};        // txtDate
    std::array<QPushButton*, 2> calendars_{};  // CmdCal
    QPushButton* search_ = nullptr;            // cmdM(0), the default button
    QPointer<CalendarDialog> calendar_;
};

}  // namespace marevo
