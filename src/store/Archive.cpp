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

}  // namespace

FolderRecord SearchFolderRecord() {
    FolderRecord folder;
    folder.sDataFile = kSearchDataFile;
    folder.sIndexFile = kSearchIndexFile;
    folder.sName = kSearchName;
    folder.sRule[0] = kSearchRule;
    return folder;
}

FolderRecord DefaultFolderRecord() {
    FolderRecord folder;
    folder.sDataFile = kDefaultDataFile;
    folder.sIndexFile = kDefaultIndexFile;
    folder.sName = kDefaultName;
    return folder;
}

ReadOnlyArchive::ReadOnlyArchive(const std::filesystem::path& workFolder, const std::string& why)
    : std::runtime_error("The archive in " + NameOfPath(workFolder) +
                         " is open read-only: " + why) {}

Archive::Archive(std::filesystem::path folder) : workFolder(std::move(folder)) {}

std::filesystem::path Archive::PathOf(const std::string& fileName) const {
    // The names come from index files, which are outside input: a name that
    // could reach another folder is refused, so nothing outside the work
    // folder is ever read, written or deleted through the folder table. On
    // Windows a colon would name a drive ("C:x") or a stream of a file.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos) {
        throw DamagedFile(workFolder, "unsafe file name \"" + fileName + "\"");
    }
    return workFolder / PathOfName(fileName);
}

void Archive::CheckFolder(int folder) const {
    // Folder numbers come from the view and from other folders' operations;
    // one outside the table is a fault of the caller.
    if (folder < 0 || folder > FolderCount || static_cast<std::size_t>(folder) >= Folders.size())
        throw std::out_of_range("no folder " + std::to_string(folder));
}

void Archive::CheckWritable() const {
    if (readOnly)
        throw ReadOnlyArchive(workFolder, readOnlyReason);
}

bool Archive::Absent(int folder) const {
    return readOnly && (folder == 0 || folder == 1) && absent_[static_cast<std::size_t>(folder)];
}

void Archive::WriteIndex(int folder) {
    if (folder == -1)
        return;
    CheckFolder(folder);
    CheckWritable();
    if (loaded.indexFolder != folder) {
        throw std::logic_error("the loaded index belongs to folder " +
                               std::to_string(loaded.indexFolder) + ", not to folder " +
                               std::to_string(folder));
    }
    const FolderRecord& record = Folders[folder];
    WriteFileAtomic(PathOf(record.sIndexFile),
                    SerializeIndex(record, loaded.index.IndexCount, loaded.index.IndexRecords));
}

void Archive::InitFolder(int folder) {
    CheckFolder(folder);
    CheckWritable();
    TouchFile(PathOf(Folders[folder].sDataFile));
    loaded.index = FolderIndex{};
    loaded.indexFolder = folder;
    WriteIndex(folder);
}

void Archive::FillFolderCombo(View& view) {
    if (FolderCount == 0)
        return;
    FillFolderList(view);
    view.ShowFolder(CurrentFolder == 0 ? 1 : CurrentFolder);
}

void Archive::ReadIndexInto(LoadedFolder& into, int folder) const {
    CheckFolder(folder);
    if (Absent(folder)) {
        // A built-in folder that a read-only archive doesn't hold is empty.
        into.index = FolderIndex{};
        into.indexFolder = folder;
        return;
    }
    const std::filesystem::path path = PathOf(Folders[folder].sIndexFile);
    FolderIndex index = ParseIndexRecords(ReadWholeFile(path), path);
    RebuildDateOrder(index);
    into.index = std::move(index);
    into.indexFolder = folder;
}

void Archive::ReadTextInto(LoadedFolder& into, int folder) {
    CheckFolder(folder);
    const std::filesystem::path path = PathOf(Folders[folder].sDataFile);
    ++foldersRead;
    // Reading creates nothing in a read-only archive: a missing data file
    // reads as empty there.
    std::error_code ec;
    if (Absent(folder) || (readOnly && !std::filesystem::exists(path, ec))) {
        into.FolderText.clear();
        into.textFolder = folder;
        return;
    }
    if (!readOnly)
        TouchFile(path);
    // Until the read has succeeded the text belongs to no folder, so a failed
    // read can't have half a file saved over another folder's data.
    into.textFolder = -1;
    try {
        ReadWholeFileInto(path, into.FolderText);
    } catch (...) {
        into.FolderText.clear();
        throw;
    }
    into.textFolder = folder;
}

void Archive::LoadIndex(int folder) {
    ReadIndexInto(loaded, folder);
}

void Archive::LoadFolderText(int folder) {
    ReadTextInto(loaded, folder);
}

void Archive::LoadFolder(int folder) {
    LoadIndex(folder);
    LoadFolderText(folder);
}

void Archive::OpenFolder(int folder) {
    CurrentFolder = folder;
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
    if (loaded.textFolder != folder) {
        throw std::logic_error("the loaded text belongs to folder " +
                               std::to_string(loaded.textFolder) + ", not to folder " +
                               std::to_string(folder));
    }
    WriteFileAtomic(PathOf(Folders[folder].sDataFile), loaded.FolderText);
}

}  // namespace marevo
