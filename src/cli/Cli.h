// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands of marevo-cli share: the exit codes, the terminal as the
// archive logic's view, start-up without a window, and the arguments that
// name a folder, a record or a range of days. Each command lives in a file of
// its own and registers itself with the command line through its
// Add...Command, and its work through WhenChosen.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"
#include "core/View.h"
#include "session/ArchiveSession.h"
#include "store/Archive.h"

namespace marevo::cli {

// The exit statuses, one table for every command (marevo-cli --help).
inline constexpr int kExitDone = 0;
// Refused or failed with nothing lost; also a search that found nothing.
inline constexpr int kExitFailure = 1;
// Wrong use: the command line asks for what can't be done; nothing is done.
inline constexpr int kExitUsage = 2;

// A wrong argument: one line on standard error, exit status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Text for the terminal: the archive keeps Windows-1252 and CR LF.
std::string ForTerminal(std::string_view text);

// The terminal as the archive logic's view: questions are answered Yes (the
// command itself was the request), messages go to standard error, the telex
// display keeps its last text for the command to print.
class TerminalView : public View {
  public:
    std::string telexText;

    void ShowStatus(const std::string&) override {}
    void ShowWarning(const std::string& text) override;
    void ShowTelexText(const std::string& text) override { telexText = text; }
    void ShowTotalTelexes(long long) override {}
    bool AskYesNo(const std::string&) override { return true; }
    void ShowMessage(const std::string& text, MessageIcon) override;
    void ClearFolderList() override {}
    void AddFolderEntry(const std::string&, int) override {}
    void ShowFolder(int) override {}
};

// One run of marevo-cli: the options every command takes, the command the
// command line chose, and the settings and archive that start-up gives it.
class Context {
  public:
    explicit Context(const char* argv0);
    // The search-result files live only while a program runs.
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The chosen command's work; its result is the exit status.
    std::function<int()> run;
    // What the user is told was being done when the command fails.
    std::string doing;

    // Reads Telex.Ini and applies --work: the settings as the window's start
    // makes them. The update path and lists are there for import. Only a
    // command that writes may create Telex.Ini or note the installation.
    Settings& OpenSettings(bool writing = false);
    // The settings, then the folder table of the work folder, read-only:
    // nothing in the work folder is created, rewritten or deleted, so it
    // works on a read-only or full disk and beside a running window. Damage
    // found in the table is warned about on standard error.
    Archive& OpenArchive();
    // The same for a command that writes the archive: it first takes the
    // work folder's lock for who ("marevo-cli import"), which throws
    // ArchiveInUse when the window or another command holds it.
    // checkArguments throws UsageError for arguments the table refuses (a
    // folder or record that isn't there): it runs first, on the table read
    // as a reading command reads it, so that a wrong use is refused before
    // the lock is taken or anything is created. (The command checks them
    // again on the table it reads under the lock.)
    Archive& OpenArchiveForWriting(const std::string& who,
                                   const std::function<void(Archive&)>& checkArguments = {});

    // The search results are kept for whoever reads them next (list 0,
    // delete 0 N), as the window keeps them until its next start. Those a
    // writing command had to make (there were none) go when it ends, unless
    // its work is them (xsearch).
    bool keepSearchResults = false;

    Settings settings;
    TerminalView view;

  private:
    friend void AddGlobalOptions(CLI::App& app, Context& context);
    Archive& Open(ArchiveSession::Access access, const std::string& who);
    void CheckBeforeWriting(const std::function<void(Archive&)>& checkArguments);

    const char* argv0_;
    std::string workOption_;
    bool settingsOpen_ = false;
    bool settingsWritten_ = false;  // opened as a command that writes opens them
    std::unique_ptr<ArchiveSession> session_;
    bool madeSearchResults_ = false;
};

// Runs marevo-cli's command line: parses it, runs the chosen command and
// returns the exit status. moreCommands adds commands of a test build.
int RunCommandLine(int argc, char** argv,
                   const std::function<void(CLI::App&, Context&)>& moreCommands = {});

// The options of marevo-cli itself (--work).
void AddGlobalOptions(CLI::App& app, Context& context);

// When the command line chooses command, work becomes the run's work, and
// what is being done is named after the command.
void WhenChosen(CLI::App* command, Context& context, std::function<int()> work);

// For an option or argument that names something (a folder, a file, a day):
// "" names nothing, and is a wrong argument rather than the option left out.
CLI::Validator NotEmpty();

// The FOLDER argument of a command, for FolderArgument.
void AddFolderOption(CLI::App* command, std::string& folder);

// The days a command is limited to, as --from and --to give them
// (AddDateRangeOptions); a side not given is open.
struct DateRange {
    std::string from, to;

    bool Given() const { return !from.empty() || !to.empty(); }
    // The first and last day as day numbers, none for a side not given; a
    // text of another form than yyyy-mm-dd is a wrong argument.
    std::optional<std::int32_t> FromDay() const;
    std::optional<std::int32_t> ToDay() const;
    // A first day after the last is a wrong argument: such a range holds no
    // day, and finding nothing in it would say nothing about the archive.
    void CheckOrder() const;
};
void AddDateRangeOptions(CLI::App* command, DateRange& range);

// A folder given as an element number or as a folder's exact name. A name
// of no folder is a wrong argument, unless the folder of that name is left
// out of the table (its file can't be read): that is said, with why.
int FolderArgument(const Archive& archive, const std::string& arg);
// Text typed on the command line (UTF-8) as the archive keeps it, in
// Windows-1252. A character that code page lacks would be stored as "?":
// what is a wrong argument, and the characters are named.
std::string Cp1252Argument(const std::string& arg, const std::string& what);
// A record number of the loaded folder.
std::int32_t RecordArgument(const LoadedFolder& folder, const std::string& arg,
                            const std::string& folderArg);
// An existing folder given to an option, as a full path.
std::filesystem::path ExistingFolder(const std::string& folder, const char* option);

// One line per record: its number, a tab and its caption.
void PrintRecords(const LoadedFolder& folder, const std::vector<std::int32_t>& records);

// The commands, each in its own file.
void AddImportCommand(CLI::App& app, Context& context);
void AddReadingCommands(CLI::App& app, Context& context);
void AddSearchCommands(CLI::App& app, Context& context);
void AddArchiveCommands(CLI::App& app, Context& context);
void AddRulesCommands(CLI::App& app, Context& context);
void AddDuplicatesCommand(CLI::App& app, Context& context);
void AddExportCommand(CLI::App& app, Context& context);

}  // namespace marevo::cli
