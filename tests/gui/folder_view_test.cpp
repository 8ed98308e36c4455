// SPDX-License-Identifier: GPL-3.0-or-later
// The folder view driven through its widgets: folder, month and telex lists,
// the display and counters, the quick search with its history, and the list
// side of delete and move, on archives written to a scratch work folder.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "append/AddTelex.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "core/Routines.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "gui/FailureGuard.h"
#include "gui/FolderView.h"
#include "gui/TelexListModel.h"
#include "session/FolderList.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "widget_tests.h"
#include "window_support.h"

namespace fs = std::filesystem;
using namespace marevo;

namespace {

using gui_test::Telex;

// The stand-in for the main window's view: the folder list is the real combo
// box, filled as the window fills it (sorted, entries added without running
// the handler, choosing an entry loads it).
class ListView : public QuietView {
  public:
    QComboBox* folders = nullptr;
    void ClearFolderList() override {
        const QSignalBlocker block(folders);
        folders->clear();
    }
    void AddFolderEntry(const std::string& caption, int folder) override {
        const QSignalBlocker block(folders);
        const QString text = QString::fromStdString(Cp1252ToUtf8(caption));
        int at = 0;
        while (at < folders->count() &&
               folders->itemText(at).compare(text, Qt::CaseInsensitive) < 0) {
            ++at;
        }
        folders->insertItem(at, text, folder);
        folders->setCurrentIndex(-1);
    }
    // As the window does it: the selection set without the list's signal,
    // which is the user's, and the folder loaded.
    FolderView* folderView = nullptr;
    void ShowFolder(int folder) override {
        {
            const QSignalBlocker block(folders);
            folders->setCurrentIndex(folders->findData(folder));
        }
        if (folders->currentIndex() >= 0 && folderView != nullptr)
            folderView->LoadSelectedFolder();
    }
};

// A work folder with its own Telex.Ini and the widgets of the main window's
// left column, wired to a FolderView.
class Fixture {
  public:
    Fixture() {
        dir = fs::temp_directory_path() / ("marevo-fv-" + std::to_string(std::random_device{}()) +
                                           "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        settings.SetIniFile(IniFile(dir / "Telex.Ini"));
        settings.SetWorkFolder(dir);
        archive = std::make_unique<Archive>(dir);

        window.resize(800, 600);
        folderList = new QComboBox(&window);
        monthList = new QComboBox(&window);
        telexList = new QListView(&window);
        telexList->setGeometry(8, 80, 200, 300);
        display = new QPlainTextEdit(&window);
        display->setReadOnly(true);
        searchBox = new QComboBox(&window);
        searchBox->setEditable(true);
        FolderViewWidgets w;
        w.folderList = folderList;
        w.monthList = monthList;
        w.telexList = telexList;
        w.telexModel = new TelexListModel(&window);
        w.display = display;
        w.searchBox = searchBox;
        QLabel** labels[] = {&w.filtered,  &w.inFile,   &w.inFolder,
                             &w.telexSize, &w.fileSize, &w.folderSize};
        for (QLabel** label : labels) *label = new QLabel(&window);
        counters = w;
        view.folders = folderList;
        folderView = std::make_unique<FolderView>(*archive, settings, view, guard, w);
        view.folderView = folderView.get();
    }
    ~Fixture() {
        folderView.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Stores a folder as the import leaves it: telexes appended in the order
    // given, each text followed by "@@@", month and label from the time.
    void WriteFolder(const FolderRecord& folder, const std::vector<Telex>& telexes) {
        gui_test::WriteFolder(dir, folder, telexes);
    }

    // Builds the folder table as start-up does and shows the default folder
    // (a table of the default folder alone opens on the search results).
    void Open() {
        LoadFolders(*archive, view);
        folderList->setCurrentIndex(folderList->findData(1));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void ChooseFolder(const std::string& caption) {
        const int at = folderList->findText(QString::fromStdString(caption));
        QVERIFY(at >= 0);
        folderList->setCurrentIndex(at);
    }

    void Search(const QString& typed) {
        searchBox->setEditText(QString());
        searchBox->setFocus();
        QTest::keyClicks(searchBox, typed);
        QTest::keyClick(searchBox, Qt::Key_Return);
    }

    QStringList Items(QComboBox* box) const {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }
    std::vector<std::int32_t> Listed() const {
        std::vector<std::int32_t> records;
        for (int row = 0; row < telexList->model()->rowCount(); ++row) {
            records.push_back(telexList->model()->index(row, 0).data(Qt::UserRole).toInt());
        }
        return records;
    }
    QString Shown() const { return display->toPlainText(); }
    QAbstractItemModel* telexModel() const { return telexList->model(); }
    int Counter(const char* key) const {
        return std::stoi(ReadIni(settings.ini(), "Counts", key, "0", 30));
    }

    fs::path dir;
    Settings settings;
    std::unique_ptr<Archive> archive;
    ListView view;
    FailureGuard guard{view};
    QWidget window;
    QComboBox* folderList;
    QComboBox* monthList;
    QListView* telexList;
    QPlainTextEdit* display;
    QComboBox* searchBox;
    FolderViewWidgets counters;
    std::unique_ptr<FolderView> folderView;
};

FolderRecord Folder(const std::string& name) {
    FolderRecord folder;
    folder.name = name;
    folder.indexFile = name + ".Tx2";
    folder.dataFile = name + ".Tx1";
    return folder;
}

FolderRecord DefaultFolder() {
    FolderRecord folder;
    folder.name = kDefaultName;
    folder.indexFile = kDefaultIndexFile;
    folder.dataFile = kDefaultDataFile;
    return folder;
}

// Three telexes of March 2024 and two of April, stored oldest first; telex k
// is record k. Two hold "north", one of them after a CR LF line break.
std::vector<Telex> TwoMonths() {
    return {
        {"msg zero\r\nfrom station one", MakeDate(2024, 3, 5, 10, 0)},
        {"msg one\r\nposition\r\n58 north 003 east", MakeDate(2024, 3, 12, 11, 30)},
        {"msg two weather", MakeDate(2024, 3, 30, 8, 15)},
        {"msg three heading north", MakeDate(2024, 4, 2, 9, 0)},
        {"msg four\nlast one", MakeDate(2024, 4, 20, 23, 59)},
    };
}

// A click where the user clicks: in the middle of the entry on screen.
void ClickRow(QAbstractItemView* list, int row, Qt::KeyboardModifiers keys = {}) {
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QVERIFY(place.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, place.center());
}

// Opens a combo box's drop-down with the mouse and clicks its entry at row.
void PickWithMouse(QComboBox* box, int row) {
    // On the arrow: in a box with an edit field a click elsewhere edits.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QAbstractItemView* popup = box->view();
    QTRY_VERIFY(popup->isVisible());
    // The drop-down ignores a release that comes right after it opened; on a
    // busy machine "right after" can stretch, and a user then clicks again.
    for (int attempt = 0; attempt < 3 && popup->isVisible(); ++attempt) {
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        ClickRow(popup, row);
        (void)QTest::qWaitFor([popup] { return !popup->isVisible(); }, 1000);
    }
    QVERIFY(!popup->isVisible());
}

QString TextOf(const std::vector<Telex>& telexes, int k) {
    return QString::fromStdString(telexes[static_cast<std::size_t>(k)].text)
        .replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

}  // namespace

class FolderViewTest : public QObject {
    Q_OBJECT
  private slots:
    void twoMonthsListNewestFirstWithCounts();
    void choosingAMonthNarrowsTheList();
    void everyTelexShownWithoutMarkerAndWithItsSize();
    void mouseAndKeysShowTheChosenTelexOnce();
    void otherTextInTheDisplayTakesTheSelection();
    void monthAndFolderListsByMouseAndKeys();
    void historyPickedWithTheMouseSearchesOnce();
    void searchResultEntryWithEmptyBox();
    void statusLineAndEmptyFolder();
    void failedLoadLeavesNoStaleList();
    void quickSearchInCapitals();
    void quickSearchFindsNothing();
    void quickSearchInOneTelexFolder();
    void historyKeepsTwelveLowerCaseEntries();
    void deleteSelectsNextEntry();
    void deleteLastTelexOfFolder();
    void moveKeepsTotals();
};

void FolderViewTest::twoMonthsListNewestFirstWithCounts() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    QCOMPARE(f.Items(f.monthList),
             (QStringList{" All telexes", " Search Result", "2024 Apr  [2]", "2024 Mar  [3]"}));
    QCOMPARE(f.monthList->currentIndex(), 0);
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
    QCOMPARE(f.telexList->model()->index(0, 0).data().toString(), QString("20 Apr 2024 23:59"));
    QCOMPARE(f.folderView->SelectedRow(), 0);
    QCOMPARE(f.Shown(), TextOf(TwoMonths(), 4));
    QCOMPARE(f.counters.filtered->text(), QString("5"));
    QCOMPARE(f.counters.inFile->text(), QString("5"));
    QCOMPARE(f.counters.fileSize->text(), QString::number(fs::file_size(f.dir / kDefaultDataFile)));
    QCOMPARE(f.counters.folderSize->text(), QString::number(f.archive->totalBytes()));
    QCOMPARE(f.archive->loadedFolder().textMap.size(), std::size_t{5});
}

void FolderViewTest::choosingAMonthNarrowsTheList() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    f.monthList->setCurrentIndex(3);  // 2024 Mar
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{2, 1, 0}));
    QCOMPARE(f.Shown(), TextOf(TwoMonths(), 2));
    QCOMPARE(f.counters.filtered->text(), QString("3"));
    QCOMPARE(f.counters.inFile->text(), QString("5"));
    QCOMPARE(f.view.status, f.dir.string());
    QVERIFY(f.telexList->hasFocus());

