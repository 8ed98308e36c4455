// SPDX-License-Identifier: GPL-3.0-or-later
// The duplicate checker driven as the user drives it: the pairs it stops at,
// its label, the marks of differing lines, its buttons, Escape and the close
// box, and the main window's command around it.
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>

#include "duplicates/DuplicateCheck.h"
#include "gui/DuplicatesDialog.h"
#include "session/FolderList.h"
#include "store/DateOrder.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;

namespace {

const double kNoon = MakeDate(2024, 3, 5, 12, 0, 0);
const QString kEnd = QStringLiteral("All telexes checked!\nNo duplicates.");

// Records 0 and 1 share the newest time and differ in their third line;
// records 2 and 3 share an older time and are identical; record 4 is alone.
const std::vector<Telex> kPairs = {
    {"zczc\r\nto master\r\neta 0600\r\nnnnn", MakeDate(2024, 3, 9, 8, 0)},
    {"zczc\r\nto master\r\neta 0800\r\nnnnn", MakeDate(2024, 3, 9, 8, 0)},
    {"same text", kNoon},
    {"same text", kNoon},
    {"alone", MakeDate(2024, 3, 1, 7, 0)},
};

// Counts the times a window is shown.
class ShowCounter : public QObject {
  public:
    int shown = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

// The default folder of a scratch work folder, loaded as the shown folder,
// and the window the checker opens over.
class Fixture {
  public:
    explicit Fixture(const std::vector<Telex>& telexes) {
        Prompts::Script();
        WriteFolder(Dir(), DefaultFolderRecord(), telexes);
        archive = Archive(Dir());
        LoadFolders(archive, view);
        archive.SetShownFolder(1);
        archive.LoadIndex(1);
        archive.LoadFolderText(1);
        main.show();
    }
    fs::path Dir() const { return fs::path(dir.path().toStdString()); }
    std::string File(const char* name) const { return ReadWholeFile(Dir() / name); }
    std::vector<IndexRecord> StoredRecords() const {
        return ParseIndexRecords(File(kDefaultIndexFile), kDefaultIndexFile).records;
    }

