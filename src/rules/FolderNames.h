// SPDX-License-Identifier: GPL-3.0-or-later
// Making, renaming and giving rules to the user's folders: the names typed
// for them, which become file names in the work folder, are checked first,
// and no existing folder's data or index is ever lost or replaced.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace marevo {

class Archive;

// A name that can't name a folder's files. what() reads "NAME: File with
// this name can't be saved (why)".
class NameRefused : public std::runtime_error {
  public:
    NameRefused(const std::string& name, const std::string& why, std::error_code code = {});
    const std::string& Name() const { return name_; }
    const std::string& Why() const { return why_; }
    // The system's error when no file of the name could be made in the work
    // folder (one that can't be written, say); empty when the name itself is
    // refused.
    const std::error_code& Code() const { return code_; }
    // The error box: the name, a line break, "File with this name can't be
    // saved", and why on a line of its own.
    std::string BoxText() const;

  private:
    std::string name_, why_;
    std::error_code code_;
};

// A name shown with the first letter of every word upper case and all other
// letters lower case (Windows-1252).
std::string TitleCase(std::string_view name);

// Throws NameRefused unless name can be a file name in the archive's work
// folder on every system the archive may move to: not empty, no blank at
// either end, no path separator, "..", NUL or control character, none of
// : * ? " < > |, no name the system reserves (CON, NUL, COM1, ...) nor one of
// the built-in folders' files, at most 100 characters, and a file of that
// name can be created there (it is created and deleted again; an existing
// file of that name is left as it is).
void CheckFileName(const Archive& archive, const std::string& name);

// The checks of NewFolder (renamed < 0) and of RenameFolder of folder
// renamed that need no file made: NameRefused for a name that can't be a
// file name or whose files exist already. Nothing is created or changed.
void CheckNameFree(const Archive& archive, const std::string& name, int renamed = -1);

// Whether folder is one of the user's folders (2 to folderCount() - 1): the default
// folder and the search results are never renamed nor given rules.
bool IsUserFolder(const Archive& archive, int folder);

// Appends a new folder to the table: display name TitleCase(name), files
// name.Tx1 (created empty) and name.Tx2 (an empty index), no rules. Refuses
// (NameRefused) a name whose files exist already in any letter case, but for
// an empty data file that no index names (what a new folder cut off before
// its index leaves), which is made anew. Returns
// the new element. The loaded folder is left as it is.
int NewFolder(Archive& archive, const std::string& name);

// Renames a user folder and its two files to name exactly as typed, both
// files or neither (Archive::RenameFolderFiles: a rename cut off once its
// new index is written whole is finished at the next writable opening).
// Refuses a name whose files exist already (other than the folder's own),
// and a folder with re-filter backups left.
void RenameFolder(Archive& archive, int folder, const std::string& name);

// The longest rule text a folder keeps: its index stores each rule with a
// 16-bit length.
inline constexpr std::size_t kLongestRule = 65535;

// Saves the four rule texts of a user folder, lower-cased, into its index
// file (its records unchanged) and into the table.
void SetRules(Archive& archive, int folder, const std::array<std::string, 4>& rules);

}  // namespace marevo