    f.monthList->setCurrentIndex(2);  // 2024 Apr
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{4, 3}));
    f.monthList->setCurrentIndex(0);
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
}

void FolderViewTest::everyTelexShownWithoutMarkerAndWithItsSize() {
    Fixture f;
    const std::vector<Telex> telexes = TwoMonths();
    f.WriteFolder(DefaultFolder(), telexes);
    f.Open();
    f.telexList->setFocus();
    for (int row = 0; row < 5; ++row) {
        if (row > 0)
            QTest::keyClick(f.telexList, Qt::Key_Down);
        QCOMPARE(f.folderView->SelectedRow(), row);
        const int record = 4 - row;
        QCOMPARE(f.folderView->SelectedRecord(), record);
        QVERIFY(!f.Shown().contains("@@@"));
        QCOMPARE(f.Shown(), TextOf(telexes, record));
        // The size is the stored text's, CR LF counting as two characters.
        QCOMPARE(f.counters.telexSize->text(),
                 QString::number(telexes[static_cast<std::size_t>(record)].text.size()));
    }
}

void FolderViewTest::mouseAndKeysShowTheChosenTelexOnce() {
    Fixture f;
    const std::vector<Telex> telexes = TwoMonths();
    f.WriteFolder(DefaultFolder(), telexes);
    f.Open();
    QSignalSpy shown(f.display, &QPlainTextEdit::textChanged);

    // The fourth entry (record 1) by a click: shown once, with its counters.
    ClickRow(f.telexList, 3);
    QCOMPARE(f.folderView->SelectedRecord(), 1);
    QCOMPARE(f.Shown(), TextOf(telexes, 1));
    QCOMPARE(f.counters.telexSize->text(), QString::number(telexes[1].text.size()));
    QCOMPARE(f.counters.filtered->text(), QString("5"));
    QCOMPARE(shown.count(), 1);

    // A double click on another entry shows it, once.
    shown.clear();
    const QRect second = f.telexList->visualRect(f.telexList->model()->index(1, 0));
    QTest::mouseDClick(f.telexList->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(f.folderView->SelectedRecord(), 3);
    QCOMPARE(f.Shown(), TextOf(telexes, 3));
    QCOMPARE(shown.count(), 1);

    // The keys of a list box, each shown once.
    const std::vector<std::pair<Qt::Key, int>> keys = {{Qt::Key_End, 0},      {Qt::Key_Home, 4},
                                                       {Qt::Key_PageDown, 0}, {Qt::Key_PageUp, 4},
                                                       {Qt::Key_Down, 3},     {Qt::Key_Up, 4}};
    f.telexList->setFocus();
    for (const auto& [key, record] : keys) {
        shown.clear();
        QTest::keyClick(f.telexList, key);
        QCOMPARE(f.folderView->SelectedRecord(), record);
        QCOMPARE(f.Shown(), TextOf(telexes, record));
        QCOMPARE(shown.count(), 1);
    }

    // Ctrl+click on the chosen entry takes the choice away: no telex shown.
    ClickRow(f.telexList, 0, Qt::ControlModifier);
    QCOMPARE(f.folderView->SelectedRecord(), -1);
    QCOMPARE(f.Shown(), QString());
    ClickRow(f.telexList, 2);
    QCOMPARE(f.Shown(), TextOf(telexes, 2));
}

void FolderViewTest::otherTextInTheDisplayTakesTheSelection() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    ClickRow(f.telexList, 2);
    QCOMPARE(f.folderView->SelectedRecord(), 2);
    // A report or listing put into the display: the telex list no longer
    // names a telex on screen, so nothing acts on it unseen.
    f.display->setPlainText("Total 0  message(s) added to :");
    QCOMPARE(f.folderView->SelectedRecord(), -1);
    QCOMPARE(f.Shown(), QString("Total 0  message(s) added to :"));
    ClickRow(f.telexList, 2);
    QCOMPARE(f.Shown(), TextOf(TwoMonths(), 2));
}

