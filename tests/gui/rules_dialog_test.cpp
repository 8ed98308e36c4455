// SPDX-License-Identifier: GPL-3.0-or-later
// The rules window driven offscreen from the main window's "Set Rules / Add
// File", and "Filter folder" with the offer at start to put back a folder
// whose re-filter was interrupted.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "append/AddTelex.h"
#include "append/DataFile.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "gui/RulesDialog.h"
#include "session/Startup.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;
namespace fs = std::filesystem;

namespace {

// Three telexes for the Default folder, used by every rule preview below. "GALE" appears in the
// first and third and "CREW CHANGE" only in the second. So the rule "crew change" takes 1 of 3,
// "gale" takes 2 of 3, and "gale" with "warning" takes 1.
const std::vector<Telex> kDefaultTelexes = {
    {"GALE WARNING NORTH SEA", MakeDate(2024, 3, 2, 10, 0)},
    {"CREW CHANGE AT MANILA", MakeDate(2024, 3, 5, 12, 30)},
    {"WEATHER ROUTING ADVICE, GALE EXPECTED", MakeDate(2024, 4, 1, 8, 15)},
};

// Holds one test's temporary home, settings, archive session and main window. Members are
// destroyed in reverse order of declaration, so the window goes first, before the session it was
// built on, and the temporary folder is removed last.
class Run {
  public:
    Run() {
        // Points the program at this run's temporary folder, so the folders that the tests write
        // and later read back under Home() are the ones the window uses. Each Run gets a fresh,
        // empty folder.
        qputenv("MAREVO_HOME", home.path().toUtf8());
        settings.SetProgramFolder(ProgramFolder(nullptr));
        // The folder named by Start's "/F:" argument is created here so that the path exists when
        // the window starts.
        fs::create_directory(Home() / "floppy");
        Prompts::Script();
    }
    fs::path Home() const { return fs::path(home.path().toStdString()); }

    // Must come after the folders are written, because start-up reads them, and after any answers
    // are queued for prompts that start-up may show.
    void Start() {
        window = std::make_unique<MainWindow>(session, settings);
        window->StartUp({"/F:" + (Home() / "floppy").string()});
        // A failing QVERIFY returns only from Start, not from the calling test, so later checks
        // still run against the window.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Looks a control up by object name; a wrong name stops the whole run with qFatal instead of
    // handing a null pointer to the next call.
    template <typename T>
    T* Find(QObject* parent, const char* name) const {
        T* widget = parent->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }
    // The plain text of the main window's telex display, where listings and reports appear.
    QString Shown() const { return Find<QPlainTextEdit>(window.get(), "txtTelex")->toPlainText(); }
    // The captions of the main window's folder list, in list order.
    QStringList FolderCaptions() const {
        auto* list = Find<QComboBox>(window.get(), "cmbFilter1");
        QStringList captions;
        for (int i = 0; i < list->count(); ++i) captions << list->itemText(i);
        return captions;
    }

    // Opens the rules window with "Set Rules / Add File" and runs work in it
    // while it is shown; the window is closed afterwards if work left it open.
    void InRulesWindow(const std::function<void(RulesDialog&)>& work) {
        // Set only when the timer finds the rules window open as the active modal widget, so the
        // check after the key click tells whether work ran at all.
        bool ran = false;
        // Queued before Alt+F is pressed. The modal window's own event loop then fires it while
        // the key click has not yet returned, which is how work runs with the window on screen.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<RulesDialog*>(QApplication::activeModalWidget());
            // A QVERIFY failing inside the lambda returns only from the lambda; ran then stays
            // false and the check after the key click reports it.
            QVERIFY(dialog != nullptr);
            ran = true;
            work(*dialog);
            // Without closing here, the modal loop would never end, and the key click, and so the
            // test, would not return.
            if (dialog->isVisible())
                dialog->reject();
        });
        // Alt+F is the shortcut that opens the rules window.
        QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
        QVERIFY(ran);
    }

    QTemporaryDir home;
    Settings settings;
    ArchiveSession session;
    // Bound to the session's archive; this relies on session being declared, and so constructed,
    // before it.
    Archive& archive = session.archive();
    std::unique_ptr<MainWindow> window;
};

