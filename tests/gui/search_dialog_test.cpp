// SPDX-License-Identifier: GPL-3.0-or-later
// The extended search's dialog driven offscreen from the main window, as a
// user drives it: the folder list and its ticks, "&From" and the date boxes,
// the messages, the results shown in the window, what stays when the dialog
// is hidden and what its close box resets.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "append/AddTelex.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "core/IniFile.h"
#include "gui/CalendarDialog.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "gui/SearchDialog.h"
#include "session/FolderList.h"
#include "session/Startup.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "widget_tests.h"

using namespace marevo;
namespace fs = std::filesystem;

namespace {

// A folder of telexes written as an import leaves it, telex k at day k of
// March 2024.
void StoreFolder(const fs::path& work, const std::string& file, const std::string& name,
                 const std::vector<std::string>& texts) {
    // The folder record names file.Tx1 as the data file and file.Tx2 as the index.
    FolderRecord folder;
    folder.name = name;
    folder.indexFile = file + ".Tx2";
    folder.dataFile = file + ".Tx1";
    std::string data;
    std::vector<IndexRecord> records;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        IndexRecord record;
        // Positions count from 1, with each telex followed by "@@@". "abc def" starts at 1 with
        // length 10, so "abc" starts at 11.
        record.position = static_cast<std::int32_t>(data.size() + 1);
        record.length = static_cast<std::int32_t>(texts[k].size() + 3);
        // Telex k, counting from 0, is dated day k+1 of March 2024 at 12:00. These dates drive the
        // date-range cases below.
        record.time = MakeDate(2024, 3, static_cast<int>(k) + 1, 12);
        SetRecordTexts(record, LocaleNames::English());
        records.push_back(record);
        data += texts[k] + "@@@";
    }
    // An empty folder still gets one default record, while the count written with it stays 0.
    if (records.empty())
        records.emplace_back();
    WriteFileAtomic(work / folder.dataFile, data);
    WriteFileAtomic(work / folder.indexFile,
                    SerializeIndex(folder, static_cast<std::int32_t>(texts.size()), records));
}

// The folder's number in the archive table, which can differ from its row in the dialog's sorted
// list; -1 when no folder has that name.
int FolderNumberOf(const Archive& archive, const std::string& name) {
    for (int folder = 0; folder < archive.folderCount(); ++folder) {
        if (archive.folder(folder).name == name)
            return folder;
    }
    return -1;
}

// Like the rules test's Run: it holds a temporary home, settings, session and main window, plus
// the search dialog found on each opening.
class Window {
  public:
    Window() {
        qputenv("MAREVO_HOME", home.path().toUtf8());
        settings.SetProgramFolder(ProgramFolder(nullptr));
        Prompts::Script();
        // "abc" appears in "abc def" and "abc" in Owners and in "abc agents", and "xyz" only in
        // Owners. Row counts below follow from these texts.
        StoreFolder(Home(), "Default", " 'Default", {"nothing here"});
        StoreFolder(Home(), "Owners", "Owners", {"abc def", "abc", "xyz"});
        StoreFolder(Home(), "agents", "agents", {"abc agents", "one\r\ntwo"});
    }

    fs::path Home() const { return fs::path(home.path().toStdString()); }

