// SPDX-License-Identifier: GPL-3.0-or-later
// The target folders of one run: loaded on their first telex, filled in
// memory and in their open data files, written once at the end, salvaged
// after a failure.
#include "append/FolderAppender.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

#include "append/AddTelex.h"
#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"

namespace marevo {
namespace {

// The size of a data file that is still to be opened; a missing one is
// empty (opening it for appending creates it).
long long SizeBeforeOpening(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec == std::errc::no_such_file_or_directory)
        return 0;
    if (ec)
        throw FileError(ec, path, "Can't read the size of");
    return static_cast<long long>(size);
}

}  // namespace

FolderAppender::FolderAppender(Archive& archive, const LocaleNames& names, bool dryRun)
    : archive_(archive), names_(names), dryRun_(dryRun) {}

void FolderAppender::CheckFolder(int folder) const {
    if (folder < 1 || folder >= archive_.folderCount() ||
        folder >= static_cast<int>(archive_.folders().size())) {
        throw std::logic_error("no folder " + std::to_string(folder) + " to store into");
    }
}

const IndexRecord* FolderAppender::Add(int folder, std::string_view text, double time) {
    Target& target = TargetOf(folder);
    if (!AddLowerTelex(target.index, *target.data, text, time, names_))
        return nullptr;
    target.written = false;
    const IndexRecord& record = target.index.records[target.index.recordCount - 1];
    ++target.added;
    target.addedBytes += record.length;
    archive_.AddToTotals(1, record.length);
    return &record;
}

void FolderAppender::StartEmpty(int folder, std::size_t expected) {
    CheckFolder(folder);
    if (targets_.count(folder) > 0)
        throw std::logic_error("folder " + std::to_string(folder) + " already receives telexes");
    const FolderRecord& record = archive_.folder(folder);
    Target target;
    target.index.records.reserve(expected);
    target.dataPath = archive_.PathOf(record.dataFile);
    if (!dryRun_) {
        const std::filesystem::path indexPath = archive_.PathOf(record.indexFile);
        const FolderIndex old = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
        std::error_code ec;
        const auto oldBytes = std::filesystem::file_size(target.dataPath, ec);
        // The data file goes first: an index that still lists the old text
        // then points past the end of an empty file, never into new text.
        WriteFileAtomic(target.dataPath, "");
        WriteFileAtomic(indexPath, SerializeIndex(record, 0, {IndexRecord{}}));
        archive_.AddToTotals(-static_cast<long long>(old.recordCount),
                             ec ? 0 : -static_cast<long long>(oldBytes));
    }
    target.data = std::make_unique<DataFile>(
        target.dataPath, dryRun_ ? DataFile::Access::DryRun : DataFile::Access::Append);
    if (dryRun_)
        target.data->CutTo(0);
    else
        background_.Add(target.dataPath);
    targets_.emplace(folder, std::move(target));
}

FolderAppender::Target& FolderAppender::TargetOf(int folder) {
    if (auto found = targets_.find(folder); found != targets_.end())
        return found->second;
    CheckFolder(folder);
    const FolderRecord& record = archive_.folder(folder);
    Target target;
    const std::filesystem::path indexPath = archive_.PathOf(record.indexFile);
    target.index = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
    RebuildDateOrder(target.index);
    target.firstNew = target.index.recordCount;
    target.dataPath = archive_.PathOf(record.dataFile);
    RefuseTextBeyondEnd(folder, target);
    target.data = std::make_unique<DataFile>(
        target.dataPath, dryRun_ ? DataFile::Access::DryRun : DataFile::Access::Append);
    // Text after the last listed telex is the tail of a run that was cut
    // off (a crash, a full disk): no record will ever list it, so it goes
    // before this run appends, and repeated failures don't grow the file.
    const long long found = target.data->Size();
    target.data->CutTo(ListedEnd(target.index, found));
    target.startSize = target.data->Size();
    archive_.AddToTotals(0, -(found - target.startSize));
    if (!dryRun_)
        background_.Add(target.dataPath);
    return targets_.emplace(folder, std::move(target)).first->second;
}

void FolderAppender::SaveAll() {
    background_.Stop();
    for (auto& [folder, target] : targets_) {
        if (target.written)
            continue;
        target.data->Sync();
        if (const std::exception_ptr failure = background_.FailureOf(target.dataPath))
            std::rethrow_exception(failure);
        WriteTargetIndex(folder, target);
    }
}

