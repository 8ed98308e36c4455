// SPDX-License-Identifier: GPL-3.0-or-later
// The names under which a change of a folder's files is staged before it
// takes their place, and the small helpers that stage, find and drop them.
// Used by the writes that stage (delete, move, rename), by the opening that
// finishes them and by the readers and the check that tell of them.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace marevo {

inline constexpr const char* kStagedData = ".new";       // a delete's or a move's new data file
inline constexpr const char* kStagedIndex = ".next";     // a delete's new index: its own sign
inline constexpr const char* kMovedIndex = ".new";       // a move's new indexes
inline constexpr const char* kMoveRecord = ".move";      // the sign of a move, beside its source
inline constexpr const char* kRenameRecord = ".rename";  // a rename's new index and its sign

// file with suffix added to its name, and back.
std::filesystem::path Staged(const std::filesystem::path& file, const char* suffix);
std::filesystem::path Unstaged(const std::filesystem::path& staged);

// Removes a staged file; true when none is there now (what is in the way
// under its name, a folder, is no staged file and stays).
bool RemoveStaged(const std::filesystem::path& file) noexcept;

// The ordinary files directly in folder (no links) whose names match one of
// patterns (letter case aside), sorted by name.
std::vector<std::filesystem::path> FilesLike(const std::filesystem::path& folder,
                                             const std::vector<std::string>& patterns);

// Whether a file of the work folder's name is staged or the sign of a change
// (any of the names above, on a data or index file).
bool IsStagedName(const std::string& name);

// The system's code of a failure (an input/output error for one without),
// and what was tried on which file, without the system's description: for a
// message that says more about the same failure.
std::error_code CodeOf(const std::exception& error);
std::string ContextOf(const std::exception& error);

}  // namespace marevo
