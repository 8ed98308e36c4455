// SPDX-License-Identifier: GPL-3.0-or-later
// Changes that must reach a folder's files whole: a delete's new pair and a
// move's two new pairs. Each is staged under names of its own first; one file
// written whole is the sign that all of it is, and only then does anything
// take its place. The next writable opening finishes what a crash cut off
// after the sign and removes what was staged before it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store/StagedFiles.h"

namespace marevo {
namespace {

constexpr std::string_view kMoveMagic = "TlxMv0";

// The sign of a move names the target's index; the source's is its own name.
std::string MoveRecordText(const std::string& targetIndex) {
    return std::string(kMoveMagic) + "\r\n" + targetIndex + "\r\n";
}

std::string TargetOfMoveRecord(const std::string& text, const std::filesystem::path& record) {
    const std::string head = std::string(kMoveMagic) + "\r\n";
    const std::size_t end = text.find("\r\n", head.size());
    if (!text.starts_with(head) || end == std::string::npos || end + 2 != text.size())
        throw DamagedFile(record, "not the record of a move");
    return text.substr(head.size(), end - head.size());
}

}  // namespace

void Archive::WriteFolderPair(int folder) {
    CheckFolder(folder);
    CheckWritable();
    if (loaded_.indexFolder != folder || loaded_.textFolder != folder)
        throw std::logic_error("the loaded folder is not folder " + std::to_string(folder));
    const FolderRecord& record = folders_[static_cast<std::size_t>(folder)];
    const std::filesystem::path data = PathOf(record.dataFile);
    const std::filesystem::path index = PathOf(record.indexFile);
    const std::filesystem::path stagedData = Staged(data, kStagedData);
    const std::filesystem::path stagedIndex = Staged(index, kStagedIndex);
    const std::string change = "The change of " + record.indexFile;
    try {
        // Staged under names of their own, they take the modes of the files
        // whose places they take.
        WriteFileAtomic(stagedData, loaded_.text, data);
        WriteFileAtomic(stagedIndex,
                        SerializeIndex(record, loaded_.index.recordCount, loaded_.index.records),
                        index);
    } catch (const std::exception& error) {
        // The sign goes first: what is left of the rest is then only staged.
        if (!RemoveStaged(stagedIndex))
            StopUnfinished(change, error);
        RemoveStaged(stagedData);
        throw;
    }
    // From here the new pair is whole on the disk, and takes its place now or
    // at the next writable opening.
    try {
        FinishPairWrite(stagedIndex);
    } catch (const std::exception& error) {
        StopUnfinished(change, error);
    }
}

void Archive::WriteMovePairs(int source, const LoadedFolder& sourceState, int target,
                             const LoadedFolder& targetState) {
    CheckFolder(source);
    CheckFolder(target);
    CheckWritable();
    const FolderRecord& from = folders_[static_cast<std::size_t>(source)];
    const FolderRecord& to = folders_[static_cast<std::size_t>(target)];
    const std::filesystem::path record = Staged(PathOf(from.indexFile), kMoveRecord);
    const std::string change = "The move of a telex from " + from.indexFile + " to " + to.indexFile;
    std::vector<std::filesystem::path> staged;
    try {
        for (const auto& [folder, state] : {std::pair(&to, &targetState), {&from, &sourceState}}) {
            staged.push_back(Staged(PathOf(folder->dataFile), kStagedData));
            WriteFileAtomic(staged.back(), state->text, Unstaged(staged.back()));
            staged.push_back(Staged(PathOf(folder->indexFile), kMovedIndex));
            WriteFileAtomic(staged.back(),
                            SerializeIndex(*folder, state->index.recordCount, state->index.records),
                            Unstaged(staged.back()));
        }
        WriteFileAtomic(record, MoveRecordText(to.indexFile));
    } catch (const std::exception& error) {
        if (!RemoveStaged(record))
            StopUnfinished(change, error);
        for (const std::filesystem::path& file : staged) RemoveStaged(file);
        throw std::system_error(CodeOf(error), ContextOf(error) + "; the telex was not moved");
    }
    try {
        FinishMove(record);
    } catch (const std::exception& error) {
        StopUnfinished(change, error);
    }
}

void Archive::FinishPairWrite(const std::filesystem::path& stagedIndex) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(stagedIndex, ec)))
        return;  // in its place already
    const IndexHeader header = ParseIndexHeader(ReadWholeFile(stagedIndex), stagedIndex);
    const std::filesystem::path data = PathOf(header.folder.dataFile);
    const std::filesystem::path stagedData = Staged(data, kStagedData);
    // The data file first, then the index that describes it.
    if (std::filesystem::exists(std::filesystem::symlink_status(stagedData, ec)))
        ReplaceWithTemp(stagedData, data);
    ReplaceWithTemp(stagedIndex, Unstaged(stagedIndex));
}

