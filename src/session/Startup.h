// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of a run: reading Telex.Ini into the settings, and
// writing the loaded folder, the counters, the work folder and the search
// history back at the end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "core/View.h"

namespace marevo {

class Archive;

// The program folder: MAREVO_HOME when set, else the folder of the executable
// named by argv0 (its real location).
std::filesystem::path ProgramFolder(const char* argv0);

// Where Telex.Ini and, unless it names another, the archive live. A program
// folder that can be written (MAREVO_HOME, a build, a copy on a stick) holds
// both; an installed program's can't, so Telex.Ini goes to
// $XDG_CONFIG_HOME/marevo (else ~/.config/marevo) and the archive to
// $XDG_DATA_HOME/marevo (else ~/.local/share/marevo).
struct UserFolders {
    std::filesystem::path settings;
    std::filesystem::path work;
};
UserFolders FoldersOfUser(const std::filesystem::path& programFolder);

// Where the manual may be: the program folder, beside the executable, and
// where an installed program keeps its documents (share/doc/marevo beside
// bin/).
std::vector<std::filesystem::path> ManualFolders(const std::filesystem::path& programFolder);
// The manual, Marevo.html on Linux (Marevo.Mht on Windows), in the first of
// folders that holds it; empty when none does.
std::filesystem::path FindManual(const std::vector<std::filesystem::path>& folders);

// The update path given by a "/F:" argument (any letter case): the rest of
// that argument. None when no argument holds "/F:".
std::optional<std::string> UpdatePathOption(const std::vector<std::string>& args);

// Reads the settings at start: creates Telex.Ini with its default content
// when missing, notes the installation date, takes the work folder (the
// program folder when the stored one can't be used, which is noted: see
// MissingWorkFolderText) and shows it in the status line, reads the counters, the update path, the import lists and the
// search history, and applies "/F:". secondsNow is the time of day; today the
// day number of this moment. Without writeSettings (a command that only
// reads) Telex.Ini is read and never created or written. Telex.Ini is read
// and parsed once. Throws when the program folder is no folder, and when
// Telex.Ini exists but can't be read (std::system_error naming it).
void StartProgram(Settings& settings, const std::vector<std::string>& args, OperationView& view,
                  double secondsNow, double today, bool writeSettings = true);

// What the user is told at start when the work folder Telex.Ini names can't
// be used, so that the run works in another (Settings::missingWorkFolder):
// which folders, why, and that the archive is split meanwhile. "" when it
// can be used.
std::string MissingWorkFolderText(const Settings& settings);

// The shutdown work before the process ends, each step tried even when an
// earlier one failed: the loaded folder written back into the folder it
// belongs to, the counters Run, Decoded and Time, the work folder, the
// search-result files deleted, the search history (at most 11 entries). A
// work folder that was missing at start stays named in Telex.Ini.
// Returns what could not be written, one text per failure (each failure
// once), for the user to be told before the program ends.
std::vector<std::string> SaveAndExit(Archive& archive, Settings& settings, double secondsNow);

// Whole minutes of a run from its start and end times of day (a run past
// midnight counts from the start to the end on the next day).
int RunMinutes(double startSeconds, double endSeconds);

}  // namespace marevo
