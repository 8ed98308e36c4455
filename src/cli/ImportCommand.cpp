// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli import: "Read floppy" from a shell; marevo-cli watch: the same,
// then again for each new telex as it arrives, until interrupted.
#include <atomic>
#include <csignal>
#include <iostream>
#include <system_error>

#include "append/AddedReport.h"
#include "cli/Cli.h"
#include "core/Failure.h"
#include "core/Platform.h"
#include "import/Arrivals.h"
#include "import/Import.h"

namespace marevo::cli {
namespace {

// The counter of imported telexes after an import that stored some.
void KeepCount(Settings& settings, int decodedBefore) {
    if (settings.decodedCount() == decodedBefore)
        return;
    // The telexes are stored; a counter that can't be kept is said, not failed.
    try {
        settings.ini().Write("Counts", "Decoded", std::to_string(settings.decodedCount()));
    } catch (const std::exception& error) {
        std::cerr << "marevo-cli: " << FailureText("Counting imported telexes", error, ": ")
                  << '\n';
    }
}

// Opens the archive for who, with --from as the update path when given.
Archive& OpenForImport(Context& context, const std::string& from, const std::string& who) {
    // Checked before anything is read or written.
    std::string updatePath;
    if (!from.empty())
        updatePath = ExistingFolder(from, "--from").string();
    Archive& archive = context.OpenArchiveForWriting(who);
    if (!updatePath.empty())
        context.settings.SetUpdatePath(updatePath);
    return archive;
}

// What the window shows after an import, for the terminal: the failure on
// standard error, the report kept to be printed. False after a failure.
bool Told(Context& context, const Archive& archive, const ImportReport& report) {
    if (report.failure) {
        context.view.ShowMessage(ImportFailureText(*report.failure), MessageIcon::Critical);
        return false;
    }
    context.view.ShowTelexText(ReportText(archive, report.counts));
    return true;
}

// "Read floppy" with the question answered Yes; prints the report. False
// after a failure, which is put on standard error.
bool ImportAll(Context& context, Archive& archive) {
    Settings& settings = context.settings;
    TerminalView& view = context.view;
    const int decodedBefore = settings.decodedCount();
    bool stored = true;
    // The listing is asked for only to learn whether there is anything to
    // read (a missing update path is an empty one).
    if (CheckFloppy(settings, view)) {
        stored = Told(context, archive, ReadFloppy(archive, settings, view));
    } else {
        view.ShowTelexText(ReportText(
            archive, std::vector<int>(static_cast<std::size_t>(archive.folderCount()), 0)));
    }
    KeepCount(settings, decodedBefore);
    if (stored)
        std::cout << ForTerminal(view.telexText) << '\n' << std::flush;
    return stored;
}

int Import(Context& context, const std::string& from) {
    Archive& archive = OpenForImport(context, from, "marevo-cli import");
    return ImportAll(context, archive) ? kExitDone : kExitFailure;
}

std::atomic<bool> stopWatching{false};

extern "C" void StopWatching(int) {
    stopWatching = true;
}

int Watch(Context& context, const std::string& from, int settle) {
    Archive& archive = OpenForImport(context, from, "marevo-cli watch");
    Settings& settings = context.settings;
    std::signal(SIGINT, StopWatching);
    std::signal(SIGTERM, StopWatching);
    if (!ImportAll(context, archive) || !std::cout)
        return kExitFailure;

    const std::filesystem::path folder = settings.UpdateFolder();
    FolderWatch watch(folder);
    Arrivals arrivals(folder);
    arrivals.MarkAllKnown();
    // pending: a change was seen and its files have not settled yet. A look
    // waits for a quiet settle time after the last change, so two looks at
    // the same file are always that far apart.
    bool pending = false;
    bool failed = false;  // an import failed: the exit status says so at the end
    while (!stopWatching) {
        if (watch.Wait(pending ? settle : 1000)) {
            pending = true;
            continue;
        }
        if (!pending || stopWatching)
            continue;
        const Arrivals::Look look = arrivals.Observe(settings.lists());
        pending = look.unsettled;
        if (look.settled.empty())
            continue;
        const int decodedBefore = settings.decodedCount();
        // A failed import is said on standard error and the watch goes on:
        // what it stored stays listed, and the files it could not take are
        // taken by the next "import" (or start of the window), not retried
        // here over and over.
        const bool stored =
            Told(context, archive, ReadArrivals(archive, settings, context.view, look.settled));
        KeepCount(settings, decodedBefore);
        if (stored)
            std::cout << ForTerminal(context.view.telexText) << '\n' << std::flush;
        else
            failed = true;
        arrivals.MarkAllKnown();
        // Reports nobody can read: the watch ends, and says why.
        if (!std::cout)
            break;
    }
    return failed ? kExitFailure : kExitDone;
}

}  // namespace

void AddImportCommand(CLI::App& app, Context& context) {
    auto* command = app.add_subcommand(
        "import",
        "import the received telex files of the update path (Update_Path of Telex.Ini, or DIR) "
        "as \"Read floppy\" does, and print how many went into each folder");
    auto from = std::make_shared<std::string>();
    command->add_option("--from", *from, "the folder to import from")
        ->type_name("DIR")
        ->check(NotEmpty());
    WhenChosen(command, context, [&context, from] { return Import(context, *from); });

    auto* watch = app.add_subcommand(
        "watch",
        "import as \"import\" does, then import each new telex file as it arrives on the update "
        "path, once it has stopped changing, printing each report; runs until interrupted "
        "(Ctrl+C), holding the work folder's lock; exit status 1 at the end when an import "
        "failed");
    auto watchFrom = std::make_shared<std::string>();
    auto settle = std::make_shared<int>(1000);
    watch->add_option("--from", *watchFrom, "the folder to watch and import from")
        ->type_name("DIR")
        ->check(NotEmpty());
    watch
        ->add_option("--settle", *settle,
                     "how long a new file must stay unchanged before it is taken (default 1000)")
        ->type_name("MILLISECONDS")
        ->check(CLI::Range(10, 600000));
    WhenChosen(watch, context,
               [&context, watchFrom, settle] { return Watch(context, *watchFrom, *settle); });
}

}  // namespace marevo::cli
