// SPDX-License-Identifier: GPL-3.0-or-later
// Small shared routines: the settings file's values and lists, the usage
// counters, and file checks and deletion that never fail loudly.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/IniFile.h"
#include "core/View.h"

namespace marevo {

// The part of text before its first NUL; text itself when it has none.
std::string StripNull(std::string_view text);

// Whether path names a file that can be opened for reading (a directory
// cannot). One trailing separator is ignored. Never throws.
bool FileExists(const std::filesystem::path& path);

// Deletes the file or files that path names; its last component may hold the
// wildcards * and ?, matched without regard to letter case. Ignores every
// failure, and a path that matches nothing.
void KillFile(const std::filesystem::path& path);

// Whether a file name matches a pattern of * and ?, ignoring letter case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// A settings value read with a buffer of size characters: the value or the
// fallback, cut to size - 1 characters, up to its first NUL. The file's
// form reads the whole file (and throws as IniFile::Load does); a command
// that reads several values reads them from one snapshot.
std::string ReadIni(const IniSnapshot& ini, std::string_view section, std::string_view key,
                    std::string_view fallback, int size);
std::string ReadIni(const IniFile& ini, std::string_view section, std::string_view key,
                    std::string_view fallback, int size);

// Reads the keys prefix0, prefix1, ... of a section into list, each read as
// ReadIni reads it with a buffer of 255 and trimmed of blanks, and stops at
// the first missing or blank one. The list is grown when needed, never
// shrunk. Returns the highest index stored, -1 when none. One pass over the
// snapshot, however long the list.
int ReadIniList(const IniSnapshot& ini, std::vector<std::string>& list, std::string_view prefix,
                std::string_view section);
int ReadIniList(const IniFile& ini, std::vector<std::string>& list, std::string_view prefix,
                std::string_view section);

// Adds one to the counter key of section Counts (missing counts as 0), read
// and written in one edit of the file.
void IncCounter(const IniFile& ini, std::string_view key);

// Raises a usage counter after a command has done its work. A counter that
// can't be written (a read-only Telex.Ini) never turns that success into a
// failure: it is told as a warning (the window's status line, standard
// error in the terminal) and the command's result stands.
void CountUse(const IniFile& ini, std::string_view key, OperationView& view);

}  // namespace marevo
