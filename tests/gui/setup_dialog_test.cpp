// SPDX-License-Identifier: GPL-3.0-or-later
// The import settings window driven as the user drives it: the path picker,
// "&Add" with its prompts and the extension rule, "&Remove", "&Ok" and Enter
// writing Telex.Ini, "&Cancel" and Escape dropping the edits, a write that
// fails told to the user, and Alt+A and Alt+R pressing the buttons of the
// list worked in.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/Routines.h"
#include "gui/SetupDialog.h"
#include "import/Import.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;

namespace {

// The prompt the "&Add" button of the extensions shows; it is compared to each entry of
// Prompts::Shown(), so it must match that prompt character for character.
const char* const kExtensionPrompt =
    "Add new extension. Do not enter dot or wild card, just extension caharcte i.e. EXE, OCX, DLL";

// The settings file as the dialog itself writes it, with CRLF line ends and no blank line before
// [SetUp]: okWithoutChangesRewritesTheSameContent expects "&Ok" with no edits to produce exactly
// these bytes, and other tests compare the whole file against it.
const std::string kIni =
    "'Marevo configuration file\r\n"
    "\r\n"
    "[ExemptExtension]\r\n"
    "File0=exe\r\n"
    "File1=com\r\n"
    "\r\n"
    "[ExemptNames]\r\n"
    "File0=egc\r\n"
    "File1=safetynet\r\n"
    "File2=nav\r\n"
    "\r\n"
    "[InclFiles]\r\n"
    "File0=imbpci\r\n"
    "[SetUp]\r\n"
    "Update_Path=/media/floppy/\r\n";

// Telex.Ini in a scratch folder, read as start-up reads the import settings,
// and the set-up window on them.
class Fixture {
  public:
    // Prompts are scripted before the window exists; each test then queues answers with QueueInput
    // and QueueFolder and reads back what was asked through Shown().
    Fixture() {
        Prompts::Script();
        WriteFileAtomic(Ini(), kIni);
        settings.SetIniFile(IniFile(Ini()));
        settings.SetUpdatePath(ReadIni(settings.ini(), "SetUp", "Update_Path", "", 250));
        ImportLists lists;
        // Each section is read as the numbered keys File0, File1 and so on under that section.
        ReadIniList(settings.ini(), lists.exemptExtensions, "File", "ExemptExtension");
        ReadIniList(settings.ini(), lists.exemptNames, "File", "ExemptNames");
        ReadIniList(settings.ini(), lists.includeStrings, "File", "InclFiles");
        settings.SetLists(lists);
        // The dialog edits its own copies: the tests find settings and file unchanged until "&Ok"
        // is pressed.
        dialog = std::make_unique<SetupDialog>(settings);
        dialog->show();
        // Clicks and keys sent before the window is exposed would not reach it.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    fs::path Ini() const { return fs::path(dir.path().toStdString()) / "Telex.Ini"; }
    std::string Bytes() const { return ReadWholeFile(Ini()); }

    template <typename T>
    T* Find(const char* name) const {
        T* child = dialog->findChild<T*>(QString::fromLatin1(name));
        if (child == nullptr)
            qFatal("no control %s", name);
        return child;
    }
    // Buttons are named cmdS0 to cmdS8. The tests use 0 for the path picker, 1 and 2 for adding
    // and removing extensions, 3 for "&Ok", 4 for "&Cancel", 5 and 6 for removing and adding
    // names, and 7 and 8 for adding and removing contained texts.
    void Click(int button) const {
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("cmdS%1").arg(button).toLatin1()),
                          Qt::LeftButton);
    }
    // The texts of a list's entries, top row first.
    QStringList Items(const char* list) const {
        QStringList items;
        auto* box = Find<QListWidget>(list);
        for (int row = 0; row < box->count(); ++row) items << box->item(row)->text();
        return items;
    }

    QTemporaryDir dir;
    Settings settings;
    // Members are destroyed in reverse order, so the dialog goes before the settings it was built
    // on, and the scratch folder goes last.
    std::unique_ptr<SetupDialog> dialog;
};

}  // namespace

class SetupDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void addKeepsWhatFollowsTheLastDot();
    void removingEveryEntryDropsTheSection();
    void removingTheFirstOfThreeRenumbers();
    void cancelAndEscapeKeepTheOldPathEnterWritesTheNew();
    void okWithoutChangesRewritesTheSameContent();
    void failedWriteIsTold();
    void tickForNewTelexesIsKeptByOkAlone();
    void lettersPressTheButtonsOfTheListWorkedIn();
    void configureProgramOpensTheWindow();
};

