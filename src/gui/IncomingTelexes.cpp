// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/IncomingTelexes.h"

#include <QApplication>

#include "core/Settings.h"
#include "gui/ArrivalsWatch.h"
#include "gui/Commands.h"
#include "gui/FailureGuard.h"
#include "gui/QtView.h"
#include "import/Import.h"
#include "store/Archive.h"

namespace marevo {

IncomingTelexes::IncomingTelexes(Archive& archive, Settings& settings, QtView& view,
                                 FailureGuard& guard, Status status, QObject* owner)
    : archive_(archive),
      settings_(settings),
      view_(view),
      guard_(guard),
      status_(std::move(status)),
      owner_(owner) {}

void IncomingTelexes::Watch() {
    if (watch_ == nullptr) {
        watch_ = new ArrivalsWatch(
            settings_, [this](const std::vector<std::string>& names) { Arrived(names); }, owner_);
    }
    watch_->Restart();
}

void IncomingTelexes::Offered() {
    if (watch_ == nullptr)
        return;
    watch_->MarkAllKnown();
    status_({});
}

void IncomingTelexes::Arrived(const std::vector<std::string>& names) {
    // Only a window that may write can take them; a read-only one leaves them
    // to the program that holds the archive.
    if (archive_.readOnly() || archive_.folderCount() < 2)
        return;
    if (!settings_.autoImport()) {
        const std::string count = std::to_string(names.size());
        status_(DisplayText(count + (names.size() == 1 ? " new telex in " : " new telexes in ") +
                            settings_.updatePath()));
        return;
    }
    if (guard_.Busy() || QApplication::activeModalWidget() != nullptr) {
        watch_->LookLater();  // again once the command or the dialog is done
        return;
    }
    guard_.Run(NameOf(Command::ReadFloppy).caption, [&] {
        view_.ShowImported(archive_, ReadArrivals(archive_, settings_, view_, names));
    });
    Offered();
}

}  // namespace marevo
