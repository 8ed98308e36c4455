// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and safe whole-file writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Failure.h"

namespace marevo {

// Reads a whole file as bytes. Throws std::system_error (with the file name
// in the text) when it can't be opened or read.
std::string ReadWholeFile(const std::filesystem::path& path);
// The same into a string whose memory is reused when large enough. On a
// failure content holds part of the file or nothing.
void ReadWholeFileInto(const std::filesystem::path& path, std::string& content);

// Reads at most maxBytes from the start of a file.
std::string ReadFileHead(const std::filesystem::path& path, std::size_t maxBytes);

// Replaces a file by new content so that a crash, a full disk or a failed
// write leaves either the old file or the new one, never half of one: the
// bytes go to a temporary file of a name of its own in the same folder, which
// is synced and renamed over the old name. Two writers of one file at once
// leave one writer's whole content. Throws std::system_error on failure; the
// old file is then untouched and the temporary file removed, but for
// FolderNotSynced: the new file is then in place, not surely on the disk.
// The new file keeps the permissions of the file it replaces.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view content);
// The same for a file staged under path that will later take the place of
// placeOf (renamed over it): it gets placeOf's permissions, so the file
// that stands there at the end keeps the mode it had.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view content,
                     const std::filesystem::path& placeOf);

// For fault tests: while an object lives, WriteFileAtomic of a file of one of
// these names fails as on a full disk (ENOSPC) once its temporary file is
// written, before the old file is touched.
class FailingWritesForTests {
  public:
    explicit FailingWritesForTests(std::vector<std::string> fileNames);
    ~FailingWritesForTests();
    FailingWritesForTests(const FailingWritesForTests&) = delete;
    FailingWritesForTests& operator=(const FailingWritesForTests&) = delete;
};

// Flushes a file's data to the disk (fsync). Throws std::system_error.
void SyncFile(const std::filesystem::path& path);

// The failure of doing something to a file, for errno (or a system's own
// error code): its text names the file and gives the system's description.
FileFailure FileError(int errorNumber, const std::filesystem::path& path, std::string_view doing);
FileFailure FileError(std::error_code code, const std::filesystem::path& path,
                      std::string_view doing);

}  // namespace marevo
