// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Failure.h"

#include <utility>

#include "core/Platform.h"

namespace marevo {

// The base class is built first, so attempt is read here before attempt_ moves out of it.
// system_error then adds ": " and the code's description to what().
FileFailure::FileFailure(std::error_code code, std::filesystem::path file, std::string attempt)
    : std::system_error(code, attempt + " " + NameOfPath(file)),
      file_(std::move(file)),
      attempt_(std::move(attempt)) {}

// File and reason are kept apart, so Parts can rebuild the text without parsing what().
DamagedFile::DamagedFile(const std::filesystem::path& file, const std::string& reason)
    : std::runtime_error("Damaged file " + NameOfPath(file) + ": " + reason),
      file_(file),
      reason_(reason) {}

namespace {

// What was tried on which file, and the description, of each kind of failure.
std::pair<std::string, std::string> Parts(const std::exception& error) {
    // The order matters: FileFailure and FilesystemError derive from std::system_error, so they
    // must be tested before the general case. FolderNotSynced is caught here as a FileFailure.
    if (const auto* file = dynamic_cast<const FileFailure*>(&error))
        return {file->Attempt() + " " + NameOfPath(file->File()), file->code().message()};
    if (const auto* damaged = dynamic_cast<const DamagedFile*>(&error))
        return {"Damaged file " + NameOfPath(damaged->File()), damaged->Reason()};
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        std::string files = NameOfPath(fs->path1());
        // A second path comes from two-path calls such as rename.
        if (!fs->path2().empty())
            files += " -> " + NameOfPath(fs->path2());
        return {files, fs->code().message()};
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        // what() is "context: description"; the description is said once.
        std::string context = system->what();
        const std::string description = system->code().message();
        // For example, "open: No such file or directory" leaves "open" as the context.
        const std::string suffix = ": " + description;
        if (context.size() >= suffix.size() &&
            context.compare(context.size() - suffix.size(), suffix.size(), suffix) == 0) {
            context.erase(context.size() - suffix.size());
        }
        return {context, description};
    }
    // Any other exception has no context, so its what() becomes the description.
    return {"", error.what()};
}

}  // namespace

std::string FailureText(std::string_view doing, const std::exception& error,
                        std::string_view separator) {
    const auto [what, description] = Parts(error);
    std::string text;
    // Empty parts are skipped, so a missing piece never leaves two separators in a row.
    auto add = [&](const std::string& part) {
        if (part.empty())
            return;
        if (!text.empty())
            text += separator;
        text += part;
    };
    // With doing "Saving", a FileFailure of ENOSPC for "Can't write" and separator ": ", the text
    // is "Saving failed: Can't write NAME: " followed by the system's description, where NAME is
    // what NameOfPath gives.
    add(doing.empty() ? std::string() : std::string(doing) + " failed");
    add(what);
    add(description);
    return text;
}

}  // namespace marevo
