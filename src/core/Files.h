// Whole-file reads and safe whole-file writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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
// bytes go to a temporary file in the same folder, which is flushed, synced
// and renamed over the old name. Throws std::system_error on failure; the old
// file is then untouched and the temporary file removed.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view content);

// Flushes a file's data to the disk (fsync). Throws std::system_error.
void SyncFile(const std::filesystem::path& path);

// The failure of doing something to a file, for errno: its text names the
// file and gives the system's description.
FileFailure FileError(int errorNumber, const std::filesystem::path& path, std::string_view doing);

}  // namespace marevo