// Every item text of a combo box, in order.
QStringList Entries(QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
    return entries;
}
// Unlike Run::Find, these helpers return null when no control has that index.
QPushButton* Button(RulesDialog& dialog, int i) {
    return dialog.findChild<QPushButton*>(QStringLiteral("cmdQr%1").arg(i));
}
QLineEdit* RuleBox(RulesDialog& dialog, int i) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("txtQr%1").arg(i));
}

}  // namespace

class RulesDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void opensOnTheSecondFolderAndEditsSetTheButtons();
    void oneUserFolderSelectsNone();
    void newFilterAndRenameKeepTheNamesAsTyped();
    void rulesListingStaysOnScreen();
    void filterFolderShowsProgressTimeAndReport();
    void startOffersToPutAnInterruptedFolderBack();
};

// Four folders, each with its own rule, and only Default holds telexes, so every preview counts
// against those three.
void RulesDialogTest::opensOnTheSecondFolderAndEditsSetTheButtons() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    WriteImportedFolder(run.Home(), "Owners", "Owners", {}, "owners");
    WriteImportedFolder(run.Home(), "Agents", "Agents", {}, "agent");
    WriteImportedFolder(run.Home(), "Crew", "Crew", {}, "crew change");
    run.Start();
    run.InRulesWindow([&](RulesDialog& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Filter Rules Setup"));
        auto* folders = run.Find<QComboBox>(&dialog, "cmbQr");
        // The default folder and the search results are not offered.
        QCOMPARE(Entries(folders), (QStringList{"Agents", "Crew", "Owners"}));
        // The list is sorted, yet the window opens on Crew rather than on the first entry, and its
        // rule box shows the rule that Crew was written with.
        QCOMPARE(folders->currentText(), QStringLiteral("Crew"));
        QCOMPARE(RuleBox(dialog, 0)->text(), QStringLiteral("crew change"));
        // Before any edit, Update (button 1) is disabled while buttons 0 and 2 are enabled. Typing
        // swaps these states until the edit is saved.
        QVERIFY(!Button(dialog, 1)->isEnabled());
        QVERIFY(Button(dialog, 2)->isEnabled() && Button(dialog, 0)->isEnabled());
        // "crew change" matches only "CREW CHANGE AT MANILA", which shows that matching ignores
        // case: 1 of 3.
        QCOMPARE(
            dialog.PreviewText(),
            QStringLiteral("These rules would take 1 of the 3 telexes of the Default folder."));

        // Typing: the preview follows the boxes; Update saves lower case.
        RuleBox(dialog, 0)->selectAll();
        // Select-all followed by typing replaces "crew change", so the rule becomes "GALE", which
        // matches the first and third telexes: 2 of 3.
        QTest::keyClicks(RuleBox(dialog, 0), QStringLiteral("GALE"));
        QVERIFY(Button(dialog, 1)->isEnabled());
        QVERIFY(!Button(dialog, 2)->isEnabled() && !Button(dialog, 0)->isEnabled());
        QCOMPARE(
            dialog.PreviewText(),
            QStringLiteral("These rules would take 2 of the 3 telexes of the Default folder."));
        // Adding "WARNING" in the second box leaves only "GALE WARNING NORTH SEA" matching both
        // words, so the preview drops to 1.
        QTest::keyClicks(RuleBox(dialog, 1), QStringLiteral("WARNING"));
        QVERIFY(dialog.PreviewText().contains(QStringLiteral("take 1 of")));
        // Escape answers Close, which waits for the edit to be saved: it
        // doesn't drop what was typed.
        QTest::keyClick(RuleBox(dialog, 1), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(RuleBox(dialog, 1)->text(), QStringLiteral("WARNING"));
        // Saving lowercases both boxes and disables Update again.
        QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
        QCOMPARE(RuleBox(dialog, 0)->text(), QStringLiteral("gale"));
        QCOMPARE(RuleBox(dialog, 1)->text(), QStringLiteral("warning"));
        QVERIFY(!Button(dialog, 1)->isEnabled());

        // Another folder by keys, then Escape closes.
        folders->setFocus();
        // Down moves the sorted list from Crew to Owners, and the rule box reloads with Owners'
        // rule.
        QTest::keyClick(folders, Qt::Key_Down);
        QCOMPARE(RuleBox(dialog, 0)->text(), QStringLiteral("owners"));
        // With nothing left unsaved, Escape now closes the window.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    });
    // Crew's rules live in its index file, so the saved words must be there and the old rule gone.
    const std::string index = ReadWholeFile(run.Home() / "Crew.Tx2");
    QVERIFY(index.find("gale") != std::string::npos && index.find("warning") != std::string::npos);
    QVERIFY(index.find("crew change") == std::string::npos);
}

// With only one folder besides Default, nothing is selected (index -1) and the rule box stays
// empty.
void RulesDialogTest::oneUserFolderSelectsNone() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    WriteImportedFolder(run.Home(), "Agents", "Agents", {}, "agent");
    run.Start();
    run.InRulesWindow([&](RulesDialog& dialog) {
        QCOMPARE(run.Find<QComboBox>(&dialog, "cmbQr")->currentIndex(), -1);
        QCOMPARE(RuleBox(dialog, 0)->text(), QString());
        // Update without a folder does nothing.
        QTest::keyClicks(RuleBox(dialog, 0), QStringLiteral("x"));
        QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
    });
    // Agents' index still holding "agent" shows that Update without a selected folder wrote
    // nothing.
    QVERIFY(ReadWholeFile(run.Home() / "Agents.Tx2").find("agent") != std::string::npos);
}

void RulesDialogTest::newFilterAndRenameKeepTheNamesAsTyped() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    WriteImportedFolder(run.Home(), "Agents", "Agents", {});
    run.Start();
    run.InRulesWindow([&](RulesDialog& dialog) {
        auto* folders = run.Find<QComboBox>(&dialog, "cmbQr");
        // The queued text answers the name prompt that button 2 shows.
        Prompts::QueueInput(QStringLiteral("weather reports"));
        QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
        QCOMPARE(Prompts::Shown().last(), QStringLiteral("Please enter new folder name ?"));
        // The new folder becomes the current entry, with an empty rule box.
        QCOMPARE(folders->currentText(), QStringLiteral("weather reports"));
        QCOMPARE(RuleBox(dialog, 0)->text(), QString());

        // A name that is no file name, and Cancel in the rename prompt.
        Prompts::QueueInput(QStringLiteral("a/b"));
        QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
        QVERIFY(Prompts::Shown().last().startsWith(
            QStringLiteral("a/b\nFile with this name can't be saved")));
        QTest::mouseClick(Button(dialog, 3), Qt::LeftButton);  // no input queued: Cancel
        QVERIFY(
            Prompts::Shown().last().contains(QStringLiteral("File with this name can't be saved")));
        // Characters the archive's code page lacks are named, not taken for
        // a "?" nobody typed.
        Prompts::QueueInput(QStringLiteral("日本 crew"));
        QTest::mouseClick(Button(dialog, 2), Qt::LeftButton);
        QCOMPARE(Prompts::Shown().last(),
                 QStringLiteral("日本 crew\nFile with this name can't be saved\n(日 本 can't be "
                                "stored: the archive keeps names in Windows-1252 (Western "
                                "European letters))"));

        // Agents is selected by its text, because its row depends on the sort.
        folders->setCurrentIndex(folders->findText(QStringLiteral("Agents")));
        Prompts::QueueInput(QStringLiteral("SHIP agents"));
        QTest::mouseClick(Button(dialog, 3), Qt::LeftButton);
        // The rename prompt names the current folder.
        QCOMPARE(Prompts::Shown().last(), QStringLiteral("Please enter new name for Agents"));
        QCOMPARE(folders->currentText(), QStringLiteral("SHIP agents"));
    });
    // The new folder gets a data file. The rename moves Agents' index to the new name and leaves
    // no Agents.Tx2 behind.
    QVERIFY(fs::exists(run.Home() / "weather reports.Tx1"));
    QVERIFY(fs::exists(run.Home() / "SHIP agents.Tx2"));
    QVERIFY(!fs::exists(run.Home() / "Agents.Tx2"));
    // The main list shows the new folder as "Weather Reports", while the renamed one keeps the
    // case as typed.
    QVERIFY(run.FolderCaptions().contains(QStringLiteral("Weather Reports")));
    QVERIFY(run.FolderCaptions().contains(QStringLiteral("SHIP agents")));
}

