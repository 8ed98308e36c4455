// SPDX-License-Identifier: GPL-3.0-or-later
// A folder's data file open for appending telexes during an import or a
// re-filter, or read only for a dry run that keeps its appends in memory.
// Appends are gathered and written in large pieces: a re-filter appends a
// hundred thousand telexes of a few kilobytes, and a write for each would
// cost more than the copying. Only Sync is sure to put them in the file;
// what is still gathered when the object goes is dropped.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/Platform.h"

namespace marevo {

class DataFile {
  public:
    enum class Access {
        Append,  // created when missing; appends go to the file
        DryRun,  // read only (a missing file is empty); appends stay in memory
    };

    // Opens the data file. Throws std::system_error.
    explicit DataFile(std::filesystem::path path, Access access = Access::Append);

    const std::filesystem::path& Path() const { return path_; }
    // The size with every append, written or still gathered.
    long long Size() const { return size_; }

    // length bytes from the 1-based position start; fewer when the file
    // ends first.
    std::string ReadAt(long long start, long long length);
    // Appends bytes and then more at the end; returns the 1-based position
    // of the first. A write that fails throws here or at a later Append or
    // Sync.
    long long Append(std::string_view bytes, std::string_view more = {});
    // Writes everything out and syncs it to the disk.
    void Sync();
    // Whether a sync failed: what reached the disk is then unknown, whatever
    // the file's size says.
    bool SyncFailed() const { return syncFailed_; }
    // Cuts the file back to size bytes (nothing when it is no longer), on
    // the disk before it returns.
    void CutTo(long long size);

  private:
    void WritePending();

    std::filesystem::path path_;
    File file_;  // closed after a failed write
    long long size_ = 0;
    bool dryRun_ = false;
    bool syncFailed_ = false;
    long long fileBytes_ = 0;  // of a dry run: the bytes still taken from the file
    std::string appended_;     // of a dry run: what follows them
    std::string pending_;      // appends not yet written, the last bytes of size_
};

}  // namespace marevo
