// marevo-cli rules, new-folder, set-rules, rename-folder, filter and restore:
// the rules window and "Filter folder" from a shell.
#include <cstdlib>
#include <iostream>

#include "app/cli/Cli.h"
#include "core/Text.h"
#include "import/Import.h"
#include "rules/FilterFolder.h"
#include "rules/FolderNames.h"

namespace marevo::cli {
namespace {

// Where a test may stop a re-filter dead, as a power cut would: the process
// ends at once after this many progress steps (MAREVO_TEST_FILTER_EXIT_AT).
int ExitAtStep() {
    // An unset variable gives 0, and so does a value atoi can't read as a number; 0 or less never
    // stops a run.
    const char* value = std::getenv("MAREVO_TEST_FILTER_EXIT_AT");
    return value == nullptr ? 0 : std::atoi(value);
}

// The command is the Yes; progress and the time are not printed.
class TerminalFilterDisplay : public FilterDisplay {
  public:
    // Every question the re-filter asks is answered Yes.
    bool Confirm(const std::string&) override { return true; }
    void ShowProgress(const std::string&) override {
        // Steps are counted only when a stop is set, and the process ends on exactly that step;
        // std::_Exit runs no destructors, atexit handlers or stream flushes, so the files stay as
        // that step left them, and the status is 137.
        if (exitAt_ > 0 && ++steps_ == exitAt_)
            std::_Exit(137);
    }
    // The size and time displays of the window have nothing to show here.
    void ClearFileSize() override {}
    void ShowFilterTime(const std::string&) override {}

