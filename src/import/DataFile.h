// A folder's data file open for appending telexes during an import.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/Platform.h"

namespace marevo {

class DataFile {
public:
    // Opens (creating when missing) the data file for reading and appending.
    // Throws std::system_error.
    explicit DataFile(std::filesystem::path path);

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
};

}  // namespace marevo
