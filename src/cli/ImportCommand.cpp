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

// How an import went, for the exit status.
enum class Outcome {
    Whole,    // every received file it took was read
    Skipped,  // files that could not be read were left out; the others are stored
    Failed,   // it stopped: a failure of the archive
};

// What the window shows after an import, for the terminal: the report of a
// run that was not stopped on standard output; what stopped it (with how
// many telexes it stored before), and the files it skipped, on standard
// error.
Outcome Told(Context& context, const Archive& archive, const ImportReport& report) {
    if (!report.failure)
        std::cout << ForTerminal(ReportText(archive, report.counts)) << '\n' << std::flush;
    if (report.failure)
        context.view.ShowMessage(ImportFailureText(archive, report), MessageIcon::Critical);
    if (!report.skipped.empty())
        context.view.ShowMessage(SkippedFilesText(report), MessageIcon::Warning);
    return report.failure ? Outcome::Failed
                          : report.skipped.empty() ? Outcome::Whole : Outcome::Skipped;
}

// "Read floppy" with the question answered Yes; prints the report.
Outcome ImportAll(Context& context, Archive& archive) {
    Settings& settings = context.settings;
    TerminalView& view = context.view;
    const int decodedBefore = settings.decodedCount();
    Outcome outcome = Outcome::Whole;
    // The listing is asked for only to learn whether there is anything to
    // read (a missing update path is an empty one).
    if (CheckFloppy(settings, view)) {
        outcome = Told(context, archive, ReadFloppy(archive, settings, view));
    } else {
        std::cout << ForTerminal(ReportText(archive, std::vector<int>(static_cast<std::size_t>(
                                                                          archive.folderCount()),
                                                                      0)))
                  << '\n'
                  << std::flush;
    }
    KeepCount(settings, decodedBefore);
    return outcome;
}

int Import(Context& context, const std::string& from) {
    Archive& archive = OpenForImport(context, from, "marevo-cli import");
    return ImportAll(context, archive) == Outcome::Whole ? kExitDone : kExitFailure;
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
    // Files skipped are told, and the watch goes on.
    const Outcome first = ImportAll(context, archive);
    if (first == Outcome::Failed || !std::cout)
        return kExitFailure;

    const std::filesystem::path folder = settings.UpdateFolder();
    FolderWatch watch(folder);
    Arrivals arrivals(folder);
    arrivals.MarkAllKnown();
    // pending: a change was seen and its files have not settled yet. A look
    // waits for a quiet settle time after the last change, so two looks at
    // the same file are always that far apart.
    bool pending = false;
    // An import failed or skipped files: the exit status says so at the end.
    bool failed = first != Outcome::Whole;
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
        // A failed import, or a file skipped, is said on standard error and
        // the watch goes on: what it stored stays listed, and the files it
        // could not take are taken by the next "import" (or start of the
        // window), not retried here over and over.
        if (Told(context, archive, ReadArrivals(archive, settings, context.view, look.settled)) !=
            Outcome::Whole)
            failed = true;
        KeepCount(settings, decodedBefore);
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
        "as \"Read floppy\" does, and print how many went into each folder; a file that can't "
        "be read is named on standard error and left where it is, the others are imported, and "
        "the exit status is 1");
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
        "failed or skipped a file");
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
