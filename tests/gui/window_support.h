// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the widget tests: folders of chosen telexes written as
// records, a program folder with the main window started on it offscreen,
// clicks where the user clicks, and the script of a modal window run from
// inside its own event loop.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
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
#include "core/IniFile.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "session/Startup.h"
#include "store/Archive.h"
#include "store/IndexFile.h"

namespace marevo::gui_test {

namespace fs = std::filesystem;

struct Telex {
    std::string text;
    double time;
};

// Writes a folder's files as the import leaves them: telex k is record k,
// its text followed by "@@@", its month and caption made from its time.
inline void WriteFolder(const fs::path& dir, const FolderRecord& folder,
                        const std::vector<Telex>& telexes) {
    std::string data;
    std::vector<IndexRecord> records;
    for (const Telex& telex : telexes) {
        IndexRecord record;
        record.position = static_cast<std::int32_t>(data.size() + 1);
        record.length = static_cast<std::int32_t>(telex.text.size() + 3);
        record.time = telex.time;
        SetRecordTexts(record, LocaleNames::English());
        records.push_back(record);
        data += telex.text + "@@@";
    }
    const auto count = static_cast<std::int32_t>(records.size());
    if (records.empty())
        records.emplace_back();
    WriteFileAtomic(dir / folder.indexFile, SerializeIndex(folder, count, records));
    WriteFileAtomic(dir / folder.dataFile, data);
}

// Writes a folder's files as an import leaves them, through the import's own
// AddTelex (texts stored lower case, equal times shifted); contain is its
// first rule.
inline void WriteImportedFolder(const fs::path& dir, const std::string& base,
                                const std::string& name, const std::vector<Telex>& telexes,
                                const std::string& contain = "") {
    FolderRecord folder;
    folder.indexFile = base + ".Tx2";
    folder.dataFile = base + ".Tx1";
    folder.name = name;
    folder.rules[0] = contain;
    FolderIndex index;
    {
        DataFile data(dir / folder.dataFile);
        for (const Telex& telex : telexes)
            AddTelex(index, data, telex.text, telex.time, LocaleNames::English());
        data.Sync();
    }
    WriteFileAtomic(dir / folder.indexFile,
                    SerializeIndex(folder, index.recordCount, index.records));
}

// A click in the middle of the entry at row, as the user clicks.
inline void ClickRow(QAbstractItemView* list, int row) {
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QVERIFY(place.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

// Runs script on the modal window that opens next, from inside its event
// loop; a window the script leaves open is closed, so no test hangs on it.
inline void OnNextModal(std::function<void(QWidget*)> script) {
    QTimer::singleShot(0, [script = std::move(script)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            qFatal("no modal window is open");
        script(modal);
        if (modal->isVisible())
            modal->close();
    });
}

// The program folder (also the work folder) of one run, its update path,
// and the main window started on them.
class WindowRun {
  public:
    WindowRun() {
        qputenv("MAREVO_HOME", home.path().toUtf8());
        settings.SetProgramFolder(ProgramFolder(nullptr));
        fs::create_directory(UpdatePath());
        Prompts::Script();
    }

    fs::path Home() const { return fs::path(home.path().toStdString()); }
    fs::path UpdatePath() const { return Home() / "floppy"; }
    // The default folder's telexes, written before the start.
    void WriteDefault(const std::vector<Telex>& telexes) const {
        WriteFolder(Home(), DefaultFolderRecord(), telexes);
    }

    void Start() {
        window = std::make_unique<MainWindow>(session, settings);
        window->StartUp({"/F:" + UpdatePath().string()});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Focus moves only inside the active window.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T>
    T* Find(const char* name) const {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }
    QLabel* Menu(int i) const {
        return Find<QLabel>(QStringLiteral("lblMenu%1").arg(i).toLatin1());
    }
    // Shows the default folder (position 1 of the folder list) and clicks
    // its telex at row.
    void ShowDefaultTelex(int row) const {
        Find<QComboBox>("cmbFilter1")->setCurrentIndex(1);
        ClickTelex(row);
    }
    void ClickTelex(int row) const { ClickRow(Find<QListView>("lstFiles"), row); }
    QString Shown() const { return Find<QPlainTextEdit>("txtTelex")->toPlainText(); }
    // Runs a menu command as its label and its Alt key do.
    void Trigger(const char* action) const { Find<QAction>(action)->trigger(); }
    std::string Counter(const char* key) const {
        return IniFile(Home() / "Telex.Ini").Read("Counts", key, "", 30);
    }

    QTemporaryDir home;
    Settings settings;
    ArchiveSession session;
    Archive& archive = session.archive();
    std::unique_ptr<MainWindow> window;
};

}  // namespace marevo::gui_test
