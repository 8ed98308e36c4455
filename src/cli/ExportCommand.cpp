// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli export: telexes of a folder, or of its month or days, as one
// PDF, plain-text, mbox or CSV file, in the order list prints them. It only
// reads the archive.
#include <atomic>
#include <csignal>
#include <iostream>

#include "cli/Cli.h"
#include "export/Export.h"
#include "export/ExportFile.h"
#include "export/ExportSource.h"

namespace fs = std::filesystem;

namespace marevo::cli {
namespace {

struct ExportArguments {
    std::string folder, file, month;
    DateRange days;
    bool pdf = false, text = false, mbox = false, csv = false, force = false;
};

std::atomic<bool> interrupted{false};

extern "C" void InterruptExport(int) {
    interrupted = true;
}

// Ctrl+C, SIGTERM or a hang-up (the terminal closed) cancels the export as
// the window's Cancel does: the file is not written, an old one stays, and
// no temporary file is left.
class InterruptibleProgress : public ExportProgress {
  public:
    InterruptibleProgress() {
        std::signal(SIGINT, InterruptExport);
        std::signal(SIGTERM, InterruptExport);
#ifdef SIGHUP
        std::signal(SIGHUP, InterruptExport);
#endif
    }
    void Progress(std::size_t, std::size_t) override {}
    bool Cancelled() override {
        return interrupted || outputFailed;
    }

    // Standard output that can't be written any more ends the export.
    bool outputFailed = false;
};

// "-" as FILE: the export goes to standard output, and nothing else does.
constexpr std::string_view kStandardOutput = "-";

int ExportToOutput(const std::vector<ExportedTelex>& telexes, ExportFormat format,
                   InterruptibleProgress& progress) {
    const auto write = [&progress](std::string_view bytes) {
        if (!std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            progress.outputFailed = true;
    };
    if (WriteTelexes(telexes, format, write, progress) == ExportOutcome::Cancelled &&
        !progress.outputFailed) {
        std::cerr << "marevo-cli: export cancelled; standard output holds part of it\n";
        return kExitFailure;
    }
    return kExitDone;  // a failure of standard output is told as such at the end
}

ExportFormat ChosenFormat(const ExportArguments& args) {
    const int chosen = args.pdf + args.text + args.mbox + args.csv;
    if (chosen != 1)
        throw UsageError("export takes exactly one of --pdf, --text, --mbox and --csv");
    return args.pdf    ? ExportFormat::Pdf
           : args.text ? ExportFormat::Text
           : args.mbox ? ExportFormat::Mbox
                       : ExportFormat::Csv;
}

// "yyyy-mm", the month and year of the window's month list; the years of
// --from and --to (100 to 9999).
void MonthArgument(const std::string& text, ExportScope& scope) {
    const bool form = text.size() == 7 && text[4] == '-' &&
                      text.find_first_not_of("0123456789", 0) == 4 &&
                      text.find_first_not_of("0123456789", 5) == std::string::npos;
    const int month = form ? std::stoi(text.substr(5)) : 0;
    if (!form || month < 1 || month > 12 || std::stoi(text.substr(0, 4)) < 100)
        throw UsageError("--month: " + text + " is no month of the form yyyy-mm");
    scope.year = std::stoi(text.substr(0, 4));
    scope.month = month;
}

int Export(Context& context, const ExportArguments& args) {
    const ExportFormat format = ChosenFormat(args);
    ExportScope scope;
    // Both would be taken together, as the days of the month within the
    // range: a command line asking for two things at once is a wrong use.
    if (!args.month.empty() && args.days.Given())
        throw UsageError("export takes --month or --from and --to, not both");
    if (!args.month.empty())
        MonthArgument(args.month, scope);
    args.days.CheckOrder();
    scope.fromDay = args.days.FromDay();
    scope.toDay = args.days.ToDay();
    const bool toOutput = args.file == kStandardOutput;
    const fs::path target = toOutput ? fs::path() : fs::absolute(fs::path(args.file));
    // Only a plain file is replaced, --force or not.
    if (!toOutput)
        CheckExportTarget(target, true);
    std::error_code ec;
    if (!toOutput && !args.force && fs::exists(fs::symlink_status(target, ec))) {
        std::cerr << "marevo-cli: " << args.file << " exists; --force replaces it\n";
        return kExitFailure;
    }

    Archive& archive = context.OpenArchive();
    const int folder = FolderArgument(archive, args.folder);
    InterruptibleProgress progress;
    const TelexesToExport chosen = LoadTelexesToExport(archive, folder, scope);
    const std::string& dataFile = archive.folder(folder).dataFile;
    for (const std::int32_t record : chosen.outside) {
        std::cerr << "marevo-cli: warning: record " << record << " lies outside the data file "
                  << ForTerminal(archive.PathOf(dataFile).string()) << "; left out\n";
    }
    if (chosen.telexes.empty()) {
        const bool timeChosen = scope.month != 0 || scope.fromDay || scope.toDay;
        std::cerr << "marevo-cli: nothing to export: folder " << args.folder
                  << (!chosen.outside.empty() ? " has no telex that can be read"
                      : timeChosen            ? " has no telex in the time chosen"
                                              : " is empty")
                  << '\n';
        return kExitFailure;
    }
    if (toOutput)
        return ExportToOutput(chosen.telexes, format, progress);
    if (ExportTelexes(chosen.telexes, format, target, args.force, progress) ==
        ExportOutcome::Cancelled) {
        std::cerr << "marevo-cli: export cancelled; " << args.file << " was not written\n";
        return kExitFailure;
    }
    std::cout << chosen.telexes.size() << (chosen.telexes.size() == 1 ? " telex" : " telexes")
              << " exported to " << args.file << '\n';
    return kExitDone;
}

}  // namespace

void AddExportCommand(CLI::App& app, Context& context) {
    auto args = std::make_shared<ExportArguments>();
    auto* command = app.add_subcommand(
        "export",
        "the telexes of FOLDER (0: the search results), or of its month or days, in the order "
        "list prints them, as one file: --pdf (the printout's layout, each telex from a new "
        "page, after pages of contents), --text (each telex under its printout's heading, "
        "CR LF lines), --mbox (one mail per telex, for a mail program) or --csv (one row per "
        "telex: folder, record, time, size, first line)");
    AddFolderOption(command, args->folder);
    command
        ->add_option("FILE", args->file,
                     "the file to write, a plain file (never a device, FIFO, socket, folder or "
                     "link); - for standard output")
        ->required()
        ->check(NotEmpty());
    command->add_option("--month", args->month, "only the telexes of this month, yyyy-mm")
        ->type_name("MONTH")
        ->check(NotEmpty());
    AddDateRangeOptions(command, args->days);
    command->add_flag("--pdf", args->pdf, "write a PDF file");
    command->add_flag("--text", args->text, "write a plain-text file (Windows-1252)");
    command->add_flag("--mbox", args->mbox, "write an mbox mailbox (mboxrd)");
    command->add_flag("--csv", args->csv, "write a CSV list (UTF-8)");
    command->add_flag("--force", args->force, "replace FILE when it is a plain file that exists");
    WhenChosen(command, context, [&context, args] { return Export(context, *args); });
}

}  // namespace marevo::cli
