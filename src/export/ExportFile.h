// SPDX-License-Identifier: GPL-3.0-or-later
// The file an export writes: a temporary file beside the target, renamed
// over it once whole, and removed whenever the export ends otherwise. An
// export writes plain files only: a folder, a link, a device, a FIFO or a
// socket of the target's name is never replaced, nor opened.
//
// The temporary file is named after the target, the writer's process id
// and a number ("list.csv.marevo-export-4711.123456.tmp"), and is locked
// while it is written. A kill, a hang-up the process could not act on or a
// power cut leaves it behind; the next export to the same target removes
// it, once neither its process runs nor anyone holds its lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Platform.h"

namespace marevo {

// Refuses a target an export may not write: one that is there and is not a
// plain file (a folder, a symbolic link, a device, a FIFO, a socket), with
// or without replace, its kind named in the failure's description; without
// replace, any that is there (EEXIST). Looks at the name only: never opens
// or follows it. Throws FileFailure naming target.
void CheckExportTarget(const std::filesystem::path& target, bool replace);

// The temporary files beside target that earlier exports to it left: of
// our name, plain files, empty or begun as an export begins its file,
// whose process runs no more and whose lock nobody holds.
std::vector<std::filesystem::path> LeftoverExportFiles(const std::filesystem::path& target);

class ExportFile {
  public:
    // Starts the file for target (CheckExportTarget), first removing what
    // earlier exports to it left over. Throws FileFailure naming target.
    ExportFile(const std::filesystem::path& target, bool replace);
    // Removes the temporary file unless Commit put it in target's place.
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Writes bytes after those written before. Throws FileFailure naming
    // target.
    void Write(std::string_view bytes);
    // Closes the file and renames it over target, once target is checked
    // again: what took its name meanwhile is refused as it would have been
    // at the start. Throws FileFailure naming target; the temporary file is
    // removed by the destructor then.
    void Commit();

  private:
    std::filesystem::path target_;
    bool replace_;
    std::filesystem::path tempPath_;
    File temp_;
    // Tells a cleaner of leftovers that the file is being written.
    std::optional<FileLock> lock_;
    bool committed_ = false;
};

}  // namespace marevo