// Traced: ".exe" gives "exe", "*.EXE" gives "EXE" and "a.b.bat" gives "bat", while "." and ""
// leave nothing after the dot and add no entry. Duplicates and upper case are kept, and all five
// answers still show the prompt.
void SetupDialogTest::addKeepsWhatFollowsTheLastDot() {
    Fixture fixture;
    for (const char* typed : {".exe", "*.EXE", "a.b.bat", ".", ""}) Prompts::QueueInput(typed);
    // Each click takes the next queued answer in order.
    for (int i = 0; i < 5; ++i) fixture.Click(1);
    QCOMPARE(fixture.Items("lstExt"), (QStringList{"exe", "com", "exe", "EXE", "bat"}));
    QCOMPARE(Prompts::Shown(), QStringList(5, QString::fromLatin1(kExtensionPrompt)));

    // Names and texts to include are taken as typed, dots and all.
    Prompts::QueueInput(QStringLiteral("Msg.EGC"));
    fixture.Click(6);
    Prompts::QueueInput(QStringLiteral("piracy.report"));
    fixture.Click(7);
    QCOMPARE(fixture.Items("lstName").back(), QStringLiteral("Msg.EGC"));
    QCOMPARE(fixture.Items("lstConta").back(), QStringLiteral("piracy.report"));
    QCOMPARE(Prompts::Shown().mid(5),
             (QStringList{"Add string for file names which has to be ignored, for example EGC",
                          "Add string contained in ignored files to be saved. For example "
                          "'IMBPCI' for piracy report"}));
    // Nothing is applied before "&Ok".
    QCOMPARE(fixture.settings.lists().exemptExtensions, (std::vector<std::string>{"exe", "com"}));
    QCOMPARE(fixture.Bytes(), kIni);
}

void SetupDialogTest::removingEveryEntryDropsTheSection() {
    Fixture fixture;
    auto* list = fixture.Find<QListWidget>("lstExt");
    // With no row selected the button does nothing.
    fixture.Click(2);  // nothing selected: nothing removed
    QCOMPARE(list->count(), 2);
    while (list->count() > 0) {
        // Row 0 is selected again on each pass because the remaining rows move up after every
        // removal.
        ClickRow(list, 0);
        fixture.Click(2);
    }
    fixture.Click(3);
    QVERIFY(!fixture.dialog->isVisible());
    QVERIFY(fixture.Bytes().find("ExemptExtension") == std::string::npos);
    // Read back, an emptied section gives a list of one empty string rather than an empty list.
    QCOMPARE(fixture.settings.lists().exemptExtensions, std::vector<std::string>{""});
    // With no extension exempt, a file named update.exe is accepted.
    QVERIFY(AcceptFile(fixture.dir.path().toStdString(), "update.exe", fixture.settings.lists()));
}

void SetupDialogTest::removingTheFirstOfThreeRenumbers() {
    Fixture fixture;
    ClickRow(fixture.Find<QListWidget>("lstName"), 0);
    fixture.Click(5);
    fixture.Click(3);
    // The trailing blank line shows that the renumbered section keeps its place before the next
    // section.
    QVERIFY(fixture.Bytes().find("[ExemptNames]\r\nFile0=safetynet\r\nFile1=nav\r\n\r\n") !=
            std::string::npos);
    QCOMPARE(fixture.settings.lists().exemptNames, (std::vector<std::string>{"safetynet", "nav"}));
}

