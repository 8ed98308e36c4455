// The main window's part in starting and ending a run: the start-up sequence
// after the window exists, the search history in the search box, and the
// shutdown work of the close box and of "Save and exit".
#include <QApplication>
#include <QComboBox>
#include <QCursor>

#include "core/Dates.h"
#include "core/Platform.h"
#include "core/Text.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "import/Import.h"
#include "session/FolderList.h"
#include "session/Startup.h"

namespace marevo {

void MainWindow::StartUp(const std::vector<std::string>& args) {
    // The window is up, with the hourglass, while the rest loads.
    show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    Guarded("Starting Marevo", [&] {
        StartProgram(settings_, args, *view_, SecondsSinceMidnight(), Now());
        settingsRead_ = true;
        if (!settings_.searchHistory().empty())
            SetSearchHistory(settings_.searchHistory());
        OpenWorkFolder();
        ShowFolderTable(archive_, *view_);
    });
    QApplication::restoreOverrideCursor();
    TellArchiveState();
    OfferRestore();

    if (!archive_.readOnly())
        Guarded(NameOf(Command::ReadFloppy).caption, [&] { ReadFloppy(); });
    WatchArrivals();
}

void MainWindow::OpenWorkFolder() {
    session_.Open(settings_.workFolder(), ArchiveSession::Access::WriteWhenFree,
                  "the Marevo window");
}

bool MainWindow::RetakeWorkFolder() {
    const std::string holder = session_.Holder();
    if (!session_.TakeOverWhenFree())
        return false;
    // The other writer changed the files behind this window's back: the
    // table and the shown folder are read again, nothing loaded is kept.
    std::string shown;
    if (archive_.shownFolder() >= 0 && archive_.shownFolder() < archive_.folderCount())
        shown = archive_.folder(archive_.shownFolder()).indexFile;
    bool read = false;
    Guarded("Reading the archive again", [&] {
        archive_.ReadFolderTable();
        FillFolderList(archive_, *view_);
        view_->ShowTotalTelexes(archive_.totalTelexes());
        int folder = 1;
        for (int f = 0; f < archive_.folderCount(); ++f) {
            if (archive_.folder(f).indexFile == shown)
                folder = f;
        }
        view_->ShowFolder(folder);
        read = true;
    });
    if (!read) {
        // What the window holds may not be what is on disk: it writes
        // nothing, and a later command tries again.
        session_.StayReadOnly("it could not be read again after " + holder + " ended", holder);
        return true;
    }
    WatchArrivals();
    TellArchiveState("The archive in " + NameOfPath(archive_.workFolder()) +
                     " is no longer in use by " + holder +
                     ". It has been read again and can be changed now; choose the telex "
                     "and the command again.");
    return true;
}

void MainWindow::TellArchiveState(std::string news) {
    std::string text;
    if (archive_.readOnly()) {
        text = "The archive in " + NameOfPath(archive_.workFolder()) +
               " is open read-only: " + archive_.readOnlyReason() +
               ". You can browse and search it; commands that change it are refused.";
    }
    if (!archive_.problems().empty()) {
        if (!text.empty())
            text += "\n\n";
        text += "Some files of the archive in " + NameOfPath(archive_.workFolder()) +
                " are not as they should be:";
        for (const Damage& problem : archive_.problems()) text += "\n\n" + DamageText(problem);
    }
    if (!text.empty()) {
        Prompts::Message(this, DisplayText(news.empty() ? text : news + "\n\n" + text),
                         QMessageBox::Warning);
    } else if (!news.empty()) {
        Prompts::Message(this, DisplayText(news), QMessageBox::Information);
    }
}

void MainWindow::SetSearchHistory(const std::vector<std::string>& entries) {
    // Replacing the items must not change what stands in the edit field.
    const QString text = searchBox_->currentText();
    const QSignalBlocker blocker(searchBox_);
    searchBox_->clear();
    for (const std::string& entry : entries) searchBox_->addItem(DisplayText(entry));
    searchBox_->setEditText(text);
}

std::vector<std::string> MainWindow::SearchHistory() const {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(searchBox_->count()));
    for (int i = 0; i < searchBox_->count(); ++i)
        entries.push_back(LowerCase(Utf8ToCp1252(searchBox_->itemText(i).toStdString())));
    return entries;
}

void MainWindow::ShutdownWork() {
    if (exiting_)
        return;
    exiting_ = true;
    // Settings never read (Telex.Ini could not be) are not written back
    // over the file: the run knows neither its work folder nor its counts.
    if (!settingsRead_)
        return;
    settings_.SetSearchHistory(SearchHistory());
    const std::vector<std::string> failures =
        marevo::SaveAndExit(archive_, settings_, SecondsSinceMidnight());
    if (failures.empty())
        return;
    // Said before the window goes: a folder that could not be written must
    // not look saved.
    std::string text = "Marevo could not save everything:";
    for (const std::string& failure : failures) text += "\n\n" + failure;
    Prompts::Message(this, DisplayText(text), QMessageBox::Warning);
}

void MainWindow::SaveAndExit() {
    ShutdownWork();
    // The close that follows is the program's own and does no shutdown work.
    close();
    QCoreApplication::quit();
}

}  // namespace marevo
