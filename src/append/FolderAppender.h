// SPDX-License-Identifier: GPL-3.0-or-later
// The folders that receive telexes during one run of the import or of a
// re-filter: each keeps its index in memory and its data file open until the
// end, and each index is written once, so that telexes alternating between
// folders cost no extra writes, and after a failure every folder filled so
// far gets an index that lists all it holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "append/BackgroundSync.h"
#include "append/DataFile.h"
#include "core/Dates.h"
#include "store/Records.h"

namespace marevo {

class Archive;

class FolderAppender {
  public:
    // A dry run reads the folders' files but creates, changes and deletes
    // nothing: what would be appended is kept in memory.
    FolderAppender(Archive& archive, const LocaleNames& names, bool dryRun = false);

    // Stores a lower-case telex in folder as AddTelex does. Returns its new
    // record, or nullptr when the folder holds it already. The archive's
    // totals count it. Throws std::system_error or DamagedFile; DamagedFile,
    // with nothing of the folder changed, when its index lists text beyond
    // the end of its data file.
    const IndexRecord* Add(int folder, std::string_view text, double time);

    // Makes folder a target that starts empty: its data file is replaced by an
    // empty one and then its index by an empty one, each atomically, so that
    // no index ever lists text of another file. The archive's totals lose
    // what the folder held. (A dry run only starts it empty in memory.) Room
    // is made for the number of telexes expected.
    void StartEmpty(int folder, std::size_t expected = 0);

    // Syncs each data file and then writes its index, so that no index ever
    // lists text that isn't on the disk. (The data files were being synced
    // in the background all along: a large run's last syncs are short.)
    void SaveAll();

    // After a failure: every folder filled so far gets an index that lists
    // every telex of this run whose text is whole in its data file. A folder
    // whose data file failed to sync, or whose index can't be written at all,
    // gets its data file cut back to where it was, so that it holds no telex
    // its old index doesn't list.
    void SaveAfterFailure() noexcept;

    // The loaded folder of the archive is stale when this run added to it; it
    // is emptied so that nothing writes it back over the new files before the
    // view loads it again.
    void ForgetStaleLoaded();

    // Telexes this run stored and that are still stored: in all, and in
    // folder.
    long long Added() const;
    int AddedTo(int folder) const;

  private:
    struct Target {
        FolderIndex index;
        std::unique_ptr<DataFile> data;
        std::filesystem::path dataPath;
        long long startSize = 0;    // the data file's size before this run
        std::int32_t firstNew = 0;  // the first record number of this run
        int added = 0;              // telexes added in this run
        long long addedBytes = 0;   // and their bytes
        bool written = true;        // the index file lists every record
    };

    Target& TargetOf(int folder);
    void CheckFolder(int folder) const;
    void RefuseTextBeyondEnd(int folder, const Target& target) const;
    void WriteTargetIndex(int folder, Target& target);
    void Salvage(Target& target);
    void RollBack(Target& target) noexcept;
    void Uncount(Target& target, std::int32_t length);

    Archive& archive_;
    LocaleNames names_;  // a copy: callers may pass a temporary
    bool dryRun_;
    std::map<int, Target> targets_;
    BackgroundSync background_;  // the targets' data files, synced as the run goes
};

}  // namespace marevo