void SetupDialogTest::cancelAndEscapeKeepTheOldPathEnterWritesTheNew() {
    Fixture fixture;
    const QString picked = fixture.dir.filePath(QStringLiteral("drop"));
    // The first pass closes with "&Cancel" and the second with Escape; both must leave the
    // settings and the file as they were.
    for (const bool escape : {false, true}) {
        Prompts::QueueFolder(picked);
        fixture.Click(0);
        QCOMPARE(fixture.Find<QLineEdit>("txtPath")->text(), picked);
        if (escape)
            QTest::keyClick(fixture.dialog.get(), Qt::Key_Escape);
        else
            fixture.Click(4);
        QVERIFY(!fixture.dialog->isVisible());
        QCOMPARE(fixture.settings.updatePath(), std::string("/media/floppy/"));
        QCOMPARE(fixture.Bytes(), kIni);
        // The closed dialog is replaced by a fresh one, which must show the old path again.
        fixture.dialog = std::make_unique<SetupDialog>(fixture.settings);
        fixture.dialog->show();
        QCOMPARE(fixture.Find<QLineEdit>("txtPath")->text(), QStringLiteral("/media/floppy/"));
    }
    QCOMPARE(Prompts::Shown(),
             QStringList(2, QStringLiteral("Select folder which contains files")));
    // A cancelled picker changes nothing; Enter is "&Ok".
    fixture.Click(0);
    QCOMPARE(fixture.Find<QLineEdit>("txtPath")->text(), QStringLiteral("/media/floppy/"));
    Prompts::QueueFolder(picked);
    fixture.Click(0);
    // Return pressed in a list still accepts the dialog, because "&Ok" is the default button.
    QTest::keyClick(fixture.Find<QListWidget>("lstExt"), Qt::Key_Return);
    QCOMPARE(fixture.settings.updatePath(), picked.toStdString());
    QCOMPARE(ReadIni(fixture.settings.ini(), "SetUp", "Update_Path", "", 250),
             picked.toStdString());
}

