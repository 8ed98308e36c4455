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

#include "core/Routines.h"
#include "core/Text.h"
#include "import/Import.h"
#include "ui/FolderView.h"
#include "ui/MainWindow.h"
#include "ui/Prompts.h"
#include "ui/QtView.h"
#include "ui/TelexListModel.h"
#include "ui/TextMargin.h"

namespace marevo {
namespace {

enum Command {
    kReadFloppy = 0,
    kCopyTelex,
    kDeleteTelex,
    kMoveTelex,
    kPrintTelex,
    kSetRules,
    kFilterFolder,
    kCheckDuplicates,
    kChangeFolder,
    kConfigure,
    kSaveAndExit,
    kSearch,
    kExtendedSearch,
    kAbout,
    kInstructions,
};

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
    return cmbFilter0_->currentIndex() >= 0;
}

void MainWindow::RunCommand(int index) {
    // The pop-up folder list belongs to the command that showed it; any other
    // command closes it, so a later pick can't use a folder table that changed.
    if (index != kMoveTelex && lstFolder_->isVisible())
        lstFolder_->hide();
    Guarded([&] {
        switch (index) {
            case kReadFloppy:
                // After "Change Folder" to a folder without an archive there is
                // no folder table to file telexes into.
                if (archive_.FolderCount >= 1 && CheckFloppy(settings_, *view_))
                    ReadFloppy(archive_, settings_, *view_);
                break;
            case kCopyTelex:
                if (TelexSelected())
                    CopyTelex();
                break;
            case kDeleteTelex:
                if (TelexSelected())
                    DeleteTelex();
                break;
            case kMoveTelex:
                if (TelexSelected())
                    ShowFolderList();
                break;
            case kPrintTelex:
                // Printing comes with its own window; it needs a shown telex.
                if (TelexSelected()) {
                }
                break;
            case kSetRules:
            case kConfigure:
            case kExtendedSearch:
            case kAbout:
                // Their dialogs are not part of this window yet.
                break;
            case kFilterFolder:
            case kCheckDuplicates:
                // Both work on the shown folder and need a telex in it.
                if (FolderNotEmpty()) {
                }
                break;
            case kChangeFolder:
                ChangeFolder();
                break;
            case kSaveAndExit:
                SaveAndExit();
                break;
            case kSearch:
                if (TelexSelected())
                    SearchSelection();
                break;
            case kInstructions:
                OpenInstructions();
                break;
            default:
                break;
        }
    });
}

void MainWindow::CopyTelex() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The second entry of the list always copies the whole telex.
    const QTextCursor cursor = txtTelex_->textCursor();
    QString text;
    if (folderView_->SelectedRow() != 1 && cursor.hasSelection())
        text = PlainText(cursor.selectedText());
    else
        text = txtTelex_->toPlainText();
    clipboard->setText(text);
    Prompts::Message(
        this,
        QStringLiteral("Current telex copied to clipboard !\n[%1 characters]").arg(text.size()),
        QMessageBox::Information);
    IncCounter(settings_.ini, "Copy");
}

void MainWindow::DeleteTelex() {
    if (!Prompts::Question(
            this,
            QStringLiteral("Please confirm that you will delete currently displayed telex !")))
        return;
    folderView_->DeleteSelected();
    IncCounter(settings_.ini, "Delete");
}

void MainWindow::ShowFolderList() {
    if (archive_.FolderCount == 1)
        return;
    lstFolder_->clear();
    // The search-result folder is never a target.
    for (int folder = 1; folder <= archive_.FolderCount; ++folder) {
        if (folder == archive_.CurrentFolder)
            continue;
        auto* item = new QListWidgetItem(
            DisplayText(archive_.Folders[static_cast<std::size_t>(folder)].sName), lstFolder_);
        item->setData(Qt::UserRole, folder);
    }
    lstFolder_->show();
    lstFolder_->raise();
    lstFolder_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ChooseTargetFolder(int row) {
    QListWidgetItem* item = lstFolder_->item(row);
    if (item == nullptr || lstFolder_->isHidden())
        return;
    const int folder = item->data(Qt::UserRole).toInt();
    lstFolder_->hide();
    Guarded([&] { folderView_->MoveSelected(folder); });
}

void MainWindow::ChangeFolder() {
    const std::string chosen = view_->BrowseFolder();
    if (chosen.empty())
        return;
    // A folder that can't be entered changes nothing.
    std::filesystem::current_path(chosen);
    settings_.workFolder = chosen;
    archive_.workFolder = chosen;
    // The loaded folder belongs to the old work folder: the shutdown must not
    // write it into the new one over a folder of the same name.
    archive_.loaded = LoadedFolder{};
    const QString folder = QString::fromStdString(settings_.workFolder.string());
    if (FileExists(settings_.workFolder / kDefaultDataFile)) {
        archive_.LoadFolders(*view_);
        archive_.FillFolderCombo(*view_);
        // The default folder sorts second; selecting it shows it.
        cmbFilter1_->setCurrentIndex(1);
        ShowStatusText(folder);
    } else {
        // The old folder table names files of the old work folder; none of
        // them may be opened here.
        archive_.Folders.resize(1);
        archive_.FolderCount = 0;
        view_->ClearFolderList();
        const QSignalBlocker monthBlocker(cmbFilter0_);
        cmbFilter0_->clear();
        telexModel_->Clear();
        txtTelex_->setPlainText(QStringLiteral("No files in ") + folder);
    }
    QApplication::processEvents();
}

void MainWindow::SearchSelection() {
    // The query is the selection as the telex stores it: the display shows a
    // CR LF as one line break, which would never match the stored text.
    if (txtTelex_->textCursor().selectedText().size() > 1) {
        cmbSearch_->setEditText(
            QString::fromStdString(Cp1252ToUtf8(folderView_->SelectedTelexPart())));
    }
    folderView_->QuickSearch();
}

void MainWindow::OpenInstructions() {
    const std::filesystem::path manual = settings_.programFolder / "Marevo.Mht";
    if (!FileExists(manual)) {
        Prompts::Message(this,
                         QStringLiteral("Marevo manual 'Marevo.Hht' not found in application "
                                        "folder!"),
                         QMessageBox::Warning);
        return;
    }
    // Whether the desktop could open it is not examined.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(manual.string())));
}

void MainWindow::OpenHelp() {
    const std::filesystem::path help = settings_.programFolder / "Marevo.chm";
    if (FileExists(help))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help.string())));
}

}  // namespace marevo
