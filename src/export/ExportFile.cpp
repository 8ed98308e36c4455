// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary file of an export and its rename: failures are told with the
// name the user gave, not the temporary one.
#include "export/ExportFile.h"

#include <cerrno>
#include <system_error>

#include "core/Files.h"
#include "core/Platform.h"

namespace marevo {

ExportFile::ExportFile(const std::filesystem::path& target, bool replace) : target_(target) {
    std::error_code ec;
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
        throw FileError(EEXIST, target, "Won't replace");
    try {
        temp_ = CreateTempBeside(target);
    } catch (const std::system_error& error) {
        throw FileError(error.code(), target, "Can't create");
    }
    tempPath_ = temp_.Path();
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
    ReplaceWithTempUnsynced(tempPath_, target_);
    committed_ = true;
}

}  // namespace marevo
