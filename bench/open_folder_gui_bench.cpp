// Times opening a folder of 100,000 telexes in the folder view, offscreen:
// LoadSelectedFolder with the month list and the telex list filled and the
// newest telex shown, beside `cat` of the folder's data file, best of three.
// Also shows where the time goes: the archive's own loading, the window's
// layout and paint of the list, and what a list of one widget item per telex
// would cost instead of the model.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/Settings.h"
#include "core/Text.h"
#include "store/Archive.h"
#include "support/FolderGenerator.h"
#include "support/Timing.h"
#include "ui/FolderView.h"
#include "ui/TelexListModel.h"

namespace {

using Clock = std::chrono::steady_clock;

using marevo::bench::BestOf3;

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
    void ShowFolder(int folder) override {
        folders_->setCurrentIndex(folders_->findData(folder));
    }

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
    settings.workFolder = generated.workFolder;
    marevo::Archive archive(generated.workFolder);
    ComboView view(folderList);
    marevo::FolderView folderView(archive, settings, view, w);
    window.show();
    QApplication::processEvents();

    archive.LoadFolders(view);
    // The first open reads into fresh memory; later opens reuse the text's.
    const auto firstStart = Clock::now();
    folderList->setCurrentIndex(folderList->findData(1));
    const double firstMs =
        std::chrono::duration<double, std::milli>(Clock::now() - firstStart).count();
    QApplication::processEvents();
    const int listed = w.telexModel->rowCount();

    const std::string cat = "cat '" + generated.dataFile.string() + "' > /dev/null";
    const double catMs = BestOf3([&] {
        if (std::system(cat.c_str()) != 0)
            std::fprintf(stderr, "cat failed\n");
    });
    const double coreMs = BestOf3([&] {
        archive.LoadIndex(1);
        archive.LoadFolderText(1);
        archive.BuildTextMap();
    });
    const double indexMs = BestOf3([&] { archive.LoadIndex(1); });
    const double textMs = BestOf3([&] { archive.LoadFolderText(1); });
    const double mapMs = BestOf3([&] { archive.BuildTextMap(); });
    const double handlerMs = BestOf3([&] { folderView.LoadSelectedFolder(); });
    const double shownMs = BestOf3([&] {
        folderView.LoadSelectedFolder();
        QApplication::processEvents();  // layout and paint of the lists
    });

    const std::vector<std::int32_t>& order = archive.loaded.index.DateOrder;
    const double modelMs = BestOf3([&] {
        w.telexModel->Set(order);
        telexList->selectionModel()->setCurrentIndex(w.telexModel->index(0),
                                                     QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
    });

    // What one widget item per telex would cost: the list the model replaces.
    QListWidget items(&window);
    items.setGeometry(8, 300, 129, 100);
    const double itemsMs = BestOf3([&] {
        items.clear();
        for (std::int32_t r : order) {
            auto* item = new QListWidgetItem(
                QString::fromStdString(marevo::Cp1252ToUtf8(
                    archive.loaded.index.IndexRecords[static_cast<std::size_t>(r)].Label())),
                &items);
            item->setData(Qt::UserRole, r);
        }
        QApplication::processEvents();
    });

    std::printf("folder: %d telexes listed, %.1f MB data file, %d month entries\n", listed,
                generated.dataBytes / 1e6, monthList->count());
    std::printf("cat of the data file           %8.1f ms\n", catMs);
    std::printf("archive load (index, text, map) %7.1f ms  ratio %.2f\n", coreMs, coreMs / catMs);
    std::printf("  LoadIndex %.1f ms, LoadFolderText %.1f ms, BuildTextMap %.1f ms\n", indexMs,
                textMs, mapMs);
    std::printf("first open (fresh memory)      %8.1f ms  ratio %.2f\n", firstMs,
                firstMs / catMs);
    std::printf("LoadSelectedFolder             %8.1f ms  ratio %.2f\n", handlerMs,
                handlerMs / catMs);
    std::printf("  + layout and paint            %8.1f ms  ratio %.2f\n", shownMs, shownMs / catMs);
    std::printf("telex list model, 100,000 rows  %8.1f ms (filled, laid out and painted)\n",
                modelMs);
    std::printf("list widget of 100,000 items    %8.1f ms (the same with one item per telex)\n",
                itemsMs);
    return 0;
}