  private:
    // Read once, when the display is made, so each filter run takes the value set at its start.
    int exitAt_ = ExitAtStep();
    int steps_ = 0;
};

// Resolves FOLDER by FolderArgument and refuses a built-in folder with std::invalid_argument,
// which RunCommandLine turns into a failure line on standard error.
int UserFolder(const Archive& archive, const std::string& arg) {
    const int folder = FolderArgument(archive, arg);
    if (!IsUserFolder(archive, folder))
        throw std::invalid_argument(arg +
                                    " is a built-in folder: it keeps its name and has no rules");
    return folder;
}

int Rules(Context& context) {
    const Archive& archive = context.OpenArchive();
    // Starts at element 2 and runs to FolderCount inclusive, so the first two elements are never
    // listed.
    for (int folder = 2; folder <= archive.FolderCount; ++folder) {
        const FolderRecord& record = archive.Folders[static_cast<std::size_t>(folder)];
        std::cout << ForTerminal(record.sName);
        // Always four tab-separated fields, so an empty rule still gets its tab.
        for (int rule = 0; rule < 4; ++rule) std::cout << '\t' << ForTerminal(record.sRule[rule]);
        std::cout << '\n';
    }
    return kExitDone;
}

int NewFolderCommand(Context& context, const std::string& name) {
    Archive& archive = context.OpenArchiveForWriting("marevo-cli new-folder");
    // The name is typed as UTF-8 and stored as CP1252; the printed name is the folder's stored
    // one, which may differ from what was typed.
    const int folder = NewFolder(archive, Utf8ToCp1252(name));
    std::cout << folder << '\t' << ForTerminal(archive.Folders[folder].sName) << '\n';
    return kExitDone;
}

int SetRulesCommand(Context& context, const std::string& folderArg,
                    const std::array<std::string, 4>& typed) {
    Archive& archive = context.OpenArchiveForWriting("marevo-cli set-rules");
    std::array<std::string, 4> rules;
    // Each of the four rules is converted, an empty argument giving an empty rule.
    for (std::size_t i = 0; i < rules.size(); ++i) rules[i] = Utf8ToCp1252(typed[i]);
    // The folder is resolved and checked only after the archive is open for writing.
    SetRules(archive, UserFolder(archive, folderArg), rules);
    return kExitDone;
}

int RenameCommand(Context& context, const std::string& folderArg, const std::string& name) {
    Archive& archive = context.OpenArchiveForWriting("marevo-cli rename-folder");
    RenameFolder(archive, UserFolder(archive, folderArg), Utf8ToCp1252(name));
    return kExitDone;
}

// A dry run opens the archive read-only and never meets the refusal of element 0 below.
int Filter(Context& context, const std::string& folderArg, bool dryRun) {
    if (dryRun) {
        Archive& archive = context.OpenArchive();
        const int folder = FolderArgument(archive, folderArg);
        std::cout << ForTerminal(
                         ReportText(archive, DryRunFilter(archive, folder, context.settings.names)))
                  << '\n';
        return kExitDone;
    }
    Archive& archive = context.OpenArchiveForWriting("marevo-cli filter");
    const int folder = FolderArgument(archive, folderArg);
    // Element 0 is refused before any filtering starts.
    if (folder == 0)
        throw FilterRefused("the search results are never re-filtered");
    TerminalFilterDisplay display;
    try {
        std::vector<int> counts =
            FilterFolder(archive, folder, context.settings.names, context.view, display);
        // Zeros for elements 0 to FolderCount, so the report still names every folder.
        if (counts.empty())  // an empty folder: nothing to re-distribute
            counts.assign(static_cast<std::size_t>(archive.FolderCount) + 1, 0);
        std::cout << ForTerminal(ReportText(archive, counts)) << '\n';
    } catch (const FilterFailed& error) {
        std::cerr << "marevo-cli: filter failed: " << ForTerminal(error.Text(": ")) << '\n';
        return kExitFailure;
    }
    return kExitDone;
}

int Restore(Context& context, const std::string& folderArg) {
    Archive& archive = context.OpenArchiveForWriting("marevo-cli restore");
    // The folder is resolved after the archive is open for writing, and the text RestoreFolder
    // returns is printed.
    std::cout << ForTerminal(RestoreFolder(archive, FolderArgument(archive, folderArg),
                                           context.settings.names))
              << "\n";
    return kExitDone;
}

// Keeps the values of a command's arguments alive until it runs.
struct RulesArguments {
    std::string folder, name;
    std::array<std::string, 4> rules;
    bool dryRun = false;
};

// The parser's callback only records the command's name and its work; RunCommandLine calls
// context.run after the whole line has parsed, and puts context.doing in the failure line if the
// work throws.
void Then(CLI::App* command, Context& context, const char* doing, std::function<int()> work) {
    command->callback([&context, doing, work] {
        context.doing = doing;
        context.run = work;
    });
}

}  // namespace

void AddRulesCommands(CLI::App& app, Context& context) {
    auto args = std::make_shared<RulesArguments>();
    const char* folderHelp = "element number or exact name";

    Then(app.add_subcommand("rules",
                            "one line per user folder in table order: its name, then "
                            "its four rules, separated by tabs"),
         context, "rules", [&context] { return Rules(context); });

    // The help text is the only place that says what NewFolder makes of the name; the code passes
    // it on as typed, converted to CP1252.
    auto* create = app.add_subcommand(
        "new-folder",
        "make a folder as \"New Filter\" does: display name with capital initials, "
        "files NAME.Tx1 and NAME.Tx2; prints its element number and name");
    create->add_option("NAME", args->name, "the folder's name, as its files are to be named")
        ->required();
    Then(create, context, "new-folder",
         [&context, args] { return NewFolderCommand(context, args->name); });

    auto* rules = app.add_subcommand(
        "set-rules", "save a folder's rules as \"Update\" does (\"\" for an empty rule)");
    // Positional options are filled in the order they are added: FOLDER first, then the four rules
    // in the order the window shows them.
    rules->add_option("FOLDER", args->folder, folderHelp)->required();
    rules->add_option("CONTAIN", args->rules[0], "Contain")->required();
    rules->add_option("AND", args->rules[1], "AND Contain")->required();
    rules->add_option("OR", args->rules[2], "OR Contain")->required();
    rules->add_option("NOT", args->rules[3], "Do NOT Contain")->required();
    Then(rules, context, "set-rules",
         [&context, args] { return SetRulesCommand(context, args->folder, args->rules); });

    auto* rename = app.add_subcommand("rename-folder",
                                      "rename a folder and its two files to NAME exactly as typed");
    rename->add_option("FOLDER", args->folder, folderHelp)->required();
    rename->add_option("NAME", args->name, "the new name")->required();
    Then(rename, context, "rename-folder",
         [&context, args] { return RenameCommand(context, args->folder, args->name); });

    auto* filter = app.add_subcommand(
        "filter",
        "re-filter a folder as \"Filter folder\" answered Yes does, and print how many "
        "telexes went into each folder");
    filter->add_option("FOLDER", args->folder, folderHelp)->required();
    // Without --dry-run the flag stays false, the value RulesArguments starts with.
    filter->add_flag("--dry-run", args->dryRun,
                     "print the report the run would print, and change nothing");
    Then(filter, context, "filter",
         [&context, args] { return Filter(context, args->folder, args->dryRun); });

    auto* restore = app.add_subcommand(
        "restore", "put a folder back from the backups an interrupted re-filter left");
    restore->add_option("FOLDER", args->folder, folderHelp)->required();
    Then(restore, context, "restore", [&context, args] { return Restore(context, args->folder); });
}

}  // namespace marevo::cli
