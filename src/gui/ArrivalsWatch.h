// SPDX-License-Identifier: GPL-3.0-or-later
// The window's watch on the update path: a change in the folder starts a
// settle delay, and a look after it tells which new telex files have settled.
// No polling: between changes the watch waits on the system's notification,
// and it looks again only while a new file is still changing.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "import/Arrivals.h"

namespace marevo {

class ArrivalsWatch : public QObject {
    Q_OBJECT
  public:
    using Settled = std::function<void(const std::vector<std::string>& names)>;

    // settled is called after a look that found new, settled files the lists
    // take (all of them, not only those that settled since the last call).
    ArrivalsWatch(const Settings& settings, Settled settled, QObject* parent = nullptr);

    // Watches the update path of the settings, taking what is there now as
    // known. A path that isn't there (no medium) is not watched until the
    // next Restart.
    void Restart();
    // What is on the update path now is known: after each import.
    void MarkAllKnown();
    // Looks again after the settle delay, as after a change.
    void LookLater();
    // The time a new file must stay unchanged before it is taken.
    void SetSettleDelay(int milliseconds) { timer_.setInterval(milliseconds); }

  private:
    void Look();

    const Settings& settings_;
    Settled settled_;
    QFileSystemWatcher watcher_;
    QTimer timer_;
    std::optional<Arrivals> arrivals_;
};

}  // namespace marevo
