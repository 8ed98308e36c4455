// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ArrivalsWatch.h"

#include <QFileInfo>

#include "core/Platform.h"

namespace marevo {

ArrivalsWatch::ArrivalsWatch(const Settings& settings, Settled settled, QObject* parent)
    : QObject(parent), settings_(settings), settled_(std::move(settled)) {
    // One second is the default settle delay. start() on a running single-shot timer restarts it,
    // so a burst of directory changes yields a single look one delay after the last change.
    timer_.setSingleShot(true);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { LookLater(); });
}

void ArrivalsWatch::Restart() {
    timer_.stop();
    // Guarded because removePaths is given the whole current list, which is empty before the first
    // Restart.
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    const std::filesystem::path folder = settings_.UpdateFolder();
    arrivals_.emplace(folder);
    // Files already in the folder are not reported as arrivals. An empty path still gets an
    // Arrivals, but nothing is watched.
    arrivals_->MarkAllKnown();
    if (!folder.empty())
        watcher_.addPath(QFileInfo(folder).filePath());
}

void ArrivalsWatch::MarkAllKnown() {
    if (arrivals_)
        arrivals_->MarkAllKnown();
}

void ArrivalsWatch::LookLater() {
    // Before the first Restart there is nothing to observe, so no look is scheduled.
    if (arrivals_)
        timer_.start();
}

void ArrivalsWatch::Look() {
    const Arrivals::Look look = arrivals_->Observe(settings_.lists());
    // While a new file is still changing, another look follows after the delay; otherwise the
    // watch waits for the next directory change.
    if (look.unsettled)
        timer_.start();
    if (!look.settled.empty())
        settled_(look.settled);
}

}  // namespace marevo
