// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting a telex from the shown folder and moving one to another folder.
// A delete writes the shown folder's index and data file as a pair, a move
// the pairs of both folders as one change: when a write fails before all of
// it is whole, nothing changed and the loaded state is as before; after
// that, the change is finished at the next writable opening. So a telex is
// always in one folder, never in two or none.
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/Files.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"
#include "store/StagedFiles.h"

namespace marevo {
namespace {

// Writes the loaded folder's index and text as folder's files, together.
// When that fails with the old files in place, the loaded state and the
// totals become `before` again, as the files on disk still are. (When they
// could not take their places after being written whole, the archive has
// turned read-only and forgotten its loaded state.)
void WritePair(Archive& archive, int folder, LoadedFolder before, long long totalTelexes,
               long long totalBytes) {
    try {
        archive.WriteFolderPair(folder);
    } catch (...) {
        if (!archive.readOnly()) {
            archive.SetLoaded(std::move(before));
            archive.SetTotals(totalTelexes, totalBytes);
        }
        throw;
    }
}

// Cuts record rec out of folder's text and index, renumbering the rest;
// returns the bytes that left the text.
std::size_t CutTelex(LoadedFolder& folder, std::int32_t rec) {
    FolderIndex& index = folder.index;
    const IndexRecord removed = index.records[static_cast<std::size_t>(rec)];
    const std::int32_t s = removed.position;
    // A record pointing outside the text (a damaged index) takes no text
    // with it: cutting by its numbers would remove other telexes' bytes.
    const std::int32_t n =
        folder.StoredTelex(rec).empty() && removed.length != 0 ? 0 : removed.length;
    const std::size_t sizeBefore = folder.text.size();
    if (index.recordCount <= 1) {
        folder.text.clear();
    } else if (n > 0) {
        folder.text.erase(static_cast<std::size_t>(s) - 1, static_cast<std::size_t>(n));
    }
    for (std::int32_t k = rec; k + 1 < index.recordCount; ++k) {
        index.records[static_cast<std::size_t>(k)] = index.records[static_cast<std::size_t>(k) + 1];
    }
    index.recordCount -= 1;
    // With one or no telex left the array keeps its size: the file then
    // carries stale records after the count, which readers ignore.
    if (index.recordCount >= 2)
        index.records.resize(static_cast<std::size_t>(index.recordCount));
    for (std::int32_t i = 0; i < index.recordCount; ++i) {
        IndexRecord& record = index.records[static_cast<std::size_t>(i)];
        if (record.position > s)
            record.position -= n;
    }
    RebuildDateOrder(index);
    return sizeBefore - folder.text.size();
}

// Whether the loaded folder lists a telex of this time and stored text.
bool HoldsTelex(const LoadedFolder& folder, double time, std::string_view stored) {
    for (std::int32_t r = 0; r < folder.recordCount(); ++r) {
        if (folder.index.records[static_cast<std::size_t>(r)].time == time &&
            folder.StoredTelex(r) == stored)
            return true;
    }
    return false;
}

}  // namespace

void Archive::RefuseTimesNotDates(int folder, const FolderIndex& index) const {
    if (const std::string why = TimesNotDates(index); !why.empty())
        throw DamagedFile(PathOf(folders_[static_cast<std::size_t>(folder)].indexFile), why);
}

void Archive::DeleteTelex(std::int32_t rec) {
    CheckWritable();
    if (loaded_.indexFolder != shownFolder_ || loaded_.textFolder != shownFolder_) {
        throw std::logic_error("the loaded folder is not the shown folder");
    }
    FolderIndex& index = loaded_.index;
    if (rec < 0 || rec >= index.recordCount) {
        throw std::out_of_range("no record " + std::to_string(rec));
    }
    LoadedFolder before = loaded_;
    const long long telexesBefore = totalTelexes_;
    const long long bytesBefore = totalBytes_;
    const std::size_t cut = CutTelex(loaded_, rec);
    // The search results are no part of the work folder's totals; the bytes
    // counted are those that really left the data file.
    if (shownFolder_ != 0) {
        totalTelexes_ -= 1;
        totalBytes_ -= static_cast<long long>(cut);
    }

    WritePair(*this, shownFolder_, std::move(before), telexesBefore, bytesBefore);
    BuildTextMap();
}

void Archive::MoveTelex(std::int32_t rec, int target) {
    CheckWritable();
    if (target < 1 || target >= folderCount_ || target == shownFolder_) {
        throw std::invalid_argument("can't move a telex to folder " + std::to_string(target));
    }
    if (loaded_.indexFolder != shownFolder_ || loaded_.textFolder != shownFolder_) {
        throw std::logic_error("the loaded folder is not the shown folder");
    }
    if (rec < 0 || rec >= loaded_.recordCount()) {
        throw std::out_of_range("no record " + std::to_string(rec));
    }
    const std::string stored(loaded_.StoredTelex(rec));
    IndexRecord copy = loaded_.index.records[static_cast<std::size_t>(rec)];
    if (stored.empty() && copy.length != 0) {
        throw DamagedFile(PathOf(folders_[shownFolder_].dataFile),
                          "record " + std::to_string(rec) + " lies outside the data file");
    }

    const int source = shownFolder_;
    LoadedFolder sourceAfter = loaded_;
    const std::size_t cut = CutTelex(sourceAfter, rec);
    long long telexes = source != 0 ? -1 : 0;
    long long bytes = source != 0 ? -static_cast<long long>(cut) : 0;
    try {
        // A move finds the telex in the target by its time: a time that is
        // no date, in either folder, could leave it stored twice or in
        // neither.
        RefuseTimesNotDates(source, loaded_.index);
        // The target is read beside the shown folder, which stays loaded.
        LoadedFolder targetAfter = ReadFolder(target);
        RefuseTimesNotDates(target, targetAfter.index);
        const FolderRecord& to = folders_[static_cast<std::size_t>(target)];
        const auto found = static_cast<std::int64_t>(targetAfter.text.size());
        // A data file cut short: the telex appended would sit where the
        // records beyond its end point.
        if (const std::int64_t beyond = RecordsBeyondEnd(targetAfter.index, found); beyond > 0) {
            throw DamagedFile(PathOf(to.dataFile),
                              "its index " + to.indexFile + " lists " + std::to_string(beyond) +
                                  (beyond == 1 ? " telex" : " telexes") +
                                  " beyond its end, so the telex was not moved into " + to.name +
                                  "; marevo-cli check tells more");
        }
        // A telex the target holds already (a copy by hand, a move of an
        // older Marevo cut off) only leaves the shown folder.
        if (!HoldsTelex(targetAfter, copy.time, stored)) {
            // The tail of an interrupted run belongs to no telex: the rewrite
            // leaves it out.
            targetAfter.text.resize(static_cast<std::size_t>(ListedEnd(targetAfter.index, found)));
            bytes -= found - static_cast<std::int64_t>(targetAfter.text.size());
            if (targetAfter.text.size() + stored.size() >
                static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
                // Positions in the index are 32-bit: the target can't take it.
                throw FileError(EFBIG, PathOf(to.dataFile), "Can't add to");
            }
            FolderIndex& index = targetAfter.index;
            index.recordCount += 1;
            index.records.resize(static_cast<std::size_t>(index.recordCount));
            copy.position = static_cast<std::int32_t>(targetAfter.text.size() + 1);
            index.records[static_cast<std::size_t>(index.recordCount) - 1] = copy;
            targetAfter.text += stored;
            telexes += 1;
            bytes += copy.length;
        }
        WriteMovePairs(source, sourceAfter, target, targetAfter);
    } catch (const std::exception& error) {
        // Written whole but not in place: the archive has said so and turned
        // read-only. Otherwise nothing changed, and the shown folder is
        // shown as it was.
        if (readOnly_)
            throw;
        if (const auto* damaged = dynamic_cast<const DamagedFile*>(&error)) {
            if (damaged->Reason().find("the telex was not moved") != std::string::npos)
                throw;
            throw DamagedFile(damaged->File(), damaged->Reason() + "; the telex was not moved");
        }
        if (ContextOf(error).find("the telex was not moved") != std::string::npos)
            throw;
        throw std::system_error(CodeOf(error), ContextOf(error) + "; the telex was not moved");
    }
    totalTelexes_ += telexes;
    totalBytes_ += bytes;
    LoadIndex(shownFolder_);
    LoadFolderText(shownFolder_);
    BuildTextMap();
}

}  // namespace marevo
