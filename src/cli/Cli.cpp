// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces every command of marevo-cli shares.
#include "cli/Cli.h"

#include <iostream>
#include <system_error>

#include "core/Dates.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "search/DateText.h"
#include "session/Startup.h"

namespace fs = std::filesystem;

namespace marevo::cli {

std::string ForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return Cp1252ToUtf8(out);
}

void TerminalView::ShowMessage(const std::string& text, MessageIcon) {
    std::cerr << ForTerminal(text) << '\n';
}

void TerminalView::ShowWarning(const std::string& text) {
    std::cerr << "marevo-cli: warning: " << ForTerminal(text) << '\n';
}

Context::Context(const char* argv0) : argv0_(argv0) {}

Context::~Context() {
    // A command whose lock was refused made nothing.
    if (!session_ || !session_->HoldsLock() || session_->ReadOnly() || keepSearchResults ||
        !madeSearchResults_)
        return;
    try {
        KillFile(session_->archive().PathOf(kSearchDataFile));
        KillFile(session_->archive().PathOf(kSearchIndexFile));
    } catch (...) {
    }
}

CLI::Validator NotEmpty() {
    return CLI::Validator(
        [](const std::string& value) {
            return value.empty() ? std::string("an empty value names nothing") : std::string();
        },
        "", "");
}

void AddGlobalOptions(CLI::App& app, Context& context) {
    app.add_option(
           "--work", context.workOption_,
           "the work folder (default: Work_Folder of Telex.Ini, else the folder of Telex.Ini, "
           "or for an installed program ~/.local/share/marevo)")
        ->type_name("DIR")
        ->check(NotEmpty());
}

void WhenChosen(CLI::App* command, Context& context, std::function<int()> work) {
    command->callback([command, &context, work = std::move(work)] {
        context.doing = command->get_name();
        context.run = work;
    });
}

void AddFolderOption(CLI::App* command, std::string& folder) {
    command->add_option("FOLDER", folder, "element number or exact name")
        ->required()
        ->check(NotEmpty());
}

void AddDateRangeOptions(CLI::App* command, DateRange& range) {
    command->add_option("--from", range.from, "first day, yyyy-mm-dd (default: no limit)")
        ->type_name("DATE")
        ->check(NotEmpty());
    command->add_option("--to", range.to, "last day, yyyy-mm-dd (default: no limit)")
        ->type_name("DATE")
        ->check(NotEmpty());
}

fs::path ExistingFolder(const std::string& folder, const char* option) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw UsageError(std::string(option) + ": no folder " + folder);
    const fs::path full = fs::absolute(folder, ec);
    return ec ? fs::path(folder) : full;
}

Settings& Context::OpenSettings(bool writing) {
    // Settings read for checking a writing command's arguments are read
    // again as a writing command reads them (which may create Telex.Ini).
    if (settingsOpen_ && (settingsWritten_ || !writing))
        return settings;
    std::optional<fs::path> work;
    if (!workOption_.empty())
        work = ExistingFolder(workOption_, "--work");
    settings.SetProgramFolder(ProgramFolder(argv0_));
    StartProgram(settings, {}, view, SecondsSinceMidnight(), Now(), writing);
    if (work)
        settings.SetWorkFolder(*work);
    // Said once, though a writing command may read the settings twice.
    if (const std::string missing = MissingWorkFolderText(settings);
        !missing.empty() && !settingsOpen_)
        view.ShowWarning(missing);
    settingsOpen_ = true;
    settingsWritten_ = writing;
    return settings;
}

Archive& Context::Open(ArchiveSession::Access access, const std::string& who) {
    // Whether the search-result files are there before this command: those
    // it makes go again when it ends (see keepSearchResults).
    std::error_code ec;
    madeSearchResults_ =
        access == ArchiveSession::Access::Write &&
        !fs::exists(fs::symlink_status(settings.workFolder() / kSearchIndexFile, ec));
    session_ = std::make_unique<ArchiveSession>();
    // The shell's commands keep the search results as they are.
    session_->Open(settings.workFolder(), access, who, "marevo-cli " + doing + " only reads it",
                   /*keepSearchResults=*/true);
    for (const Damage& problem : session_->Problems())
        std::cerr << "marevo-cli: warning: " << ForTerminal(DamageText(problem)) << '\n';
    return session_->archive();
}

Archive& Context::OpenArchive() {
    if (session_)
        return session_->archive();
    OpenSettings(false);
    return Open(ArchiveSession::Access::Read, {});
}

