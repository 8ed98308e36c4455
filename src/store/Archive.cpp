// SPDX-License-Identifier: GPL-3.0-or-later
// The folder table of a work folder and the files of its folders: finding the
// folders by their index files, the two built-in folders, the totals, and
// reading and writing a folder's index and data file.
#include "store/Archive.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"

namespace marevo {
namespace {

// Creates an empty file when none exists; an existing file keeps its content.
void TouchFile(const std::filesystem::path& path) {
    File(path, File::Mode::Append).Close();
}

// A file of the archive is read only when it is a plain file: never through
// a link (which a write would replace, or write through), never a pipe. (A
// folder in its place fails where it is opened.)
void RefuseNotPlain(const std::filesystem::path& path) {
    if (const std::error_code kind = NotPlainFileAt(path);
        kind && kind != std::errc::is_a_directory)
        throw FileError(kind, path, "Can't read");
}

}  // namespace

FolderRecord SearchFolderRecord() {
    FolderRecord folder;
    folder.dataFile = kSearchDataFile;
    folder.indexFile = kSearchIndexFile;
    folder.name = kSearchName;
    folder.rules[0] = kSearchRule;
    return folder;
}

FolderRecord DefaultFolderRecord() {
    FolderRecord folder;
    folder.dataFile = kDefaultDataFile;
    folder.indexFile = kDefaultIndexFile;
    folder.name = kDefaultName;
    return folder;
}

ReadOnlyArchive::ReadOnlyArchive(const std::filesystem::path& workFolder, const std::string& why)
    : std::runtime_error("The archive in " + NameOfPath(workFolder) +
                         " is open read-only: " + why) {}

Archive::Archive(std::filesystem::path folder) : workFolder_(std::move(folder)) {}

void Archive::MakeReadOnly(std::string reason) {
    readOnly_ = true;
    readOnlyReason_ = std::move(reason);
}

void Archive::MakeWritable() {
    readOnly_ = false;
    readOnlyReason_.clear();
}

void Archive::CloseFor(std::filesystem::path folder) {
    loaded_ = LoadedFolder{};
    MakeWritable();
    totalTelexes_ = 0;
    totalBytes_ = 0;
    workFolder_ = std::move(folder);
    // The old folder table names files of the old work folder; none of them
    // may be opened here.
    folders_.resize(1);
    folderCount_ = 1;
}

void Archive::SetTotals(long long telexes, long long bytes) {
    totalTelexes_ = telexes;
    totalBytes_ = bytes;
}

void Archive::AddToTotals(long long telexes, long long bytes) {
    totalTelexes_ += telexes;
    totalBytes_ += bytes;
}

Archive Archive::ReadOnlyCopy(std::string reason) const {
    Archive copy(workFolder_);
    copy.folders_ = folders_;
    copy.folderCount_ = folderCount_;
    copy.shownFolder_ = shownFolder_;
    copy.totalTelexes_ = totalTelexes_;
    copy.totalBytes_ = totalBytes_;
    copy.foldersRead_ = foldersRead_;
    copy.keepSearchResults_ = keepSearchResults_;
    copy.problems_ = problems_;
    copy.unreadable_ = unreadable_;
    copy.absent_ = absent_;
    copy.MakeReadOnly(std::move(reason));
    return copy;
}

LoadedFolder Archive::TakeLoaded() {
    LoadedFolder taken = std::move(loaded_);
    loaded_ = LoadedFolder{};
    return taken;
}

void Archive::ShiftTime(std::int32_t rec, double days) {
    loaded_.index.records.at(static_cast<std::size_t>(rec)).time += days;
}

std::filesystem::path Archive::PathOf(const std::string& fileName) const {
    // The names come from index files, which are outside input: a name that
    // could reach another folder is refused, so nothing outside the work
    // folder is ever read, written or deleted through the folder table. On
    // Windows a colon would name a drive ("C:x") or a stream of a file.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos) {
        throw DamagedFile(workFolder_, "unsafe file name \"" + fileName + "\"");
    }
    return workFolder_ / PathOfName(fileName);
}

