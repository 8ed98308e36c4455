// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting from the window, driven as the user drives it: the telex list's
// context menu (right click, the Menu key, Shift+F10) and Ctrl+E, the
// export dialog's choices by clicks and keys, the days typed, the file name
// through the save dialog's seam; then the file written, a cancel that
// leaves none, a failure told (a target that isn't a plain file among them),
// and the search results of a read-only archive.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Dates.h"
#include "gui/ExportDialog.h"
#include "gui/ExportRun.h"
#include "store/WorkFolderLock.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QStringList CsvLines(const fs::path& path) {
    QStringList lines = QString::fromStdString(ReadBytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Newest first in the list: april, then the two of march.
const std::vector<Telex> kDefaultTelexes = {
    {"zczc agents march one\r\nline two", MakeDate(2024, 3, 2, 10, 0)},
    {"march two", MakeDate(2024, 3, 20, 9, 30)},
    {"april only", MakeDate(2024, 4, 1, 8, 15)},
};

// A second folder, so that the window shows the default folder at its start.
void WriteAgents(const fs::path& home) {
    WriteImportedFolder(home, "Agents", "Agents", {{"agent report", MakeDate(2024, 2, 1, 9, 0)}});
}

// Runs script on the dialog of type T once it is the active modal window;
// a dialog the script leaves open is closed, so that no test hangs on it.
template <typename T>
void WhenShown(std::function<void(T*)> script) {
    auto* poll = new QTimer(qApp);
    poll->setObjectName(QStringLiteral("whenShown"));
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, script] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // Keys go to the active window only.
        if (dialog == nullptr || !dialog->isVisible() || !dialog->isActiveWindow()) {
            if (++*waited > 2000)
                poll->deleteLater();  // never shown: the test's checks say so
            return;
        }
        poll->stop();
        poll->deleteLater();
        script(dialog);
        if (dialog->isVisible() && qobject_cast<ExportDialog*>(dialog) != nullptr)
            dialog->reject();
    });
    poll->start(5);
}

template <typename T>
T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no control %s", name);
    return child;
}

void Click(QWidget* parent, const char* name) {
    auto* button = Child<QAbstractButton>(parent, name);
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A text box that takes Ctrl+E for a key of its own, as text boxes do on
// X11 (there it goes to the end of the line).
class ClaimCtrlE : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride && key->key() == Qt::Key_E &&
            key->modifiers() == Qt::ControlModifier)
            key->accept();
        return false;
    }
};

