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

constexpr int kInitialFolders = 31;  // elements 0..30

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

// Creates an empty file when none exists; an existing file keeps its content.
void TouchFile(const std::filesystem::path& path) {
    File(path, File::Mode::Append).Close();
}

// Folder numbers come from the view and from other folders' operations; one
// outside the table is a fault of the caller.
void CheckFolder(const Archive& archive, int folder) {
    if (folder < 0 || folder > archive.FolderCount ||
        static_cast<std::size_t>(folder) >= archive.Folders.size()) {
        throw std::out_of_range("no folder " + std::to_string(folder));
    }
}

}  // namespace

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

namespace {

// The index files of the work folder sorted by name without regard to letter
// case (ties by the exact bytes). The directory's own order is no order:
// every atomic rewrite of an index moves its entry, and the table's order
// decides which folder gets a telex that meets the rules of several.
std::vector<std::filesystem::path> IndexFilesInOrder(const std::filesystem::path& workFolder) {
    std::vector<std::pair<std::string, std::filesystem::path>> found;
    const std::filesystem::path listed = workFolder.empty() ? "." : workFolder;
    for (const auto& entry : std::filesystem::directory_iterator(listed)) {
        std::string fileName = NameOfPath(entry.path().filename());
        std::error_code ec;
        if (MatchesPattern(fileName, "*.Tx2") && entry.is_regular_file(ec))
            found.emplace_back(std::move(fileName), entry.path());
    }
    auto unsignedLess = [](std::string_view a, std::string_view b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) {
                                                return static_cast<unsigned char>(x) <
                                                       static_cast<unsigned char>(y);
                                            });
    };
    std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        const std::string lowerA = LowerCase(a.first);
        const std::string lowerB = LowerCase(b.first);
        if (lowerA != lowerB)
            return unsignedLess(lowerA, lowerB);
        return unsignedLess(a.first, b.first);
    });
    std::vector<std::filesystem::path> paths;
    paths.reserve(found.size());
    for (auto& entry : found) paths.push_back(std::move(entry.second));
    return paths;
}

void SetAside(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return;
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path aside = path;
        aside += n == 1 ? ".damaged" : ".damaged" + std::to_string(n);
        if (std::filesystem::exists(aside, ec))
            continue;
        std::filesystem::rename(path, aside, ec);
        if (ec)
            throw FileError(ec, path, "Can't set aside");
        return;
    }
    throw FileError(EEXIST, path, "Can't set aside");
}

}  // namespace

void Archive::ReadFolderTable() {
    // The loaded state belongs to a folder of the table being replaced; keeping
    // it would let it be written into a folder of the new table.
    loaded = LoadedFolder{};
    Folders.assign(kInitialFolders, FolderRecord{});
    Folders[0] = SearchFolderRecord();
    TotalTelexes = 0;
    TotalBytes = 0;

    KillFile(PathOf(kSearchDataFile));
    KillFile(PathOf(kSearchIndexFile));

    FolderCount = 0;
    int defaultAt = -1;
    for (const std::filesystem::path& indexPath : IndexFilesInOrder(workFolder)) {
        IndexHeader header;
        std::filesystem::path dataPath;
        try {
            header = ParseIndexHeader(ReadWholeFile(indexPath), indexPath);
            PathOf(header.folder.sIndexFile);
            dataPath = PathOf(header.folder.sDataFile);
        } catch (const DamagedFile&) {
            continue;  // left out like a foreign file; it stays on disk untouched
        }
        if (!FileExists(dataPath))
            continue;
        TotalBytes += static_cast<long long>(std::filesystem::file_size(dataPath));
        TotalTelexes += static_cast<long long>(header.count) + 1;
        ++FolderCount;
        if (FolderCount >= static_cast<int>(Folders.size()))
            Folders.resize(FolderCount + 1);
        Folders[FolderCount] = std::move(header.folder);
        if (Folders[FolderCount].sDataFile == kDefaultDataFile)
            defaultAt = FolderCount;
    }

    if (defaultAt < 0) {
        // A Default.Tx2 that wasn't taken (damaged, or its data file gone) is
        // about to be replaced by an empty index: keep it aside instead, so
        // that what it lists can still be recovered by hand.
        SetAside(PathOf(kDefaultIndexFile));
        ++FolderCount;
        if (FolderCount >= static_cast<int>(Folders.size()))
            Folders.resize(FolderCount + 1);
        Folders[FolderCount] = DefaultFolderRecord();
        defaultAt = FolderCount;
        InitFolder(defaultAt);
        // That empty index was loaded only to be written. The swap below
        // gives its element number to another folder, whose index a later
        // write-back of the loaded state would otherwise empty.
        loaded = LoadedFolder{};
    }
    if (defaultAt != 1)
        std::swap(Folders[1], Folders[defaultAt]);

    InitFolder(0);
}

void Archive::FillFolderList(View& view) const {
    view.ClearFolderList();
    for (int i = 0; i <= FolderCount; ++i) view.AddFolderEntry(Folders[i].sName, i);
}

void Archive::LoadFolders(View& view) {
    ReadFolderTable();
    FillFolderList(view);
    if (FolderCount + 1 > 2)
        CurrentFolder = 1;
    view.ShowFolder(CurrentFolder);
    view.ShowTotalTelexes(TotalTelexes);
}

void Archive::WriteIndex(int folder) {
    if (folder == -1)
        return;
    CheckFolder(*this, folder);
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
    CheckFolder(*this, folder);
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

void Archive::LoadIndex(int folder) {
    CheckFolder(*this, folder);
    const std::filesystem::path path = PathOf(Folders[folder].sIndexFile);
    FolderIndex index = ParseIndexRecords(ReadWholeFile(path), path);
    RebuildDateOrder(index);
    loaded.index = std::move(index);
    loaded.indexFolder = folder;
}

void Archive::LoadFolderText(int folder) {
    CheckFolder(*this, folder);
    const std::filesystem::path path = PathOf(Folders[folder].sDataFile);
    TouchFile(path);
    ++foldersRead;
    // Until the read has succeeded the text belongs to no folder, so a failed
    // read can't have half a file saved over another folder's data.
    loaded.textFolder = -1;
    try {
        ReadWholeFileInto(path, loaded.FolderText);
    } catch (...) {
        loaded.FolderText.clear();
        throw;
    }
    loaded.textFolder = folder;
}

void Archive::SaveFolderText(int folder) {
    CheckFolder(*this, folder);
    if (loaded.textFolder != folder) {
        throw std::logic_error("the loaded text belongs to folder " +
                               std::to_string(loaded.textFolder) + ", not to folder " +
                               std::to_string(folder));
    }
    WriteFileAtomic(PathOf(Folders[folder].sDataFile), loaded.FolderText);
}

}  // namespace marevo
