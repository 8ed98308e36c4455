// The main window's commands that open a window of their own: printing the
// shown telex, the duplicate checker, the import settings and About.
#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <exception>

#include "core/Dates.h"
#include "gui/AboutDialog.h"
#include "gui/ArrivalsWatch.h"
#include "gui/DuplicatesDialog.h"
#include "gui/FolderView.h"
#include "gui/MainWindow.h"
#include "gui/PrintTelex.h"
#include "gui/QtView.h"
#include "gui/SetupDialog.h"
#include "gui/TelexListModel.h"
#include "gui/TextMargin.h"

namespace marevo {

void MainWindow::PrintTelex() {
    PrintHeading heading;
    heading.folder = folderList_->currentText();
    heading.record = folderView_->SelectedRecord();
    heading.created =
        telexModel_->index(folderView_->SelectedRow()).data(Qt::DisplayRole).toString();
    if (marevo::PrintTelex(this, display_, heading))
        CountUse("Print");
}

void MainWindow::CheckDuplicates() {
    std::exception_ptr failure;
    {
        DuplicatesDialog checker(archive_, folderList_->currentText(), this);
        try {
            checker.StartCheck();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The view shows what the checker left on disk, however it ended: time
    // changes it did not write are dropped here, and the telexes it deleted
    // leave the total.
    view_->ShowTotalTelexes(archive_.totalTelexes());
    try {
        view_->ShowFolder(archive_.shownFolder());
    } catch (...) {
        if (!failure)
            throw;
    }
    if (failure)
        std::rethrow_exception(failure);
    CountUse("Duplicates");
}

void MainWindow::ConfigureProgram() {
    SetupDialog setup(settings_, this);
    if (setup.exec() == QDialog::Accepted && arrivals_ != nullptr)
        arrivals_->Restart();  // another path, other lists
}

void MainWindow::ShowAbout() {
    AboutDialog about(settings_, SecondsSinceMidnight(), this);
    about.exec();
}

}  // namespace marevo
