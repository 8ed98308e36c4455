// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of a run: Telex.Ini read into the settings at start,
// the loaded folder, counters, work folder and search history written back at
// the end.
#include "session/Startup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "store/Archive.h"

namespace marevo {
namespace {

constexpr double kSecondsPerDay = 86400;
constexpr int kMaxSearchHistory = 11;  // keys S0 to S10
const char* const kIniName = "Telex.Ini";
const char* const kDefaultUpdatePath = "/media/floppy/";

// Runs one shutdown step; a failure is noted so that the next step runs and
// the user learns what could not be written.
// A kind of step that fails again (a read-only Telex.Ini fails every key) is
// told once, by its first failure.
template <typename Step>
void Try(std::vector<std::string>& failures, std::string_view doing, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        const std::string failed = std::string(doing) + " failed";
        for (const std::string& told : failures) {
            if (told.rfind(failed, 0) == 0)
                return;
        }
        failures.push_back(FailureText(doing, error));
    }
}

// Creates the settings file only when nothing at all stands at its path: a
// file that exists but can't be read must not be replaced by the defaults.
void CreateDefaultIni(const IniFile& ini) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(ini.Path(), ec);
    if (std::filesystem::exists(status))
        return;
    ini.Create(kDefaultIni);
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const auto full = [&](const std::filesystem::path& p) {
        return (std::filesystem::absolute(p, ec) / "").lexically_normal();
    };
    return full(a) == full(b);
}

// The work folder that Telex.Ini names, else the default one. A named folder
// that can't be used (a disk not mounted) is noted in the settings: the
// user is told, and it stays named for the next start.
void ChooseWorkFolder(Settings& settings, const IniSnapshot& stored) {
    const std::string named =
        ReadIni(stored, "SetUp", "Work_Folder", NameOfPath(settings.defaultWorkFolder()), 250);
    const std::filesystem::path folder = PathOfName(named);
    // A folder that can't be entered counts as no folder.
    const std::error_code unusable = named.empty() ? std::error_code() : CannotEnter(folder);
    if (named.empty() || unusable) {
        settings.SetWorkFolder(settings.defaultWorkFolder());
        if (unusable && !SameFolder(folder, settings.defaultWorkFolder()))
            settings.SetMissingWorkFolder(folder, unusable);
        return;
    }
    // Kept as a full path: it is shown, and written back for the next start.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(folder, ec);
    settings.SetWorkFolder(ec ? folder : full);
}

std::filesystem::path SearchFilePath(const Archive& archive, const Settings& settings, bool index) {
    if (!archive.folders().empty()) {
        const FolderRecord& folder = archive.folder(0);
        const std::string& name = index ? folder.indexFile : folder.dataFile;
        // A pattern here would delete other folders' files.
        if (name.find_first_of("*?") != std::string::npos)
            return {};
        return archive.PathOf(name);
    }
    const std::filesystem::path base =
        archive.workFolder().empty() ? settings.workFolder() : archive.workFolder();
    return base / (index ? kSearchIndexFile : kSearchDataFile);
}

// folder/marevo for an XDG base directory: the variable when it names an
// absolute path, else the home folder's fallback.
std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
    if (const char* set = std::getenv(variable);
        set && *set && std::filesystem::path(set).is_absolute())
        return std::filesystem::path(set) / "marevo";
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        home = std::getenv("USERPROFILE");
    return std::filesystem::path(home ? home : ".") / fallback / "marevo";
}

}  // namespace

UserFolders FoldersOfUser(const std::filesystem::path& programFolder) {
    const char* home = std::getenv("MAREVO_HOME");
    if ((home && *home) || CanWriteFolder(programFolder))
        return {programFolder, programFolder};
    return {XdgFolder("XDG_CONFIG_HOME", ".config"), XdgFolder("XDG_DATA_HOME", ".local/share")};
}

std::vector<std::filesystem::path> ManualFolders(const std::filesystem::path& programFolder) {
    const std::filesystem::path exe = ExecutablePath().parent_path();
    std::vector<std::filesystem::path> folders{programFolder};
    if (!exe.empty())
        folders.insert(folders.end(), {exe, exe.parent_path() / "share" / "doc" / "marevo"});
    return folders;
}

