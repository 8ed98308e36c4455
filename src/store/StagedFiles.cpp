// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StagedFiles.h"

#include <algorithm>

#include "core/Failure.h"
#include "core/Platform.h"
#include "core/Routines.h"

namespace marevo {

std::filesystem::path Staged(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path staged = file;
    staged += suffix;
    return staged;
}

std::filesystem::path Unstaged(const std::filesystem::path& staged) {
    std::filesystem::path file = staged;
    file.replace_extension();
    return file;
}

bool RemoveStaged(const std::filesystem::path& file) noexcept {
    std::error_code ec;
    // What is staged is an ordinary file; anything else of that name (a
    // folder in the way) is not, and stays.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)))
        return true;
    RemoveFile(file, ec);
    return !ec;
}

std::vector<std::filesystem::path> FilesLike(const std::filesystem::path& folder,
                                             const std::vector<std::string>& patterns) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = NameOfPath(entry.path().filename());
        std::error_code ec;
        // A link is none of ours: what is staged is written as a plain file,
        // and a link put in a file's place would replace it.
        if (entry.symlink_status(ec).type() == std::filesystem::file_type::regular &&
            std::any_of(patterns.begin(), patterns.end(),
                        [&](const std::string& pattern) { return MatchesPattern(name, pattern); }))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool IsStagedName(const std::string& name) {
    for (const char* pattern :
         {"*.Tx1.new", "*.Tx2.new", "*.Tx2.next", "*.Tx2.move", "*.Tx2.rename"}) {
        if (MatchesPattern(name, pattern))
            return true;
    }
    return false;
}

std::error_code CodeOf(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return system->code();
    return std::make_error_code(std::errc::io_error);
}

std::string ContextOf(const std::exception& error) {
    std::string text = FailureText("", error, "\n");
    // The last line of a system failure is the system's description.
    if (dynamic_cast<const std::system_error*>(&error) != nullptr) {
        if (const std::size_t last = text.rfind('\n'); last != std::string::npos)
            text.erase(last);
    }
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, ": ");
    return text;
}

}  // namespace marevo
