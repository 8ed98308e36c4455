// SPDX-License-Identifier: GPL-3.0-or-later
// Small shared routines: settings values and lists, usage counters, and the
// file checks and deletions that swallow their failures.
#include "core/Routines.h"

#include <fstream>
#include <string>
#include <system_error>

#include "core/Failure.h"
#include "core/Platform.h"
#include "core/Text.h"

namespace marevo {

std::string StripNull(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

bool FileExists(const std::filesystem::path& path) {
    try {
        // One trailing separator leaves an empty file name; the file is its parent.
        const std::filesystem::path name = path.has_filename() ? path : path.parent_path();
        if (name.empty())
            return false;
        std::error_code ec;
        // Only an ordinary file counts; opening a pipe or device could hang.
        if (!std::filesystem::is_regular_file(name, ec))
            return false;
        std::ifstream file(name, std::ios::binary);
        return file.is_open();
    } catch (...) {
        return false;
    }
}

// Our own matcher, not fnmatch: Windows has none, and the names are folded
// by Windows-1252 (LowerChar), which fnmatch's FNM_CASEFOLD would do by the
// C locale, if at all (it is a GNU extension).
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Greedy match with one backtrack point: the last star seen.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || LowerChar(pattern[p]) == LowerChar(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

namespace {

// Removes one entry when it is not a directory; errors are ignored.
void RemoveEntry(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || std::filesystem::is_directory(status))
        return;
    RemoveFile(path, ec);
}

}  // namespace

void KillFile(const std::filesystem::path& path) {
    try {
        const std::string pattern = NameOfPath(path.filename());
        if (pattern.find_first_of("*?") == std::string::npos) {
            RemoveEntry(path);
            return;
        }
        const std::filesystem::path folder =
            path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, ec), end;
        std::vector<std::filesystem::path> matches;
        for (; !ec && it != end; it.increment(ec)) {
            if (MatchesPattern(NameOfPath(it->path().filename()), pattern)) {
                matches.push_back(it->path());
            }
        }
        // Deleted after the listing, so that removing doesn't disturb it.
        for (const auto& match : matches) RemoveEntry(match);
    } catch (...) {
        // A file that can't be deleted is left; callers don't care.
    }
}

std::string ReadIni(const IniSnapshot& ini, std::string_view section, std::string_view key,
                    std::string_view fallback, int size) {
    return StripNull(ini.Read(section, key, fallback, size));
}

std::string ReadIni(const IniFile& ini, std::string_view section, std::string_view key,
                    std::string_view fallback, int size) {
    return ReadIni(ini.Load(), section, key, fallback, size);
}

int ReadIniList(const IniSnapshot& ini, std::vector<std::string>& list, std::string_view prefix,
                std::string_view section) {
    constexpr std::size_t kListValueSize = 254;  // read with a buffer of 255
    const IniSnapshot::List stored = ini.Numbered(section, prefix);
    // Room for all at once, backed at once: a long list grown entry by entry
    // moves every entry again and again, and stops at every page it fills.
    if (list.capacity() < stored.size()) {
        list.reserve(stored.size());
        PrepareToFill(reinterpret_cast<char*>(list.data() + list.size()),
                      (list.capacity() - list.size()) * sizeof(std::string));
    }
    int highest = -1;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        std::string_view value = stored[i].substr(0, kListValueSize);
        value = value.substr(0, value.find('\0'));
        const std::size_t first = value.find_first_not_of(' ');
        if (first == std::string_view::npos)
            break;
        value = value.substr(first, value.find_last_not_of(' ') - first + 1);
        ++highest;
        // The list grows by one entry at a time, when it grows.
        const auto at = static_cast<std::size_t>(highest);
        if (at < list.size())
            list[at] = value;
        else
            list.emplace_back(value);
    }
    return highest;
}

int ReadIniList(const IniFile& ini, std::vector<std::string>& list, std::string_view prefix,
                std::string_view section) {
    return ReadIniList(ini.Load(), list, prefix, section);
}

void IncCounter(const IniFile& ini, std::string_view key) {
    // Read from the text the write starts from: another program's change
    // between a read and the write is not undone.
    IniEdit edit(ini);
    const double count = LeadingNumber(StripNull(edit.Read("Counts", key, "0", 30))) + 1;
    int value = 0;
    // A value past the 32-bit range (one in exponent form, say) starts again.
    if (!RoundToInt32(count, &value))
        value = 0;
    edit.Write("Counts", key, std::to_string(value));
    edit.Commit();
}

void CountUse(const IniFile& ini, std::string_view key, OperationView& view) {
    try {
        IncCounter(ini, key);
    } catch (const std::exception& error) {
        view.ShowWarning(FailureText("Counting " + std::string(key), error, ": "));
    }
}

}  // namespace marevo