    void Start() {
        window = std::make_unique<MainWindow>(session, settings);
        // The "/F:" folder does not exist at start-up; browseFollowsTheNewFolderTable creates it
        // later.
        window->StartUp({"/F:" + (Home() / "nofloppy").string()});
        // WhileOpen hands keys to the dialog, so the main window must be active first.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Opens the dialog as the menu does and runs steps while it is up; the
    // dialog is cancelled afterwards if the steps left it open.
    void WhileOpen(const std::function<void()>& steps) {
        bool shown = false;
        // The window is the timer's context, and the lambda captures steps by copy and shown by
        // reference. The timer can only fire before trigger() returns, inside the dialog's own
        // loop; otherwise shown is still false when checked.
        QTimer::singleShot(0, window.get(), [this, steps, &shown] {
            // Looked up afresh on every opening, because the close box leaves no SearchDialog
            // child and the next opening makes a new one.
            dialog = window->findChild<SearchDialog*>();
            if (dialog == nullptr || !dialog->isVisible())
                return;
            // Keys and focus go to the active window.
            QApplication::setActiveWindow(dialog);
            // The steps run only if activation took effect, since keys sent otherwise would go
            // elsewhere. A failure shows as QVERIFY2's message.
            shown = QApplication::activeWindow() == dialog;
            if (shown)
                steps();
            // Closing here ends the dialog's loop so that trigger() returns.
            if (dialog->isVisible())
                dialog->reject();
        });
        window->Action(Command::ExtendedSearch)->trigger();
        QVERIFY2(shown, "the dialog is not shown as the active window");
    }

    template <typename T>
    T* In(const char* name) const {
        // A wrong control name stops the run with qFatal rather than returning null.
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }
    template <typename T>
    T* Main(const char* name) const {
        // Unlike In, this returns null without failing when no control has that name.
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Clicks a control near its left end, where a check box's text is.
    void Click(const char* name) const {
        QWidget* widget = In<QWidget>(name);
        // x = 10, halfway down the control.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, widget->height() / 2));
    }
    QListWidget* Folders() const { return In<QListWidget>("lstFolders"); }
    // Clicks the tick box of the list entry at row.
    void Tick(int row) const {
        QListWidget* list = Folders();
        // The check indicator's rectangle is asked of the list's own style for that item's
        // rectangle, so the click lands on the tick box under any style and toggles it.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(list->item(row));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }
    // The texts of the ticked entries, in list order.
    QStringList Ticked() const {
        QStringList ticked;
        for (int row = 0; row < Folders()->count(); ++row) {
            if (Folders()->item(row)->checkState() == Qt::Checked)
                ticked << Folders()->item(row)->text();
        }
        return ticked;
    }
    // A click focuses the box, then select-all and Delete clear it before typing. An empty text
    // therefore leaves the box empty.
    void TypeQuery(const QString& text) const {
        QTest::mouseClick(In<QPlainTextEdit>("txtSearch")->viewport(), Qt::LeftButton);
        In<QPlainTextEdit>("txtSearch")->selectAll();
        QTest::keyClick(In<QPlainTextEdit>("txtSearch"), Qt::Key_Delete);
        QTest::keyClicks(In<QPlainTextEdit>("txtSearch"), text);
    }
    // Box 0 is the first date, box 1 the second. There is no Delete, so an empty text leaves the
    // old date selected but in place; anEmptyDateBoxSetsNoLimit clears the boxes itself.
    void TypeDate(int box, const QString& text) const {
        auto* date = In<QLineEdit>(box == 0 ? "txtDate0" : "txtDate1");
        QTest::mouseClick(date, Qt::LeftButton);
        date->selectAll();
        QTest::keyClicks(date, text);
    }

    QTemporaryDir home;
    Settings settings;
    ArchiveSession session;
    Archive& archive = session.archive();
    std::unique_ptr<MainWindow> window;
    SearchDialog* dialog = nullptr;
};

// Day/month/year with leading zeros; Short(2024, 3, 5) gives "05/03/2024".
QString Short(int year, int month, int day) {
    return QDate(year, month, day).toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

class SearchDialogTest : public QObject {
    Q_OBJECT
  private slots:
    // UK English is set as the default locale before any test runs, so the short dates the dialog
    // shows agree with Short's day/month/year order.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void controlsAndHelpAsLaidOut();
    void fromSwitchesTheDatesAndSelectAllTicksEveryFolder();
    void searchShowsTheResultsAndReopeningKeepsQueryAndTicks();
    void anotherFolderCountRefillsTheList();
    void messagesKeepTheDialogOpen();
    void dateBoxLeftWithAWrongDate();
    void anEmptyDateBoxSetsNoLimit();
    void calendarButtonFillsItsBox();
    void closeBoxRemembersTheDatesShownAndResets();
    void browseFollowsTheNewFolderTable();
    void enterInTheQueryBoxSearchesAsTheShellDoes();
    void filterFolderOnTheResultsSaysWhy();
    void counterThatCantBeWrittenIsToldAfterTheResults();
};

void SearchDialogTest::controlsAndHelpAsLaidOut() {
    Window run;
    run.Start();
    run.WhileOpen([&] {
        QCOMPARE(run.dialog->windowTitle(), QStringLiteral("Search"));
        // The dialog size and the control geometries are compared exactly, in pixels.
        QCOMPARE(run.dialog->size(), QSize(478, 274));
        const std::vector<std::pair<const char*, QRect>> places = {
            {"lstFolders", {8, 32, 137, 214}}, {"txtSearch", {232, 32, 233, 65}},
            {"Check1", {168, 117, 57, 25}},    {"txtDate1", {360, 120, 81, 19}},
            {"CmdCal0", {312, 120, 25, 19}},   {"cmdM2", {312, 246, 81, 24}},
        };
        for (const auto& [name, rect] : places) QCOMPARE(run.In<QWidget>(name)->geometry(), rect);
        QCOMPARE(run.In<QLabel>("Label1_3")->text(),
                 QStringLiteral("xxx AND yyy\nxxx OR yyy\nxxx NOT yyy\nxxx\n----"));
        QCOMPARE(run.In<QLabel>("Label1_4")->text().split('\n').last(),
                 QStringLiteral("Leave emty to serch for date range"));
        QCOMPARE(run.In<QWidget>("txtSearch")->toolTip(), QStringLiteral("Enter Search Text"));
        QCOMPARE(run.In<QWidget>("CmdCal1")->toolTip(), QStringLiteral("Calendar"));
        QVERIFY(run.In<QPushButton>("cmdM0")->isDefault());
        // The list offers the folders sorted, the search results never.
        QCOMPARE(run.Folders()->count(), 3);
        QCOMPARE(run.Folders()->item(0)->text(), QStringLiteral(" 'Default"));
        QCOMPARE(run.Folders()->item(1)->text(), QStringLiteral("agents"));
        // Each entry carries its archive folder number under Qt::UserRole, not its row.
        QCOMPARE(run.Folders()->item(2)->data(Qt::UserRole).toInt(),
                 FolderNumberOf(run.archive, "Owners"));
        // The first entry is current on opening.
        QCOMPARE(run.Folders()->currentRow(), 0);
        // Escape is bound to no button.
        QTest::keyClick(run.dialog, Qt::Key_Escape);
        QVERIFY(run.dialog->isVisible());
    });
}

void SearchDialogTest::fromSwitchesTheDatesAndSelectAllTicksEveryFolder() {
    Window run;
    run.Start();
    run.WhileOpen([&] {
        const char* dates[] = {"txtDate0", "txtDate1", "CmdCal0", "CmdCal1"};
        // The date boxes and calendar buttons stay disabled until Check1 ("&From") is ticked, and
        // are disabled again when it is cleared.
        for (const char* name : dates) QVERIFY(!run.In<QWidget>(name)->isEnabled());
        run.Click("Check1");
        for (const char* name : dates) QVERIFY(run.In<QWidget>(name)->isEnabled());
        run.Click("Check1");
        for (const char* name : dates) QVERIFY(!run.In<QWidget>(name)->isEnabled());

        run.Folders()->setCurrentRow(1);
        // chkAll ticks every entry without moving the current row.
        run.Click("chkAll");
        QCOMPARE(run.Ticked().size(), 3);
        QCOMPARE(run.Folders()->currentRow(), 1);  // the current entry stays
        // Unticking Owners by hand leaves chkAll itself ticked; clicking chkAll once more then
        // clears every entry.
        run.Tick(2);
        QCOMPARE(run.Ticked(), QStringList({" 'Default", "agents"}));
        run.Click("chkAll");  // cleared: clears every entry
        QVERIFY(run.In<QCheckBox>("chkAll")->isChecked() == false);
        QCOMPARE(run.Ticked(), QStringList());
    });
}

void SearchDialogTest::searchShowsTheResultsAndReopeningKeepsQueryAndTicks() {
    Window run;
    run.Start();
    run.WhileOpen([&] {
        // Rows 2 and 1 are Owners and agents in the sorted list.
        run.Tick(2);  // Owners
        run.Tick(1);  // agents
        // Upper-case "ABC" matches "abc def", "abc" and "abc agents", which gives the 3 rows
        // below.
        run.TypeQuery(QStringLiteral("ABC"));
        run.Click("cmdM0");
        QVERIFY(!run.dialog->isVisible());
    });
    // The window shows the search results, newest first, and the query.
    QCOMPARE(run.Main<QComboBox>("cmbFilter1")->currentText(), QStringLiteral(" ! Search Result"));
    QCOMPARE(run.Main<QLabel>("Label1_2")->text(), QStringLiteral("Search result for: ABC"));
    QCOMPARE(run.Main<QListView>("lstFiles")->model()->rowCount(), 3);
    // "abc" in Owners is dated 2 March and the other two 1 March, so newest first puts Owners'
    // "abc" at the top.
    QVERIFY(run.Main<QPlainTextEdit>("txtTelex")
                ->toPlainText()
                .startsWith(QStringLiteral("*** Owners ***\n\nabc")));
    // The ExSearch usage counter in Telex.Ini reads 1 after a single search.
    QCOMPARE(IniFile(run.Home() / "Telex.Ini").Read("Counts", "ExSearch", "", 30),
             std::string("1"));

    // Hidden, not closed: the same folder count keeps query and ticks.
    run.WhileOpen([&] {
        QCOMPARE(run.In<QPlainTextEdit>("txtSearch")->toPlainText(), QStringLiteral("ABC"));
        QCOMPARE(run.Ticked(), QStringList({"agents", "Owners"}));
        // "two" matches only "one\r\ntwo" in agents, which the display shows as two lines.
        run.TypeQuery(QStringLiteral("two"));
        run.Click("cmdM0");
        QVERIFY(!run.dialog->isVisible());
    });
    QCOMPARE(run.Main<QListView>("lstFiles")->model()->rowCount(), 1);
    QCOMPARE(run.Main<QPlainTextEdit>("txtTelex")->toPlainText(),
             QStringLiteral("*** agents ***\n\none\ntwo"));
}

// Enter in the query box is the default button's: it searches. Line breaks
// pasted into the box separate words as blanks do. Either way the window
// finds what marevo-cli xsearch finds.
void SearchDialogTest::enterInTheQueryBoxSearchesAsTheShellDoes() {
    Window run;
    // The shell first: once the window runs, it holds the archive.
    const fs::path out = run.Home() / "xsearch.out";
    // Every path is single-quoted for the shell; MAREVO_CLI names the command-line program.
    const std::string xsearch = "MAREVO_HOME='" + run.Home().string() + "' '" + MAREVO_CLI +
                                "' xsearch 'abc OR xyz' --all >'" + out.string() + "'";
    QCOMPARE(std::system(xsearch.c_str()), 0);
    const std::string listed = ReadWholeFile(out);
    // Four lines: "abc def", "abc" and "xyz" from Owners, and "abc agents".
    const int found = static_cast<int>(std::count(listed.begin(), listed.end(), '\n'));
    QCOMPARE(found, 4);
    run.Start();
    struct Typing {
        QString pasted;  // else typed
        Qt::Key enter;
    };
    // Two passes: typed text sent with Return, then pasted text with line breaks sent with the
    // keypad's Enter.
    for (const Typing& typing : {Typing{QString(), Qt::Key_Return},
                                 Typing{QStringLiteral("abc\r\nOR\nxyz\n"), Qt::Key_Enter}}) {
        run.WhileOpen([&] {
            // The same dialog is reused between passes, so chkAll is clicked only while it is
            // still clear.
            if (!run.In<QCheckBox>("chkAll")->isChecked())
                run.Click("chkAll");
            auto* query = run.In<QPlainTextEdit>("txtSearch");
            QTest::mouseClick(query->viewport(), Qt::LeftButton);
            QTest::keyClick(query, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(query, Qt::Key_Delete);
            if (typing.pasted.isEmpty()) {
                QTest::keyClicks(query, QStringLiteral("abc OR xyz"));
            } else {
                QGuiApplication::clipboard()->setText(typing.pasted);
                QTest::keyClick(query, Qt::Key_V, Qt::ControlModifier);
                // The pasted "\r\n" comes out as a single line break in the box.
                QCOMPARE(query->toPlainText(), QStringLiteral("abc\nOR\nxyz\n"));
            }
            QTest::keyClick(query, typing.enter);
            QVERIFY(!run.dialog->isVisible());
        });
        // Both ways of entering the query find the shell's count, and the label shows it with
        // blanks.
        QCOMPARE(run.Main<QListView>("lstFiles")->model()->rowCount(), found);
        QCOMPARE(run.Main<QLabel>("Label1_2")->text(),
                 QStringLiteral("Search result for: abc OR xyz"));
    }
}

// "Filter folder" on the search results says why it does nothing, as
// marevo-cli filter 0 does.
void SearchDialogTest::filterFolderOnTheResultsSaysWhy() {
    Window run;
    run.Start();
    run.WhileOpen([&] {
        // Owners is ticked, so "abc" finds its two telexes.
        run.Tick(2);
        run.TypeQuery(QStringLiteral("abc"));
        run.Click("cmdM0");
    });
    QCOMPARE(run.Main<QComboBox>("cmbFilter1")->currentText(), QStringLiteral(" ! Search Result"));
    // The results' data file is read now so it can be compared after Alt+G.
    const std::string results = ReadWholeFile(run.Home() / "ExSearch.Tx1");
    // Clears the recorded prompts so that only what Alt+G shows is compared.
    Prompts::Shown().clear();
    QTest::keyClick(run.Main<QListView>("lstFiles"), Qt::Key_G, Qt::AltModifier);
    QCOMPARE(Prompts::Shown(),
             QStringList({QStringLiteral("The search results are never re-filtered: they are "
                                         "copies of telexes stored in other folders.")}));
    QCOMPARE(ReadWholeFile(run.Home() / "ExSearch.Tx1"), results);
}

// A usage counter that can't be written is told in the status line, and
// stays there once the results are shown with their query.
void SearchDialogTest::counterThatCantBeWrittenIsToldAfterTheResults() {
    Window run;
    run.Start();
    // A folder in its place: Telex.Ini can't be rewritten, even by root.
    fs::remove(run.Home() / "Telex.Ini");
    fs::create_directories(run.Home() / "Telex.Ini" / "in-the-way");
    run.WhileOpen([&] {
        run.Tick(2);
        run.TypeQuery(QStringLiteral("abc"));
        run.Click("cmdM0");
        QVERIFY(!run.dialog->isVisible());
    });
    // The search itself still succeeds with Owners' two rows.
    QCOMPARE(run.Main<QListView>("lstFiles")->model()->rowCount(), 2);
    // Retries until the status line names the failure, and prints its text if it never does.
    QTRY_VERIFY2(run.Main<QLabel>("Label1_2")->text().startsWith("Counting ExSearch failed: "),
                 qPrintable(run.Main<QLabel>("Label1_2")->text()));
}

void SearchDialogTest::anotherFolderCountRefillsTheList() {
    Window run;
    run.Start();
    // Everything changed here is dropped by Cancel or by the rebuild that follows.
    run.WhileOpen([&] {
        run.Tick(0);
        run.TypeQuery(QStringLiteral("abc"));
        run.Click("chkAll");
        run.Click("cmdM1");  // Cancel
    });
    // A folder added (as the rules window adds one): the list is rebuilt.
    StoreFolder(run.Home(), "Crew", "Crew", {"abc crew"});
    run.archive.ReadFolderTable();
    FillFolderCombo(run.archive, run.window->view());
    run.WhileOpen([&] {
        // The rebuilt list sorts Crew between agents and Owners, clears ticks, query and current
        // row, but leaves chkAll as it was.
        QCOMPARE(run.Folders()->count(), 4);
        QCOMPARE(run.Folders()->item(2)->text(), QStringLiteral("Crew"));
        QCOMPARE(run.Ticked(), QStringList());
        QCOMPARE(run.Folders()->currentRow(), 0);
        QCOMPARE(run.In<QPlainTextEdit>("txtSearch")->toPlainText(), QString());
        QVERIFY(run.In<QCheckBox>("chkAll")->isChecked());  // keeps its state
    });
}

void SearchDialogTest::messagesKeepTheDialogOpen() {
    Window run;
    run.Start();
    // Remembered so it can be checked that failed searches leave the window on its folder.
    const int shownFolder = run.Main<QComboBox>("cmbFilter1")->currentIndex();
    run.WhileOpen([&] {
        struct Step {
            int tick;  // -1: none
            QString query;
            QString message;
        };
        // The ticks carry over between steps. The first step has none; the second ticks Owners
        // with an empty query and Check1 off; later steps search Owners. "xor" and a doubled blank
        // are both syntax errors, and "whale" is found nowhere.
        const Step steps[] = {
            {-1, QStringLiteral("abc"), QStringLiteral("Select folder for search!")},
            {2, QString(), QStringLiteral("Please enter serach string or select date range!")},
            {-1, QStringLiteral("abc xor def"),
             QStringLiteral("Search box syntax error!\r\nCorrect and try again.")},
            {-1, QStringLiteral("abc  AND def"),
             QStringLiteral("Search box syntax error!\r\nCorrect and try again.")},
            {-1, QStringLiteral("whale"),
             QStringLiteral("Requested search action did not give any result!")},
        };
        for (const Step& step : steps) {
            if (step.tick >= 0)
                run.Tick(step.tick);
            run.TypeQuery(step.query);
            Prompts::Shown().clear();
            run.Click("cmdM0");
            QCOMPARE(Prompts::Shown(), QStringList({step.message}));
            QVERIFY(run.dialog->isVisible());
            // After each message the dialog stays open with the focus back in the query box.
            QVERIFY(run.In<QPlainTextEdit>("txtSearch")->hasFocus());
        }
    });
    // Nothing shown from the search: the window shows its folder, read again.
    QCOMPARE(run.Main<QComboBox>("cmbFilter1")->currentIndex(), shownFolder);
    QCOMPARE(run.archive.loadedFolder().indexFolder, run.archive.shownFolder());
}

void SearchDialogTest::dateBoxLeftWithAWrongDate() {
    Window run;
    run.Start();
    // Formatted the way the error message formats its example date.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    run.WhileOpen([&] {
        // Both boxes open on today's date where Telex.Ini remembers none.
        QCOMPARE(run.In<QLineEdit>("txtDate0")->text(), today);
        QCOMPARE(run.In<QLineEdit>("txtDate1")->text(), today);
        run.Click("Check1");
        // 31 February does not exist.
        run.TypeDate(0, QStringLiteral("31/02/2024"));
        // Clicking the second box takes the focus from the first, which checks the first box;
        // qWait(0) lets handling that is still queued run.
        run.TypeDate(1, QStringLiteral("2024-3-5"));  // the first box loses the focus
        QTest::qWait(0);
        QCOMPARE(Prompts::Shown(),
                 QStringList({QStringLiteral("31/02/2024\nWrong format or date doesn't exist\n"
                                             "Use format ") +
                              today}));
        // The wrong box is emptied and, once queued events run, gets the focus back.
        QCOMPARE(run.In<QLineEdit>("txtDate0")->text(), QString());
        QTRY_VERIFY(run.In<QLineEdit>("txtDate0")->hasFocus());
        // The second box, left with a date, shows it as a short date.
        QTRY_COMPARE(run.In<QLineEdit>("txtDate1")->text(), Short(2024, 3, 5));

        // A wrong date left for the Search button is told once and emptied
        // first; with the first box empty only the last day limits the search.
        run.Tick(2);
        run.TypeQuery(QStringLiteral("abc"));
        // 99/99 is refused once and emptied, and the search then runs with only the second box's 5
        // March as the last day. Owners' "abc" telexes, dated 1 and 2 March, both fall within it:
        // 2 rows.
        run.TypeDate(0, QStringLiteral("99/99/2024"));
        Prompts::Shown().clear();
        run.Click("cmdM0");
        QCOMPARE(Prompts::Shown().size(), 1);
        QVERIFY(Prompts::Shown().first().startsWith(QStringLiteral("99/99/2024\nWrong format")));
        QVERIFY(!run.dialog->isVisible());
    });
    QCOMPARE(run.Main<QListView>("lstFiles")->model()->rowCount(), 2);
}

// A range with one box emptied is open at that end, as marevo-cli xsearch's
// is without --from or --to.
void SearchDialogTest::anEmptyDateBoxSetsNoLimit() {
    Window run;
    run.Start();
    struct Case {
        QString from, to;
        int found;
    };
    // Telexes are dated Default 1 March, Owners 1 to 3 March and agents 1 and 2 March, and every
    // folder is searched with no query. From 2 March: Owners 2 and 3 and agents 2, so 3. Up to 1
    // March: one from each folder, so 3. Only 2 March: 2.
    const Case cases[] = {{Short(2024, 3, 2), QString(), 3},
                          {QString(), Short(2024, 3, 1), 3},
                          {Short(2024, 3, 2), Short(2024, 3, 2), 2}};
    for (const Case& c : cases) {
        run.WhileOpen([&] {
            // The dialog keeps its state between openings, so each box is ticked only while it is
            // still clear.
            if (!run.In<QCheckBox>("Check1")->isChecked())
                run.Click("Check1");
            if (!run.In<QCheckBox>("chkAll")->isChecked())
                run.Click("chkAll");
            run.TypeQuery(QString());
            for (int box = 0; box < 2; ++box) {
                auto* date = run.In<QLineEdit>(box == 0 ? "txtDate0" : "txtDate1");
                QTest::mouseClick(date, Qt::LeftButton);
                date->selectAll();
                // Delete empties the box even when the case's date is empty.
                QTest::keyClick(date, Qt::Key_Delete);
                QTest::keyClicks(date, box == 0 ? c.from : c.to);
            }
            run.Click("cmdM0");
        });
        QCOMPARE(run.Main<QListView>("lstFiles")->model()->rowCount(), c.found);
    }
}

void SearchDialogTest::calendarButtonFillsItsBox() {
    Window run;
    run.Start();
    run.WhileOpen([&] {
        run.Click("Check1");
        // The calendar opens on the date in its box, as its label shows.
        run.TypeDate(1, QStringLiteral("05/03/2024"));
        // Queued before the calendar button is clicked, so it fires inside the calendar's own loop
        // while the calendar is shown.
        QTimer::singleShot(0, run.dialog, [&] {
            CalendarDialog* calendar = run.dialog->Calendar();
            QVERIFY(calendar != nullptr && calendar->isVisible());
            QCOMPARE(calendar->findChild<QLabel*>(QStringLiteral("Label1_0"))->text(),
                     QStringLiteral("05 March 2024"));
            QTableWidget* days = calendar->Days();
            QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                              days->visualRect(days->model()->index(1, 3)).center());  // 7 March
            // Return accepts the clicked day.
            QTest::keyClick(calendar, Qt::Key_Return);
        });
        run.Click("CmdCal1");
        // The chosen day fills the second box, and the focus returns to it.
        QCOMPARE(run.In<QLineEdit>("txtDate1")->text(), Short(2024, 3, 7));
        QCOMPARE(run.dialog->focusWidget(), run.In<QLineEdit>("txtDate1"));
    });
}

void SearchDialogTest::closeBoxRemembersTheDatesShownAndResets() {
    Window run;
    run.Start();
    run.WhileOpen([&] {
        run.Click("Check1");
        run.Tick(1);
        run.TypeQuery(QStringLiteral("abc"));
        run.TypeDate(0, QStringLiteral("01/02/2024"));
        run.TypeDate(1, QStringLiteral("2024-02-10"));
        // close(), unlike reject(), stands for the close box: it saves the dates and removes the
        // dialog.
        run.dialog->close();  // the close box
    });
    const IniFile ini(run.Home() / "Telex.Ini");
    // Both dates are stored in Telex.Ini's SetUp section as the integer value of MakeDate for that
    // day.
    QCOMPARE(ini.Read("SetUp", "SearchFrom", "", 30),
             std::to_string(static_cast<int>(MakeDate(2024, 2, 1))));
    QCOMPARE(ini.Read("SetUp", "SearchTo", "", 30),
             std::to_string(static_cast<int>(MakeDate(2024, 2, 10))));
    // No search dialog is left under the window, so the next opening builds a new one.
    QVERIFY(run.window->findChild<SearchDialog*>() == nullptr);
    // Loaded afresh: the remembered days, "&From" cleared, the list refilled.
    run.WhileOpen([&] {
        QCOMPARE(run.In<QLineEdit>("txtDate0")->text(), Short(2024, 2, 1));
        QCOMPARE(run.In<QLineEdit>("txtDate1")->text(), Short(2024, 2, 10));
        QVERIFY(!run.In<QCheckBox>("Check1")->isChecked());
        QCOMPARE(run.Ticked(), QStringList());
        QCOMPARE(run.In<QPlainTextEdit>("txtSearch")->toPlainText(), QString());
    });
}

void SearchDialogTest::browseFollowsTheNewFolderTable() {
    Window run;
    run.Start();
    // Another archive with the same number of folders, other names.
    const fs::path other = run.Home() / "other";
    fs::create_directory(other);
    StoreFolder(other, "Default", " 'Default", {"abc"});
    StoreFolder(other, "Crew", "Crew", {});
    StoreFolder(other, "Mail", "Mail", {});
    run.WhileOpen([&] {
        run.Tick(2);
        run.TypeQuery(QStringLiteral("abc"));
        // The queued folder answers the folder picker that cmdM2 opens.
        Prompts::QueueFolder(QString::fromStdString(other.string()));
        run.Click("cmdM2");
        QVERIFY(run.dialog->isVisible());
        // The list now shows the other archive's names with no ticks, while the query is kept.
        QCOMPARE(run.Folders()->item(1)->text(), QStringLiteral("Crew"));
        QCOMPARE(run.Folders()->item(2)->text(), QStringLiteral("Mail"));
        QCOMPARE(run.Ticked(), QStringList());
        QCOMPARE(run.In<QPlainTextEdit>("txtSearch")->toPlainText(), QStringLiteral("abc"));
        // A folder without an archive: nothing to search.
        Prompts::QueueFolder(QString::fromStdString((run.Home() / "nofloppy").string()));
        fs::create_directory(run.Home() / "nofloppy");
        run.Click("cmdM2");
        QCOMPARE(run.Folders()->count(), 0);
    });
}

MAREVO_WIDGET_TEST(SearchDialogTest)
#include "search_dialog_test.moc"