void FolderViewTest::monthAndFolderListsByMouseAndKeys() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.WriteFolder(Folder("Other"), {{"other telex", MakeDate(2024, 5, 1, 12, 0)}});
    f.Open();

    PickWithMouse(f.monthList, 3);  // 2024 Mar
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{2, 1, 0}));
    QCOMPARE(f.Shown(), TextOf(TwoMonths(), 2));
    f.monthList->setFocus();
    QTest::keyClick(f.monthList, Qt::Key_Up);  // 2024 Apr
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{4, 3}));
    QCOMPARE(f.Shown(), TextOf(TwoMonths(), 4));

    PickWithMouse(f.folderList, f.folderList->findText("Other"));
    QCOMPARE(f.archive->shownFolder(), f.folderList->currentData().toInt());
    QCOMPARE(f.Shown(), QString("other telex"));
    QCOMPARE(f.Listed(), std::vector<std::int32_t>{0});
    f.folderList->setFocus();
    QTest::keyClick(f.folderList, Qt::Key_Up);  // back to the default folder
    QCOMPARE(f.folderList->currentData().toInt(), 1);
    QCOMPARE(f.Listed().size(), std::size_t{5});
    QCOMPARE(f.Shown(), TextOf(TwoMonths(), 4));
}

void FolderViewTest::historyPickedWithTheMouseSearchesOnce() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    f.searchBox->addItems({"weather", "north"});
    PickWithMouse(f.searchBox, 1);
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{3, 1}));
    QCOMPARE(f.Counter("Search"), 1);
    QCOMPARE(f.Shown(), TextOf(TwoMonths(), 3));
}

