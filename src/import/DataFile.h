// A folder's data file open for appending telexes during an import or a
// re-filter, or read only for a dry run that keeps its appends in memory.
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
    long long Size() const { return size_; }

    // length bytes from the 1-based position start; fewer when the file
    // ends first.
    std::string ReadAt(long long start, long long length);
    // Appends bytes at the end; returns the 1-based position of the first.
    long long Append(std::string_view bytes);
    // Writes everything out and syncs it to the disk.
    void Sync();
    // Cuts the file back to size bytes (nothing when it is no longer), on
    // the disk before it returns.
    void CutTo(long long size);

  private:
    std::filesystem::path path_;
    File file_;  // closed after a failed write
    long long size_ = 0;
    bool dryRun_ = false;
    long long fileBytes_ = 0;  // of a dry run: the bytes still taken from the file
    std::string appended_;     // of a dry run: what follows them
};

}  // namespace marevo
