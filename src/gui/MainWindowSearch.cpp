// The main window's command "Extended search": its dialog, loaded at the
// first search and kept, with its query, ticks and dates, until its close
// box unloads it.
#include "gui/MainWindow.h"
#include "gui/QtView.h"
#include "gui/SearchDialog.h"

namespace marevo {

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
