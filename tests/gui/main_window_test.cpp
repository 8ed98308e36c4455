// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven offscreen: the start-up sequence on a fresh program
// folder, the close box, hover highlighting, the Alt shortcuts and the menu
// commands it runs itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "append/AddTelex.h"
#include "append/DataFile.h"
#include "core/Dates.h"
#include "core/Failure.h"
#include "core/Files.h"
#include "core/IniFile.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "gui/ArrivalsWatch.h"
#include "gui/FailureGuard.h"
#include "gui/FolderView.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "rules/FilterFolder.h"
#include "session/FolderList.h"
#include "session/Startup.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store/WorkFolderLock.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using gui_test::Telex;
using gui_test::WriteImportedFolder;
// One run of the program on its own program folder (which is also the work
// folder) and update path.
using Run = gui_test::WindowRun;

const std::vector<Telex> kDefaultTelexes = {
    {"MV NORDIC STAR ETA ROTTERDAM 0600 LT PLS CONFIRM BERTH", MakeDate(2024, 3, 2, 10, 0)},
    {"CARGO DOCUMENTS SENT BY COURIER TODAY", MakeDate(2024, 3, 5, 12, 30)},
    {"WEATHER ROUTING ADVICE FOR PASSAGE", MakeDate(2024, 4, 1, 8, 15)},
};

void Hover(QWidget* widget) {
    QTest::mouseMove(widget, widget->rect().center());
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void firstStartCreatesTheArchiveAndCloseBoxSaves();
    void controlsStandAtTheirPlaces();
    void hoverLightsOneLabelAtATime();
    void altLettersRunCommandsWhateverHasTheFocus();
    void clickIntoSearchBoxMarksTheStartingWord();
    void copyTelexCopiesTheSelectionOrTheWholeTelex();
    void deleteAnsweredNoChangesNothing();
    void commandsActOnTheClickedTelex();
    void everyCommandIsAnActionOfItsLabelAndKey();
    void counterThatCantBeWrittenDoesNotFailTheCommand();
    void failedWriteAtExitIsShown();
    void changeFolderReadsTheShownFolderOnce();
    void duplicatesCheckerLeavesTheTotalRight_data();
    void duplicatesCheckerLeavesTheTotalRight();
    void deleteAndMoveKeepTheFiguresTrue();
    void windowHoldsTheArchiveAgainstOtherWriters();
    void readOnlyWindowTakesTheArchiveWhenTheOtherWriterHasGone();
    void aDeclinedFolderIsNeverTakenForTheArchiveHeld();
    void damageIsToldOnceAtStart();
    void timesThatAreNoDatesAndLinksAreToldAndRefused();
    void searchForASelectionOverLineBreaks();
    void moveOffersTheOtherFolders();
    void changeFolderToAFolderWithoutFiles();
    void instructionsWithoutTheManualWarns();
    void progressTextsEndWithTheLastOne();
    void aFailedChoiceIsToldAndTheWindowGoesOn();
    void aRefusedRefilterIsToldAsTheRefusal();
    void aRefilterFailingAfterItsRunShowsTheFolderAsStored();
    void theGuardTellsTheFirstFailureOnly_data();
    void theGuardTellsTheFirstFailureOnly();
    void readFloppyNamesTheFilesItSkipped();
    void readFloppyStoppedByAFullFolderSaysWhatToDo();
    void aMissingWorkFolderIsToldAtStartAndStaysNamed();
};

void MainWindowTest::firstStartCreatesTheArchiveAndCloseBoxSaves() {
    Run run;
    run.Start();
    const fs::path home = run.Home();
    QCOMPARE(QString::fromStdString(ReadBytes(home / "Telex.Ini").substr(0, 200))
                 .startsWith(QString::fromLatin1(kDefaultIni)),
             true);
    QVERIFY(!IniFile(home / "Telex.Ini").Read("SetUp", "Installed", "", 30).empty());
    QCOMPARE(fs::file_size(home / "Default.Tx1"), std::uintmax_t{0});
    QCOMPARE(fs::file_size(home / "Default.Tx2"), std::uintmax_t{219});
    QVERIFY(fs::exists(home / "ExSearch.Tx1"));
    QVERIFY(fs::exists(home / "ExSearch.Tx2"));
    QCOMPARE(run.window->windowTitle(), QStringLiteral("Marevo"));
    // With no folder besides the default, the empty search results are shown.
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->currentIndex(), 0);
    QCOMPARE(run.Find<QLabel>("Label1_2")->text(), QStringLiteral("Search query is empty"));
    QCOMPARE(run.Find<QComboBox>("cmbSearch")->currentText(), QStringLiteral("Search"));

    // The history as the quick search keeps it, then the user's close box.
    auto* search = run.Find<QComboBox>("cmbSearch");
    search->addItem(QStringLiteral("berth"));
    search->addItem(QStringLiteral("Courier"));
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    // Sent as the window system delivers it (sendEvent would make it the
    // program's own).
    qApp->notify(run.window.get(), &close);
    QVERIFY(close.isAccepted());
    QCOMPARE(run.Counter("Run"), std::string("1"));
    const IniFile ini(home / "Telex.Ini");
    QCOMPARE(ini.Read("Search", "S0", "", 30), std::string("berth"));
    QCOMPARE(ini.Read("Search", "S1", "", 30), std::string("courier"));
    QVERIFY(!fs::exists(home / "ExSearch.Tx1"));

    // The next start offers that history; a close by the program saves nothing.
    run.window = std::make_unique<MainWindow>(run.session, run.settings);
    run.window->StartUp({});
    search = run.Find<QComboBox>("cmbSearch");
    QCOMPARE(search->count(), 2);
    QCOMPARE(search->itemText(1), QStringLiteral("courier"));
    QVERIFY(run.window->close());
    QCOMPARE(run.Counter("Run"), std::string("1"));
}