std::filesystem::path FindManual(const std::vector<std::filesystem::path>& folders) {
#ifdef _WIN32
    const char* const name = "Marevo.Mht";
#else
    const char* const name = "Marevo.html";
#endif
    for (const std::filesystem::path& folder : folders) {
        if (!folder.empty() && FileExists(folder / name))
            return folder / name;
    }
    return {};
}

std::filesystem::path ProgramFolder(const char* argv0) {
    if (const char* home = std::getenv("MAREVO_HOME"); home && *home)
        return home;
    std::error_code ec;
    const std::filesystem::path exe = ExecutablePath();
    if (!exe.empty())
        return exe.parent_path();
    if (argv0 && *argv0) {
        std::filesystem::path real = std::filesystem::weakly_canonical(argv0, ec);
        if (ec)
            real = std::filesystem::absolute(argv0, ec);
        if (!ec)
            return real.parent_path();
    }
    return std::filesystem::current_path(ec);
}

std::optional<std::string> UpdatePathOption(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        const std::string lower = LowerCase(arg);
        const std::size_t at = lower.find("/f:");
        if (at == std::string::npos)
            continue;
        std::string rest = arg.substr(at + 3);
        // "/F:" with nothing after it would make the current directory, the
        // work folder itself, the update path; it is ignored instead.
        if (!rest.empty())
            return rest;
    }
    return std::nullopt;
}

void StartProgram(Settings& settings, const std::vector<std::string>& args, OperationView& view,
                  double secondsNow, double today, bool writeSettings) {
    settings.SetStartTime(secondsNow);
    if (settings.programFolder().empty())
        settings.SetProgramFolder(ProgramFolder(nullptr));
    settings.SetLastQuery("Search query is empty");
    std::error_code ec;
    if (!std::filesystem::is_directory(settings.programFolder(), ec)) {
        throw FileError(ec ? ec : std::make_error_code(std::errc::not_a_directory),
                        settings.programFolder(), "Can't use the program folder (MAREVO_HOME)");
    }
    settings.SetManualFolders(ManualFolders(settings.programFolder()));
    const UserFolders folders = FoldersOfUser(settings.programFolder());
    settings.SetIniFile(IniFile(folders.settings / kIniName));
    settings.SetDefaultWorkFolder(folders.work);
    if (writeSettings) {
        // The user's folders of an installed program are made at its first
        // run; failing that, the defaults of a missing Telex.Ini serve.
        CreateFolders(folders.settings, ec);
        CreateFolders(folders.work, ec);
    }

    // A program folder that can't be written (a read-only install) still
    // starts, with the defaults that reading a missing file gives.
    if (writeSettings) {
        try {
            CreateDefaultIni(settings.ini());
        } catch (const std::system_error&) {
        }
    }
    // Read once for the whole start. A file that is there but can't be read
    // stops the start: its work folder, update path and lists are unknown,
    // and the defaults would put telexes elsewhere without a word.
    const IniSnapshot stored = settings.ini().Load();
    if (writeSettings && ReadIni(stored, "SetUp", "Installed", "", 30).empty()) {
        try {
            settings.ini().Write("SetUp", "Installed",
                                 FormatDate(today, "ddd, dd mmm yyyy", settings.names()));
        } catch (const std::system_error&) {
        }
    }

    // A default that isn't there yet (a reading command before the first
    // import) stays named: the command then says there is no archive there.
    ChooseWorkFolder(settings, stored);
    view.ShowStatus(NameOfPath(settings.workFolder()));

    int decoded = 0;
    if (!RoundToInt32(LeadingNumber(ReadIni(stored, "Counts", "Decoded", "0", 20)), &decoded)) {
        decoded = 0;
    }
    settings.SetDecodedCount(decoded);
    settings.SetUpdatePath(ReadIni(stored, "SetUp", "Update_Path", kDefaultUpdatePath, 250));
    settings.SetAutoImport(ReadIni(stored, "SetUp", "Auto_Import", "0", 10) == "1");

    ImportLists lists;
    ReadIniList(stored, lists.exemptExtensions, "File", "ExemptExtension");
    ReadIniList(stored, lists.exemptNames, "File", "ExemptNames");
    ReadIniList(stored, lists.includeStrings, "File", "InclFiles");
    settings.SetLists(std::move(lists));

    std::vector<std::string> history{""};
    const int highest = ReadIniList(stored, history, "S", "Search");
    if (highest >= 0)
        settings.SetSearchHistory({history.begin(), history.begin() + highest + 1});

    if (auto option = UpdatePathOption(args))
        settings.SetUpdatePath(*option);
}