// A wrong use changes nothing: not the lock file (which names its last
// holder), not Telex.Ini, not the search results that a writing opening
// makes. The arguments are checked against the table as a reading command
// reads it. What that reading can't settle is left to the check under the
// lock: a table or folder that can't be read, or a table with folders left
// out (a change cut off, which the writing opening finishes, leaves a folder
// out and numbers the others differently until then).
void Context::CheckBeforeWriting(const std::function<void(Archive&)>& checkArguments) {
    OpenSettings(false);
    ArchiveSession table;
    try {
        table.Open(settings.workFolder(), ArchiveSession::Access::Read, {}, "",
                   /*keepSearchResults=*/true);
        if (table.Problems().empty())
            checkArguments(table.archive());
    } catch (const UsageError&) {
        throw;
    } catch (const std::exception&) {
        // Told, if it still holds, by the command under the lock.
    }
}

Archive& Context::OpenArchiveForWriting(const std::string& who,
                                        const std::function<void(Archive&)>& checkArguments) {
    if (session_ && session_->HoldsLock() && !session_->ReadOnly())
        return session_->archive();
    if (checkArguments)
        CheckBeforeWriting(checkArguments);
    OpenSettings(true);
    return Open(ArchiveSession::Access::Write, who);
}

namespace {

// A day given to option as yyyy-mm-dd, as its day number; none when the
// option was not given.
std::optional<std::int32_t> DateArgument(const std::string& text, const char* option) {
    if (text.empty())
        return std::nullopt;
    DateFormat isoDates;
    isoDates.shortDate = "yyyy-MM-dd";
    const std::optional<std::int32_t> day = ParseDate(text, isoDates);
    if (!day)
        throw UsageError(std::string(option) + ": " + text + " is no date of the form yyyy-mm-dd");
    return day;
}

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 9)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// What reading the table said about the folder whose files are named name
// (its index or its data file, named first in what was said); "" when it
// said nothing.
std::string LeftOut(const Archive& archive, const std::string& name) {
    for (const char* extension : {".Tx2", ".Tx1"}) {
        std::string shown;
        try {
            shown = NameOfPath(archive.PathOf(Utf8ToCp1252(name) + extension));
        } catch (const std::exception&) {
            return "";  // no file name: no folder's
        }
        for (const Damage& problem : archive.problems()) {
            if (NamesFileFirst(problem.kind) && EqualsNoCase(problem.file, shown))
                return DamageText(problem);
        }
    }
    return "";
}

}  // namespace

std::optional<std::int32_t> DateRange::FromDay() const {
    return DateArgument(from, "--from");
}

std::optional<std::int32_t> DateRange::ToDay() const {
    return DateArgument(to, "--to");
}

void DateRange::CheckOrder() const {
    const std::optional<std::int32_t> first = FromDay(), last = ToDay();
    if (first && last && *first > *last)
        throw UsageError("--from " + from + " comes after --to " + to +
                         ": that range holds no day");
}

int FolderArgument(const Archive& archive, const std::string& arg) {
    if (AllDigits(arg)) {
        const int folder = std::stoi(arg);
        if (folder >= archive.folderCount())
            throw UsageError("no folder " + arg);
        return folder;
    }
    const std::string name = Utf8ToCp1252(arg);
    for (int folder = 0; folder < archive.folderCount(); ++folder) {
        if (archive.folder(folder).name == name)
            return folder;
    }
    // Not a wrong argument: the folder is there, but can't be used now.
    if (const std::string why = LeftOut(archive, arg); !why.empty())
        throw std::runtime_error("the folder " + arg + " is left out: " + ForTerminal(why));
    throw UsageError("no folder named " + arg);
}

std::string Cp1252Argument(const std::string& arg, const std::string& what) {
    if (const std::string lacking = CharactersOutsideCp1252(arg); !lacking.empty()) {
        throw UsageError(what + " " + arg + ": " + lacking +
                         " can't be stored; the archive keeps its text in Windows-1252 "
                         "(Western European letters)");
    }
    return Utf8ToCp1252(arg);
}

std::int32_t RecordArgument(const LoadedFolder& folder, const std::string& arg,
                            const std::string& folderArg) {
    if (!AllDigits(arg) || std::stoi(arg) >= folder.recordCount())
        throw UsageError("no record " + arg + " in folder " + folderArg);
    return std::stoi(arg);
}

void PrintRecords(const LoadedFolder& folder, const std::vector<std::int32_t>& records) {
    for (const std::int32_t r : records) {
        std::string label = StripNull(folder.index.records[static_cast<std::size_t>(r)].Label());
        while (!label.empty() && label.back() == ' ') label.pop_back();
        std::cout << r << '\t' << ForTerminal(label) << '\n';
    }
}

}  // namespace marevo::cli
