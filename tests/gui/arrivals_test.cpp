// SPDX-License-Identifier: GPL-3.0-or-later
// New telexes dropped on the update path while the window runs: announced in
// the status line and taken by "Read floppy"; with the tick imported at once,
// never half-written, and never under an open dialog.
#include <fcntl.h>
#include <sys/stat.h>
#include <QDialog>
#include <chrono>
#include <fstream>
#include <thread>

#include "append/DataFile.h"
#include "gui/ArrivalsWatch.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;

namespace {

constexpr int kSettle = 40;  // milliseconds; the program's own delay is a second

void Drop(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// The stored text of the default folder, telexes and separators.
std::string DefaultData(const WindowRun& run) {
    return ReadWholeFile(run.Home() / DefaultFolderRecord().dataFile);
}

void StartWatching(WindowRun& run) {
    run.Start();
    QVERIFY(run.window->Arrivals() != nullptr);
    run.window->Arrivals()->SetSettleDelay(kSettle);
}

}  // namespace

class ArrivalsTest : public QObject {
    Q_OBJECT
  private slots:
    void announcedThenReadFloppyTakesThem();
    void withTheTickATelexStillBeingWrittenIsTakenWhole();
    void nothingIsImportedUnderAnOpenDialog();
    void withTheTickAFileThatCantBeReadIsNamedOnce();
};

void ArrivalsTest::announcedThenReadFloppyTakesThem() {
    WindowRun run;
    // A file that is there at the start is the start's to offer, not new.
    Drop(run.UpdatePath() / "before.txt", "zczc waiting since yesterday");
    StartWatching(run);
    QLabel* status = run.window->Label1(2);
    const QString path = QString::fromStdString(run.settings.updatePath());

    Drop(run.UpdatePath() / "one.txt", "zczc first new telex");
    QTRY_COMPARE(status->text(), QStringLiteral("1 new telex in ") + path);
    Drop(run.UpdatePath() / "two.txt", "zczc second new telex");
    Drop(run.UpdatePath() / "skip.exe", "not a telex at all");
    QTRY_COMPARE(status->text(), QStringLiteral("2 new telexes in ") + path);
    // Without the tick nothing is stored by itself.
    QTest::qWait(5 * kSettle);
    QCOMPARE(run.archive.totalTelexes(), 0);

    Prompts::QueueAnswer(true);
    run.Trigger("actionReadFloppy");
    QCOMPARE(run.archive.totalTelexes(), 3);
    QVERIFY(status->text().isEmpty());
    // Taken is known: the watch does not offer them again.
    QTest::qWait(5 * kSettle);
    QVERIFY(status->text().isEmpty());
}

void ArrivalsTest::withTheTickATelexStillBeingWrittenIsTakenWhole() {
    WindowRun run;
    StartWatching(run);
    run.settings.SetAutoImport(true);
    const std::string line = "zczc a long telex arriving line by line\r\n";
    const fs::path file = run.UpdatePath() / "slow.txt";
    std::string whole;
    {
        std::ofstream out(file, std::ios::binary);
        // Each piece comes sooner than the settle delay, as a slow link
        // writes: no look finds the file the same twice.
        for (int piece = 0; piece < 12; ++piece) {
            out << line << std::flush;
            whole += line;
            QTest::qWait(kSettle / 3);
        }
    }
    QTRY_COMPARE(run.archive.totalTelexes(), 1);
    QVERIFY(run.Shown().startsWith(QStringLiteral("Total 1  message(s) added to :")));
    // Stored lower case, and all of it.
    QCOMPARE(DefaultData(run), whole + "@@@");
}

void ArrivalsTest::nothingIsImportedUnderAnOpenDialog() {
    WindowRun run;
    StartWatching(run);
    run.settings.SetAutoImport(true);
    long long underTheDialog = -1;
    OnNextModal([&](QWidget* about) {
        Drop(run.UpdatePath() / "meanwhile.txt", "zczc arrived while about was open");
        QTest::qWait(8 * kSettle);
        underTheDialog = run.archive.totalTelexes();
        QTest::keyClick(about, Qt::Key_Escape);
    });
    run.Trigger("actionAbout");
    QCOMPARE(underTheDialog, 0);
    // Taken once the dialog is closed.
    QTRY_COMPARE(run.archive.totalTelexes(), 1);
}

// A new file whose time the system can't tell (after 2262) holds back no
// other: it is named once, over the report of those taken, and left there.
void ArrivalsTest::withTheTickAFileThatCantBeReadIsNamedOnce() {
    WindowRun run;
    StartWatching(run);
    run.settings.SetAutoImport(true);
    Prompts::Shown().clear();
    const fs::path future = run.UpdatePath() / "future.txt";
    Drop(future, "zczc from the future");
    const timespec times[2] = {{10413792000, 0}, {10413792000, 0}};  // 1 January 2300
    QCOMPARE(::utimensat(AT_FDCWD, future.c_str(), times, 0), 0);
    Drop(run.UpdatePath() / "now.txt", "zczc of today");
    QTRY_COMPARE(run.archive.totalTelexes(), 1);
    QTRY_COMPARE(Prompts::Shown().size(), 1);
    QCOMPARE(Prompts::Shown()[0],
             QStringLiteral("1 received file was not imported: it could not be read, and stays "
                            "on the update path for the next import.\nCan't read the time of ") +
                 QString::fromStdString(future.string()) +
                 QStringLiteral(": Value too large for defined data type"));
    QVERIFY(run.Shown().startsWith(QStringLiteral("Total 1  message(s) added to :")));
    QTest::qWait(8 * kSettle);
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY(fs::exists(future));
}

MAREVO_WIDGET_TEST(ArrivalsTest)
#include "arrivals_test.moc"
