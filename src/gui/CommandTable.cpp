// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/CommandTable.h"

#include <QAction>
#include <QWidget>

#include "gui/FailureGuard.h"

namespace marevo {

// The constructor makes one action for each kCommands entry, in table order, so actions_[i]
// belongs to kCommands[i]. Handle, Action and Run all index by MenuIndex, which is the enum's
// value, and kCommands lists the commands in enum order, so all of them reach the same slot. The
// window is the parent of every action and of this table.
CommandTable::CommandTable(QWidget* window, FailureGuard& guard, Hooks hooks)
    : QObject(window), guard_(guard), hooks_(std::move(hooks)) {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        const CommandName& name = kCommands[i];
        auto* action = new QAction(QString::fromLatin1(name.caption), window);
        action->setObjectName(QString::fromLatin1(name.action));
        // The lambda captures the command by value, so each action always runs its own command
        // through Run.
        connect(action, &QAction::triggered, this,
                [this, command = name.command] { Run(command); });
        window->addAction(action);
        actions_[i] = action;
    }
}

void CommandTable::Handle(Command command, Handler handler) {
    handlers_[static_cast<std::size_t>(MenuIndex(command))] = std::move(handler);
}

QAction* CommandTable::Action(Command command) const {
    return actions_[static_cast<std::size_t>(MenuIndex(command))];
}

// Seven commands count as writes; every other command returns false and is never refused.
bool CommandTable::Writes(Command command) {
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

// The before hook runs first, even for a command that is then refused. For example, DeleteTelex
// with a writeRefused that returns true calls before and then stops, and its handler never runs.
// The refusal hook is asked only for commands that write, and only when it is set. The handler
// goes to the guard together with the command's menu caption.
void CommandTable::Run(Command command) {
    if (hooks_.before)
        hooks_.before(command);
    if (Writes(command) && hooks_.writeRefused && hooks_.writeRefused(command))
        return;
    const Handler& handler = handlers_[static_cast<std::size_t>(MenuIndex(command))];
    if (handler)
        guard_.Run(NameOf(command).caption, handler);
}

}  // namespace marevo