void MainWindowTest::controlsStandAtTheirPlaces() {
    Run run;
    run.Start();
    // Twips to pixels at 15 to the pixel.
    const std::vector<std::pair<const char*, QRect>> places = {
        {"cmbFilter1", {8, 8, 130, 24}},   {"cmbFilter0", {8, 40, 130, 24}},
        {"lstFiles", {8, 72, 129, 226}},   {"lstFolder", {8, 258, 129, 132}},
        {"cmbSearch", {145, 9, 133, 21}},  {"txtTelex", {150, 64, 631, 453}},
        {"lblMenu0", {38, 312, 93, 13}},   {"lblC0", {19, 310, 15, 13}},
        {"lblMenu14", {718, 525, 68, 13}}, {"Label1_2", {152, 525, 447, 13}},
        {"Label1_3", {580, 37, 60, 13}},   {"Label1_7", {490, 37, 84, 13}},
    };
    for (const auto& [name, rect] : places) QCOMPARE(run.Find<QWidget>(name)->geometry(), rect);
    QCOMPARE(run.window->size(), QSize(788, 543));
    QCOMPARE(run.Find<QLabel>("lblC12")->text(), QStringLiteral("M."));
    QCOMPARE(run.Menu(5)->text(), QStringLiteral("Set Rules / Add File"));
    QCOMPARE(run.Find<QLabel>("Label1_6")->text(), QStringLiteral("Telexes in file:"));
    QCOMPARE(run.Find<QLabel>("Label1_8")->toolTip(), QStringLiteral("number:displayed/folder"));
    QCOMPARE(run.Menu(3)->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(run.Find<QPlainTextEdit>("txtTelex")->isReadOnly());
    QVERIFY(run.Find<QListWidget>("lstFolder")->isHidden());
}

void MainWindowTest::hoverLightsOneLabelAtATime() {
    Run run;
    run.Start();
    QWidget* window = run.window.get();
    const QPoint background(3, 400);
    QCOMPARE(window->childAt(background), nullptr);

    QVERIFY(!run.window->MenuLit(3));
    Hover(run.Menu(3));
    QVERIFY(run.window->MenuLit(3));
    QCOMPARE(run.window->HoverIndex(), 3);
    QTest::mouseMove(window, background);
    QVERIFY(!run.window->MenuLit(3));
    QCOMPARE(run.window->HoverIndex(), 3);
    // Back onto the same label: it stays unlit until another one was lit.
    Hover(run.Menu(3));
    QVERIFY(!run.window->MenuLit(3));
    Hover(run.Menu(4));
    QVERIFY(run.window->MenuLit(4));
    QVERIFY(!run.window->MenuLit(3));
    Hover(run.Menu(3));
    QVERIFY(run.window->MenuLit(3));
    QVERIFY(!run.window->MenuLit(4));
    // An unlit label has the grey colours, not its starting ones.
    QCOMPARE(run.Menu(4)->palette().color(QPalette::WindowText), QColor(80, 87, 80));
    QCOMPARE(run.Find<QLabel>("lblC4")->palette().color(QPalette::WindowText),
             QColor(160, 168, 160));
    QCOMPARE(run.Find<QLabel>("lblC5")->palette().color(QPalette::WindowText),
             QColor(181, 209, 163));
}

void MainWindowTest::altLettersRunCommandsWhateverHasTheFocus() {
    Run run;
    run.Start();
    std::ofstream(run.UpdatePath() / "telex001.txt") << "POSITION REPORT NOON";
    auto* search = run.Find<QComboBox>("cmbSearch");
    search->setFocus();
    search->lineEdit()->clear();

    Prompts::Shown().clear();
    QTest::keyClick(search, Qt::Key_A, Qt::AltModifier);
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY(Prompts::Shown().front().contains(QStringLiteral("Files found on floppy")));
    QCOMPARE(search->currentText(), QString());
    QCOMPARE(run.window->HoverIndex(), 0);
    // Ctrl and Shift with Alt change nothing; the label lights as if hovered.
    QTest::keyClick(search, Qt::Key_O, Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(run.window->HoverIndex(), 14);
    QVERIFY(run.window->MenuLit(14));
    QCOMPARE(search->currentText(), QString());

    Prompts::Shown().clear();
    QTest::keyClick(search, Qt::Key_A);
    QCOMPARE(search->currentText(), QStringLiteral("a"));
    QTest::keyClick(search, Qt::Key_P, Qt::AltModifier);
    QTest::keyClick(search, Qt::Key_9, Qt::AltModifier);
    QVERIFY(Prompts::Shown().isEmpty());
    QCOMPARE(run.window->HoverIndex(), 14);
}

void MainWindowTest::clickIntoSearchBoxMarksTheStartingWord() {
    Run run;
    run.Start();
    auto* search = run.Find<QComboBox>("cmbSearch");
    QCOMPARE(search->currentText(), QStringLiteral("Search"));
    run.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
    QTest::mouseClick(search->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(search->lineEdit()->hasSelectedText());
    QTest::keyClicks(search->lineEdit(), "berth");
    QCOMPARE(search->currentText(), QStringLiteral("berth"));

    // Once the word is gone a click places the caret as usual.
    search->clearFocus();
    QTest::mouseClick(search->lineEdit(), Qt::LeftButton);
    QTest::qWait(20);
    QVERIFY(!search->lineEdit()->hasSelectedText());
}

void MainWindowTest::copyTelexCopiesTheSelectionOrTheWholeTelex() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    run.Start();
    run.ShowDefaultTelex(0);
    auto* display = run.Find<QPlainTextEdit>("txtTelex");
    QCOMPARE(display->toPlainText(), QStringLiteral("weather routing advice for passage"));

    QTextCursor cursor = display->textCursor();
    cursor.setPosition(8);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    display->setTextCursor(cursor);
    QTest::mouseClick(run.Menu(1), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("rout"));
    QCOMPARE(Prompts::Shown().last(),
             QStringLiteral("Current telex copied to clipboard !\n[4 characters]"));
    QCOMPARE(run.Counter("Copy"), std::string("1"));

    // The second entry of the list copies the whole telex, selection or not.
    run.ShowDefaultTelex(1);
    cursor = display->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    display->setTextCursor(cursor);
    run.Trigger("actionCopyTelex");
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("cargo documents sent by courier today"));
    QVERIFY(Prompts::Shown().last().endsWith(QStringLiteral("[37 characters]")));
    QCOMPARE(run.Counter("Copy"), std::string("2"));
}

void MainWindowTest::deleteAnsweredNoChangesNothing() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    run.Start();
    run.ShowDefaultTelex(0);
    const std::string data = ReadBytes(run.Home() / "Default.Tx1");
    const std::string index = ReadBytes(run.Home() / "Default.Tx2");

    Prompts::Shown().clear();
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(Prompts::Shown(),
             QStringList{QStringLiteral(
                 "Please confirm that you will delete currently displayed telex !")});
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx1"), data);
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx2"), index);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 3);
    QCOMPARE(run.Counter("Delete"), std::string());

    // Without a selected telex the command asks nothing.
    run.Find<QComboBox>("cmbFilter1")->setCurrentIndex(0);
    Prompts::Shown().clear();
    run.Trigger("actionDeleteTelex");
    QVERIFY(Prompts::Shown().isEmpty());
}

// Five telexes, newest first in the list: the fourth entry is "crew list".
const std::vector<Telex> kFiveTelexes = {
    {"NOON POSITION 12N 045E", MakeDate(2024, 5, 1, 12, 0)},
    {"CREW LIST FOR PORT STATE CONTROL", MakeDate(2024, 5, 2, 9, 0)},
    {"BUNKER QUANTITY CONFIRMED", MakeDate(2024, 5, 3, 16, 0)},
    {"ETA FUJAIRAH 0800", MakeDate(2024, 5, 4, 7, 30)},
    {"OWNERS GREETINGS", MakeDate(2024, 5, 5, 18, 45)},
};

void MainWindowTest::commandsActOnTheClickedTelex() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    WriteImportedFolder(run.Home(), "Agents", "Agents", {});
    run.Start();
    run.ShowDefaultTelex(0);
    const QString crew = QStringLiteral("crew list for port state control");

    // Copy: the clicked telex, shown, goes to the clipboard.
    run.ClickTelex(3);
    QCOMPARE(run.Shown(), crew);
    QCOMPARE(run.Find<QLabel>("Label1_8")->text(), QString::number(crew.size()));
    run.Trigger("actionCopyTelex");
    QCOMPARE(QApplication::clipboard()->text(), crew);

    // Delete: that telex leaves the files, no other does.
    Prompts::QueueAnswer(true);
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_C, Qt::AltModifier);
    std::string data = ReadBytes(run.Home() / "Default.Tx1");
    QVERIFY(data.find("crew list") == std::string::npos);
    for (const char* kept : {"noon position", "bunker quantity", "eta fujairah", "owners"})
        QVERIFY2(data.find(kept) != std::string::npos, kept);
    Archive check(run.Home());
    QuietView quiet;
    LoadFolders(check, quiet);
    check.LoadIndex(1);
    QCOMPARE(check.loadedFolder().recordCount(), 4);

    // Move: the clicked telex goes to the folder picked with the mouse.
    run.ClickTelex(2);  // "bunker quantity confirmed", now third
    QCOMPARE(run.Shown(), QStringLiteral("bunker quantity confirmed"));
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_D, Qt::AltModifier);
    auto* popup = run.Find<QListWidget>("lstFolder");
    QVERIFY(popup->isVisible());
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                      popup->visualItemRect(popup->item(0)).center());
    QVERIFY(popup->isHidden());
    QCOMPARE(ReadBytes(run.Home() / "Agents.Tx1"), std::string("bunker quantity confirmed@@@"));
    data = ReadBytes(run.Home() / "Default.Tx1");
    QVERIFY(data.find("bunker") == std::string::npos);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 3);
}

