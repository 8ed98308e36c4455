// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary file of an export and its rename: failures are told with the
// name the user gave, not the temporary one.
#include "export/ExportFile.h"

#include <cerrno>
#include <system_error>

#include "core/Files.h"
#include "core/Platform.h"
#include "export/Formats.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

constexpr std::string_view kTempTag = ".marevo-export-";

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in the name of a temporary file of target's exports
// ("NAME.marevo-export-PID.N.tmp"); none for another name. Names are
// compared as the system keeps them.
std::optional<long> WriterOf(const fs::path& name, const fs::path& targetName) {
    fs::path ours = targetName;
    ours += kTempTag;
    const fs::path::string_type& whole = name.native();
    const fs::path::string_type& prefix = ours.native();
    if (whole.size() <= prefix.size() || whole.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string rest = NameOfPath(fs::path(whole.substr(prefix.size())));
    constexpr std::string_view kEnd = ".tmp";
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos || rest.size() < dot + 1 + kEnd.size() ||
        rest.compare(rest.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return std::nullopt;
    const std::string pid = rest.substr(0, dot);
    const std::string number = rest.substr(dot + 1, rest.size() - dot - 1 - kEnd.size());
    if (!AllDigits(pid) || pid.size() > 9 || !AllDigits(number))
        return std::nullopt;
    return std::stol(pid);
}

// Whether the file holds nothing or begins as an export's file does: a file
// of another program that happens to bear such a name stays.
bool BegunAsExport(const fs::path& path) {
    try {
        File file(path, File::Mode::Read);
        std::string head(64, '\0');
        head.resize(file.ReadAt(0, head.data(), head.size()));
        return head.empty() || BeginsAsExport(head);
    } catch (const std::system_error&) {
        return false;
    }
}

// Removes the leftovers of earlier exports to target, each while holding
// its lock, so that no writer can have taken it up in between. Whatever
// fails leaves that file where it is: an export never fails for them.
void RemoveLeftovers(const fs::path& target) {
    for (const fs::path& leftover : LeftoverExportFiles(target)) {
        try {
            const std::optional<FileLock> lock = FileLock::TryLock(leftover);
            if (!lock)
                continue;
            std::error_code ignored;
            RemoveFile(leftover, ignored);
        } catch (const std::system_error&) {
        }
    }
}

}  // namespace

void CheckExportTarget(const fs::path& target, bool replace) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status))
        return;
    if (!fs::is_regular_file(status)) {
        // Named as the archive's own files are: "a pipe, not a plain file";
        // a folder in the system's words.
        std::error_code kind = NotPlainFileAt(target);
        if (!kind)
            kind = NotPlainFileError(NotPlainFile::Other);
        throw FileFailure(kind, target, "Won't replace");
    }
    if (!replace)
        throw FileError(EEXIST, target, "Won't replace");
}

std::vector<fs::path> LeftoverExportFiles(const fs::path& target) {
    std::vector<fs::path> leftovers;
    std::error_code ec;
    fs::directory_iterator entries(
        target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
    for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
        const fs::path& path = entries->path();
        const std::optional<long> writer = WriterOf(path.filename(), target.filename());
        std::error_code statusError;
        if (!writer || !fs::is_regular_file(fs::symlink_status(path, statusError)) ||
            ProcessRunning(*writer) || !BegunAsExport(path))
            continue;
        try {
            if (FileLock::TryLock(path))  // dropped at once: the caller locks it again
                leftovers.push_back(path);
        } catch (const std::system_error&) {
        }
    }
    return leftovers;
}

ExportFile::ExportFile(const fs::path& target, bool replace) : target_(target), replace_(replace) {
    CheckExportTarget(target, replace);
    RemoveLeftovers(target);
    fs::path named = target;
    named += std::string(kTempTag) + std::to_string(CurrentProcessId());
    try {
        // A replaced file keeps its permissions: the new one takes them.
        temp_ = CreateTempBeside(named, target);
    } catch (const std::system_error& error) {
        throw FileError(error.code(), target, "Can't create");
    }
    tempPath_ = temp_.Path();
    try {
        lock_ = FileLock::TryLock(tempPath_);
    } catch (const std::system_error&) {
        // A file system without locks: the process id alone keeps the
        // file from a cleaner on this machine.
    }
}

ExportFile::~ExportFile() {
    if (committed_)
        return;
    temp_ = File();
    std::error_code ignored;
    RemoveFile(tempPath_, ignored);
}

void ExportFile::Write(std::string_view bytes) {
    try {
        temp_.Write(bytes);
    } catch (const std::system_error& error) {
        throw FileError(error.code(), target_, "Can't write");
    }
}

void ExportFile::Commit() {
    try {
        temp_.Close();
    } catch (const std::system_error& error) {
        throw FileError(error.code(), target_, "Can't write");
    }
    CheckExportTarget(target_, replace_);
    ReplaceWithTempUnsynced(tempPath_, target_);
    committed_ = true;
}

}  // namespace marevo