void SetupDialogTest::okWithoutChangesRewritesTheSameContent() {
    Fixture fixture;
    // The time is first moved back an hour, so the rewrite shows a different time even when it
    // happens within the clock's resolution.
    fs::last_write_time(fixture.Ini(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto before = fs::last_write_time(fixture.Ini());
    fixture.Click(3);
    QVERIFY(fs::last_write_time(fixture.Ini()) != before);
    QCOMPARE(fixture.Bytes(), kIni);
}

void SetupDialogTest::failedWriteIsTold() {
    Fixture fixture;
    Prompts::QueueInput(QStringLiteral("doc"));
    fixture.Click(1);
    {
        // Writes to Telex.Ini fail only while this object lives, which covers just the "&Ok"
        // click.
        FailingWritesForTests failing({"Telex.Ini"});
        fixture.Click(3);
    }
    // Two prompts are expected: the extension prompt and the failure message.
    QCOMPARE(Prompts::Shown().size(), 2);
    const QString told = Prompts::Shown()[1];
    QVERIFY2(told.startsWith(QStringLiteral("Saving the import settings failed\n")),
             qPrintable(told));
    QVERIFY2(told.contains(QString::fromStdString(fixture.Ini().string())), qPrintable(told));
    QVERIFY2(told.endsWith(QStringLiteral("The new settings hold until Marevo ends.")),
             qPrintable(told));
    QCOMPARE(fixture.Bytes(), kIni);
    // Although the file is unchanged, the edits still reach the settings in memory.
    QCOMPARE(fixture.settings.lists().exemptExtensions,
             (std::vector<std::string>{"exe", "com", "doc"}));
}

void SetupDialogTest::tickForNewTelexesIsKeptByOkAlone() {
    Fixture fixture;
    auto* tick = fixture.Find<QCheckBox>("chkAutoImport");
    QVERIFY(!tick->isChecked());
    QTest::mouseClick(tick, Qt::LeftButton);
    // Escape drops the tick, like any other edit.
    QTest::keyClick(fixture.dialog.get(), Qt::Key_Escape);
    QVERIFY(!fixture.settings.autoImport());
    QCOMPARE(fixture.Bytes(), kIni);

    fixture.dialog = std::make_unique<SetupDialog>(fixture.settings);
    fixture.dialog->show();
    QTest::mouseClick(fixture.Find<QCheckBox>("chkAutoImport"), Qt::LeftButton);
    fixture.Click(3);
    QVERIFY(fixture.settings.autoImport());
    QCOMPARE(ReadIni(fixture.settings.ini(), "SetUp", "Auto_Import", "", 10), std::string("1"));

    // Shown ticked next time; unticked, written as off.
    fixture.dialog = std::make_unique<SetupDialog>(fixture.settings);
    fixture.dialog->show();
    tick = fixture.Find<QCheckBox>("chkAutoImport");
    QVERIFY(tick->isChecked());
    QTest::mouseClick(tick, Qt::LeftButton);
    fixture.Click(3);
    QVERIFY(!fixture.settings.autoImport());
    QCOMPARE(ReadIni(fixture.settings.ini(), "SetUp", "Auto_Import", "", 10), std::string("0"));
}

// Alt+letter is sent to whichever widget holds focus, and the dialog moves the "&Add" and
// "&Remove" letters to the frame of the list last worked in.
void SetupDialogTest::lettersPressTheButtonsOfTheListWorkedIn() {
    Fixture fixture;
    fixture.dialog->activateWindow();
    // Focus, and with it Alt keys, only works in the active window.
    QVERIFY(QTest::qWaitForWindowActive(fixture.dialog.get()));
    const auto letter = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    };
    // The buttons that show a letter: one "&Add" and one "&Remove".
    const auto lettered = [&] {
        QStringList shown;
        for (int n : {1, 2, 5, 6, 7, 8}) {
            const QString text =
                fixture.Find<QPushButton>(QStringLiteral("cmdS%1").arg(n).toLatin1())->text();
            // An '&' in a button's text marks the letter Alt presses.
            if (text.contains(QLatin1Char('&')))
                shown << QStringLiteral("cmdS%1 %2").arg(n).arg(text);
        }
        return shown;
    };

    // At first the extensions' frame has the letters.
    QCOMPARE(lettered(), (QStringList{"cmdS1 &Add", "cmdS2 &Remove"}));
    Prompts::QueueInput(QStringLiteral("doc"));
    letter(Qt::Key_A);
    // QTRY_COMPARE waits for the event loop, since the key's effect and its prompt may come after
    // keyClick returns.
    QTRY_COMPARE(fixture.Items("lstExt"), (QStringList{"exe", "com", "doc"}));

    // A click in the list of file name texts: Alt+R removes its entry there,
    // Alt+A adds there.
    ClickRow(fixture.Find<QListWidget>("lstName"), 1);  // "safetynet"
    QCOMPARE(lettered(), (QStringList{"cmdS5 &Remove", "cmdS6 &Add"}));
    letter(Qt::Key_R);
    QTRY_COMPARE(fixture.Items("lstName"), (QStringList{"egc", "nav"}));
    Prompts::QueueInput(QStringLiteral("EGX"));
    letter(Qt::Key_A);
    QTRY_COMPARE(fixture.Items("lstName"), (QStringList{"egc", "nav", "EGX"}));

    // Tab into the last frame: its buttons take the letters; on to "&Ok",
    // they stay there.
    const auto tabTo = [](QWidget* widget) {
        // The step limit of 14 stops the loop from running forever if the widget is never reached;
        // the QVERIFY below then fails.
        for (int step = 0; step < 14 && !widget->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(widget->hasFocus());
    };
    tabTo(fixture.Find<QListWidget>("lstConta"));
    QCOMPARE(lettered(), (QStringList{"cmdS7 &Add", "cmdS8 &Remove"}));
    // Focus moves on to "&Ok", which is outside every frame, so the letters stay with the
    // contained-texts frame and Alt+A adds there.
    tabTo(fixture.Find<QPushButton>("cmdS3"));
    Prompts::QueueInput(QStringLiteral("mayday"));
    letter(Qt::Key_A);
    QTRY_COMPARE(fixture.Items("lstConta"), (QStringList{"imbpci", "mayday"}));
    QCOMPARE(fixture.Items("lstExt"), (QStringList{"exe", "com", "doc"}));
    // The three prompts are those of "doc", "EGX" and "mayday"; Alt+R asked nothing.
    QCOMPARE(Prompts::Shown().size(), 3);
}

void SetupDialogTest::configureProgramOpensTheWindow() {
    WindowRun run;
    run.Start();
    const std::string ini = ReadWholeFile(run.Home() / "Telex.Ini");
    bool opened = false;
    // The script is queued before the key press so that its timer fires inside the modal window's
    // own event loop; Escape then closes the window without saving.
    OnNextModal([&opened](QWidget* shown) {
        opened = shown->objectName() == QStringLiteral("tlxSetUP") &&
                 shown->windowTitle() == QStringLiteral("Set up");
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    // Alt+J on the main window opens the set-up window.
    QTest::keyClick(run.window.get(), Qt::Key_J, Qt::AltModifier);
    QVERIFY(opened);
    QCOMPARE(ReadWholeFile(run.Home() / "Telex.Ini"), ini);
}

// Registers the class with the widget test program, which is used in place of QTEST_MAIN.
MAREVO_WIDGET_TEST(SetupDialogTest)
#include "setup_dialog_test.moc"
