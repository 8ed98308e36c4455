// SPDX-License-Identifier: GPL-3.0-or-later
// Times opening a folder of 100,000 telexes in the folder view, offscreen:
// LoadSelectedFolder with the month list and the telex list filled and the
// newest telex shown, beside `cat` of the folder's data file, best of three.
// Also shows where the time goes: the archive's own loading, the window's
// layout and paint of the list, and what a list of one widget item per telex
// would cost instead of the model.
//
// Usage: open_folder_gui_bench [--benchmark_... options]
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Settings.h"
#include "core/Text.h"
#include "gui/FailureGuard.h"
#include "gui/FolderView.h"
#include "gui/TelexListModel.h"
#include "session/FolderList.h"
#include "store/Archive.h"
#include "support/Compare.h"
#include "support/FolderGenerator.h"

namespace {

// The folder list as the main window keeps it.
class ComboView : public marevo::QuietView {
  public:
    explicit ComboView(QComboBox* folders) : folders_(folders) {}
    void ClearFolderList() override {
        const QSignalBlocker block(folders_);
        folders_->clear();
    }
    void AddFolderEntry(const std::string& caption, int folder) override {
        const QSignalBlocker block(folders_);
        folders_->addItem(QString::fromStdString(marevo::Cp1252ToUtf8(caption)), folder);
        folders_->setCurrentIndex(-1);
    }
    void ShowFolder(int folder) override { folders_->setCurrentIndex(folders_->findData(folder)); }

  private:
    QComboBox* folders_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const marevo::bench::GeneratedFolder generated = marevo::bench::BenchFolder100k();

    QWidget window;
    window.resize(788, 543);
    auto* folderList = new QComboBox(&window);
    auto* monthList = new QComboBox(&window);
    monthList->move(8, 40);
    auto* telexList = new QListView(&window);
    telexList->setGeometry(8, 72, 129, 226);
    auto* display = new QPlainTextEdit(&window);
    display->setGeometry(150, 64, 631, 453);
    auto* searchBox = new QComboBox(&window);
    searchBox->setEditable(true);
    marevo::FolderViewWidgets w;
    w.folderList = folderList;
    w.monthList = monthList;
    w.telexList = telexList;
    w.telexModel = new marevo::TelexListModel(&window);
    w.display = display;
    w.searchBox = searchBox;
    for (QLabel** label :
         {&w.filtered, &w.inFile, &w.inFolder, &w.telexSize, &w.fileSize, &w.folderSize}) {
        *label = new QLabel(&window);
    }
    marevo::Settings settings;
    settings.SetWorkFolder(generated.workFolder);
    marevo::Archive archive(generated.workFolder);
    ComboView view(folderList);
    marevo::FailureGuard guard(view);
    marevo::FolderView folderView(archive, settings, view, guard, w);
    window.show();
    QApplication::processEvents();

    LoadFolders(archive, view);
    using marevo::bench::BestOf;
    // The first open reads into fresh memory; later opens reuse the text's.
    // It happens once, so it runs first and once.
    BestOf(1, "FirstOpen", [&](benchmark::State& state) {
        for (auto _ : state) folderList->setCurrentIndex(folderList->findData(1));
        QApplication::processEvents();
        state.counters["listed"] = w.telexModel->rowCount();
        state.counters["months"] = monthList->count();
    });
    const std::string cat = "cat '" + generated.dataFile.string() + "' > /dev/null";
    BestOf(3, "Cat", [&](benchmark::State& state) { marevo::bench::TimeCommand(state, cat); });
    BestOf(3, "ArchiveLoad", [&](benchmark::State& state) {
        for (auto _ : state) {
            archive.LoadIndex(1);
            archive.LoadFolderText(1);
            archive.BuildTextMap();
        }
    });
    BestOf(3, "LoadIndex", [&](benchmark::State& state) {
        for (auto _ : state) archive.LoadIndex(1);
    });
    BestOf(3, "LoadFolderText", [&](benchmark::State& state) {
        for (auto _ : state) archive.LoadFolderText(1);
    });
    BestOf(3, "BuildTextMap", [&](benchmark::State& state) {
        for (auto _ : state) archive.BuildTextMap();
    });
    BestOf(3, "LoadSelectedFolder", [&](benchmark::State& state) {
        for (auto _ : state) folderView.LoadSelectedFolder();
    });
    BestOf(3, "LoadSelectedFolderShown", [&](benchmark::State& state) {
        for (auto _ : state) {
            folderView.LoadSelectedFolder();
            QApplication::processEvents();  // layout and paint of the lists
        }
    });
    BestOf(3, "TelexListModel", [&](benchmark::State& state) {
        for (auto _ : state) {
            const auto& order = archive.loadedFolder().index.dateOrder;
            w.telexModel->Set(std::vector<std::int32_t>(order.begin(), order.end()));
            telexList->selectionModel()->setCurrentIndex(w.telexModel->index(0),
                                                         QItemSelectionModel::ClearAndSelect);
            QApplication::processEvents();
        }
    });
    // What one widget item per telex would cost: the list the model replaces.
    QListWidget items(&window);
    items.setGeometry(8, 300, 129, 100);
    BestOf(3, "ListWidgetItems", [&](benchmark::State& state) {
        for (auto _ : state) {
            items.clear();
            for (std::int32_t r : archive.loadedFolder().index.dateOrder) {
                auto* item = new QListWidgetItem(
                    QString::fromStdString(marevo::Cp1252ToUtf8(
                        archive.loadedFolder().index.records[static_cast<std::size_t>(r)].Label())),
                    &items);
                item->setData(Qt::UserRole, r);
            }
            QApplication::processEvents();
        }
    });

    std::printf("folder: %d telexes, %.1f MB data file\n", generated.telexes,
                generated.dataBytes / 1e6);
    marevo::bench::Ratio("archive load (index, text, map) / cat", "ArchiveLoad", "Cat");
    marevo::bench::Ratio("first open (fresh memory) / cat", "FirstOpen", "Cat");
    marevo::bench::Ratio("LoadSelectedFolder / cat", "LoadSelectedFolder", "Cat");
    marevo::bench::Ratio("  + layout and paint / cat", "LoadSelectedFolderShown", "Cat");
    return marevo::bench::RunAndCompare(argc, argv);
}
