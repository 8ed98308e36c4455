// Deleting a telex from the shown folder and moving one to another folder.
// Both write a folder's index and data file as a pair: when the second write
// fails, the first is put back, so the index never describes a text that
// isn't on disk. A move stores the telex in its target before it leaves the
// shown folder, so a failure halfway leaves it stored twice, never nowhere.
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/Files.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"

namespace marevo {
namespace {

// Writes the loaded folder's index and text as folder's files, together.
// When that fails, the loaded state and the totals become `before` again, as
// the files on disk still are.
void WritePair(Archive& archive, int folder, LoadedFolder before, long long totalTelexes,
               long long totalBytes) {
    try {
        archive.WriteFolderPair(folder);
    } catch (...) {
        archive.loaded = std::move(before);
        archive.TotalTelexes = totalTelexes;
        archive.TotalBytes = totalBytes;
        throw;
    }
}

// Whether the loaded folder lists a telex of this time and stored text.
bool HoldsTelex(const LoadedFolder& folder, double time, std::string_view stored) {
    for (std::int32_t r = 0; r <= folder.IndexCount(); ++r) {
        if (folder.index.IndexRecords[static_cast<std::size_t>(r)].dTime == time &&
            folder.StoredTelex(r) == stored)
            return true;
    }
    return false;
}

// Appends the telex (its record copy and stored text) to the loaded folder,
// which is target, and writes target's files.
void AppendTelex(Archive& archive, int target, IndexRecord copy, const std::string& stored,
                 long long telexesBefore, long long bytesBefore) {
    LoadedFolder& loaded = archive.loaded;
    LoadedFolder targetBefore = loaded;
    FolderIndex& index = loaded.index;
    index.IndexCount += 1;
    index.IndexRecords.resize(static_cast<std::size_t>(index.IndexCount) + 1);
    copy.lStart = static_cast<std::int32_t>(loaded.FolderText.size() + 1);
    index.IndexRecords[static_cast<std::size_t>(index.IndexCount)] = copy;
    loaded.FolderText += stored;
    archive.TotalTelexes += 1;
    archive.TotalBytes += copy.lLength;
    WritePair(archive, target, std::move(targetBefore), telexesBefore, bytesBefore);
}

}  // namespace

void Archive::DeleteTelex(std::int32_t rec) {
    CheckWritable();
    if (loaded.indexFolder != CurrentFolder || loaded.textFolder != CurrentFolder) {
        throw std::logic_error("the loaded folder is not the shown folder");
    }
    FolderIndex& index = loaded.index;
    if (rec < 0 || rec > index.IndexCount) {
        throw std::out_of_range("no record " + std::to_string(rec));
    }
    LoadedFolder before = loaded;
    const long long telexesBefore = TotalTelexes;
    const long long bytesBefore = TotalBytes;

    const IndexRecord removed = index.IndexRecords[static_cast<std::size_t>(rec)];
    const std::int32_t s = removed.lStart;
    // A record pointing outside the text (a damaged index) takes no text
    // with it: cutting by its numbers would remove other telexes' bytes.
    const std::int32_t n =
        loaded.StoredTelex(rec).empty() && removed.lLength != 0 ? 0 : removed.lLength;
    const std::size_t sizeBefore = loaded.FolderText.size();
    if (index.IndexCount <= 0) {
        loaded.FolderText.clear();
    } else if (n > 0) {
        loaded.FolderText.erase(static_cast<std::size_t>(s) - 1, static_cast<std::size_t>(n));
    }
    // The search results are no part of the work folder's totals; the bytes
    // counted are those that really left the data file.
    if (CurrentFolder != 0) {
        TotalTelexes -= 1;
        TotalBytes -= static_cast<long long>(sizeBefore - loaded.FolderText.size());
    }

    for (std::int32_t k = rec; k < index.IndexCount; ++k) {
        index.IndexRecords[static_cast<std::size_t>(k)] =
            index.IndexRecords[static_cast<std::size_t>(k) + 1];
    }
    index.IndexCount -= 1;
    // With one or no telex left the array keeps its size: the file then
    // carries stale records after the count, which readers ignore.
    if (index.IndexCount >= 1)
        index.IndexRecords.resize(static_cast<std::size_t>(index.IndexCount) + 1);
    for (std::int32_t i = 0; i <= index.IndexCount; ++i) {
        IndexRecord& record = index.IndexRecords[static_cast<std::size_t>(i)];
        if (record.lStart > s)
            record.lStart -= n;
    }
    RebuildDateOrder(index);

    WritePair(*this, CurrentFolder, std::move(before), telexesBefore, bytesBefore);
    BuildTextMap();
}

void Archive::MoveTelex(std::int32_t rec, int target) {
    CheckWritable();
    if (target < 1 || target > FolderCount || target == CurrentFolder) {
        throw std::invalid_argument("can't move a telex to folder " + std::to_string(target));
    }
    if (loaded.indexFolder != CurrentFolder || loaded.textFolder != CurrentFolder) {
        throw std::logic_error("the loaded folder is not the shown folder");
    }
    if (rec < 0 || rec > loaded.IndexCount()) {
        throw std::out_of_range("no record " + std::to_string(rec));
    }
    const std::string stored(loaded.StoredTelex(rec));
    IndexRecord copy = loaded.index.IndexRecords[static_cast<std::size_t>(rec)];
    if (stored.empty() && copy.lLength != 0) {
        throw DamagedFile(PathOf(Folders[CurrentFolder].sDataFile),
                          "record " + std::to_string(rec) + " lies outside the data file");
    }

    LoadedFolder shown = loaded;
    const long long telexesBefore = TotalTelexes;
    const long long bytesBefore = TotalBytes;
    try {
        LoadIndex(target);
        LoadFolderText(target);
        // A move cut off after the target was written (a failure, a crash)
        // left the telex in both folders: moved again, it only leaves the
        // shown one.
        if (!HoldsTelex(loaded, copy.dTime, stored)) {
            // The tail of an interrupted run belongs to no telex: the rewrite
            // leaves it out.
            const auto found = static_cast<std::int64_t>(loaded.FolderText.size());
            loaded.FolderText.resize(static_cast<std::size_t>(ListedEnd(loaded.index, found)));
            TotalBytes -= found - static_cast<std::int64_t>(loaded.FolderText.size());
            if (loaded.FolderText.size() + stored.size() >
                static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                // Positions in the index are 32-bit: the target can't take it.
                throw FileError(EFBIG, PathOf(Folders[target].sDataFile), "Can't add to");
            }
            AppendTelex(*this, target, copy, stored, telexesBefore, bytesBefore);
        }

        // Now the telex is stored in the target; it leaves the shown folder
        // from the state it had in memory.
        loaded = std::move(shown);
        DeleteTelex(rec);
    } catch (...) {
        // Whatever was written, the shown folder is shown as it is on disk.
        try {
            LoadIndex(CurrentFolder);
            LoadFolderText(CurrentFolder);
            BuildTextMap();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    LoadIndex(CurrentFolder);
    LoadFolderText(CurrentFolder);
    BuildTextMap();
}

}  // namespace marevo