void MainWindowTest::everyCommandIsAnActionOfItsLabelAndKey() {
    Run run;
    run.Start();
    for (int i = 0; i < kCommandCount; ++i) {
        const CommandName& name = kCommands[static_cast<std::size_t>(i)];
        auto* action = run.Find<QAction>(name.action);
        QCOMPARE(action, run.window->Action(name.command));
        QCOMPARE(action->text(), QString::fromLatin1(name.caption));
        QCOMPARE(run.Menu(i)->text(), action->text());
    }
    // The label's click and the Alt key trigger the action; nothing else does.
    // (Instructions: without the manual it only warns, through the prompts.)
    auto* instructions = run.Find<QAction>("actionInstructions");
    QSignalSpy triggered(instructions, &QAction::triggered);
    QTest::mouseClick(run.Menu(14), Qt::LeftButton);
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_O, Qt::AltModifier);
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_O);
    QCOMPARE(triggered.count(), 2);
}

// Telex.Ini that can't be written (here a directory stands in its place, as
// a read-only program folder would refuse it even to root).
void MakeIniUnwritable(const fs::path& home) {
    fs::remove(home / "Telex.Ini");
    fs::create_directories(home / "Telex.Ini" / "in-the-way");
}

void MainWindowTest::counterThatCantBeWrittenDoesNotFailTheCommand() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    run.Start();
    run.ShowDefaultTelex(1);
    MakeIniUnwritable(run.Home());

    Prompts::Shown().clear();
    Prompts::QueueAnswer(true);
    run.Trigger("actionDeleteTelex");
    // The one box is the question; the telex is gone; the status line says
    // that the counter was not kept.
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY(ReadBytes(run.Home() / "Default.Tx1").find("eta fujairah") == std::string::npos);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 4);
    const QString status = run.Find<QLabel>("Label1_2")->text();
    QVERIFY2(status.contains("Counting Delete failed") && status.contains("Telex.Ini"),
             qPrintable(status));

    // Copy and the quick search alike: their result stands, no box.
    Prompts::Shown().clear();
    run.Trigger("actionCopyTelex");
    QCOMPARE(Prompts::Shown().size(), 1);  // the "copied" message itself
    QVERIFY(Prompts::Shown().front().startsWith("Current telex copied"));
    auto* search = run.Find<QComboBox>("cmbSearch");
    search->setEditText("owners");
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 1);
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY(run.Find<QLabel>("Label1_2")->text().contains("Counting Search failed"));
}

void MainWindowTest::failedWriteAtExitIsShown() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    run.Start();
    run.ShowDefaultTelex(0);
    // The index can't be replaced any more: a folder now stands at its name.
    fs::remove(run.Home() / "Default.Tx2");
    fs::create_directories(run.Home() / "Default.Tx2" / "in-the-way");
    Prompts::Shown().clear();
    run.Trigger("actionSaveAndExit");
    QCOMPARE(Prompts::Shown().size(), 1);
    const QString told = Prompts::Shown().front();
    QVERIFY2(
        told.contains("Saving the shown folder's index failed") && told.contains("Default.Tx2"),
        qPrintable(told));
    // The other steps still ran.
    QCOMPARE(run.Counter("Run"), std::string("1"));
}

void MainWindowTest::changeFolderReadsTheShownFolderOnce() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    WriteImportedFolder(run.Home(), "Agents", "Agents", {});
    run.Start();
    const long long before = run.archive.foldersRead();
    Prompts::QueueFolder(QString::fromStdString(run.Home().string()));
    run.Trigger("actionChangeFolder");
    QCOMPARE(run.archive.foldersRead(), before + 1);
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->currentIndex(), 1);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 5);
    QCOMPARE(run.Shown(), QStringLiteral("owners greetings"));
}

// Two pairs of telexes of the same time (records 0 and 1, 2 and 3) and one
// alone, stored as they are, times not shifted apart.
const std::vector<Telex> kTwoPairs = {
    {"eta 0600", MakeDate(2024, 3, 9, 8, 0)},   {"eta 0800", MakeDate(2024, 3, 9, 8, 0)},
    {"same text", MakeDate(2024, 3, 5, 12, 0)}, {"same text", MakeDate(2024, 3, 5, 12, 0)},
    {"alone", MakeDate(2024, 3, 1, 7, 0)},
};

enum class CheckEnd { CloseBox, CloseButton, LastPairDeleted, FailedWrite, UnfinishedWrite };
Q_DECLARE_METATYPE(CheckEnd)

void MainWindowTest::duplicatesCheckerLeavesTheTotalRight_data() {
    QTest::addColumn<CheckEnd>("end");
    QTest::addColumn<QString>("total");
    QTest::newRow("close box") << CheckEnd::CloseBox << "4";
    QTest::newRow("Close") << CheckEnd::CloseButton << "4";
    QTest::newRow("no pair left") << CheckEnd::LastPairDeleted << "3";
    // The second deletion fails before it is written whole and is undone;
    // the first one stands.
    QTest::newRow("failed write") << CheckEnd::FailedWrite << "4";
    // The second deletion is written whole but can't take its place: it is
    // finished at the next opening, and the archive is read-only till then.
    QTest::newRow("unfinished write") << CheckEnd::UnfinishedWrite << "3";
}

void MainWindowTest::duplicatesCheckerLeavesTheTotalRight() {
    QFETCH(CheckEnd, end);
    QFETCH(QString, total);
    Run run;
    run.WriteDefault(kTwoPairs);
    run.Start();
    run.ShowDefaultTelex(0);
    QCOMPARE(run.Find<QLabel>("Label1_3")->text(), QStringLiteral("5"));

    const fs::path home = run.Home();
    gui_test::OnNextModal([end, home](QWidget* checker) {
        auto click = [checker](const char* button) {
            QTest::mouseClick(checker->findChild<QPushButton*>(button), Qt::LeftButton);
        };
        click("cmdBt0");  // Delete the upper telex of the first pair
        if (end == CheckEnd::CloseButton)
            click("cmdBt1");
        if (end == CheckEnd::LastPairDeleted)
            click("cmdBt0");
        if (end == CheckEnd::FailedWrite) {
            fs::create_directories(home / "Default.Tx2.next" / "in-the-way");
            click("cmdBt0");
        }
        if (end == CheckEnd::UnfinishedWrite) {
            fs::remove(home / "Default.Tx2");
            fs::create_directories(home / "Default.Tx2" / "in-the-way");
            click("cmdBt0");
        }
    });
    Prompts::Shown().clear();
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_H, Qt::AltModifier);
    QCOMPARE(run.Find<QLabel>("Label1_3")->text(), total);
    QCOMPARE(QString::number(run.archive.totalTelexes()), total);
    QCOMPARE(run.archive.readOnly(), end == CheckEnd::UnfinishedWrite);
    // A failed write is told once, as the check's: the folder read again
    // after it may fail too (the unfinished write leaves no index file).
    const bool failed = end == CheckEnd::FailedWrite || end == CheckEnd::UnfinishedWrite;
    const QStringList failures = Prompts::Shown().filter(QStringLiteral("failed"));
    QCOMPARE(failures.size(), failed ? 1 : 0);
    if (failed) {
        QVERIFY2(failures.front().startsWith(QStringLiteral("Check duplicates failed")) &&
                     failures.front().contains(QStringLiteral("Default.Tx2")),
                 qPrintable(failures.front()));
    }
}

