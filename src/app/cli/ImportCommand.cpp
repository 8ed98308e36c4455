// marevo-cli import: "Read floppy" from a shell.
#include <iostream>
#include <system_error>

#include "app/cli/Cli.h"
#include "core/Failure.h"
#include "import/Import.h"

namespace marevo::cli {
namespace {

int Import(Context& context, const std::string& from) {
    // Checked before anything is read or written.
    std::string updatePath;
    if (!from.empty())
        updatePath = ExistingFolder(from, "--from").string();
    Archive& archive = context.OpenArchiveForWriting("marevo-cli import");
    Settings& settings = context.settings;
    if (!updatePath.empty())
        settings.updatePath = updatePath;
    TerminalView& view = context.view;
    const int decodedBefore = settings.decodedCount;
    bool stored = true;
    // The command is the Yes: the listing is asked for only to learn whether
    // there is anything to read (a missing update path is an empty one).
    if (CheckFloppy(settings, view)) {
        stored = ReadFloppy(archive, settings, view);
    } else {
        ReportAdded(archive, std::vector<int>(static_cast<std::size_t>(archive.FolderCount) + 1, 0),
                    view);
    }
    if (settings.decodedCount != decodedBefore) {
        // The telexes are stored; a counter that can't be kept is said, not failed.
        try {
            settings.ini.Write("Counts", "Decoded", std::to_string(settings.decodedCount));
        } catch (const std::exception& error) {
            std::cerr << "marevo-cli: " << FailureText("Counting imported telexes", error, ": ")
                      << '\n';
        }
    }
    if (!stored)
        return kExitFailure;  // the view has put the error on standard error
    std::cout << ForTerminal(view.telexText) << '\n';
    return kExitDone;
}

}  // namespace

void AddImportCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "import",
        "import the received telex files of the update path (Update_Path of Telex.Ini, or DIR) "
        "as \"Read floppy\" does, and print how many went into each folder");
    auto from = std::make_shared<std::string>();
    command->add_option("--from", *from, "the folder to import from")->type_name("DIR");
    command->callback([&context, from] {
        context.doing = "import";
        context.run = [&context, from] { return Import(context, *from); };
    });
}

}  // namespace marevo::cli
