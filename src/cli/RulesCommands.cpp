// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli rules, new-folder, set-rules, rename-folder, filter and restore:
// the rules window and "Filter folder" from a shell.
#include <iostream>

#include "append/AddedReport.h"
#include "cli/Cli.h"
#include "core/Text.h"
#include "rules/FilterFolder.h"
#include "rules/FolderNames.h"

namespace marevo::cli {
namespace {

// The command is the Yes; progress and the time are not printed.
class TerminalFilterDisplay : public FilterDisplay {
  public:
    // Confirm always answers true, so the filter never stops on its question. The other three
    // methods discard what they are given.
    bool Confirm(const std::string&) override { return true; }
    void ShowProgress(const std::string&) override {}
    void ClearFileSize() override {}
    void ShowFilterTime(const std::string&) override {}
};

int UserFolder(const Archive& archive, const std::string& arg) {
    // The argument is resolved first, so an unknown folder fails in FolderArgument before the
    // built-in check is made.
    const int folder = FolderArgument(archive, arg);
    if (!IsUserFolder(archive, folder))
        throw UsageError(arg + " is a built-in folder: it keeps its name and has no rules");
    return folder;
}

// A name the rules refuse is a wrong argument; one that the work folder
// could not take (it can't be written) is a failure.
template <typename Work>
auto Named(Work work) {
    // Named returns whatever work returns. That is why callers whose work returns nothing wrap it
    // in a lambda that returns 0.
    try {
        return work();
    } catch (const NameRefused& refused) {
        // A NameRefused that carries a nonzero Code is rethrown unchanged, as a failure. Only a
        // refusal without a code becomes a usage error.
        if (refused.Code())
            throw;
        throw UsageError(ForTerminal(refused.what()));
    }
}

// Prints the folder of index file indexFile as the next command numbers it:
// the table arranged by name first, as reading it arranges it. (indexFile is
// a copy: arranging moves the records.)
void PrintPlace(Archive& archive, std::string indexFile) {
    // Arranging sorts the table by name, so the element the folder sat at before may now hold
    // another folder. indexFile is taken by value because a reference into a record would then
    // name a different folder. The loop starts at 1, so element 0 is never printed.
    archive.ArrangeFolderTable();
    for (int folder = 1; folder < archive.folderCount(); ++folder) {
        const FolderRecord& record = archive.folder(folder);
        if (record.indexFile == indexFile)
            std::cout << folder << '\t' << ForTerminal(record.name) << '\n';
    }
}

bool IsNumber(const std::string& arg) {
    // Only a non-empty string of digits counts as a number. "007" counts, while "-1", "+3" and ""
    // do not.
    return !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos;
}

int Rules(Context& context) {
    const Archive& archive = context.OpenArchive();
    // Elements 0 and 1 are skipped. Each line is the name followed by exactly four rules,
    // tab-separated, so an empty rule still leaves its tab.
    for (int folder = 2; folder < archive.folderCount(); ++folder) {
        const FolderRecord& record = archive.folder(folder);
        std::cout << ForTerminal(record.name);
        for (int rule = 0; rule < 4; ++rule) std::cout << '\t' << ForTerminal(record.rules[rule]);
        std::cout << '\n';
    }
    return kExitDone;
}

int NewFolderCommand(Context& context, const std::string& name) {
    const std::string stored = Cp1252Argument(name, "NAME");
    // The name is checked against the table inside the callback given to the open, so a taken name
    // is reported as a usage error.
    Archive& archive = context.OpenArchiveForWriting("marevo-cli new-folder", [&](Archive& table) {
        Named([&] {
            CheckNameFree(table, stored);
            return 0;
        });
    });
    // NewFolder itself runs under Named as well, so a refusal at that point is sorted into usage
    // error or failure in the same way.
    const int folder = Named([&] { return NewFolder(archive, stored); });
    // The element number NewFolder returned is used only to find the index file. PrintPlace
    // re-sorts the table, and the number printed may differ from it.
    PrintPlace(archive, archive.folder(folder).indexFile);
    return kExitDone;
}

// A folder given by number is told by name too: numbers change as folders
// come and go, and a script must see which folder it changed.
void TellChanged(const Archive& archive, const std::string& folderArg, int folder) {
    // A folder given by name is not echoed, because the caller already knows its name.
    if (IsNumber(folderArg)) {
        std::cout << folder << '\t' << ForTerminal(archive.folder(folder).name) << '\n';
    }
}

int SetRulesCommand(Context& context, const std::string& folderArg,
                    const std::array<std::string, 4>& typed) {
    std::array<std::string, 4> rules;
    const char* names[] = {"CONTAIN", "AND", "OR", "NOT"};
    // All four rules are converted and measured before the archive is opened. The length is that
    // of the converted CP1252 text. For example, if AND converts to 300 bytes and kLongestRule is
    // smaller, the error reads "AND: 300 characters; a rule holds at most …" with the limit
    // appended.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        rules[i] = Cp1252Argument(typed[i], names[i]);
        if (rules[i].size() > kLongestRule) {
            throw UsageError(std::string(names[i]) + ": " + std::to_string(rules[i].size()) +
                             " characters; a rule holds at most " + std::to_string(kLongestRule));
        }
    }
    Archive& archive = context.OpenArchiveForWriting(
        "marevo-cli set-rules", [&](Archive& table) { UserFolder(table, folderArg); });
    // UserFolder runs twice: once in the callback, on the table as opened, and again here. The
    // callback's result is discarded, and this call yields the number used from here on.
    const int folder = UserFolder(archive, folderArg);
    SetRules(archive, folder, rules);
    TellChanged(archive, folderArg, folder);
    return kExitDone;
}

int RenameCommand(Context& context, const std::string& folderArg, const std::string& name) {
    const std::string stored = Cp1252Argument(name, "NAME");
    Archive& archive =
        context.OpenArchiveForWriting("marevo-cli rename-folder", [&](Archive& table) {
            const int folder = UserFolder(table, folderArg);
            Named([&] {
                CheckNameFree(table, stored, folder);
                return 0;
            });
        });
    const int folder = UserFolder(archive, folderArg);
    // A copy is taken, not a reference, because the rename changes this record. The copy keeps the
    // old name for printing.
    const FolderRecord before = archive.folder(folder);
    // The archive's state refuses this, not the name given.
    if (HasBackups(archive, folder)) {
        // This is a FilterRefused rather than a UsageError, because the folder's state is what
        // blocks the rename, not the arguments.
        throw FilterRefused("a re-filter of " + ForTerminal(before.name) +
                            " was interrupted; put its backups back first (restore)");
    }
    Named([&] {
        RenameFolder(archive, folder, stored);
        return 0;
    });
    // Output order: the old number and old name (only when FOLDER was numeric), then the folder's
    // new place after re-sorting.
    if (IsNumber(folderArg))
        std::cout << folder << '\t' << ForTerminal(before.name) << '\n';
    PrintPlace(archive, archive.folder(folder).indexFile);
    return kExitDone;
}

// A folder that a re-filter may take: the search results never are, so
// they have no backups to put back either.
int FilterableFolder(const Archive& archive, const std::string& folderArg) {
    const int folder = FolderArgument(archive, folderArg);
    // Only element 0 is refused here. Any other folder FolderArgument accepts is returned.
    if (folder == 0)
        throw UsageError(
            "the search results are never re-filtered: they are copies of telexes "
            "stored in other folders");
    return folder;
}

int Filter(Context& context, const std::string& folderArg, bool dryRun) {
    // A dry run opens the archive through OpenArchive rather than OpenArchiveForWriting, and
    // prints DryRunFilter's counts as a report.
    if (dryRun) {
        Archive& archive = context.OpenArchive();
        const int folder = FilterableFolder(archive, folderArg);
        std::cout << ForTerminal(ReportText(
                         archive, DryRunFilter(archive, folder, context.settings.names())))
                  << '\n';
        return kExitDone;
    }
    Archive& archive = context.OpenArchiveForWriting(
        "marevo-cli filter", [&](Archive& table) { FilterableFolder(table, folderArg); });
    const int folder = FilterableFolder(archive, folderArg);
    TerminalFilterDisplay display;
    try {
        std::vector<int> counts =
            FilterFolder(archive, folder, context.settings.names(), context.view, display);
        // An empty result is replaced by one zero per folder, so the report still has an entry for
        // every folder.
        if (counts.empty())  // an empty folder: nothing to re-distribute
            counts.assign(static_cast<std::size_t>(archive.folderCount()), 0);
        std::cout << ForTerminal(ReportText(archive, counts)) << '\n';
    } catch (const FilterFailed& error) {
        std::cerr << "marevo-cli: filter failed: " << ForTerminal(error.Text(": ")) << '\n';
        return kExitFailure;
    }
    return kExitDone;
}

int Restore(Context& context, const std::string& folderArg) {
    Archive& archive = context.OpenArchiveForWriting(
        "marevo-cli restore", [&](Archive& table) { FilterableFolder(table, folderArg); });
    // Whatever text RestoreFolder returns is printed. Any failure it throws is not handled here.
    std::cout << ForTerminal(RestoreFolder(archive, FilterableFolder(archive, folderArg),
                                           context.settings.names()))
              << "\n";
    return kExitDone;
}

// Keeps the values of a command's arguments alive until it runs.
struct RulesArguments {
    // One instance serves all six subcommands, since only one of them runs. name is NAME for
    // new-folder and rename-folder.
    std::string folder, name;
    std::array<std::string, 4> rules;
    bool dryRun = false;
};

}  // namespace