void RulesDialogTest::rulesListingStaysOnScreen() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    WriteImportedFolder(run.Home(), "Agents", "Agents", {}, "agent");
    WriteImportedFolder(run.Home(), "Crew", "Crew", {}, "crew");
    run.Start();
    run.InRulesWindow([&](RulesDialog& dialog) {
        // Button 4 closes the rules window and writes the rules listing into the main window's
        // display.
        QTest::mouseClick(Button(dialog, 4), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    });
    // In table order (the default folder took the first name's place); the
    // folder lines have one more tab than the heading.
    QCOMPARE(run.Shown(), QStringLiteral("++ Rules ++\n\nName\tContains\tAnd\tOr\tNot\n\n"
                                         "Crew\tcrew\t\t\t\t\nAgents\tagent\t\t\t\t\n"));
    auto* display = run.Find<QPlainTextEdit>(run.window.get(), "txtTelex");
    // The listing sets its own tab stops on the display, measured in average character widths of
    // the display's font.
    const QList<QTextOption::Tab> tabs = display->document()->defaultTextOption().tabs();
    const qreal average = QFontMetricsF(display->font()).averageCharWidth();
    // Four stops for the five columns; the first is at 20 widths and the last at 65.
    QCOMPARE(tabs.size(), 4);
    QCOMPARE(tabs[0].position, 20 * average);
    QCOMPARE(tabs[3].position, 65 * average);

    // Opened and closed again, the listing stays; the lists are refilled.
    run.InRulesWindow([](RulesDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QVERIFY(run.Shown().startsWith(QStringLiteral("++ Rules ++")));
    QCOMPARE(display->document()->defaultTextOption().tabs().size(), 4);
}

void RulesDialogTest::filterFolderShowsProgressTimeAndReport() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    WriteImportedFolder(run.Home(), "Gales", "Gales", {}, "gale");
    run.Start();
    // The queued yes answers the confirmation that Alt+G (Filter folder) shows for the shown
    // folder, Default.
    Prompts::QueueAnswer(true);
    QTest::keyClick(run.window.get(), Qt::Key_G, Qt::AltModifier);
    const QStringList shown = Prompts::Shown();
    QVERIFY(shown.contains(QStringLiteral("Do you realy want to filter  'Default ?")));
    QVERIFY(shown.last().startsWith(QStringLiteral("Filter time = ")));
    // The progress label gave way to the shown folder's count.
    QCOMPARE(run.Find<QLabel>(run.window.get(), "Label1_0")->text(), QStringLiteral("1"));
    // The report totals all 3 telexes placed and lists a count for each folder: 0 results, 1 kept
    // in Default, 2 in Gales.
    QCOMPARE(run.Shown(), QStringLiteral("Total 3  message(s) added to :\n\n0\t ! Search Result\n"
                                         "1\t 'Default\n2\tGales"));
    QCOMPARE(run.Find<QListView>(run.window.get(), "lstFiles")->model()->rowCount(), 1);
    // A run that finishes leaves no backup files.
    QVERIFY(!fs::exists(run.Home() / "Default.Tx1.Bak"));
}

void RulesDialogTest::startOffersToPutAnInterruptedFolderBack() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    // The original bytes are kept so the restored files can be compared with them.
    const std::string data = ReadWholeFile(run.Home() / "Default.Tx1");
    const std::string index = ReadWholeFile(run.Home() / "Default.Tx2");
    // A run cut off after it had emptied the folder.
    fs::rename(run.Home() / "Default.Tx1", run.Home() / "Default.Tx1.Bak");
    fs::rename(run.Home() / "Default.Tx2", run.Home() / "Default.Tx2.Bak");
    // The live Default files are rewritten empty, while the .Bak copies hold the full folder.
    WriteImportedFolder(run.Home(), "Default", " 'Default", {});
    WriteImportedFolder(run.Home(), "Agents", "Agents", {});
    // Queued before Start, because the offer to put the folder back is shown during start-up.
    Prompts::QueueAnswer(true);
    run.Start();
    QVERIFY(Prompts::Shown().first().startsWith(
        QStringLiteral("A re-filter of  'Default was interrupted")));
    QVERIFY(Prompts::Shown().last().contains(QStringLiteral("is back as it was")));
    // Both files come back byte for byte, the backup is gone, and the list shows all three telexes
    // again.
    QCOMPARE(ReadWholeFile(run.Home() / "Default.Tx1"), data);
    QCOMPARE(ReadWholeFile(run.Home() / "Default.Tx2"), index);
    QVERIFY(!fs::exists(run.Home() / "Default.Tx1.Bak"));
    QCOMPARE(run.Find<QListView>(run.window.get(), "lstFiles")->model()->rowCount(), 3);
}

MAREVO_WIDGET_TEST(RulesDialogTest)
#include "rules_dialog_test.moc"