// The telex list's context menu, shown by the last click or key.
QMenu* ContextMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QString Path(const fs::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

class ExportDialogTest : public QObject {
    Q_OBJECT
  private slots:
    // Counts and dates of a locale that groups digits: "8,000" would show.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void init() { SetExportProgressDelay(400); }
    // A script whose dialog never showed must not run in the next test.
    void cleanup() { qDeleteAll(qApp->findChildren<QTimer*>(QStringLiteral("whenShown"))); }
    void rightClickExportsTheFolderAsCsvInListOrder();
    void ctrlEExportsAMonthChosenByKeysAsTheShellDoes();
    void cancelHalfwayLeavesTheOldFileAndNoOther();
    void aFolderThatCantBeWrittenIsTold();
    void readOnlyArchiveExportsTheSearchResultsOnly();
    void daysTypedNarrowTheFolderAndTheSearchResults();
    void aTelexOutsideTheDataFileIsLeftOutAndTold();
};

void ExportDialogTest::rightClickExportsTheFolderAsCsvInListOrder() {
    WindowRun run;
    run.WriteDefault(kDefaultTelexes);
    WriteAgents(run.Home());
    run.Start();
    auto* list = run.Find<QListView>("lstFiles");
    const QRect second = list->visualRect(list->model()->index(1, 0));
    // Through the window, as the system delivers a click: the context menu
    // follows the right button's press.
    QTest::mouseClick(run.window->windowHandle(), Qt::RightButton, {},
                      list->viewport()->mapTo(run.window.get(), second.center()));
    QCOMPARE(run.Shown(), QStringLiteral("march two"));
    QMenu* menu = ContextMenu();
    QVERIFY(menu != nullptr);
    QAction* exportAction = run.Find<QAction>("actionExport");
    QCOMPARE(menu->actions(), QList<QAction*>{exportAction});

    const fs::path target = run.Home() / "list.csv";
    Prompts::QueueSaveFile(Path(target));
    bool shown = false;
    WhenShown<ExportDialog>([&](ExportDialog* dialog) {
        shown = true;
        // The right click chose the telex; the search results are empty.
        QVERIFY(Child<QRadioButton>(dialog, "exportTelex")->text().contains("20 Mar 2024"));
        QVERIFY(Child<QRadioButton>(dialog, "exportFolder")->isChecked());
        QVERIFY(Child<QRadioButton>(dialog, "exportMonth")->isEnabled());
        QVERIFY(!Child<QRadioButton>(dialog, "exportSearchResults")->isEnabled());
        Click(dialog, "exportCsv");
        Click(dialog, "exportOk");
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(exportAction).center());
    QVERIFY(shown);

    // Named after the folder, without the apostrophe that sorts it first.
    QCOMPARE(QFileInfo(Prompts::Shown().back()).fileName(), QStringLiteral("Default.csv"));
    QCOMPARE(CsvLines(target), (QStringList{
                                   "Folder,Record,Time,Size,First line",
                                   "\" 'Default\",2,2024-04-01T08:15:00,10,april only",
                                   "\" 'Default\",1,2024-03-20T09:30:00,9,march two",
                                   "\" 'Default\",0,2024-03-02T10:00:00,31,zczc agents march one",
                               }));
    QCOMPARE(run.Find<QLabel>("Label1_2")->text(),
             QStringLiteral("3 telexes exported to ") + Path(target));
}

void ExportDialogTest::ctrlEExportsAMonthChosenByKeysAsTheShellDoes() {
    WindowRun run;
    run.WriteDefault(kDefaultTelexes);
    WriteAgents(run.Home());
    run.Start();
    auto* list = run.Find<QListView>("lstFiles");
    list->setFocus();
    const fs::path target = run.Home() / "march.txt";
    Prompts::QueueSaveFile(Path(target));
    bool shown = false;
    WhenShown<ExportDialog>([&](ExportDialog* dialog) {
        shown = true;
        auto* months = Child<QComboBox>(dialog, "exportMonths");
        // The shown telex's month comes first; the list holds the others too.
        QVERIFY(months->currentText().startsWith(QStringLiteral("2024 Apr")));
        QCOMPARE(months->count(), 2);
        // A mnemonic clicks its button a moment after the key.
        QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(Child<QRadioButton>(dialog, "exportMonth")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), months);
        QTest::keyClick(months, Qt::Key_Down);
        QVERIFY(months->currentText().startsWith(QStringLiteral("2024 Mar  [2]")));
        QTest::keyClick(dialog, Qt::Key_X, Qt::AltModifier);
        QTRY_VERIFY(Child<QRadioButton>(dialog, "exportText")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(shown);

    const std::string written = ReadBytes(target);
    const std::size_t two = written.find("march two");
    const std::size_t one = written.find("zczc agents march one");
    QVERIFY(two != std::string::npos && one != std::string::npos && two < one);
    QCOMPARE(written.find("april"), std::string::npos);
    // The shell's export of that month, beside the window holding the archive.
    const fs::path shell = run.Home() / "shell.txt";
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAREVO_HOME"), Path(run.Home()));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(MAREVO_CLI),
              {"export", "1", "--month", "2024-03", "--text", Path(shell)});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(written, ReadBytes(shell));
}

void ExportDialogTest::cancelHalfwayLeavesTheOldFileAndNoOther() {
    WindowRun run;
    std::vector<Telex> many;
    for (int i = 0; i < 40000; ++i) {
        many.push_back({"noon position report number " + std::to_string(i) +
                            "\r\nlat 12 34 n long 045 12 e\r\ncourse 087 speed 12.5 kn",
                        MakeDate(2024, 1, 1) + i / 24.0});
    }
    run.WriteDefault(many);
    WriteAgents(run.Home());
    run.Start();
    const fs::path folder = run.Home() / "out";
    fs::create_directory(folder);
    const fs::path target = folder / "voyage.pdf";
    std::ofstream(target) << "the export of last week";
    SetExportProgressDelay(0);

    Prompts::QueueSaveFile(Path(target));
    WhenShown<ExportDialog>([](ExportDialog* dialog) {
        // Counted as marevo-cli counts: no separator between the thousands.
        QCOMPARE(Child<QRadioButton>(dialog, "exportFolder")->text(),
                 QStringLiteral("The whole &folder 'Default, 40000 telexes"));
        Click(dialog, "exportFolder");
        Click(dialog, "exportPdf");
        Click(dialog, "exportOk");
    });
    bool cancelled = false;
    WhenShown<ExportProgressDialog>([&](ExportProgressDialog* progress) {
        cancelled = true;
        Click(progress, "exportCancel");
    });
    auto* list = run.Find<QListView>("lstFiles");
    QTest::keyClick(list, Qt::Key_Menu);
    QMenu* menu = ContextMenu();
    QVERIFY(menu != nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);

    QVERIFY(cancelled);
    QCOMPARE(ReadBytes(target), std::string("the export of last week"));
    QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    QCOMPARE(run.Find<QLabel>("Label1_2")->text(),
             QStringLiteral("Export cancelled: %1 was not written").arg(Path(target)));
}

// A failed export is told in a box and in the status line, which no longer
// tells of the export before: a file where the folder should be, and targets
// that aren't plain files, which an export never replaces.
void ExportDialogTest::aFolderThatCantBeWrittenIsTold() {
    WindowRun run;
    run.WriteDefault(kDefaultTelexes);
    WriteAgents(run.Home());
    run.Start();
    auto* list = run.Find<QListView>("lstFiles");
    auto* status = run.Find<QLabel>("Label1_2");
    const auto exportCsvTo = [&](const fs::path& target) {
        Prompts::QueueSaveFile(Path(target));
        WhenShown<ExportDialog>([](ExportDialog* dialog) {
            Click(dialog, "exportCsv");
            Click(dialog, "exportOk");
        });
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = ContextMenu();
        QVERIFY(menu != nullptr);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    };
    exportCsvTo(run.Home() / "first.csv");
    QCOMPARE(status->text(),
             QStringLiteral("3 telexes exported to ") + Path(run.Home() / "first.csv"));

    // A file where the folder should be: refused even to root.
    const fs::path notFolder = run.Home() / "reports";
    std::ofstream(notFolder) << "a file";
    const fs::path fifo = run.Home() / "fifo";
    QCOMPARE(::mkfifo(fifo.c_str(), 0666), 0);
    const fs::path link = run.Home() / "link.csv";
    fs::create_symlink(notFolder, link);
    struct Case {
        fs::path target;
        QString told;
    };
    for (const Case& c : {Case{notFolder / "list.csv", QStringLiteral("Not a directory")},
                          Case{fifo, QStringLiteral("a pipe, not a plain file")},
                          Case{link, QStringLiteral("a symbolic link, not a plain file")}}) {
        exportCsvTo(c.target);
        const QString told = Prompts::Shown().back();
        QVERIFY2(told.startsWith(QStringLiteral("Export failed")), qPrintable(told));
        QVERIFY2(told.contains(Path(c.target)), qPrintable(told));
        QVERIFY2(told.contains(c.told), qPrintable(told));
        QCOMPARE(status->text(),
                 QStringLiteral("Export failed: %1 was not written").arg(Path(c.target)));
    }
    QCOMPARE(ReadBytes(notFolder), std::string("a file"));
    QVERIFY(fs::is_fifo(fs::symlink_status(fifo)));
    QCOMPARE(fs::read_symlink(link), notFolder);
}

// Another program holds the archive: the window is read-only, the search
// results are those that program left, and they are read without the shown
// folder changing.
void ExportDialogTest::readOnlyArchiveExportsTheSearchResultsOnly() {
    WindowRun run;
    run.WriteDefault(kDefaultTelexes);
    WriteAgents(run.Home());
    WriteFolder(run.Home(), SearchFolderRecord(),
                {{"*** Agents ***\r\n\r\nagent report", MakeDate(2024, 2, 1, 9, 0)},
                 {"*** 'Default ***\r\n\r\nmarch two", MakeDate(2024, 3, 20, 9, 30)}});
    std::optional<WorkFolderLock> other = WorkFolderLock::Take(run.Home(), "marevo-cli watch");
    run.Start();
    QVERIFY(run.archive.readOnly());
    const std::string index = ReadBytes(run.Home() / "ExSearch.Tx2");
    const QString shownBefore = run.Shown();
    auto* list = run.Find<QListView>("lstFiles");
    const int rows = list->model()->rowCount();

    const fs::path target = run.Home() / "results.csv";
    Prompts::QueueSaveFile(Path(target));
    WhenShown<ExportDialog>([](ExportDialog* dialog) {
        Click(dialog, "exportSearchResults");
        Click(dialog, "exportCsv");
        Click(dialog, "exportOk");
    });
    // Ctrl+E from the search box: the window's shortcut, even where the
    // system makes it a key of text boxes (the end of the line on X11).
    auto* search = run.Find<QComboBox>("cmbSearch");
    ClaimCtrlE claim;
    search->lineEdit()->installEventFilter(&claim);
    search->setFocus();
    QTest::keyClick(search->lineEdit(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(search->currentText(), QStringLiteral("Search"));

    QCOMPARE(CsvLines(target), (QStringList{
                                   "Folder,Record,Time,Size,First line",
                                   "'Default,1,2024-03-20T09:30:00,9,march two",
                                   "Agents,0,2024-02-01T09:00:00,12,agent report",
                               }));
    QCOMPARE(run.Shown(), shownBefore);
    QCOMPARE(list->model()->rowCount(), rows);
    run.ClickTelex(2);
    QCOMPARE(run.Shown(), QStringLiteral("zczc agents march one\nline two"));
    QCOMPARE(ReadBytes(run.Home() / "ExSearch.Tx2"), index);
}

// The data file lost its end: the telex whose record points there is left
// out of the file, and the user is told.
void ExportDialogTest::aTelexOutsideTheDataFileIsLeftOutAndTold() {
    WindowRun run;
    run.WriteDefault(kDefaultTelexes);
    WriteAgents(run.Home());
    fs::resize_file(run.Home() / "Default.Tx1", fs::file_size(run.Home() / "Default.Tx1") - 5);
    run.Start();
    const fs::path target = run.Home() / "list.csv";
    Prompts::QueueSaveFile(Path(target));
    Prompts::Shown().clear();
    WhenShown<ExportDialog>([](ExportDialog* dialog) {
        Click(dialog, "exportFolder");
        Click(dialog, "exportCsv");
        Click(dialog, "exportOk");
    });
    QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_E, Qt::ControlModifier);

    QCOMPARE(CsvLines(target), (QStringList{
                                   "Folder,Record,Time,Size,First line",
                                   "\" 'Default\",1,2024-03-20T09:30:00,9,march two",
                                   "\" 'Default\",0,2024-03-02T10:00:00,31,zczc agents march one",
                               }));
    QVERIFY2(Prompts::Shown().back().startsWith(
                 QStringLiteral("1 of the telexes chosen could not be read")),
             qPrintable(Prompts::Shown().join('|')));
    QCOMPARE(run.Find<QLabel>("Label1_2")->text(),
             QStringLiteral("2 telexes exported to ") + Path(target));
}

// The days of the shown folder and of the search results, typed into the
// dialog's two boxes by keys as the extended search takes them: a wrong day
// is said and the dialog stays; days that hold no telex ask for no file.
void ExportDialogTest::daysTypedNarrowTheFolderAndTheSearchResults() {
    WindowRun run;
    run.WriteDefault(kDefaultTelexes);
    WriteAgents(run.Home());
    // Search results another program left; it holds the archive meanwhile.
    WriteFolder(run.Home(), SearchFolderRecord(),
                {{"*** Agents ***\r\n\r\nagent report", MakeDate(2024, 2, 1, 9, 0)},
                 {"*** 'Default ***\r\n\r\nmarch two", MakeDate(2024, 3, 20, 9, 30)}});
    std::optional<WorkFolderLock> other = WorkFolderLock::Take(run.Home(), "marevo-cli watch");
    run.Start();
    auto* list = run.Find<QListView>("lstFiles");
    // Ctrl+E in the list, once the window is active again after a dialog.
    const auto pressCtrlE = [&] {
        run.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
        QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    };
    const auto typeDays = [](ExportDialog* dialog, const char* what, const QString& from,
                             const QString& to) {
        QTest::keyClick(dialog, what[0], Qt::AltModifier);
        QTRY_VERIFY(Child<QRadioButton>(dialog, what + 1)->isChecked());
        QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(Child<QCheckBox>(dialog, "exportRange")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(dialog, "exportFrom"));
        QTest::keyClicks(QApplication::focusWidget(), from);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(dialog, "exportTo"));
        QTest::keyClicks(QApplication::focusWidget(), to);
        QTest::keyClick(dialog, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(Child<QRadioButton>(dialog, "exportCsv")->isChecked());
    };

    // The folder's days from 1 to 25 March; the first day typed wrong first.
    const fs::path march = run.Home() / "march.csv";
    Prompts::QueueSaveFile(Path(march));
    Prompts::Shown().clear();
    bool shown = false;
    WhenShown<ExportDialog>([&](ExportDialog* dialog) {
        shown = true;
        typeDays(dialog, "fexportFolder", QStringLiteral("2024-02-30"),
                 QStringLiteral("25/03/2024"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QVERIFY2(Prompts::Shown().join('|').contains(
                     QStringLiteral("Wrong format or date doesn't exist")),
                 qPrintable(Prompts::Shown().join('|')));
        auto* from = Child<QLineEdit>(dialog, "exportFrom");
        QCOMPARE(QApplication::focusWidget(), from);
        QTest::keyClicks(from, QStringLiteral("2024-03-01"));  // over the text, selected
        QTest::keyClick(from, Qt::Key_Return);
    });
    pressCtrlE();
    QVERIFY(shown);
    QCOMPARE(QFileInfo(Prompts::Shown().back()).fileName(),
             QStringLiteral("Default 2024-03-01 to 2024-03-25.csv"));
    QCOMPARE(CsvLines(march), (QStringList{
                                  "Folder,Record,Time,Size,First line",
                                  "\" 'Default\",1,2024-03-20T09:30:00,9,march two",
                                  "\" 'Default\",0,2024-03-02T10:00:00,31,zczc agents march one",
                              }));

    // The search results up to 15 February: read from their files.
    const fs::path results = run.Home() / "results.csv";
    Prompts::QueueSaveFile(Path(results));
    WhenShown<ExportDialog>([&](ExportDialog* dialog) {
        typeDays(dialog, "sexportSearchResults", QString(), QStringLiteral("2024-02-15"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    pressCtrlE();
    QCOMPARE(QFileInfo(Prompts::Shown().back()).fileName(),
             QStringLiteral("Search results to 2024-02-15.csv"));
    QCOMPARE(CsvLines(results), (QStringList{
                                    "Folder,Record,Time,Size,First line",
                                    "Agents,0,2024-02-01T09:00:00,12,agent report",
                                }));

    // Days of the folder that hold no telex: said, and no file asked for.
    const int asked = Prompts::Shown().size();
    WhenShown<ExportDialog>([&](ExportDialog* dialog) {
        typeDays(dialog, "fexportFolder", QStringLiteral("2025-01-01"), QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    pressCtrlE();
    QCOMPARE(Prompts::Shown().mid(asked), QStringList{"No telex lies in the days chosen."});
    QCOMPARE(run.Find<QLabel>("Label1_2")->text(),
             QStringLiteral("Nothing exported: no telex lies in the days chosen"));
}

MAREVO_WIDGET_TEST(ExportDialogTest)
#include "export_dialog_test.moc"
