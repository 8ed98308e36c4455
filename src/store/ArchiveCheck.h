// SPDX-License-Identifier: GPL-3.0-or-later
// The archive check: every folder's index and data file read and compared,
// and what does not add up named, without changing anything.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace marevo {

// What the check found in one index file (or, for leftover backups, in the
// work folder). A folder with no findings is sound.
struct FolderCheck {
    std::string indexFile;  // the index file's name, "" for the work folder
    std::string name;       // the folder's caption, when its index could be read
    long long telexes = 0;
    long long dataBytes = 0;
    std::vector<std::string> findings;
    // What is told but is no damage: text after the last listed telex of a
    // folder that is otherwise sound, the unfinished append of a run that was
    // cut off (its telexes are still where that run took them from, and the
    // next telex stored in the folder takes the place).
    std::vector<std::string> notes;
};

// Checks every index file of workFolder in table order: a damaged or foreign
// index ("not an index file"), a data file missing or unreadable, a count beyond the records
// present, records whose text lies outside the data file or doesn't end in
// "@@@", records that overlap, text no record lists (a note only, when it
// follows the last telex of an otherwise sound folder); then leftover backups
// of an interrupted re-filter (*.Tx1.Bak, *.Tx2.Bak), for each folder the
// backups a restore would put back when they are no whole pair, files set
// aside as damaged and the staged files of a change cut off by a crash.
// Reads only.
std::vector<FolderCheck> CheckArchive(const std::filesystem::path& workFolder);

}  // namespace marevo