void MainWindowTest::deleteAndMoveKeepTheFiguresTrue() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default",
                        {{"MARCH BUNKERS", MakeDate(2024, 3, 15, 9, 0)},
                         {"APRIL ONLY", MakeDate(2024, 4, 10, 9, 0)},
                         {"MAY ONE", MakeDate(2024, 5, 2, 9, 0)},
                         {"MAY TWO", MakeDate(2024, 5, 20, 9, 0)}});
    WriteImportedFolder(run.Home(), "Agents", "Agents", {});
    run.Start();
    run.ShowDefaultTelex(0);
    auto* months = run.Find<QComboBox>("cmbFilter0");
    auto* list = run.Find<QListView>("lstFiles");
    auto items = [months] {
        QStringList all;
        for (int i = 0; i < months->count(); ++i) all << months->itemText(i);
        return all;
    };
    auto counter = [&run](int n) { return run.window->Label1(n)->text(); };
    auto fileSize = [&run](const char* name) {
        return QString::number(fs::file_size(run.Home() / name));
    };
    auto deleteShown = [list] {
        Prompts::QueueAnswer(true);
        QTest::keyClick(list, Qt::Key_C, Qt::AltModifier);
    };
    // Filtered, in file, telex size, file size, folder size (the data files
    // on disk) and the total, with no telex shown.
    auto checkEmptyList = [&](const char* inFile, const char* total) {
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(run.Shown(), QString());
        QCOMPARE(counter(0), QStringLiteral("0"));
        QCOMPARE(counter(4), QString::fromLatin1(inFile));
        QCOMPARE(counter(8), QString());
        QCOMPARE(counter(1), fileSize("Default.Tx1"));
        QCOMPARE(counter(9), QString::number(fs::file_size(run.Home() / "Default.Tx1") +
                                             fs::file_size(run.Home() / "Agents.Tx1")));
        QCOMPARE(counter(3), QString::fromLatin1(total));
    };

    // Every telex listed: the month of the deleted one counts one less.
    run.ClickTelex(0);
    QCOMPARE(run.Shown(), QStringLiteral("may two"));
    deleteShown();
    QCOMPARE(items(), (QStringList{" All telexes", " Search Result", "2024 May  [1]",
                                   "2024 Apr  [1]", "2024 Mar  [1]"}));

    // The only telex of the chosen month: the list is empty, the month stays
    // chosen with no telex until the user goes elsewhere.
    months->setFocus();
    QTest::keyClick(months, Qt::Key_End);
    QTest::keyClick(months, Qt::Key_Up);
    run.ClickTelex(0);
    QCOMPARE(run.Shown(), QStringLiteral("april only"));
    deleteShown();
    checkEmptyList("2", "2");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(items(), (QStringList{" All telexes", " Search Result", "2024 May  [1]",
                                   "2024 Apr  [0]", "2024 Mar  [1]"}));
    QCOMPARE(months->currentIndex(), 3);
    // A quick search leaves the month as well.
    auto* search = run.Find<QComboBox>("cmbSearch");
    search->setFocus();
    search->lineEdit()->clear();
    QTest::keyClicks(search, "bunkers");
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(items(),
             (QStringList{" All telexes", " Search Result", "2024 May  [1]", "2024 Mar  [1]"}));
    months->setFocus();
    QTest::keyClick(months, Qt::Key_Home);
    QCOMPARE(items(),
             (QStringList{" All telexes", " Search Result", "2024 May  [1]", "2024 Mar  [1]"}));
    QCOMPARE(list->model()->rowCount(), 2);

    // The only search result moved away: its month goes from the list.
    search->setFocus();
    search->lineEdit()->clear();
    QTest::keyClicks(search, "bunkers");
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(list->model()->rowCount(), 1);
    QTest::keyClick(list, Qt::Key_D, Qt::AltModifier);
    auto* popup = run.Find<QListWidget>("lstFolder");
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                      popup->visualItemRect(popup->item(0)).center());
    QCOMPARE(fs::file_size(run.Home() / "Agents.Tx1"), std::uintmax_t{16});
    checkEmptyList("1", "2");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(items(), (QStringList{" All telexes", " Search Result", "2024 May  [1]"}));
    QCOMPARE(months->currentIndex(), 1);

    // The folder's last telex: no month is left, as when an empty folder is
    // opened.
    months->setFocus();
    QTest::keyClick(months, Qt::Key_Home);
    run.ClickTelex(0);
    deleteShown();
    checkEmptyList("0", "1");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(counter(1), QStringLiteral("0"));
    QCOMPARE(months->count(), 0);
}

void MainWindowTest::windowHoldsTheArchiveAgainstOtherWriters() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    run.Start();
    QVERIFY(Prompts::Shown().isEmpty());

    // A script's import is refused at once and changes nothing.
    std::ofstream(run.UpdatePath() / "new.txt") << "NEW TELEX";
    const std::string data = ReadBytes(run.Home() / "Default.Tx1");
    const std::string err = (run.Home() / "cli.err").string();
    const std::string command = "MAREVO_HOME='" + run.Home().string() + "' '" + MAREVO_CLI +
                                "' import --from '" + run.UpdatePath().string() + "' 2>'" + err +
                                "' >/dev/null";
    const int status = std::system(command.c_str());
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    const QString told = QString::fromStdString(ReadBytes(err));
    QVERIFY2(told.contains("is in use by the Marevo window (process "), qPrintable(told));
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx1"), data);

    // A second window on the same archive opens read-only and says so; it
    // shows the telexes but changes nothing.
    ArchiveSession secondSession;
    Settings secondSettings;
    secondSettings.SetProgramFolder(run.Home());
    Prompts::Shown().clear();
    MainWindow second(secondSession, secondSettings);
    second.StartUp({"/F:" + run.UpdatePath().string()});
    QCOMPARE(Prompts::Shown().size(), 1);  // the note, and no import question
    QVERIFY2(Prompts::Shown().front().contains("open read-only") &&
                 Prompts::Shown().front().contains("in use by the Marevo window"),
             qPrintable(Prompts::Shown().front()));
    second.FolderList()->setCurrentIndex(1);
    QCOMPARE(second.TelexList()->model()->rowCount(), 5);
    second.TelexList()->selectionModel()->setCurrentIndex(second.TelexList()->model()->index(0, 0),
                                                          QItemSelectionModel::ClearAndSelect);
    Prompts::Shown().clear();
    Prompts::QueueAnswer(true);
    second.Action(Command::DeleteTelex)->trigger();
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY2(Prompts::Shown().front().contains("\"Delete telex\" changes the archive"),
             qPrintable(Prompts::Shown().front()));
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx1"), data);
    // Its end writes nothing into the archive either.
    const std::string index = ReadBytes(run.Home() / "Default.Tx2");
    second.SaveAndExit();
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx2"), index);
    QVERIFY(fs::exists(run.Home() / "ExSearch.Tx2"));  // the first window's
}