void FolderViewTest::searchResultEntryWithEmptyBox() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    f.searchBox->setEditText(QString());
    f.monthList->setCurrentIndex(1);
    QCOMPARE(f.Shown(), QString("Nothing to search for"));
    QCOMPARE(f.Listed().size(), std::size_t{5});
    QCOMPARE(f.view.status, std::string("Search query is empty"));
    QCOMPARE(f.Counter("Search"), 0);
}

void FolderViewTest::statusLineAndEmptyFolder() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.WriteFolder(Folder("Empty"), {});
    f.Open();
    QCOMPARE(f.view.status, f.dir.string());

    f.settings.SetLastQuery("Search result for: xyz");
    f.ChooseFolder(kSearchName);
    QCOMPARE(f.archive->shownFolder(), 0);
    QCOMPARE(f.view.status, f.settings.lastQuery());
    QCOMPARE(f.Shown(), QString("Nothing to display"));

    f.ChooseFolder(kDefaultName);
    QCOMPARE(f.view.status, f.dir.string());
    QCOMPARE(f.Listed().size(), std::size_t{5});

    f.ChooseFolder("Empty");
    QCOMPARE(f.Shown(), QString("Nothing to display"));
    QCOMPARE(f.monthList->count(), 0);
    QCOMPARE(f.telexList->model()->rowCount(), 0);
    QCOMPARE(f.folderView->SelectedRecord(), -1);
    // The counters describe the empty folder, not the one shown before.
    QCOMPARE(f.counters.filtered->text(), QStringLiteral("0"));
    QCOMPARE(f.counters.inFile->text(), QStringLiteral("0"));
    QCOMPARE(f.counters.telexSize->text(), QString());
    QCOMPARE(f.counters.fileSize->text(), QStringLiteral("0"));
    QCOMPARE(f.archive->loadedFolder().textMap.size(), std::size_t{1});
    QCOMPARE(f.archive->loadedFolder().textMap[0].end, 0);
}

