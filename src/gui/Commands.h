// SPDX-License-Identifier: GPL-3.0-or-later
// The fifteen commands of the main window's menu, by name. Each is a QAction
// of the window (objectName "action" + its name, e.g. actionDeleteTelex) that
// a click on its label and its Alt+letter both trigger.
#pragma once

#include <array>

namespace marevo {

enum class Command {
    ReadFloppy,
    CopyTelex,
    DeleteTelex,
    MoveTelex,
    PrintTelex,
    SetRules,
    FilterFolder,
    CheckDuplicates,
    ChangeFolder,
    ConfigureProgram,
    SaveAndExit,
    Search,
    ExtendedSearch,
    About,
    Instructions,
};

inline constexpr int kCommandCount = 15;

struct CommandName {
    Command command;
    const char* caption;  // the menu label
    const char* action;   // the QAction's objectName
};

// In menu order: the label at index i, with the tag letter 'A' + i.
inline constexpr std::array<CommandName, kCommandCount> kCommands = {{
    {Command::ReadFloppy, "Read floppy", "actionReadFloppy"},
    {Command::CopyTelex, "Copy telex", "actionCopyTelex"},
    {Command::DeleteTelex, "Delete telex", "actionDeleteTelex"},
    {Command::MoveTelex, "Move telex", "actionMoveTelex"},
    {Command::PrintTelex, "Print telex", "actionPrintTelex"},
    {Command::SetRules, "Set Rules / Add File", "actionSetRules"},
    {Command::FilterFolder, "Filter folder", "actionFilterFolder"},
    {Command::CheckDuplicates, "Check duplicates", "actionCheckDuplicates"},
    {Command::ChangeFolder, "Change Folder", "actionChangeFolder"},
    {Command::ConfigureProgram, "Configure Program", "actionConfigureProgram"},
    {Command::SaveAndExit, "Save and exit", "actionSaveAndExit"},
    {Command::Search, "Search", "actionSearch"},
    {Command::ExtendedSearch, "Extended search", "actionExtendedSearch"},
    {Command::About, "About", "actionAbout"},
    {Command::Instructions, "Instructions", "actionInstructions"},
}};

inline constexpr int MenuIndex(Command command) {
    return static_cast<int>(command);
}
inline constexpr const CommandName& NameOf(Command command) {
    return kCommands[static_cast<std::size_t>(command)];
}

}  // namespace marevo