    QTemporaryDir dir;
    Archive archive;
    QuietView view;
    QWidget main;
};

template <typename T>
T* Child(QWidget* dialog, const char* name) {
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no control %s", name);
    return child;
}

void Click(QWidget* dialog, const char* button) {
    QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

QString Label(QWidget* dialog) {
    return Child<QLabel>(dialog, "Label1")->text();
}

// The block numbers of a pane that carry the mark of a missing line.
QList<int> MarkedLines(QWidget* dialog, const char* pane) {
    QList<int> lines;
    for (const QTextEdit::ExtraSelection& mark :
         Child<QPlainTextEdit>(dialog, pane)->extraSelections()) {
        if (mark.format.background().color() == DuplicatesDialog::MarkColour())
            lines << mark.cursor.block().blockNumber();
    }
    return lines;
}

}  // namespace

class DuplicatesDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void folderWithoutEqualTimesShowsOnlyTheMessage();
    void walkShowsPairsNewestFirstAndEscapeSkips();
    void deleteRemovesTheUpperTelexAndRestarts();
    void changeTimeIsWrittenByCloseNotByTheCloseBox();
    void commandReloadsTheFolderAndCounts();
};

void DuplicatesDialogTest::folderWithoutEqualTimesShowsOnlyTheMessage() {
    Fixture fixture({{"one", 1}, {"two", 2}, {"three", 3}});
    DuplicatesDialog dialog(fixture.archive, QStringLiteral(" 'Default"), &fixture.main);
    ShowCounter counter;
    dialog.installEventFilter(&counter);
    dialog.StartCheck();
    QCOMPARE(counter.shown, 0);
    QCOMPARE(Prompts::Shown(), QStringList{kEnd});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Checking -  'Default"));
}

void DuplicatesDialogTest::walkShowsPairsNewestFirstAndEscapeSkips() {
    Fixture fixture(kPairs);
    const std::string index = fixture.File(kDefaultIndexFile);
    DuplicatesDialog dialog(fixture.archive, QStringLiteral(" 'Default"), &fixture.main);
    OnNextModal([](QWidget* shown) {
        // The newest pair: position 0 of 5; its texts differ in one line.
        QVERIFY2(Label(shown).endsWith(QStringLiteral("     0 / 5")), qPrintable(Label(shown)));
        QVERIFY(!Label(shown).contains(QStringLiteral("identical")));
        QVERIFY(Child<QPlainTextEdit>(shown, "txtCont0")->toPlainText().contains("eta 0"));
        QCOMPARE(MarkedLines(shown, "txtCont0"), QList<int>{2});
        QCOMPARE(MarkedLines(shown, "txtCont1"), QList<int>{2});
        QCOMPARE(Child<QPushButton>(shown, "cmdBt2")->toolTip(),
                 QStringLiteral("1 second incriment"));

        Click(shown, "cmdBt3");  // Skip
        QVERIFY2(Label(shown).endsWith(QStringLiteral(", identical     2 / 5")),
                 qPrintable(Label(shown)));
        QCOMPARE(MarkedLines(shown, "txtCont0"), QList<int>{});
        QCOMPARE(Child<QPlainTextEdit>(shown, "txtCont1")->toPlainText(),
                 QStringLiteral("same text"));
        QVERIFY(Prompts::Shown().isEmpty());

        // Escape skips too; past the last pair the check ends.
        QTest::keyClick(Child<QPlainTextEdit>(shown, "txtCont0"), Qt::Key_Escape);
        QCOMPARE(Prompts::Shown(), QStringList{kEnd});
        QVERIFY(!shown->isVisible());
    });
    dialog.StartCheck();
    QCOMPARE(fixture.File(kDefaultIndexFile), index);
}

void DuplicatesDialogTest::deleteRemovesTheUpperTelexAndRestarts() {
    Fixture fixture(kPairs);
    DuplicatesDialog dialog(fixture.archive, QStringLiteral(" 'Default"), &fixture.main);
    QString upper;
    OnNextModal([&upper](QWidget* shown) {
        upper = Child<QPlainTextEdit>(shown, "txtCont0")->toPlainText();
        Click(shown, "cmdBt0");  // Delete
        // The scan starts again from the newest telex: the identical pair
        // is now at position 1 of 4.
        QVERIFY2(Label(shown).endsWith(QStringLiteral(", identical     1 / 4")),
                 qPrintable(Label(shown)));
        Click(shown, "cmdBt0");
        QCOMPARE(Prompts::Shown(), QStringList{kEnd});
        QVERIFY(!shown->isVisible());
    });
    dialog.StartCheck();
    // Written at once, text and index: three telexes left.
    const std::string data = fixture.File(kDefaultDataFile);
    const std::string deleted =
        upper.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
    QVERIFY(data.find(deleted + "@@@") == std::string::npos);
    QCOMPARE(data.size(),
             std::string("zczc\r\nto master\r\neta 0600\r\nnnnn@@@same text@@@alone@@@").size());
    QCOMPARE(ParseIndexHeader(fixture.File(kDefaultIndexFile), kDefaultIndexFile).recordCount, 3);
}

void DuplicatesDialogTest::changeTimeIsWrittenByCloseNotByTheCloseBox() {
    const std::vector<Telex> telexes = {{"first", kNoon},
                                        {"second", kNoon},
                                        {"third", MakeDate(2024, 3, 1, 7, 0)},
                                        {"fourth", MakeDate(2024, 3, 1, 7, 0)}};
    for (const bool closeButton : {true, false}) {
        Fixture fixture(telexes);
        const std::int32_t upper = fixture.archive.loadedFolder().index.dateOrder[0];
        DuplicatesDialog dialog(fixture.archive, QStringLiteral(" 'Default"), &fixture.main);
        OnNextModal([closeButton](QWidget* shown) {
            Click(shown, "cmdBt2");  // Change Time on the noon pair
            QVERIFY(Label(shown).endsWith(QStringLiteral("2 / 4")));
            if (closeButton)
                Click(shown, "cmdBt1");
            else
                shown->close();
        });
        dialog.StartCheck();
        QVERIFY(Prompts::Shown().isEmpty());
        const std::vector<IndexRecord> stored = fixture.StoredRecords();
        const IndexRecord& record = stored[static_cast<std::size_t>(upper)];
        // 12:00:00 becomes 12:00:00.864; the caption still reads 12:00.
        QVERIFY(record.time == (closeButton ? kNoon + 0.00001 : kNoon));
        QCOMPARE(std::string(record.Label()), std::string("05 Mar 2024 12:00"));
        QVERIFY(fixture.archive.loadedFolder().index.records[upper].time == kNoon + 0.00001);
    }
}

void DuplicatesDialogTest::commandReloadsTheFolderAndCounts() {
    WindowRun run;
    run.WriteDefault(kPairs);
    run.Start();
    run.ShowDefaultTelex(0);
    auto* list = run.Find<QListView>("lstFiles");
    QCOMPARE(list->model()->rowCount(), 5);

    // Re-timed, then left by the close box: the view is read again from the
    // files, where the newest pair still shares its time.
    OnNextModal([](QWidget* shown) {
        QCOMPARE(shown->objectName(), QStringLiteral("tlxDouble"));
        Click(shown, "cmdBt2");
        shown->close();
    });
    QTest::keyClick(run.window.get(), Qt::Key_H, Qt::AltModifier);
    QCOMPARE(run.Counter("Duplicates"), std::string("1"));
    const auto& records = run.archive.loadedFolder().index.records;
    QVERIFY(records[0].time == kPairs[0].time);
    QVERIFY(records[1].time == kPairs[1].time);

    // A deletion shows in the list at once after the check.
    OnNextModal([](QWidget* shown) {
        Click(shown, "cmdBt0");
        shown->close();
    });
    run.Trigger("actionCheckDuplicates");
    QCOMPARE(list->model()->rowCount(), 4);
    QCOMPARE(run.Find<QLabel>("Label1_4")->text(), QStringLiteral("4"));
    QCOMPARE(run.Counter("Duplicates"), std::string("2"));
}

MAREVO_WIDGET_TEST(DuplicatesDialogTest)
#include "duplicates_dialog_test.moc"