void FolderViewTest::failedLoadLeavesNoStaleList() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.WriteFolder(Folder("Broken"), {{"a telex", MakeDate(2024, 1, 1)}});
    f.Open();
    // The index goes bad after the folder table was built.
    WriteFileAtomic(f.dir / "Broken.Tx2", "TlxIx0");
    f.ChooseFolder("Broken");
    QCOMPARE(f.view.messages.size(), std::size_t{1});
    QVERIFY(f.view.messages[0].find("Broken.Tx2") != std::string::npos);
    QCOMPARE(f.telexList->model()->rowCount(), 0);
    QCOMPARE(f.monthList->count(), 0);
    QCOMPARE(f.folderView->SelectedRecord(), -1);
}

void FolderViewTest::quickSearchInCapitals() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    f.Search("NORTH");
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{3, 1}));
    QCOMPARE(f.monthList->currentIndex(), 1);
    QVERIFY(f.folderView->hitHighlight());
    QCOMPARE(f.settings.lastQuery(), std::string("Search result for: north"));
    QCOMPARE(f.view.status, f.settings.lastQuery());
    QCOMPARE(f.Items(f.searchBox), QStringList{"north"});
    QCOMPARE(f.settings.searchHistory(), std::vector<std::string>{"north"});
    QCOMPARE(f.searchBox->currentText(), QString("NORTH"));
    QCOMPARE(f.Shown(), TextOf(TwoMonths(), 3));
    QTextCursor cursor = f.display->textCursor();
    QCOMPARE(cursor.selectionStart(), 18);
    QCOMPARE(cursor.selectedText(), QString("north"));
    // Choosing " Search Result" from the folder view repeats the search
    // through the month list's handler; that repeat is not counted again.
    QCOMPARE(f.Counter("Search"), 1);

    // The second hit has its occurrence behind two CR LF line breaks.
    f.telexList->setFocus();
    QTest::keyClick(f.telexList, Qt::Key_Down);
    cursor = f.display->textCursor();
    QCOMPARE(cursor.selectedText(), QString("north"));
    QCOMPARE(cursor.selectionStart(), TextOf(TwoMonths(), 1).indexOf("north"));

    // Searching again from the search view runs once.
    f.Search("Msg");
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
    QCOMPARE(f.Counter("Search"), 2);
    QCOMPARE(f.display->textCursor().selectedText(), QString("msg"));
    QCOMPARE(f.view.status, std::string("Search result for: msg"));

    // Back to the folder view: the highlight is switched off.
    f.monthList->setCurrentIndex(0);
    QVERIFY(!f.folderView->hitHighlight());
    f.telexList->setFocus();
    QTest::keyClick(f.telexList, Qt::Key_Down);
    QVERIFY(!f.display->textCursor().hasSelection());
}