// Read-only because another program holds the archive, the user changes to
// a folder without one and declines to start one there: a later command
// must not take that folder for the archive the other program held.
void MainWindowTest::aDeclinedFolderIsNeverTakenForTheArchiveHeld() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    std::optional<WorkFolderLock> other = WorkFolderLock::Take(run.Home(), "marevo-cli watch");
    run.Start();
    const fs::path empty = run.Home() / "empty";
    fs::create_directory(empty);
    Prompts::QueueFolder(QString::fromStdString(empty.string()));
    Prompts::QueueAnswer(false);
    run.Trigger("actionChangeFolder");
    std::ofstream(run.UpdatePath() / "telex001.txt") << "POSITION REPORT NOON";
    Prompts::Shown().clear();
    Prompts::QueueAnswer(true);
    QTest::keyClick(run.window.get(), Qt::Key_A, Qt::AltModifier);
    for (const QString& shown : Prompts::Shown())
        QVERIFY2(!shown.contains(QStringLiteral("no longer in use")), qPrintable(shown));
    QVERIFY(!fs::exists(empty / "Default.Tx1"));
    QVERIFY(!fs::exists(empty / "Marevo.lock"));
}

void MainWindowTest::readOnlyWindowTakesTheArchiveWhenTheOtherWriterHasGone() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    std::optional<WorkFolderLock> other = WorkFolderLock::Take(run.Home(), "marevo-cli watch");
    run.Start();
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY(Prompts::Shown().front().contains("in use by marevo-cli watch (process " + pid));
    run.window->Arrivals()->SetSettleDelay(40);
    run.ShowDefaultTelex(0);
    QCOMPARE(run.Shown(), QStringLiteral("owners greetings"));
    auto* list = run.Find<QListView>("lstFiles");

    // The other writer deletes the telex shown here, files a new folder and
    // takes a file from the update path; then another program holds the
    // archive in its place.
    {
        Archive writer(run.Home());
        QuietView quiet;
        LoadFolders(writer, quiet);
        writer.SetShownFolder(1);
        writer.LoadIndex(1);
        writer.LoadFolderText(1);
        writer.DeleteTelex(4);
    }
    WriteImportedFolder(run.Home(), "Agents", "Agents",
                        {{"AGENT REPORT", MakeDate(2024, 2, 1, 9, 0)}});
    std::ofstream(run.UpdatePath() / "taken.txt") << "ZCZC TAKEN BY THE WATCH";
    other.reset();
    other = WorkFolderLock::Take(run.Home(), "marevo-cli import");
    const std::string data = ReadBytes(run.Home() / "Default.Tx1");

    // Refused while held, naming the program that holds it now.
    Prompts::Shown().clear();
    Prompts::QueueAnswer(true);
    QTest::keyClick(list, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY2(
        Prompts::Shown().front().contains("\"Delete telex\" changes the archive") &&
            Prompts::Shown().front().contains("in use by marevo-cli import (process " + pid + ")"),
        qPrintable(Prompts::Shown().front()));

    // Released: the window takes the archive and reads it again, says so,
    // and leaves the refused delete undone (its question is not asked, the
    // queued Yes waits for the next one).
    other.reset();
    Prompts::Shown().clear();
    QTest::keyClick(list, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(Prompts::Shown().size(), 1);
    const QString told = Prompts::Shown().front();
    QVERIFY2(told.contains("no longer in use by marevo-cli import") &&
                 told.contains("read again") && told.contains("can be changed now"),
             qPrintable(told));
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx1"), data);
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->count(), 3);
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->currentText(), QStringLiteral(" 'Default"));
    QCOMPARE(list->model()->rowCount(), 4);
    QCOMPARE(run.Shown(), QStringLiteral("eta fujairah 0800"));
    QCOMPARE(run.Find<QLabel>("Label1_3")->text(), QStringLiteral("5"));

    // Now it writes, from what is on disk.
    run.ClickTelex(0);
    QTest::keyClick(list, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(Prompts::Shown().size(), 2);
    const std::string after = ReadBytes(run.Home() / "Default.Tx1");
    QVERIFY(after.find("eta fujairah") == std::string::npos);
    QVERIFY(after.find("owners greetings") == std::string::npos);
    QVERIFY(after.find("noon position") != std::string::npos);
    QCOMPARE(run.Find<QLabel>("Label1_3")->text(), QStringLiteral("4"));
    // The watch on the update path runs as after a start: what the other
    // writer took there is known, only a new file is announced.
    std::ofstream(run.UpdatePath() / "fresh.txt") << "ZCZC NEW ONE";
    QTRY_COMPARE(
        run.Find<QLabel>("Label1_2")->text(),
        QStringLiteral("1 new telex in ") + QString::fromStdString(run.settings.updatePath()));
}

void MainWindowTest::damageIsToldOnceAtStart() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    WriteImportedFolder(run.Home(), "Agents", "Agents",
                        {{"AGENT REPORT", MakeDate(2024, 2, 1, 9, 0)}});
    WriteImportedFolder(run.Home(), "Crew", "Crew", {{"CREW LIST", MakeDate(2024, 2, 2, 9, 0)}});
    std::ofstream(run.Home() / "Agents.Tx2", std::ios::binary) << "TlxIx0 and then nothing";
    fs::remove(run.Home() / "Crew.Tx1");
    run.Start();
    QCOMPARE(Prompts::Shown().size(), 1);
    const QString told = Prompts::Shown().front();
    QVERIFY2(told.contains("Agents.Tx2 is damaged") && told.contains("Crew.Tx1") &&
                 told.contains("left out"),
             qPrintable(told));
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->count(), 2);
    // Nothing was changed on disk.
    QCOMPARE(ReadBytes(run.Home() / "Agents.Tx2"), std::string("TlxIx0 and then nothing"));
    QVERIFY(fs::exists(run.Home() / "Crew.Tx2"));
}

// A record whose time is no number and a data file that is a symbolic link
// are told once at the start. The folder of the link is left out and the
// link left as it is; the other stays listed, whole, but the duplicate check
// of it, which goes by the times, refuses with the record named.
void MainWindowTest::timesThatAreNoDatesAndLinksAreToldAndRefused() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kFiveTelexes);
    const fs::path index = run.Home() / "Default.Tx2";
    const std::string good = ReadBytes(index);
    FolderIndex records = ParseIndexRecords(good, index);
    records.records[1].time = std::numeric_limits<double>::quiet_NaN();
    WriteFileAtomic(index, SerializeIndex(ParseIndexHeader(good, index).folder,
                                          records.recordCount, records.records));
    const std::string damaged = ReadBytes(index);
    WriteImportedFolder(run.Home(), "Owners", "Owners",
                        {{"OWNERS GREETINGS", MakeDate(2024, 2, 1, 9, 0)}});
    fs::create_directory(run.Home() / "kept");
    fs::rename(run.Home() / "Owners.Tx1", run.Home() / "kept" / "Owners.Tx1");
    fs::create_symlink(run.Home() / "kept" / "Owners.Tx1", run.Home() / "Owners.Tx1");
    run.Start();
    QCOMPARE(Prompts::Shown().size(), 1);
    const QString told = Prompts::Shown().front();
    QVERIFY2(told.contains("Default.Tx2 lists a telex whose time is no date (record 1 has the "
                           "time nan") &&
                 told.contains("Owners.Tx1") &&
                 told.contains("a symbolic link, not a plain file"),
             qPrintable(told));
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->count(), 2);
    run.ShowDefaultTelex(0);
    auto* list = run.Find<QListView>("lstFiles");
    QCOMPARE(list->model()->rowCount(), 5);

    Prompts::Shown().clear();
    QTest::keyClick(list, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY2(Prompts::Shown().front().contains("record 1 has the time nan"),
             qPrintable(Prompts::Shown().front()));
    QCOMPARE(ReadBytes(index), damaged);
    QVERIFY(fs::is_symlink(run.Home() / "Owners.Tx1"));
    QCOMPARE(ReadBytes(run.Home() / "kept" / "Owners.Tx1"), std::string("owners greetings@@@"));
}

