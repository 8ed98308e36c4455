// New telexes on the update path while the window runs: announced in the
// status line for "Read floppy", or imported at once when the settings say
// so, but never in the middle of a command or under an open dialog.
#include <QApplication>

#include "core/Text.h"
#include "gui/ArrivalsWatch.h"
#include "gui/MainWindow.h"
#include "gui/QtView.h"
#include "import/Import.h"

namespace marevo {

void MainWindow::WatchArrivals() {
    if (arrivals_ == nullptr) {
        arrivals_ = new ArrivalsWatch(
            settings_, [this](const std::vector<std::string>& names) { NewTelexes(names); }, this);
    }
    arrivals_->Restart();
}

void MainWindow::NewTelexes(const std::vector<std::string>& names) {
    // Only a window that may write can take them; a read-only one leaves them
    // to the program that holds the archive.
    if (archive_.readOnly() || archive_.folderCount() < 2)
        return;
    if (!settings_.autoImport()) {
        const std::string count = std::to_string(names.size());
        ShowStatusText(DisplayText(count +
                                   (names.size() == 1 ? " new telex in " : " new telexes in ") +
                                   settings_.updatePath()));
        return;
    }
    if (busy_ > 0 || QApplication::activeModalWidget() != nullptr) {
        arrivals_->LookLater();  // again once the command or the dialog is done
        return;
    }
    Guarded(NameOf(Command::ReadFloppy).caption, [&] {
        view_->ShowImported(archive_, ReadArrivals(archive_, settings_, *view_, names));
    });
    arrivals_->MarkAllKnown();
    ShowStatusText({});
}

}  // namespace marevo