Damage Archive::FinishMove(const std::filesystem::path& record) {
    const std::filesystem::path target = PathOf(TargetOfMoveRecord(ReadWholeFile(record), record));
    const std::filesystem::path source = Unstaged(record);
    // The target first: should the sign ever be lost halfway, the telex is
    // then in both folders, never in neither.
    FinishPairWrite(Staged(target, kMovedIndex));
    FinishPairWrite(Staged(source, kMovedIndex));
    RemoveFile(record);
    return {.kind = DamageKind::MoveFinished,
            .file = NameOfPath(source.filename()),
            .other = NameOfPath(target.filename())};
}

void Archive::StopUnfinished(const std::string& change, const std::exception& cause) {
    const std::string later = "it is finished the next time the archive is opened for writing";
    readOnly_ = true;
    readOnlyReason_ = change + " was written whole but could not be finished (" +
                      FailureText("", cause, ": ") + "); " + later;
    loaded_ = LoadedFolder{};
    throw std::system_error(CodeOf(cause), change +
                                               " was written whole but could not be finished (" +
                                               ContextOf(cause) + "); " + later);
}

void Archive::FinishCutOffChanges() {
    CheckWritable();
    const std::filesystem::path folder = workFolder_.empty() ? "." : workFolder_;
    bool leftAlone = false;
    // A sign that isn't one of ours (staged files are written whole before
    // they get their names) is told and left, and so is what was staged.
    auto finish = [&](const std::filesystem::path& sign, auto&& work) {
        try {
            problems_.push_back(work());
        } catch (const DamagedFile& error) {
            problems_.push_back({.kind = DamageKind::SignDamaged,
                                 .file = NameOfPath(sign.filename()),
                                 .reason = error.Reason()});
            leftAlone = true;
        }
    };
    for (const std::filesystem::path& record :
         FilesLike(folder, {"*.Tx2" + std::string(kRenameRecord)}))
        finish(record, [&] { return FinishRename(record); });
    for (const std::filesystem::path& record :
         FilesLike(folder, {"*.Tx2" + std::string(kMoveRecord)}))
        finish(record, [&] { return FinishMove(record); });
    for (const std::filesystem::path& staged :
         FilesLike(folder, {"*.Tx2" + std::string(kStagedIndex)})) {
        finish(staged, [&] {
            FinishPairWrite(staged);
            return Damage{.kind = DamageKind::ChangeFinished,
                          .file = NameOfPath(Unstaged(staged).filename())};
        });
    }
    if (leftAlone)
        return;
    // Staged files without their sign: the change stopped before it was
    // whole, and the old files stand.
    Damage undone{.kind = DamageKind::ChangesUndone};
    for (const std::filesystem::path& staged : FilesLike(
             folder, {"*.Tx1" + std::string(kStagedData), "*.Tx2" + std::string(kMovedIndex)})) {
        if (RemoveStaged(staged))
            undone.kept.push_back(NameOfPath(staged.filename()));
    }
    if (!undone.kept.empty())
        problems_.push_back(std::move(undone));
}

}  // namespace marevo