void AddRulesCommands(CLI::App& app, Context& context) {
    auto args = std::make_shared<RulesArguments>();

    WhenChosen(app.add_subcommand("rules",
                                  "one line per user folder in table order: its name, then "
                                  "its four rules, separated by tabs"),
               context, [&context] { return Rules(context); });

    auto* create = app.add_subcommand(
        "new-folder",
        "make a folder as \"New Filter\" does: display name with capital initials, "
        "files NAME.Tx1 and NAME.Tx2; prints its element number, as the next command reads "
        "the table, and its name");
    create->add_option("NAME", args->name, "the folder's name, as its files are to be named")
        ->required();
    WhenChosen(create, context, [&context, args] { return NewFolderCommand(context, args->name); });

    auto* rules = app.add_subcommand(
        "set-rules",
        "save a folder's rules as \"Update\" does (\"\" for an empty rule); a folder given by "
        "number is printed with its name");
    AddFolderOption(rules, args->folder);
    // All four rules are required positionals, so an empty rule must be typed as "". The order
    // CONTAIN, AND, OR, NOT fixes rules[0] to rules[3].
    rules->add_option("CONTAIN", args->rules[0], "Contain")->required();
    rules->add_option("AND", args->rules[1], "AND Contain")->required();
    rules->add_option("OR", args->rules[2], "OR Contain")->required();
    rules->add_option("NOT", args->rules[3], "Do NOT Contain")->required();
    WhenChosen(rules, context,
               [&context, args] { return SetRulesCommand(context, args->folder, args->rules); });

    auto* rename = app.add_subcommand(
        "rename-folder",
        "rename a folder and its two files to NAME exactly as typed; prints its new element "
        "number and name, after the old ones when it was given by number");
    AddFolderOption(rename, args->folder);
    rename->add_option("NAME", args->name, "the new name")->required();
    WhenChosen(rename, context,
               [&context, args] { return RenameCommand(context, args->folder, args->name); });

    auto* filter = app.add_subcommand(
        "filter",
        "re-filter a folder as \"Filter folder\" answered Yes does, and print how many "
        "telexes went into each folder");
    AddFolderOption(filter, args->folder);
    // The flag defaults to false in RulesArguments, so a plain "filter" writes.
    filter->add_flag("--dry-run", args->dryRun,
                     "print the report the run would print, and change nothing");
    WhenChosen(filter, context,
               [&context, args] { return Filter(context, args->folder, args->dryRun); });

    auto* restore = app.add_subcommand(
        "restore", "put a folder back from the backups an interrupted re-filter left");
    AddFolderOption(restore, args->folder);
    WhenChosen(restore, context, [&context, args] { return Restore(context, args->folder); });
}

}  // namespace marevo::cli