void FolderAppender::SaveAfterFailure() noexcept {
    background_.Stop();
    for (auto& [folder, target] : targets_) {
        if (target.written)
            continue;
        try {
            // After a failed sync, what reached the disk is unknown: nothing
            // of this run stays in the folder. After a failed write, what
            // reached the disk is the file's size.
            if (background_.FailureOf(target.dataPath)) {
                RollBack(target);
                continue;
            }
            try {
                target.data->Sync();
            } catch (...) {
                if (target.data->SyncFailed())
                    throw;
                Salvage(target);
            }
            WriteTargetIndex(folder, target);
        } catch (...) {
            RollBack(target);
        }
    }
}

void FolderAppender::ForgetStaleLoaded() {
    const LoadedFolder& loaded = archive_.loadedFolder();
    if (targets_.count(loaded.indexFolder) > 0 || targets_.count(loaded.textFolder) > 0)
        archive_.ForgetLoaded();
}

long long FolderAppender::Added() const {
    long long added = 0;
    for (const auto& entry : targets_) added += entry.second.added;
    return added;
}

int FolderAppender::AddedTo(int folder) const {
    const auto found = targets_.find(folder);
    return found == targets_.end() ? 0 : found->second.added;
}

// A data file cut short (or replaced by an older one) leaves records that
// list text beyond its end. Appending would put new telexes where they
// point: they would show parts of those, and no check could tell the damage
// any more. So the folder takes nothing, and it is refused before its data
// file is opened, which would create a missing one.
void FolderAppender::RefuseTextBeyondEnd(int folder, const Target& target) const {
    // Something else than a file in its place (a folder) fails where it is
    // opened, on every system alike.
    std::error_code ec;
    const auto type = std::filesystem::status(target.dataPath, ec).type();
    if (type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::not_found)
        return;
    const std::int64_t beyond = RecordsBeyondEnd(target.index, SizeBeforeOpening(target.dataPath));
    if (beyond == 0)
        return;
    const FolderRecord& record = archive_.folder(folder);
    throw DamagedFile(target.dataPath, "its index " + record.indexFile + " lists " +
                                           std::to_string(beyond) +
                                           (beyond == 1 ? " telex" : " telexes") +
                                           " beyond its end, so nothing was added to the folder " +
                                           record.name + "; marevo-cli check tells more");
}

void FolderAppender::WriteTargetIndex(int folder, Target& target) {
    if (dryRun_)
        return;
    const FolderRecord& record = archive_.folder(folder);
    try {
        WriteFileAtomic(archive_.PathOf(record.indexFile),
                        SerializeIndex(record, target.index.recordCount, target.index.records));
    } catch (const FolderNotSynced&) {
        // The index is in place and lists this run's telexes: they are no
        // longer this run's to take back.
        target.written = true;
        throw;
    }
    target.written = true;
}

// A data file whose write failed: it keeps the telexes that reached the disk
// whole; the rest of this run's telexes leave the index and any part of one
// is cut off. What reached the disk is the file's size: appends go out in
// order, and a failed write adds nothing beyond what it reports written.
void FolderAppender::Salvage(Target& target) {
    target.data.reset();  // closed first, dropping what it still gathered
    const auto onDisk = static_cast<long long>(std::filesystem::file_size(target.dataPath));
    const auto end = [](const IndexRecord& record) {
        return static_cast<long long>(record.position) - 1 + record.length;
    };
    FolderIndex& index = target.index;
    while (index.recordCount > target.firstNew &&
           end(index.records[index.recordCount - 1]) > onDisk) {
        const std::int32_t last = index.recordCount - 1;
        Uncount(target, index.records[last].length);
        std::erase(index.dateOrder, last);
        index.recordCount = last;
        // An emptied folder keeps its one blank record.
        index.records.resize(static_cast<std::size_t>(std::max(last, 1)));
        if (last == 0)
            index.records[0] = IndexRecord{};
    }
    // Never below the size the run began with: that part isn't this run's.
    const long long keep = index.recordCount > target.firstNew
                               ? end(index.records[index.recordCount - 1])
                               : target.startSize;
    if (onDisk > keep)
        ResizeFile(target.dataPath, static_cast<std::uint64_t>(keep));
    SyncFile(target.dataPath);
}

void FolderAppender::RollBack(Target& target) noexcept {
    target.data.reset();
    std::error_code error;
    const auto onDisk = std::filesystem::file_size(target.dataPath, error);
    if (!error && onDisk > static_cast<std::uintmax_t>(target.startSize)) {
        ResizeFile(target.dataPath, static_cast<std::uint64_t>(target.startSize), error);
    }
    archive_.AddToTotals(-target.added, -target.addedBytes);
    target.added = 0;
    target.addedBytes = 0;
}

void FolderAppender::Uncount(Target& target, std::int32_t length) {
    --target.added;
    target.addedBytes -= length;
    archive_.AddToTotals(-1, -static_cast<long long>(length));
}

}  // namespace marevo
