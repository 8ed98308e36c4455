// The commands the main window runs on its own controls, and which of them
// each menu command is: the lists and the display, and the windows that the commands open (print,
// rules, re-filter, duplicates, settings, extended search, About).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "core/Dates.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "gui/AboutDialog.h"
#include "gui/CommandTable.h"
#include "gui/DuplicatesDialog.h"
#include "gui/FolderView.h"
#include "gui/IncomingTelexes.h"
#include "gui/MainWindow.h"
#include "gui/MoveTargets.h"
#include "gui/PrintTelex.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "gui/RulesDialog.h"
#include "gui/SearchDialog.h"
#include "gui/SessionController.h"
#include "gui/SetupDialog.h"
#include "gui/TelexListModel.h"
#include "gui/TextMargin.h"
#include "import/Import.h"
#include "rules/FilterFolder.h"
#include "session/FolderList.h"
#include "session/Startup.h"

namespace marevo {
namespace {

// Text of the display as the user sees it: a paragraph break is a line break.
QString PlainText(const QString& text) {
    QString plain = text;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return plain;
}

// The re-filter's question, progress and time in this window.
class WindowFilterDisplay : public FilterDisplay {
  public:
    explicit WindowFilterDisplay(MainWindow& window) : window_(window) {}
    bool Confirm(const std::string& question) override {
        return Prompts::Question(&window_, DisplayText(question), QStringLiteral("Filter Folder"));
    }
    void ShowProgress(const std::string& percent) override {
        QLabel* label = window_.Label1(0);
        label->setText(QString::fromStdString(percent));
        label->repaint();
    }
    void ClearFileSize() override { window_.Label1(1)->clear(); }
    void ShowFilterTime(const std::string& text) override {
        Prompts::Message(&window_, DisplayText(text), QMessageBox::NoIcon);
    }

  private:
    MainWindow& window_;
};

}  // namespace

bool MainWindow::TelexSelected() const {
    return folderView_->SelectedRecord() >= 0;
}

bool MainWindow::FolderNotEmpty() const {
    return monthList_->currentIndex() >= 0;
}

void MainWindow::HandleCommands() {
    // A command that acts on a telex or a folder does nothing without one.
    const auto onTelex = [this](void (MainWindow::*command)()) {
        return [this, command] {
            if (TelexSelected())
                (this->*command)();
        };
    };
    const auto onFolder = [this](void (MainWindow::*command)()) {
        return [this, command] {
            if (FolderNotEmpty())
                (this->*command)();
        };
    };
    CommandTable& table = *commands_;
    table.Handle(Command::ReadFloppy, [this] { ReadFloppy(); });
    table.Handle(Command::CopyTelex, onTelex(&MainWindow::CopyTelex));
    table.Handle(Command::DeleteTelex, onTelex(&MainWindow::DeleteTelex));
    table.Handle(Command::MoveTelex, [this] {
        if (TelexSelected())
            moveTargets_->Show();
    });
    table.Handle(Command::PrintTelex, onTelex(&MainWindow::PrintTelex));
    table.Handle(Command::SetRules, [this] { SetRules(); });
    table.Handle(Command::FilterFolder, onFolder(&MainWindow::FilterShownFolder));
    table.Handle(Command::CheckDuplicates, onFolder(&MainWindow::CheckDuplicates));
    table.Handle(Command::ChangeFolder, [this] { ChangeFolder(); });
    table.Handle(Command::ConfigureProgram, [this] { ConfigureProgram(); });
    table.Handle(Command::SaveAndExit, [this] { SaveAndExit(); });
    table.Handle(Command::Search, onTelex(&MainWindow::SearchSelection));
    table.Handle(Command::ExtendedSearch, [this] { ExtendedSearch(); });
    table.Handle(Command::About, [this] { ShowAbout(); });
    table.Handle(Command::Instructions, [this] { OpenInstructions(); });
}

void MainWindow::ReadFloppy() {
    // After "Change Folder" to a folder without an archive there is no
    // folder table to file telexes into.
    if (archive_.folderCount() > 1 && CheckFloppy(settings_, *view_))
        view_->ShowImported(archive_, marevo::ReadFloppy(archive_, settings_, *view_));
    // What was offered is no longer new, taken or not.
    arrivals_->Offered();
}

void MainWindow::CopyTelex() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The second entry of the list always copies the whole telex.
    const QTextCursor cursor = display_->textCursor();
    QString text;
    if (folderView_->SelectedRow() != 1 && cursor.hasSelection())
        text = PlainText(cursor.selectedText());
    else
        text = display_->toPlainText();
    clipboard->setText(text);
    Prompts::Message(
        this,
        QStringLiteral("Current telex copied to clipboard !\n[%1 characters]").arg(text.size()),
        QMessageBox::Information);
    CountUse("Copy");
}

void MainWindow::DeleteTelex() {
    if (!Prompts::Question(
            this,
            QStringLiteral("Please confirm that you will delete currently displayed telex !")))
        return;
    folderView_->DeleteSelected();
    CountUse("Delete");
}