void MainWindowTest::searchForASelectionOverLineBreaks() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default",
                        {{"FROM MASTER\r\nTO OWNERS\r\nALL WELL", MakeDate(2024, 5, 1, 12, 0)},
                         {"TO OWNERS ONLY", MakeDate(2024, 5, 2, 12, 0)},
                         {"FROM MASTER\nTO OWNERS", MakeDate(2024, 5, 3, 12, 0)}});
    run.Start();
    run.ShowDefaultTelex(2);
    QCOMPARE(run.Shown(), QStringLiteral("from master\nto owners\nall well"));
    // "master" to "to" over the line break, as the user drags it.
    auto* display = run.Find<QPlainTextEdit>("txtTelex");
    QTextCursor cursor = display->textCursor();
    cursor.setPosition(5);
    cursor.setPosition(14, QTextCursor::KeepAnchor);
    display->setTextCursor(cursor);
    QTest::keyClick(display, Qt::Key_L, Qt::AltModifier);
    // Found as stored, with its CR LF: the telex with a bare LF is not it.
    auto* list = run.Find<QListView>("lstFiles");
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(run.Shown(), QStringLiteral("from master\nto owners\nall well"));
    QCOMPARE(display->textCursor().selectedText(),
             QString("master") + QChar::ParagraphSeparator + "to");
    // Telex.Ini keeps one line per entry: such a query stays out of the history.
    QCOMPARE(run.Find<QComboBox>("cmbSearch")->count(), 0);
}

void MainWindowTest::moveOffersTheOtherFolders() {
    {
        Run run;
        WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
        run.Start();
        run.ShowDefaultTelex(0);
        run.Trigger("actionMoveTelex");
        QVERIFY(run.Find<QListWidget>("lstFolder")->isHidden());
    }
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    WriteImportedFolder(run.Home(), "Agents", "Agents",
                        {{"AGENT REPORT", MakeDate(2024, 2, 1, 9, 0)}});
    WriteImportedFolder(run.Home(), "Crew", "Crew", {});
    run.Start();
    run.ShowDefaultTelex(0);
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_D, Qt::AltModifier);
    auto* popup = run.Find<QListWidget>("lstFolder");
    QVERIFY(popup->isVisible());
    QVERIFY(popup->hasFocus());
    QStringList captions;
    for (int i = 0; i < popup->count(); ++i) captions << popup->item(i)->text();
    captions.sort();
    QCOMPARE(captions, (QStringList{QStringLiteral("Agents"), QStringLiteral("Crew")}));
    // Going elsewhere hides it and moves nothing.
    run.Find<QComboBox>("cmbSearch")->setFocus(Qt::MouseFocusReason);
    QVERIFY(popup->isHidden());
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 3);
    // So does Escape, and the telex list has the keys again.
    auto* telexes = run.Find<QListView>("lstFiles");
    run.ClickTelex(1);
    QTest::keyClick(telexes, Qt::Key_D, Qt::AltModifier);
    QVERIFY(popup->hasFocus());
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(popup->isHidden());
    QVERIFY(telexes->hasFocus());
    QCOMPARE(telexes->model()->rowCount(), 3);
    QTest::keyClick(telexes, Qt::Key_Up);
    QCOMPARE(telexes->currentIndex().row(), 0);

    // Chosen with the mouse: the telex moves, the list keeps the keys.
    auto* searchBox = run.Find<QComboBox>("cmbSearch");
    searchBox->setEditText(QStringLiteral("harbour"));
    run.ClickTelex(2);
    QTest::keyClick(telexes, Qt::Key_D, Qt::AltModifier);
    gui_test::ClickRow(popup, 0);
    QVERIFY(popup->isHidden());
    QCOMPARE(telexes->model()->rowCount(), 2);
    QVERIFY(telexes->hasFocus());
    QCOMPARE(searchBox->currentText(), QStringLiteral("harbour"));
    QVERIFY(!searchBox->lineEdit()->hasSelectedText());

    // By keys: the arrows walk the list, Enter chooses, once.
    run.ClickTelex(0);
    run.Trigger("actionMoveTelex");
    QVERIFY(popup->hasFocus());
    popup->setCurrentRow(0);
    const QString second = popup->item(1)->text();
    QTest::keyClick(popup, Qt::Key_Down);
    QVERIFY(popup->isVisible());
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 2);
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(popup->isHidden());
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 1);
    QVERIFY(telexes->hasFocus());
    const std::string target = second == QStringLiteral("Crew") ? "Crew.Tx1" : "Agents.Tx1";
    QVERIFY(ReadBytes(run.Home() / target).find("weather routing") != std::string::npos);
}

void MainWindowTest::changeFolderToAFolderWithoutFiles() {
    Run run;
    WriteImportedFolder(run.Home(), "Default", " 'Default", kDefaultTelexes);
    run.Start();
    // A folder without "Default.Tx1" whose index file shares a name with the
    // shown folder's.
    const fs::path other = run.Home() / "other";
    fs::create_directory(other);
    std::ofstream(other / "Default.Tx2") << "not ours";
    const QString otherName = QString::fromStdString(other.string());
    const fs::path current = fs::current_path();

    // A cancelled choice changes nothing.
    run.Trigger("actionChangeFolder");
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->count(), 2);
    QCOMPARE(run.settings.workFolder(), run.Home());

    // No archive there: the user is asked whether to start one. No leaves
    // the window empty, without the figures of the archive left behind.
    Prompts::Shown().clear();
    Prompts::QueueFolder(otherName);
    run.Trigger("actionChangeFolder");
    QCOMPARE(Prompts::Shown().last(), QStringLiteral("There is no archive in ") + otherName +
                                          QStringLiteral(". Start a new archive there?"));
    QCOMPARE(run.Find<QLabel>("Label1_3")->text(), QStringLiteral("0"));
    QCOMPARE(run.Find<QLabel>("Label1_4")->text(), QString());
    QCOMPARE(run.Find<QLabel>("Label1_9")->text(), QStringLiteral("0"));
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->count(), 0);
    QCOMPARE(run.Find<QComboBox>("cmbFilter0")->count(), 0);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 0);
    QCOMPARE(run.Find<QPlainTextEdit>("txtTelex")->toPlainText(),
             QStringLiteral("No files in ") + otherName);
    QCOMPARE(run.settings.workFolder(), other);
    QCOMPARE(fs::current_path(), current);  // every path is a full one

    // With no archive here "Read floppy" has no folders to file into: it
    // asks nothing and creates nothing in the new folder.
    std::ofstream(run.UpdatePath() / "telex001.txt") << "POSITION REPORT NOON";
    Prompts::Shown().clear();
    Prompts::QueueAnswer(true);
    run.Trigger("actionReadFloppy");
    QVERIFY(Prompts::Shown().isEmpty());
    QVERIFY(!fs::exists(other / "Default.Tx1"));
    QCOMPARE(ReadBytes(other / "Default.Tx2"), std::string("not ours"));
    Prompts::Script();

    // Yes starts a new archive there, which takes the received telex.
    const fs::path fresh = run.Home() / "fresh";
    fs::create_directory(fresh);
    Prompts::QueueFolder(QString::fromStdString(fresh.string()));
    Prompts::QueueAnswer(true);
    run.Trigger("actionChangeFolder");
    QVERIFY(fs::exists(fresh / "Default.Tx1"));
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->count(), 2);
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->currentIndex(), 1);
    Prompts::QueueAnswer(true);
    run.Trigger("actionReadFloppy");
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 1);
    QCOMPARE(run.Find<QLabel>("Label1_3")->text(), QStringLiteral("1"));

    // Back to the archive: its default folder is shown.
    Prompts::QueueFolder(QString::fromStdString(run.Home().string()));
    run.Trigger("actionChangeFolder");
    QCOMPARE(run.Find<QComboBox>("cmbFilter1")->currentIndex(), 1);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 3);
    QCOMPARE(run.Find<QLabel>("Label1_2")->text(), QString::fromStdString(run.Home().string()));

    // Away again and "Save and exit": the shown folder is not written into
    // the other work folder, which is kept for the next start.
    const std::string data = ReadBytes(run.Home() / "Default.Tx1");
    Prompts::QueueFolder(otherName);
    run.Trigger("actionChangeFolder");
    run.Trigger("actionSaveAndExit");
    QVERIFY(!run.window->isVisible());
    QCOMPARE(ReadBytes(other / "Default.Tx2"), std::string("not ours"));
    QVERIFY(!fs::exists(other / "Default.Tx1"));
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx1"), data);
    QCOMPARE(IniFile(run.Home() / "Telex.Ini").Read("SetUp", "Work_Folder", "", 250),
             other.string());
    QCOMPARE(run.Counter("Run"), std::string("1"));
}