void FolderViewTest::quickSearchFindsNothing() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    f.Search("north");
    QVERIFY(f.folderView->hitHighlight());
    const int before = f.Counter("Search");
    f.Search("iceberg");
    QCOMPARE(f.Shown(), QString("Search text not found !"));
    QCOMPARE(f.telexList->model()->rowCount(), 0);
    QCOMPARE(f.folderView->SelectedRecord(), -1);
    QVERIFY(!f.folderView->hitHighlight());
    QCOMPARE(f.settings.lastQuery(), std::string("Search query did not give any result"));
    QCOMPARE(f.view.status, f.settings.lastQuery());  // not the search before
    QCOMPARE(f.Counter("Search"), before + 1);
    QCOMPARE(f.Items(f.searchBox), (QStringList{"iceberg", "north"}));
}

void FolderViewTest::quickSearchInOneTelexFolder() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), {{"only telex here", MakeDate(2023, 12, 31, 12, 0)}});
    f.Open();
    QCOMPARE(f.Items(f.monthList),
             (QStringList{" All telexes", " Search Result", "2023 Dec  [1]"}));
    f.Search("telex");
    QCOMPARE(f.Listed(), std::vector<std::int32_t>{0});
    QCOMPARE(f.display->textCursor().selectionStart(), 5);
}

void FolderViewTest::historyKeepsTwelveLowerCaseEntries() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    QStringList history;
    for (int i = 0; i < 12; ++i) history << QString("q%1").arg(i);
    f.searchBox->addItems(history);

    f.Search("NEW");
    history.removeLast();
    history.prepend("new");
    QCOMPARE(f.Items(f.searchBox), history);

    f.Search("q5");  // already there: keeps its place
    QCOMPARE(f.Items(f.searchBox), history);
    QCOMPARE(f.settings.searchHistory().size(), std::size_t{12});
    QCOMPARE(f.settings.searchHistory()[0], std::string("new"));
    QCOMPARE(f.settings.searchHistory()[11], std::string("q10"));

    // A pick from the drop-down searches the picked entry.
    const int before = f.Counter("Search");
    f.searchBox->setCurrentIndex(1);
    emit f.searchBox->activated(1);
    QCOMPARE(f.Counter("Search"), before + 1);
    QCOMPARE(f.settings.lastQuery(), std::string("Search query did not give any result"));
}

