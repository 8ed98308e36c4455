// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming a folder's two files as one change: its new index, naming the new
// files, is written whole beside the old one first; from then on the rename
// is finished, now or at the next writable opening, so no step of it can
// leave an index without its data file or two indexes of one folder.
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/Files.h"
#include "core/Platform.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store/StagedFiles.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

void Archive::RenameFolderFiles(int folder, const FolderRecord& renamed) {
    CheckFolder(folder);
    CheckWritable();
    const FolderRecord& old = folders_[static_cast<std::size_t>(folder)];
    const fs::path oldIndex = PathOf(old.indexFile);
    const fs::path oldData = PathOf(old.dataFile);
    const fs::path newIndex = PathOf(renamed.indexFile);
    const fs::path newData = PathOf(renamed.dataFile);
    const FolderIndex index = ParseIndexRecords(ReadWholeFile(oldIndex), oldIndex);
    const std::string indexBytes = SerializeIndex(renamed, index.recordCount, index.records);

    std::error_code ec;
    if (fs::equivalent(oldIndex, newIndex, ec)) {
        // Only the letter case changes, on a system that ignores it: the
        // files are found under either spelling at every step.
        WriteFileAtomic(oldIndex, indexBytes);
        RenameFile(oldData, newData);
        RenameFile(oldIndex, newIndex);
        return;
    }
    if (!fs::is_regular_file(oldData, ec))
        throw FileError(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory),
                        oldData, "Can't rename");
    for (const fs::path& taken : {newData, newIndex}) {
        if (Exists(taken))
            throw FileError(EEXIST, taken, "Can't rename to");
    }

    const fs::path record = Staged(oldIndex, kRenameRecord);
    const std::string change = "The rename of " + old.indexFile + " to " + renamed.indexFile;
    try {
        // It becomes the new index: it keeps the old one's mode.
        WriteFileAtomic(record, indexBytes, oldIndex);
    } catch (const std::exception& error) {
        if (!RemoveStaged(record))
            StopUnfinished(change, error);
        throw;
    }
    try {
        FinishRename(record);
    } catch (const std::exception& error) {
        StopUnfinished(change, error);
    }
}

Damage Archive::FinishRename(const fs::path& record) {
    const fs::path oldIndex = Unstaged(record);
    const IndexHeader header = ParseIndexHeader(ReadWholeFile(record), record);
    const fs::path newIndex = PathOf(header.folder.indexFile);
    const fs::path newData = PathOf(header.folder.dataFile);
    // Each step is looked for before it is taken: a rename cut off while it
    // was being finished goes on from where it stopped.
    if (Exists(oldIndex)) {
        const IndexHeader old = ParseIndexHeader(ReadWholeFile(oldIndex), oldIndex);
        const fs::path oldData = PathOf(old.folder.dataFile);
        if (Exists(oldData)) {
            if (Exists(newData))
                throw DamagedFile(record, "a file " + header.folder.dataFile + " is in the way");
            ReplaceWithTemp(oldData, newData);  // a rename inside the work folder
        }
        RemoveFile(oldIndex);
    }
    if (Exists(newIndex))
        throw DamagedFile(record, "a file " + header.folder.indexFile + " is in the way");
    ReplaceWithTemp(record, newIndex);
    return {.kind = DamageKind::RenameFinished,
            .file = NameOfPath(oldIndex.filename()),
            .other = header.folder.indexFile};
}

}  // namespace marevo
