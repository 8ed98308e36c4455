// The main window's part in starting and ending a run: the start-up sequence
// after the window exists, the search history in the search box, and the
// shutdown work of the close box and of "Save and exit".
#include <QApplication>
#include <QComboBox>
#include <QCursor>

#include "core/Dates.h"
#include "core/Startup.h"
#include "core/Text.h"
#include "import/Import.h"
#include "ui/MainWindow.h"
#include "ui/QtView.h"

namespace marevo {

void MainWindow::StartUp(const std::vector<std::string>& args) {
    // The window is up, with the hourglass, while the rest loads.
    show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    Guarded([&] {
        StartProgram(settings_, args, *view_, SecondsSinceMidnight(), Now());
        if (!settings_.searchHistory.empty())
            SetSearchHistory(settings_.searchHistory);
        archive_.workFolder = settings_.workFolder;
        archive_.LoadFolders(*view_);
    });
    QApplication::restoreOverrideCursor();

    Guarded([&] {
        if (CheckFloppy(settings_, *view_))
            ReadFloppy(archive_, settings_, *view_);
    });
}

void MainWindow::SetSearchHistory(const std::vector<std::string>& entries) {
    // Replacing the items must not change what stands in the edit field.
    const QString text = cmbSearch_->currentText();
    const QSignalBlocker blocker(cmbSearch_);
    cmbSearch_->clear();
    for (const std::string& entry : entries) cmbSearch_->addItem(DisplayText(entry));
    cmbSearch_->setEditText(text);
}

std::vector<std::string> MainWindow::SearchHistory() const {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(cmbSearch_->count()));
    for (int i = 0; i < cmbSearch_->count(); ++i)
        entries.push_back(LowerCase(Utf8ToCp1252(cmbSearch_->itemText(i).toStdString())));
    return entries;
}

void MainWindow::ShutdownWork() {
    if (exiting_)
        return;
    exiting_ = true;
    settings_.searchHistory = SearchHistory();
    marevo::SaveAndExit(archive_, settings_, SecondsSinceMidnight());
}

void MainWindow::SaveAndExit() {
    ShutdownWork();
    // The close that follows is the program's own and does no shutdown work.
    close();
    QCoreApplication::quit();
}

}  // namespace marevo