void FolderViewTest::deleteSelectsNextEntry() {
    Fixture f;
    const std::vector<Telex> telexes = TwoMonths();
    f.WriteFolder(DefaultFolder(), telexes);
    f.Open();
    const long long bytes = f.archive->totalBytes();

    // The last entry: the one above takes the selection.
    f.telexList->setFocus();
    QTest::keyClick(f.telexList, Qt::Key_End);
    QCOMPARE(f.folderView->SelectedRecord(), 0);
    f.folderView->DeleteSelected();
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{3, 2, 1, 0}));
    QCOMPARE(f.folderView->SelectedRow(), 3);
    QCOMPARE(f.Shown(), TextOf(telexes, 1));
    QCOMPARE(f.view.total, 4LL);
    QCOMPARE(f.archive->totalBytes(), bytes - static_cast<long long>(telexes[0].text.size() + 3));
    QCOMPARE(f.counters.filtered->text(), QString("4"));

    // Another entry: the one that moved up takes its place.
    QTest::keyClick(f.telexList, Qt::Key_Home);
    QTest::keyClick(f.telexList, Qt::Key_Down);
    QCOMPARE(f.Shown(), TextOf(telexes, 3));
    f.folderView->DeleteSelected();
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{2, 1, 0}));
    QCOMPARE(f.folderView->SelectedRow(), 1);
    QCOMPARE(f.Shown(), TextOf(telexes, 2));
    // Each entry still names its telex, and so does the stored folder.
    f.ChooseFolder(kDefaultName);
    f.monthList->setCurrentIndex(0);
    QStringList shown;
    for (int row = 0; row < 3; ++row) {
        f.telexList->selectionModel()->setCurrentIndex(f.telexList->model()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect);
        shown << f.Shown();
    }
    QCOMPARE(shown, (QStringList{TextOf(telexes, 4), TextOf(telexes, 2), TextOf(telexes, 1)}));
}

void FolderViewTest::deleteLastTelexOfFolder() {
    Fixture f;
    f.WriteFolder(DefaultFolder(), TwoMonths());
    f.Open();
    // A month view of two: deleting both empties the list and the display.
    f.monthList->setCurrentIndex(2);
    f.folderView->DeleteSelected();
    QCOMPARE(f.Listed(), std::vector<std::int32_t>{3});
    f.folderView->DeleteSelected();
    QCOMPARE(f.telexList->model()->rowCount(), 0);
    QCOMPARE(f.Shown(), QString());
    f.folderView->DeleteSelected();  // nothing selected: nothing happens
    QCOMPARE(f.archive->loadedFolder().recordCount(), 3);

    f.monthList->setCurrentIndex(0);
    for (int i = 0; i < 3; ++i) f.folderView->DeleteSelected();
    QCOMPARE(f.archive->loadedFolder().recordCount(), 0);
    QCOMPARE(fs::file_size(f.dir / kDefaultDataFile), std::uintmax_t{0});
    QCOMPARE(f.Shown(), QString());
    QCOMPARE(f.view.total, 0LL);
}

void FolderViewTest::moveKeepsTotals() {
    Fixture f;
    const std::vector<Telex> telexes = TwoMonths();
    f.WriteFolder(DefaultFolder(), telexes);
    f.WriteFolder(Folder("Other"), {});
    f.Open();
    const long long total = f.archive->totalTelexes();
    const long long bytes = f.archive->totalBytes();
    int other = -1;
    for (int i = 0; i < f.archive->folderCount(); ++i) {
        if (f.archive->folder(i).name == "Other")
            other = i;
    }
    QVERIFY(other > 1);

    f.folderView->MoveSelected(other);
    QCOMPARE(f.archive->totalTelexes(), total);
    QCOMPARE(f.archive->totalBytes(), bytes);
    QCOMPARE(f.view.total, total);
    QCOMPARE(f.Listed(), (std::vector<std::int32_t>{3, 2, 1, 0}));
    QCOMPARE(f.folderView->SelectedRow(), 0);
    QCOMPARE(f.Shown(), TextOf(telexes, 3));
    QCOMPARE(f.counters.inFile->text(), QString("4"));
    QCOMPARE(ReadWholeFile(f.dir / "Other.Tx1"), telexes[4].text + "@@@");

    f.ChooseFolder("Other");
    QCOMPARE(f.Listed(), std::vector<std::int32_t>{0});
    QCOMPARE(f.Shown(), TextOf(telexes, 4));
}

MAREVO_WIDGET_TEST(FolderViewTest)
#include "folder_view_test.moc"