void MainWindowTest::instructionsWithoutTheManualWarns() {
    Run run;
    run.Start();
    // The manual that the build puts beside the program is opened, by the
    // label, by Alt+O and by F1.
    auto* display = run.Find<QPlainTextEdit>("txtTelex");
    QTest::mouseClick(run.Menu(14), Qt::LeftButton);
    QTest::keyClick(display, Qt::Key_O, Qt::AltModifier);
    QTest::keyClick(display, Qt::Key_F1);
    QCOMPARE(Prompts::Opened().size(), 3);
    for (const QString& opened : Prompts::Opened()) {
        QVERIFY2(opened.startsWith("file:///") && opened.endsWith("/Marevo.html"),
                 qPrintable(opened));
        QVERIFY(QFile::exists(QUrl(opened).toLocalFile()));
    }

    // Where there is none, the warning.
    run.settings.SetManualFolders({run.Home()});
    Prompts::Shown().clear();
    QTest::mouseClick(run.Menu(14), Qt::LeftButton);
    QCOMPARE(
        Prompts::Shown(),
        QStringList{QStringLiteral("Marevo manual 'Marevo.Hht' not found in application folder!")});
}

void MainWindowTest::progressTextsEndWithTheLastOne() {
    Run run;
    run.Start();
    View& view = run.window->view();
    auto* display = run.Find<QPlainTextEdit>("txtTelex");
    for (int i = 0; i <= 2000; ++i) view.ShowTelexText("Extracting : " + std::to_string(i));
    // The event loop, or the next other call of the view, shows the last.
    QCoreApplication::processEvents();
    QCOMPARE(display->toPlainText(), QStringLiteral("Extracting : 2000"));
    for (int i = 0; i <= 2000; ++i) view.ShowTelexText("Extracting : " + std::to_string(i));
    QVERIFY(!view.AskYesNo("Continue?"));
    QCOMPARE(display->toPlainText(), QStringLiteral("Extracting : 2000"));
    // After another call a text shows at once.
    view.ShowTelexText("No telex files loaded !");
    QCOMPARE(display->toPlainText(), QStringLiteral("No telex files loaded !"));

    // A held-back text never replaces one that the window put there since.
    for (int i = 0; i <= 2000; ++i) view.ShowTelexText("Extracting : " + std::to_string(i));
    display->setPlainText(QStringLiteral("Nothing to display"));
    QCoreApplication::processEvents();
    QCOMPARE(display->toPlainText(), QStringLiteral("Nothing to display"));
}

void MainWindowTest::aFailedChoiceIsToldAndTheWindowGoesOn() {
    Run run;
    run.WriteDefault(kDefaultTelexes);
    WriteImportedFolder(run.Home(), "Agents", "Agents",
                        {{"BUNKER QUANTITY CONFIRMED", MakeDate(2024, 3, 1, 9, 0)}});
    run.Start();
    auto* folders = run.Find<QComboBox>("cmbFilter1");
    QCOMPARE(folders->itemText(2), QStringLiteral("Agents"));
    // Agents can no longer be read when the user chooses it.
    fs::remove(run.Home() / "Agents.Tx2");
    fs::create_directories(run.Home() / "Agents.Tx2" / "in-the-way");
    Prompts::Shown().clear();
    folders->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(folders, Qt::Key_Down);
    QCOMPARE(folders->currentIndex(), 2);
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY2(Prompts::Shown().front().startsWith(QStringLiteral("Opening the folder failed")) &&
                 Prompts::Shown().front().contains(QStringLiteral("Agents.Tx2")),
             qPrintable(Prompts::Shown().front()));
    // The lists name no telex of the folder half read; the next choice works.
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 0);
    QTest::keyClick(folders, Qt::Key_Up);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 3);
    run.ClickTelex(0);
    QVERIFY(!run.Shown().isEmpty());
}

void MainWindowTest::aRefusedRefilterIsToldAsTheRefusal() {
    Run run;
    run.WriteDefault(kDefaultTelexes);
    // Records that don't end in the marker are no whole telexes: the
    // re-filter leaves the folder alone and says why.
    std::string data = ReadBytes(run.Home() / "Default.Tx1");
    for (std::size_t at = data.find("@@@"); at != std::string::npos; at = data.find("@@@"))
        data.replace(at, 3, "xxx");
    std::ofstream(run.Home() / "Default.Tx1", std::ios::binary) << data;
    const std::string index = ReadBytes(run.Home() / "Default.Tx2");
    run.Start();
    run.ShowDefaultTelex(0);
    Prompts::Shown().clear();
    Prompts::QueueAnswer(true);
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_G, Qt::AltModifier);
    const QStringList refusals = Prompts::Shown().filter(QStringLiteral("left as it is"));
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.front().startsWith(QStringLiteral(" 'Default lists 3 record(s)")),
             qPrintable(refusals.front()));
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx1"), data);
    QCOMPARE(ReadBytes(run.Home() / "Default.Tx2"), index);
}

// The run is done and every index written when its backups are removed: a
// failure there is told, and the lists show the folder as it is stored now,
// not as it was before the run.
void MainWindowTest::aRefilterFailingAfterItsRunShowsTheFolderAsStored() {
    Run run;
    run.WriteDefault(kDefaultTelexes);
    WriteImportedFolder(run.Home(), "Weather", "Weather", {}, "weather");
    run.Start();
    run.ShowDefaultTelex(0);
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 3);
    SetFileStepHookForTests([](FileStep step, const fs::path& path) {
        return step == FileStep::Remove && path.filename() == "Default.Tx1.Bak" ? EIO : 0;
    });
    Prompts::Shown().clear();
    Prompts::QueueAnswer(true);
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_G, Qt::AltModifier);
    SetFileStepHookForTests(nullptr);
    const QStringList told = Prompts::Shown().filter(QStringLiteral("Default.Tx1.Bak"));
    QCOMPARE(told.size(), 1);
    // The weather telex went to its folder: two are left in Default.
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        run.ClickTelex(row);
        QVERIFY2(!run.Shown().contains(QStringLiteral("weather"), Qt::CaseInsensitive),
                 qPrintable(run.Shown()));
    }
}

enum class Step { Works, FailsOnFile, Refused };
Q_DECLARE_METATYPE(Step)

