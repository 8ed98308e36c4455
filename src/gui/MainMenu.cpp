// The menu commands of the main window: the dispatcher RunCommand, the
// commands it runs itself, and the pop-up folder list of "Move telex".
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

#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "gui/ArrivalsWatch.h"
#include "gui/FolderView.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "gui/TelexListModel.h"
#include "gui/TextMargin.h"
#include "import/Import.h"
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

}  // namespace

bool MainWindow::TelexSelected() const {
    return folderView_->SelectedRecord() >= 0;
}

bool MainWindow::FolderNotEmpty() const {
    return monthList_->currentIndex() >= 0;
}

bool MainWindow::Writes(Command command) {
    switch (command) {
        case Command::ReadFloppy:
        case Command::DeleteTelex:
        case Command::MoveTelex:
        case Command::SetRules:
        case Command::FilterFolder:
        case Command::CheckDuplicates:
        case Command::ExtendedSearch:  // its results are files of the archive
            return true;
        default:
            return false;
    }
}

void MainWindow::RunCommand(Command command) {
    // The pop-up folder list belongs to the command that showed it; any other
    // command closes it, so a later pick can't use a folder table that changed.
    if (command != Command::MoveTelex && targetFolders_->isVisible())
        targetFolders_->hide();
    if (archive_.readOnly() && Writes(command)) {
        // The program that held the archive may have ended since. Then the
        // window takes it over and shows it as it is now, and the user
        // chooses again: the selection may name another telex by now.
        if (!session_.Holder().empty() && RetakeWorkFolder())
            return;
        Prompts::Message(this,
                         DisplayText("\"" + std::string(NameOf(command).caption) +
                                     "\" changes the archive, which is open read-only: " +
                                     archive_.readOnlyReason() + "."),
                         QMessageBox::Warning);
        return;
    }
    Guarded(NameOf(command).caption, [&] {
        switch (command) {
            case Command::ReadFloppy:
                ReadFloppy();
                break;
            case Command::CopyTelex:
                if (TelexSelected())
                    CopyTelex();
                break;
            case Command::DeleteTelex:
                if (TelexSelected())
                    DeleteTelex();
                break;
            case Command::MoveTelex:
                if (TelexSelected())
                    ShowFolderList();
                break;
            case Command::PrintTelex:
                if (TelexSelected())
                    PrintTelex();
                break;
            case Command::ExtendedSearch:
                ExtendedSearch();
                break;
            case Command::SetRules:
                SetRules();
                break;
            case Command::ConfigureProgram:
                ConfigureProgram();
                break;
            case Command::About:
                ShowAbout();
                break;
            case Command::FilterFolder:
                if (FolderNotEmpty())
                    FilterShownFolder();
                break;
            case Command::CheckDuplicates:
                if (FolderNotEmpty())
                    CheckDuplicates();
                break;
            case Command::ChangeFolder:
                ChangeFolder();
                break;
            case Command::SaveAndExit:
                SaveAndExit();
                break;
            case Command::Search:
                if (TelexSelected())
                    SearchSelection();
                break;
            case Command::Instructions:
                OpenInstructions();
                break;
        }
    });
}

void MainWindow::ReadFloppy() {
    // After "Change Folder" to a folder without an archive there is no
    // folder table to file telexes into.
    if (archive_.folderCount() > 1 && CheckFloppy(settings_, *view_))
        view_->ShowImported(archive_, marevo::ReadFloppy(archive_, settings_, *view_));
    // What was offered is no longer new, taken or not.
    if (arrivals_ != nullptr) {
        arrivals_->MarkAllKnown();
        ShowStatusText({});
    }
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

void MainWindow::ShowFolderList() {
    if (archive_.folderCount() == 2)
        return;
    targetFolders_->clear();
    // The search-result folder is never a target.
    for (int folder = 1; folder < archive_.folderCount(); ++folder) {
        if (folder == archive_.shownFolder())
            continue;
        auto* item = new QListWidgetItem(DisplayText(archive_.folder(folder).name), targetFolders_);
        item->setData(Qt::UserRole, folder);
    }
    targetFolders_->show();
    targetFolders_->raise();
    targetFolders_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ChooseTargetFolder(int row) {
    QListWidgetItem* item = targetFolders_->item(row);
    if (item == nullptr || targetFolders_->isHidden())
        return;
    const int folder = item->data(Qt::UserRole).toInt();
    HideFolderPopup();
    Guarded(NameOf(Command::MoveTelex).caption, [&] { folderView_->MoveSelected(folder); });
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
        OpenWorkFolder();
        FillFolderList(archive_, *view_);
        view_->ShowTotalTelexes(archive_.totalTelexes());
        view_->ShowFolder(1);
        ShowStatusText(folder);
        TellArchiveState();
    } else {
        session_.CloseFor(chosen);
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

}  // namespace marevo
