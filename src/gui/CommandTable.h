// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's fifteen commands as actions (named as Commands.h names
// them): triggering one runs its handler through the window's failure
// route, unless the archive is read-only and the command would change it.
#pragma once

#include <QObject>
#include <array>
#include <functional>

#include "gui/Commands.h"

class QAction;
class QWidget;

namespace marevo {

class FailureGuard;

class CommandTable : public QObject {
  public:
    using Handler = std::function<void()>;
    struct Hooks {
        // Runs ahead of every command.
        std::function<void(Command)> before;
        // Whether a command that changes the archive is refused now (and
        // the refusal told).
        std::function<bool(Command)> writeRefused;
    };

    // The actions become the window's: a key sequence of theirs works
    // wherever the focus is in it.
    CommandTable(QWidget* window, FailureGuard& guard, Hooks hooks);

    // What the command does; a command without a handler does nothing.
    void Handle(Command command, Handler handler);
    QAction* Action(Command command) const;
    void Run(Command command);
    // Whether a command changes the archive, and so is refused read-only.
    static bool Writes(Command command);

  private:
    FailureGuard& guard_;
    Hooks hooks_;
    std::array<QAction*, kCommandCount> actions_{};
    std::array<Handler, kCommandCount> handlers_{};
};

}  // namespace marevo