std::string MissingWorkFolderText(const Settings& settings) {
    if (settings.missingWorkFolder().empty())
        return "";
    const std::string named = NameOfPath(settings.missingWorkFolder());
    return "The work folder " + named + " that Telex.Ini names can't be used (" +
           settings.missingWorkFolderError().message() + "). Marevo uses " +
           NameOfPath(settings.workFolder()) +
           " instead for now: telexes imported meanwhile are stored there, apart from the "
           "archive in " +
           named + ". If that folder is on a disk that is not mounted, mount it and start again.";
}

int RunMinutes(double startSeconds, double endSeconds) {
    double seconds = endSeconds - startSeconds;
    if (!std::isfinite(seconds))
        return 0;
    // The clock starts again at midnight: a run over it ends "before" it began.
    if (seconds < 0)
        seconds += kSecondsPerDay;
    seconds = std::clamp(seconds, 0.0, kSecondsPerDay);
    const long long whole = std::llrint(seconds);  // halves to the even neighbour
    return static_cast<int>(whole / 60);
}

std::vector<std::string> SaveAndExit(Archive& archive, Settings& settings, double secondsNow) {
    const IniFile& ini = settings.ini();
    std::vector<std::string> failures;

    // The loaded state is written only into the folder it was read from, and
    // nothing into an archive opened read-only.
    const int indexFolder = archive.readOnly() ? -1 : archive.loadedFolder().indexFolder;
    const int textFolder = archive.readOnly() ? -1 : archive.loadedFolder().textFolder;
    Try(failures, "Saving the shown folder's index", [&] {
        if (indexFolder >= 0)
            archive.WriteIndex(indexFolder);
    });
    Try(failures, "Saving the shown folder's telexes", [&] {
        if (textFolder >= 0)
            archive.SaveFolderText(textFolder);
    });

    const char* const counting = "Saving the usage counters";
    Try(failures, counting, [&] { IncCounter(ini, "Run"); });
    Try(failures, counting,
        [&] { ini.Write("Counts", "Decoded", std::to_string(settings.decodedCount())); });
    Try(failures, counting, [&] {
        const double old = LeadingNumber(ReadIni(ini, "Counts", "Time", "0", 10));
        int total = 0;
        if (!RoundToInt32(old + RunMinutes(settings.startTime(), secondsNow), &total))
            total = 0;
        ini.Write("Counts", "Time", std::to_string(total));
    });
    // The folder used in place of a missing one is for this run only: the
    // one Telex.Ini names stays, for when its disk is back.
    if (settings.missingWorkFolder().empty()) {
        Try(failures, "Saving the work folder",
            [&] { ini.Write("SetUp", "Work_Folder", NameOfPath(settings.workFolder())); });
    }

    // Deleting the search results swallows its failures: they are rebuilt
    // at the next start anyway.
    for (const bool index : {false, true}) {
        if (archive.readOnly())
            break;
        const auto path = SearchFilePath(archive, settings, index);
        if (!path.empty())
            KillFile(path);
    }

    const char* const history = "Saving the search history";
    Try(failures, history, [&] { ini.DeleteSection("Search"); });
    const int count =
        std::min(static_cast<int>(settings.searchHistory().size()), kMaxSearchHistory);
    for (int i = 0; i < count; ++i) {
        Try(failures, history,
            [&] { ini.Write("Search", "S" + std::to_string(i), settings.searchHistory()[i]); });
    }
    return failures;
}

}  // namespace marevo
