// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli for crash and failure tests: the same commands, with every step
// of the platform layer (open, write, fsync, resize, rename, link, copy,
// remove, the folder's fsync) counted, and one of them turned into a crash or
// a failure. Set from the environment, read once at start:
//   MAREVO_FAULT_AT=N      the step acted on (1 is the first)
//   MAREVO_FAULT=kill      step N ends the process by SIGKILL, as a crash does
//   MAREVO_FAULT=error     step N fails: ENOSPC for a write, EIO for the others
//   MAREVO_FAULT=hup       step N sends the process SIGHUP, as a closed
//                          terminal does, and goes on
//   MAREVO_FAULT_TRACE=F   each step appends a line "N<TAB>step<TAB>path" to F;
//                          the lines a run leaves are its steps
// Only the steps of the program's own thread count: those of a helper thread
// (the background sync of a re-filter) come at moments the scheduler picks,
// and would give one run's steps other numbers than the next's. They pass,
// and are traced with "-" for N.
//
// It also has the window's writing commands the shell has none of:
//   dup-delete FOLDER       "Check duplicates", then "Delete" at the first
//                           pair and "Close"
//   dup-change-time FOLDER  the same with "Change Time"
//   setup-write PATH EXT    "Configure Program": PATH chosen as the update
//                           path, EXT added to the exempt extensions, "OK"
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "cli/Cli.h"
#include "core/IniFile.h"
#include "core/Platform.h"
#include "duplicates/DuplicateCheck.h"
#include "import/ImportSetup.h"

namespace marevo::cli {
namespace {

enum class Fault { None, Kill, Error, HangUp };

struct Plan {
    Fault fault = Fault::None;
    long at = 0;
    int trace = -1;
    long steps = 0;
    std::thread::id mainThread;
};

Plan plan;

void Trace(const std::string& step, FileStep kind, const std::filesystem::path& path) {
    if (plan.trace < 0)
        return;
    const std::string line = step + "\t" + StepName(kind) + "\t" + path.string() + "\n";
    // One write per line, to a file opened for appending: a kill right after
    // leaves whole lines.
    [[maybe_unused]] const ssize_t written = ::write(plan.trace, line.data(), line.size());
}

int BeforeStep(FileStep kind, const std::filesystem::path& path) {
    if (std::this_thread::get_id() != plan.mainThread) {
        Trace("-", kind, path);
        return 0;
    }
    const long step = ++plan.steps;
    Trace(std::to_string(step), kind, path);
    if (step != plan.at)
        return 0;
    if (plan.fault == Fault::Kill) {
        ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
    }
    if (plan.fault == Fault::HangUp) {
        ::kill(::getpid(), SIGHUP);
        return 0;
    }
    return plan.fault == Fault::Error ? (kind == FileStep::Write ? ENOSPC : EIO) : 0;
}

void InstallFromEnvironment() {
    plan.mainThread = std::this_thread::get_id();
    if (const char* trace = std::getenv("MAREVO_FAULT_TRACE"))
        plan.trace = ::open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    const char* fault = std::getenv("MAREVO_FAULT");
    const char* at = std::getenv("MAREVO_FAULT_AT");
    if (fault != nullptr && at != nullptr) {
        plan.at = std::atol(at);
        if (std::strcmp(fault, "kill") == 0)
            plan.fault = Fault::Kill;
        else if (std::strcmp(fault, "error") == 0)
            plan.fault = Fault::Error;
        else if (std::strcmp(fault, "hup") == 0)
            plan.fault = Fault::HangUp;
    }
    if (plan.trace >= 0 || plan.fault != Fault::None)
        SetFileStepHookForTests(BeforeStep);
}

// The duplicate checker on folder as the window runs it: the first pair, one
// action on it, then the close that saves.
int DuplicateAction(Context& context, const std::string& folderArg, bool remove) {
    Archive& archive = context.OpenArchiveForWriting("marevo-cli-faults duplicates");
    const int folder = FolderArgument(archive, folderArg);
    archive.SetShownFolder(folder);
    archive.LoadIndex(folder);
    archive.LoadFolderText(folder);
    archive.BuildTextMap();
    DuplicateCheck check(archive);
    if (!check.Next())
        return kExitFailure;
    if (remove)
        check.DeleteUpper();
    else
        check.ChangeTime();
    check.Save();
    return kExitDone;
}

int SetupWrite(Context& context, const std::string& path, const std::string& extension) {
    Settings& settings = context.OpenSettings(true);
    ImportSetup setup = CurrentImportSetup(settings);
    setup.updatePath = path;
    setup.pathChosen = true;
    setup.exemptExtensions.push_back(ExtensionEntry(extension));
    ApplyImportSetup(settings, setup);
    IniEdit edit(settings.ini());
    WriteImportSetup(edit, setup);
    edit.Commit();
    return kExitDone;
}

struct Arguments {
    std::string first, second;
};

void AddTestCommands(CLI::App& app, Context& context) {
    auto args = std::make_shared<Arguments>();
    for (const bool remove : {true, false}) {
        auto* command = app.add_subcommand(remove ? "dup-delete" : "dup-change-time",
                                           "the duplicate checker's action on the first pair");
        command->add_option("FOLDER", args->first)->required();
        command->callback([&context, args, remove] {
            context.doing = remove ? "dup-delete" : "dup-change-time";
            context.run = [&context, args, remove] {
                return DuplicateAction(context, args->first, remove);
            };
        });
    }
    auto* setup = app.add_subcommand("setup-write", "the set-up window's OK");
    setup->add_option("PATH", args->first)->required();
    setup->add_option("EXT", args->second)->required();
    setup->callback([&context, args] {
        context.doing = "setup-write";
        context.run = [&context, args] { return SetupWrite(context, args->first, args->second); };
    });
}

}  // namespace
}  // namespace marevo::cli

int main(int argc, char** argv) {
    marevo::cli::InstallFromEnvironment();
    return marevo::cli::RunCommandLine(argc, argv, marevo::cli::AddTestCommands);
}