void MainWindowTest::theGuardTellsTheFirstFailureOnly_data() {
    QTest::addColumn<Step>("work");
    QTest::addColumn<Step>("after");
    QTest::addColumn<QString>("told");  // the one message, as it starts
    QTest::addColumn<bool>("warning");
    QTest::newRow("both work") << Step::Works << Step::Works << QString() << false;
    QTest::newRow("work fails") << Step::FailsOnFile << Step::Works
                                << "Deleting failed\nCan't write work.Tx2" << false;
    QTest::newRow("after fails") << Step::Works << Step::FailsOnFile
                                 << "Deleting failed\nCan't write after.Tx2" << false;
    QTest::newRow("both fail") << Step::FailsOnFile << Step::FailsOnFile
                               << "Deleting failed\nCan't write work.Tx2" << false;
    QTest::newRow("refused") << Step::Refused << Step::Works << "work is left as it is" << true;
}

void MainWindowTest::theGuardTellsTheFirstFailureOnly() {
    QFETCH(Step, work);
    QFETCH(Step, after);
    QFETCH(QString, told);
    QFETCH(bool, warning);
    struct Told : QuietView {
        std::vector<std::pair<std::string, MessageIcon>> told;
        void ShowMessage(const std::string& text, MessageIcon icon) override {
            told.emplace_back(text, icon);
        }
    } view;
    FailureGuard guard(view);
    const auto step = [&guard](Step how, const char* name) {
        return [&guard, how, name] {
            QVERIFY(guard.Busy());
            if (how == Step::FailsOnFile)
                throw FileFailure(EACCES, std::string(name) + ".Tx2", "Can't write");
            if (how == Step::Refused)
                throw FilterRefused(std::string(name) + " is left as it is");
        };
    };
    const bool done = guard.Run("Deleting", step(work, "work"), step(after, "after"));
    QCOMPARE(done, told.isEmpty());
    QVERIFY(!guard.Busy());
    QCOMPARE(view.told.size(), told.isEmpty() ? std::size_t{0} : std::size_t{1});
    if (told.isEmpty())
        return;
    const QString text = QString::fromStdString(view.told.front().first);
    QVERIFY2(text.startsWith(told), qPrintable(text));
    QCOMPARE(view.told.front().second, warning ? MessageIcon::Warning : MessageIcon::Critical);
}

// A received file that can't be read (dated after 2262) is named over the
// report of the others, and left where it is.
void MainWindowTest::readFloppyNamesTheFilesItSkipped() {
    Run run;
    std::ofstream(run.UpdatePath() / "good.txt") << "ZCZC GOOD";
    const fs::path future = run.UpdatePath() / "future.txt";
    std::ofstream(future) << "ZCZC FROM THE FUTURE";
    const timespec times[2] = {{10413792000, 0}, {10413792000, 0}};  // 1 January 2300
    QCOMPARE(::utimensat(AT_FDCWD, future.c_str(), times, 0), 0);
    Prompts::QueueAnswer(true);  // the start's offer of what waits there
    run.Start();
    QCOMPARE(Prompts::Shown().size(), 2);
    QVERIFY2(Prompts::Shown()[0].startsWith(QStringLiteral("2  Files found on floppy")),
             qPrintable(Prompts::Shown()[0]));
    QCOMPARE(Prompts::Shown()[1],
             QStringLiteral("1 received file was not imported: it could not be read, and stays "
                            "on the update path for the next import.\nCan't read the time of ") +
                 QString::fromStdString(future.string()) +
                 QStringLiteral(": Value too large for defined data type"));
    QVERIFY2(run.Shown().startsWith(QStringLiteral("Total 1  message(s) added to :")),
             qPrintable(run.Shown()));
    QCOMPARE(run.archive.totalTelexes(), 1);
    QVERIFY(fs::exists(future));
}

// At a folder's 2 GiB the import stops: the box says how many telexes were
// stored, which folder is full and what to do.
void MainWindowTest::readFloppyStoppedByAFullFolderSaysWhatToDo() {
    Run run;
    run.WriteDefault({});
    FolderRecord weather;
    weather.name = "Weather";
    weather.indexFile = "Weather.Tx2";
    weather.dataFile = "Weather.Tx1";
    weather.rules[0] = "weather";
    // One telex at the very end of a sparse data file, 2500 bytes short of
    // what record positions reach: two telexes of 1003 bytes fit, not three.
    const std::int32_t size = std::numeric_limits<std::int32_t>::max() - 2500;
    std::ofstream(run.Home() / weather.dataFile);
    fs::resize_file(run.Home() / weather.dataFile, static_cast<std::uintmax_t>(size) - 6);
    std::ofstream(run.Home() / weather.dataFile, std::ios::app) << "old@@@";
    IndexRecord old;
    old.position = size - 5;
    old.length = 6;
    WriteFileAtomic(run.Home() / weather.indexFile, SerializeIndex(weather, 1, {old}));
    run.Start();
    for (int i = 0; i < 3; ++i) {
        std::ofstream(run.UpdatePath() / ("w" + std::to_string(i) + ".txt"))
            << "WEATHER " << std::string(992, static_cast<char>('a' + i));
    }
    Prompts::Shown().clear();
    Prompts::QueueAnswer(true);
    QTest::keyClick(run.window.get(), Qt::Key_A, Qt::AltModifier);
    QCOMPARE(Prompts::Shown().size(), 2);  // the question, then what stopped it
    const QString told = Prompts::Shown()[1];
    QVERIFY2(told.startsWith(QStringLiteral("Error loading files\n") + QString::number(EFBIG) +
                             QStringLiteral(" Can't append to ")),
             qPrintable(told));
    QVERIFY2(told.endsWith(QStringLiteral(
                 "\n\n2 telexes were stored before the import stopped; the received files stay "
                 "on the update path, and the next import takes those not stored yet.\n\nThe "
                 "folder Weather is full: its data file can grow no further (a folder holds at "
                 "most 2 GiB). Make a new folder with rules of its own that take part of these "
                 "telexes, or re-filter Weather once other folders have rules that take part of "
                 "its telexes; then import again.")),
             qPrintable(told));
    QCOMPARE(run.archive.totalTelexes(), 3);
}

// A work folder Telex.Ini names that can't be used (a disk not mounted) is
// told before anything is imported into the folder used in its place, and
// stays named for the next start.
void MainWindowTest::aMissingWorkFolderIsToldAtStartAndStaysNamed() {
    Run run;
    const std::string missing = (run.Home() / "unmounted").string();
    std::ofstream(run.Home() / "Telex.Ini", std::ios::binary)
        << kDefaultIni << "[SetUp]\r\nInstalled=x\r\nWork_Folder=" << missing << "\r\n";
    std::ofstream(run.UpdatePath() / "telex001.txt") << "POSITION REPORT NOON";
    run.Start();
    QCOMPARE(Prompts::Shown().size(), 2);  // the warning, then the import's question
    QCOMPARE(Prompts::Shown()[0],
             QString::fromStdString("The work folder " + missing +
                                    " that Telex.Ini names can't be used (No such file or "
                                    "directory). Marevo uses " +
                                    run.Home().string() +
                                    " instead for now: telexes imported meanwhile are stored "
                                    "there, apart from the archive in " +
                                    missing +
                                    ". If that folder is on a disk that is not mounted, mount it "
                                    "and start again."));
    QVERIFY(Prompts::Shown()[1].contains(QStringLiteral("Files found on floppy")));
    run.Trigger("actionSaveAndExit");
    QCOMPARE(IniFile(run.Home() / "Telex.Ini").Read("SetUp", "Work_Folder", "", 250), missing);
}

MAREVO_WIDGET_TEST(MainWindowTest)
#include "main_window_test.moc"