void Archive::CheckFolder(int folder) const {
    // Folder numbers come from the view and from other folders' operations;
    // one outside the table is a fault of the caller.
    if (folder < 0 || folder >= folderCount_ || static_cast<std::size_t>(folder) >= folders_.size())
        throw std::out_of_range("no folder " + std::to_string(folder));
}

void Archive::CheckWritable() const {
    if (readOnly_)
        throw ReadOnlyArchive(workFolder_, readOnlyReason_);
}

bool Archive::Absent(int folder) const {
    return readOnly_ && (folder == 0 || folder == 1) && absent_[static_cast<std::size_t>(folder)];
}

void Archive::WriteIndex(int folder) {
    if (folder == -1)
        return;
    CheckFolder(folder);
    CheckWritable();
    if (loaded_.indexFolder != folder) {
        throw std::logic_error("the loaded index belongs to folder " +
                               std::to_string(loaded_.indexFolder) + ", not to folder " +
                               std::to_string(folder));
    }
    const FolderRecord& record = folders_[folder];
    WriteFileAtomic(PathOf(record.indexFile),
                    SerializeIndex(record, loaded_.index.recordCount, loaded_.index.records));
}

void Archive::InitFolder(int folder) {
    CheckFolder(folder);
    CheckWritable();
    TouchFile(PathOf(folders_[folder].dataFile));
    loaded_.index = FolderIndex{};
    loaded_.indexFolder = folder;
    WriteIndex(folder);
}

void Archive::ReadIndexInto(LoadedFolder& into, int folder) const {
    CheckFolder(folder);
    if (Absent(folder)) {
        // A built-in folder that a read-only archive doesn't hold is empty.
        into.index = FolderIndex{};
        into.indexFolder = folder;
        return;
    }
    const std::filesystem::path path = PathOf(folders_[folder].indexFile);
    RefuseNotPlain(path);
    FolderIndex index = ParseIndexRecords(ReadWholeFile(path), path);
    RebuildDateOrder(index);
    into.index = std::move(index);
    into.indexFolder = folder;
}

void Archive::ReadTextInto(LoadedFolder& into, int folder) {
    CheckFolder(folder);
    const std::filesystem::path path = PathOf(folders_[folder].dataFile);
    ++foldersRead_;
    RefuseNotPlain(path);
    // Reading creates nothing in a read-only archive: a missing data file
    // reads as empty there.
    std::error_code ec;
    if (Absent(folder) || (readOnly_ && !std::filesystem::exists(path, ec))) {
        into.text.clear();
        into.textFolder = folder;
        return;
    }
    if (!readOnly_)
        TouchFile(path);
    // Until the read has succeeded the text belongs to no folder, so a failed
    // read can't have half a file saved over another folder's data.
    into.textFolder = -1;
    try {
        ReadWholeFileInto(path, into.text);
    } catch (...) {
        into.text.clear();
        throw;
    }
    into.textFolder = folder;
}

void Archive::LoadIndex(int folder) {
    ReadIndexInto(loaded_, folder);
}

void Archive::LoadFolderText(int folder) {
    ReadTextInto(loaded_, folder);
}

void Archive::LoadFolder(int folder) {
    LoadIndex(folder);
    LoadFolderText(folder);
}

void Archive::OpenFolder(int folder) {
    shownFolder_ = folder;
    LoadFolder(folder);
    BuildTextMap();
}

LoadedFolder Archive::ReadFolder(int folder) {
    LoadedFolder contents;
    ReadIndexInto(contents, folder);
    ReadTextInto(contents, folder);
    return contents;
}

void Archive::SaveFolderText(int folder) {
    CheckFolder(folder);
    CheckWritable();
    if (loaded_.textFolder != folder) {
        throw std::logic_error("the loaded text belongs to folder " +
                               std::to_string(loaded_.textFolder) + ", not to folder " +
                               std::to_string(folder));
    }
    WriteFileAtomic(PathOf(folders_[folder].dataFile), loaded_.text);
}

}  // namespace marevo
