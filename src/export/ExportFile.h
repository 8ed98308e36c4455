// SPDX-License-Identifier: GPL-3.0-or-later
// The file an export writes: a temporary file beside the target, renamed
// over it once whole, and removed whenever the export ends otherwise.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/Platform.h"

namespace marevo {

class ExportFile {
  public:
    // Starts the file for target. Without replace an existing target is
    // refused (EEXIST). Throws FileFailure naming target.
    ExportFile(const std::filesystem::path& target, bool replace);
    // Removes the temporary file unless Commit put it in target's place.
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Writes bytes after those written before. Throws FileFailure naming
    // target.
    void Write(std::string_view bytes);
    // Closes the file and renames it over target. Throws FileFailure naming
    // target; the temporary file is removed by the destructor then.
    void Commit();

  private:
    std::filesystem::path target_;
    std::filesystem::path tempPath_;
    File temp_;
    bool committed_ = false;
};

}  // namespace marevo
