// SPDX-License-Identifier: GPL-3.0-or-later
// New telexes on the update path while the window runs: announced in the
// status line for "Read floppy", or imported at once when the settings say
// so, but never in the middle of a command or under an open dialog.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace marevo {

class Archive;
class ArrivalsWatch;
class FailureGuard;
class Settings;
class QtView;

class IncomingTelexes {
  public:
    using Status = std::function<void(const QString&)>;

    IncomingTelexes(Archive& archive, Settings& settings, QtView& view, FailureGuard& guard,
                    Status status, QObject* owner);

    // Watches the update path of the settings, taking what is there now as
    // known; again after the path or the archive changed.
    void Watch();
    // What was offered is no longer new, taken or not: after "Read floppy".
    void Offered();
    // The watch; null until the first Watch.
    ArrivalsWatch* watch() const { return watch_; }

  private:
    void Arrived(const std::vector<std::string>& names);

    Archive& archive_;
    Settings& settings_;
    QtView& view_;
    FailureGuard& guard_;
    Status status_;
    QObject* owner_;
    ArrivalsWatch* watch_ = nullptr;
};

}  // namespace marevo