void MainWindow::ChangeFolder() {
    const std::string chosen = view_->BrowseFolder();
    if (chosen.empty())
        return;
    // A folder that can't be entered changes nothing.
    if (const std::error_code ec = CannotEnter(chosen))
        throw std::filesystem::filesystem_error("cannot set current path", chosen, ec);
    settings_.SetWorkFolder(chosen);
    // The loaded folder belongs to the old work folder: the shutdown must not
    // write it into the new one over a folder of the same name.
    archive_.ForgetLoaded();
    const QString folder = QString::fromStdString(settings_.workFolder().string());
    // A folder with no archive yet may be where the user means to start one.
    if (FileExists(settings_.workFolder() / kDefaultDataFile) ||
        Prompts::Question(this, QStringLiteral("There is no archive in ") + folder +
                                    QStringLiteral(". Start a new archive there?"))) {
        // The new table, its list, and the default folder shown: read once.
        session_->Open();
        FillFolderList(archive_, *view_);
        view_->ShowTotalTelexes(archive_.totalTelexes());
        view_->ShowFolder(1);
        ShowStatusText(folder);
        session_->TellState();
    } else {
        session_->CloseFor(chosen);
        view_->ClearFolderList();
        const QSignalBlocker monthBlocker(monthList_);
        monthList_->clear();
        telexModel_->Clear();
        display_->setPlainText(QStringLiteral("No files in ") + folder);
        // The figures of the archive left behind would describe nothing here.
        view_->ShowTotalTelexes(0);
        for (const int counter : {0, 1, 4, 8}) Label1(counter)->clear();
        Label1(9)->setText(QStringLiteral("0"));  // the folder size, as the total
    }
    QApplication::processEvents();
}

void MainWindow::SearchSelection() {
    // The query is the selection as the telex stores it: the display shows a
    // CR LF as one line break, which would never match the stored text.
    if (display_->textCursor().selectedText().size() > 1) {
        searchBox_->setEditText(
            QString::fromStdString(Cp1252ToUtf8(folderView_->SelectedTelexPart())));
    }
    folderView_->QuickSearch();
}

void MainWindow::OpenInstructions() {
    const std::filesystem::path manual = FindManual(settings_.manualFolders());
    if (manual.empty()) {
        Prompts::Message(this,
                         QStringLiteral("Marevo manual 'Marevo.Hht' not found in application "
                                        "folder!"),
                         QMessageBox::Warning);
        return;
    }
    Prompts::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(manual.string())));
}

void MainWindow::OpenHelp() {
    // F1: the Windows help file where there is one, else the manual.
    const std::filesystem::path help = settings_.programFolder() / "Marevo.chm";
    if (FileExists(help))
        Prompts::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(help.string())));
    else
        OpenInstructions();
}

void MainWindow::PrintTelex() {
    PrintHeading heading;
    heading.folder = folderList_->currentText();
    heading.record = folderView_->SelectedRecord();
    heading.created =
        telexModel_->index(folderView_->SelectedRow()).data(Qt::DisplayRole).toString();
    if (marevo::PrintTelex(this, display_, heading))
        CountUse("Print");
}

void MainWindow::SetRules() {
    RulesDialog dialog(archive_, folderList_, display_, this);
    dialog.exec();
    // The rules listing stays on screen through the refill of the lists.
    const QString shown = display_->toPlainText();
    // New and renamed folders take their places by name now, not only at
    // the next start: the table's order says where a telex goes.
    archive_.ArrangeFolderTable();
    FillFolderCombo(archive_, *view_);
    if (shown.startsWith(QStringLiteral("++")))
        display_->setPlainText(shown);
}

void MainWindow::FilterShownFolder() {
    if (archive_.shownFolder() == 0) {
        // Said as marevo-cli filter 0 says it: doing nothing without a word
        // looks like a command that did not work.
        Prompts::Message(this,
                         QStringLiteral("The search results are never re-filtered: they are "
                                        "copies of telexes stored in other folders."),
                         QMessageBox::Information);
        return;
    }
    // A refusal reaches the user through the failure guard, as a warning.
    WindowFilterDisplay display(*this);
    std::vector<int> counts;
    bool mayHaveChanged = false;
    guard_.Run(
        NameOf(Command::FilterFolder).caption,
        [&] {
            try {
                counts = FilterFolder(archive_, archive_.shownFolder(), settings_.names(), *view_,
                                      display);
            } catch (const FilterRefused&) {
                throw;  // refused before anything was touched
            } catch (...) {
                mayHaveChanged = true;
                throw;
            }
        },
        [&] {
            // A run that failed halfway, or after it was done (removing its
            // backups), may have changed the folder: it is shown as it is on
            // disk now. The failure told is the run's.
            if (mayHaveChanged)
                view_->ShowFolder(archive_.shownFolder());
        });
    if (!counts.empty())
        view_->ShowFiltered(archive_, counts);
}

void MainWindow::CheckDuplicates() {
    const bool checked = guard_.Run(
        NameOf(Command::CheckDuplicates).caption,
        [this] {
            DuplicatesDialog checker(archive_, folderList_->currentText(), this);
            checker.StartCheck();
        },
        [this] {
            // The view shows what the checker left on disk, however it
            // ended: time changes it did not write are dropped here, and the
            // telexes it deleted leave the total.
            view_->ShowTotalTelexes(archive_.totalTelexes());
            view_->ShowFolder(archive_.shownFolder());
        });
    if (checked)
        CountUse("Duplicates");
}

void MainWindow::ConfigureProgram() {
    SetupDialog setup(settings_, this);
    if (setup.exec() == QDialog::Accepted && Arrivals() != nullptr)
        arrivals_->Watch();  // another path, other lists
}

void MainWindow::ShowAbout() {
    AboutDialog about(settings_, SecondsSinceMidnight(), this);
    about.exec();
}

// The extended search's dialog is loaded at the first search and kept, with
// its query, ticks and dates, until its close box unloads it.
void MainWindow::ExtendedSearch() {
    auto* dialog = findChild<SearchDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new SearchDialog(
            archive_, settings_, *view_, [this] { RunCommand(Command::ChangeFolder); }, this);
    }
    dialog->StartForm();
    if (dialog->Unloaded())
        delete dialog;
}

}  // namespace marevo
