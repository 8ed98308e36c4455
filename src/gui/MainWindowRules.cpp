// The main window's commands "Set Rules / Add File" and "Filter folder", and
// the offer at start to put back a folder whose re-filter was interrupted.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "core/Platform.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "gui/RulesDialog.h"
#include "gui/TextMargin.h"
#include "rules/FilterFolder.h"
#include "session/FolderList.h"

namespace marevo {
namespace {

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
    WindowFilterDisplay display(*this);
    std::vector<int> counts;
    try {
        counts = FilterFolder(archive_, archive_.shownFolder(), settings_.names(), *view_, display);
    } catch (const FilterRefused& refused) {
        Prompts::Message(this, DisplayText(refused.what()), QMessageBox::Warning);
        return;
    } catch (const FilterFailed&) {
        try {
            view_->ShowFolder(archive_.shownFolder());
        } catch (...) {
            // The failure of the run is the one to report.
        }
        throw;
    }
    if (!counts.empty())
        view_->ShowFiltered(archive_, counts);
}

void MainWindow::OfferRestore() {
    if (archive_.readOnly())
        return;
    Guarded("Putting a folder back", [&] {
        for (const int folder : FoldersWithBackups(archive_)) {
            const auto backups = BackupsOf(archive_, folder);
            const std::string name = archive_.folder(folder).name;
            if (!Prompts::Question(
                    this, DisplayText("A re-filter of " + name +
                                      " was interrupted. Put the folder back as it was before, "
                                      "from its backups " +
                                      NameOfPath(backups[0].filename()) + " and " +
                                      NameOfPath(backups[1].filename()) + " ?")))
                continue;
            const std::string said = RestoreFolder(archive_, folder, settings_.names());
            LoadFolders(archive_, *view_);
            Prompts::Message(this, DisplayText(said), QMessageBox::Information);
        }
    });
}

}  // namespace marevo
