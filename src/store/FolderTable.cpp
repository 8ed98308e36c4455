// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the folder table of a work folder: its index files in the order of
// their names, the two built-in folders, the totals, and the damage found on
// the way, which is told to the user, never hidden and never made worse.
#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store/StagedFiles.h"

namespace marevo {
namespace {

constexpr int kInitialFolders = 31;  // elements 0..30

bool UnsignedLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// The order of the folder table: file names without regard to letter case,
// ties by the exact bytes.
bool NameOrderLess(std::string_view a, std::string_view b) {
    const std::string lowerA = LowerCase(a);
    const std::string lowerB = LowerCase(b);
    return lowerA != lowerB ? UnsignedLess(lowerA, lowerB) : UnsignedLess(a, b);
}

// Renames path to the first free name path.damaged, path.damaged2, ...;
// returns the new name. No existing file is ever replaced.
std::filesystem::path SetAside(const std::filesystem::path& path) {
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path aside = path;
        aside += n == 1 ? ".damaged" : ".damaged" + std::to_string(n);
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec)))
            continue;
        RenameFile(path, aside, ec);
        if (ec)
            throw FileError(ec, path, "Can't set aside");
        return aside;
    }
    throw FileError(EEXIST, path, "Can't set aside");
}

bool EntryExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Whether nothing at all is at path. A name the system can't look up (a
// folder it may not search) is not missing: it may be back.
bool Missing(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() ==
           std::filesystem::file_type::not_found;
}

// Why a data file can't serve its folder: missing, or unreadable with the
// system's error and what to say of it.
struct DataTrouble {
    bool missing = false;
    bool unreadable = false;
    std::string reason{};
    std::error_code code{};
};
DataTrouble DataFileTrouble(const std::filesystem::path& data) {
    if (Missing(data))
        return {.missing = true};
    // A link, a pipe, a device: no file of the archive is read or written
    // through one. The folder waits until a plain file is back in its place.
    if (const std::error_code kind = NotPlainFileAt(data);
        kind && kind != std::errc::is_a_directory)
        return {.unreadable = true, .reason = kind.message(), .code = kind};
    if (FileExists(data))
        return {};
    std::error_code ec;
    if (std::filesystem::is_directory(data, ec))
        return {.unreadable = true,
                .reason = "a folder stands in its place",
                .code = std::make_error_code(std::errc::is_a_directory)};
    try {
        File(data, File::Mode::Read).Close();
    } catch (const std::system_error& error) {
        return {.unreadable = true, .reason = error.code().message(), .code = error.code()};
    }
    return {.unreadable = true, .code = std::make_error_code(std::errc::io_error)};
}

// The bytes of an index file of the work folder. Anything but a plain file
// in its place (a link, a pipe, a folder) is an index that can't be read:
// its folder waits until the file is back, and nothing opens it meanwhile.
std::string ReadIndexBytes(const std::filesystem::path& path) {
    if (const std::error_code kind = NotPlainFileAt(path))
        throw FileError(kind, path, "Can't read");
    return ReadWholeFile(path);
}

// A rename whose old index is gone already and whose new one isn't there
// yet: only its record names the folder, which a reader can't show.
void TellRenamesUnderWay(const std::filesystem::path& folder, std::vector<Damage>& problems) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return;
    for (const std::filesystem::path& record :
         FilesLike(folder, {"*.Tx2" + std::string(kRenameRecord)})) {
        if (Missing(Unstaged(record))) {
            problems.push_back({.kind = DamageKind::RenameUnderWay,
                                .file = NameOfPath(Unstaged(record).filename())});
        }
    }
}

// Whether two files of the work folder are one: the same name, or names
// that differ in letter case only on a file system that ignores it.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::string nameA = NameOfPath(a.filename());
    const std::string nameB = NameOfPath(b.filename());
    if (nameA == nameB)
        return true;
    std::error_code ec;
    return EqualsNoCase(nameA, nameB) && std::filesystem::equivalent(a, b, ec) && !ec;
}

// An index file as read, before its folder enters the table.
struct FoundIndex {
    std::string shown;  // the index file as found
    IndexHeader header;
    std::filesystem::path dataPath;  // the data file its record names
    std::string timesNotDates;       // its records whose time is no date
};

}  // namespace

std::vector<std::size_t> FoldersOfSameFiles(const std::vector<FoundIndexFiles>& found) {
    // How fitting a found index is to hold its folder: found under the index
    // name its record gives, and named as its data file (Ships.Tx2 for
    // Ships.Tx1), before found under its own name only.
    std::vector<int> claim(found.size(), 0);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!SameFile(found[i].index, found[i].found))
            continue;
        const std::string indexStem = NameOfPath(found[i].index.stem());
        const std::string dataStem = NameOfPath(found[i].data.stem());
        claim[i] = EqualsNoCase(indexStem, dataStem) ? 2 : 1;
    }
    std::vector<std::size_t> chosen(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        chosen[i] = i;
        for (std::size_t j = 0; j < found.size(); ++j) {
            if (j == i || !(SameFile(found[j].index, found[i].index) ||
                            SameFile(found[j].data, found[i].data)))
                continue;
            if (claim[j] > claim[chosen[i]] || (claim[j] == claim[chosen[i]] && j < chosen[i]))
                chosen[i] = j;
        }
    }
    return chosen;
}

// The index files of the work folder sorted by name without regard to letter
// case (ties by the exact bytes). The directory's own order is no order:
// every atomic rewrite of an index moves its entry, and the table's order
// decides which folder gets a telex that meets the rules of several.
std::vector<std::filesystem::path> IndexFilesInOrder(const std::filesystem::path& workFolder) {
    std::vector<std::pair<std::string, std::filesystem::path>> found;
    const std::filesystem::path listed = workFolder.empty() ? "." : workFolder;
    for (const auto& entry : std::filesystem::directory_iterator(listed)) {
        std::string fileName = NameOfPath(entry.path().filename());
        // The search results are element 0, never a folder of their own; a
        // reader finds them there while a window runs.
        if (MatchesPattern(fileName, "*.Tx2") && !EqualsNoCase(fileName, kSearchIndexFile))
            found.emplace_back(std::move(fileName), entry.path());
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return NameOrderLess(a.first, b.first); });
    std::vector<std::filesystem::path> paths;
    paths.reserve(found.size());
    for (auto& entry : found) paths.push_back(std::move(entry.second));
    return paths;
}

void Archive::ReadFolderTable() {
    // The loaded state belongs to a folder of the table being replaced; keeping
    // it would let it be written into a folder of the new table.
    loaded_ = LoadedFolder{};
    folders_.assign(kInitialFolders, FolderRecord{});
    folders_[0] = SearchFolderRecord();
    totalTelexes_ = 0;
    totalBytes_ = 0;
    problems_.clear();
    unreadable_.clear();
    absent_ = {};

    // A reader leaves the search results of a window that may be running.
    // Results kept must be a whole pair; half of one is made anew.
    const bool keepResults = !readOnly_ && keepSearchResults_ &&
                             EntryExists(PathOf(kSearchIndexFile)) &&
                             EntryExists(PathOf(kSearchDataFile));
    if (!readOnly_) {
        if (!keepResults) {
            KillFile(PathOf(kSearchDataFile));
            KillFile(PathOf(kSearchIndexFile));
        }
        FinishCutOffChanges();
    } else {
        TellRenamesUnderWay(workFolder_.empty() ? "." : workFolder_, problems_);
    }

    folderCount_ = 1;
    int defaultAt = -1;
    // Why a Default.Tx2 on disk was not taken, or could not be read: its
    // name and fault, the kind left to what becomes of it.
    std::optional<Damage> defaultTrouble;
    std::optional<Damage> defaultUnreadable;
    auto addFolder = [&](FolderRecord record) {
        const int element = folderCount_++;
        if (folderCount_ > static_cast<int>(folders_.size()))
            folders_.resize(static_cast<std::size_t>(folderCount_));
        folders_[static_cast<std::size_t>(element)] = std::move(record);
        return element;
    };
    // A reader before the first import finds no work folder: no archive yet,
    // an empty one to show.
    std::error_code listing;
    const bool noFolder = readOnly_ && !std::filesystem::is_directory(workFolder_, listing);
    // Every readable index first, so that a folder found under two index
    // files can be told apart from its copy before either enters the table.
    std::vector<FoundIndex> found;
    std::vector<FoundIndexFiles> files;
    for (const std::filesystem::path& indexPath :
         noFolder ? std::vector<std::filesystem::path>{} : IndexFilesInOrder(workFolder_)) {
        const std::string shown = NameOfPath(indexPath);
        const bool isDefaultFile =
            EqualsNoCase(NameOfPath(indexPath.filename()), kDefaultIndexFile);
        FoundIndex folder;
        folder.shown = shown;
        try {
            const std::string bytes = ReadIndexBytes(indexPath);
            folder.header = ParseIndexHeader(bytes, indexPath);
            files.push_back({indexPath, PathOf(folder.header.folder.indexFile),
                             PathOf(folder.header.folder.dataFile)});
            folder.dataPath = files.back().data;
            folder.timesNotDates = TimesNotDates(ParseIndexRecords(bytes, indexPath));
        } catch (const DamagedFile& error) {
            if (isDefaultFile) {
                defaultTrouble = Damage{.kind = DamageKind::DefaultLeftOut,
                                        .file = NameOfPath(PathOf(kDefaultIndexFile)),
                                        .reason = error.Reason(),
                                        .fault = FileFault::Damaged};
            } else {
                problems_.push_back(
                    {.kind = DamageKind::IndexDamaged, .file = shown, .reason = error.Reason()});
            }
            continue;
        } catch (const std::system_error& error) {
            // The file may be back at any moment (a disk mounted again, its
            // permissions mended): nothing is done to it.
            unreadable_.emplace_back(error.code(), indexPath, "Can't read");
            Damage why{.kind = DamageKind::IndexUnreadable,
                       .file = shown,
                       .reason = error.code().message(),
                       .fault = FileFault::Unreadable};
            if (isDefaultFile)
                defaultUnreadable = std::move(why);
            else
                problems_.push_back(std::move(why));
            continue;
        }
        found.push_back(std::move(folder));
    }

    const std::vector<std::size_t> chosen = FoldersOfSameFiles(files);
    for (std::size_t i = 0; i < found.size(); ++i) {
        FoundIndex& folder = found[i];
        IndexHeader& header = folder.header;
        const std::string& shown = folder.shown;
        const std::filesystem::path& dataPath = folder.dataPath;
        // An index copied beside the original names the same files: two
        // folders of one index or one data file would each write them over
        // what the other listed, and a move between the two loses the telex.
        // One of them enters the table; the others are left out.
        if (const std::size_t other = chosen[i]; other != i) {
            problems_.push_back({.kind = DamageKind::SharedFiles,
                                 .file = shown,
                                 .other = found[other].shown,
                                 .shared = {header.folder.indexFile, header.folder.dataFile}});
            continue;
        }
        const bool isDefault = header.folder.dataFile == kDefaultDataFile;
        if (readOnly_ && EntryExists(Staged(files[i].index, kRenameRecord))) {
            problems_.push_back({.kind = DamageKind::RenameUnderWay, .file = shown});
            continue;
        }
        if (readOnly_ && (EntryExists(Staged(files[i].index, kStagedIndex)) ||
                          EntryExists(Staged(files[i].index, kMovedIndex)))) {
            // A delete or a move of this folder is under way, or was cut off:
            // its index may not describe its data file until a writer
            // finishes it.
            problems_.push_back({.kind = DamageKind::RewriteUnderWay, .file = shown});
            continue;
        }
        if (const DataTrouble dataTrouble = DataFileTrouble(dataPath);
            dataTrouble.missing || dataTrouble.unreadable) {
            const std::string data = NameOfPath(dataPath);
            if (dataTrouble.missing) {
                // Its records point at text that is gone.
                if (isDefault) {
                    defaultTrouble = Damage{.kind = DamageKind::DefaultLeftOut,
                                            .file = NameOfPath(PathOf(kDefaultIndexFile)),
                                            .other = data,
                                            .fault = FileFault::DataMissing};
                } else {
                    problems_.push_back(
                        {.kind = DamageKind::DataMissing, .file = data, .other = shown});
                }
                continue;
            }
            // The text may come back (a disk that failed to mount, a file
            // moved away by hand): the intact index stays as it is.
            unreadable_.emplace_back(dataTrouble.code, dataPath, "Can't read");
            problems_.push_back(
                {.kind = isDefault ? DamageKind::DefaultDataUnreadable : DamageKind::DataUnreadable,
                 .file = data,
                 .other = shown,
                 .reason = dataTrouble.reason,
                 .fault = FileFault::Unreadable});
            if (!isDefault)
                continue;
        } else {
            totalBytes_ += static_cast<long long>(std::filesystem::file_size(dataPath));
        }
        if (!folder.timesNotDates.empty()) {
            problems_.push_back(
                {.kind = DamageKind::TimesNotDates, .file = shown, .reason = folder.timesNotDates});
        }
        totalTelexes_ += static_cast<long long>(header.recordCount);
        const int at = addFolder(std::move(header.folder));
        if (isDefault)
            defaultAt = at;
    }

    if (defaultAt < 0 && defaultUnreadable) {
        // Not known to be damaged: nothing is set aside and no new default
        // folder made over it. The archive waits, read-only, until it can
        // be read.
        if (!readOnly_) {
            readOnly_ = true;
            readOnlyReason_ = defaultUnreadable->file + " " + FaultText(*defaultUnreadable) +
                              "; nothing is changed until it can";
        }
        absent_[1] = true;
        defaultUnreadable->kind = DamageKind::DefaultUnreadable;
        problems_.push_back(std::move(*defaultUnreadable));
        defaultAt = addFolder(DefaultFolderRecord());
    } else if (defaultAt < 0) {
        defaultAt = MakeDefaultFolder(defaultTrouble, addFolder(DefaultFolderRecord()));
    } else if (defaultTrouble || defaultUnreadable) {
        // Another index holds the default folder; this one is left as it is.
        Damage leftOut =
            defaultTrouble ? std::move(*defaultTrouble) : std::move(*defaultUnreadable);
        leftOut.kind = DamageKind::DefaultLeftOut;
        problems_.push_back(std::move(leftOut));
    }
    if (defaultAt != 1)
        std::swap(folders_[1], folders_[static_cast<std::size_t>(defaultAt)]);

    if (!readOnly_) {
        if (!keepResults)
            InitFolder(0);
        loaded_ = LoadedFolder{};
    } else if (!EntryExists(PathOf(kSearchIndexFile))) {
        absent_[0] = true;
    }
}

int Archive::MakeDefaultFolder(const std::optional<Damage>& trouble, int at) {
    const std::filesystem::path index = PathOf(kDefaultIndexFile);
    const std::filesystem::path data = PathOf(kDefaultDataFile);
    if (readOnly_) {
        absent_[1] = true;
        if (trouble) {
            Damage shownEmpty = *trouble;
            shownEmpty.kind = DamageKind::DefaultShownEmpty;
            problems_.push_back(std::move(shownEmpty));
        }
        return at;
    }
    // What a damaged or orphaned default index lists, and the text it points
    // into, are kept aside together for recovery; the new default folder
    // starts empty beside them. So is text that no index lists: the first
    // import would otherwise reclaim it as the tail of an interrupted run.
    std::error_code ec;
    const bool dataHeld = !Missing(data) && std::filesystem::file_size(data, ec) > 0 && !ec;
    if (!Missing(index)) {
        Damage setAside = trouble.value_or(Damage{.file = NameOfPath(index)});
        setAside.kind = DamageKind::DefaultSetAside;
        setAside.kept.push_back(NameOfPath(SetAside(index)));
        if (dataHeld)
            setAside.kept.push_back(NameOfPath(SetAside(data)));
        problems_.push_back(std::move(setAside));
    } else if (dataHeld) {
        problems_.push_back({.kind = DamageKind::OrphanDataSetAside,
                             .file = NameOfPath(data),
                             .other = NameOfPath(index),
                             .kept = {NameOfPath(SetAside(data))}});
    }
    InitFolder(at);
    // That empty index was loaded only to be written. The swap that follows
    // gives its element number to another folder, whose index a later
    // write-back of the loaded state would otherwise empty.
    loaded_ = LoadedFolder{};
    return at;
}

void Archive::ArrangeFolderTable() {
    std::vector<int> order(static_cast<std::size_t>(std::max(folderCount_ - 1, 0)));
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k) + 1;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return NameOrderLess(folders_[static_cast<std::size_t>(a)].indexFile,
                             folders_[static_cast<std::size_t>(b)].indexFile);
    });
    // As reading the table does: the last default by name, swapped in front.
    int defaultAt = -1;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (folders_[static_cast<std::size_t>(order[k])].dataFile == kDefaultDataFile)
            defaultAt = static_cast<int>(k);
    }
    if (defaultAt > 0)
        std::swap(order[0], order[static_cast<std::size_t>(defaultAt)]);

    std::vector<int> newNumber(folders_.size(), -1);
    newNumber[0] = 0;
    std::vector<FolderRecord> arranged = folders_;
    for (std::size_t k = 0; k < order.size(); ++k) {
        arranged[k + 1] = folders_[static_cast<std::size_t>(order[k])];
        newNumber[static_cast<std::size_t>(order[k])] = static_cast<int>(k) + 1;
    }
    folders_ = std::move(arranged);
    auto renumber = [&](int& folder) {
        if (folder >= 0 && static_cast<std::size_t>(folder) < newNumber.size())
            folder = newNumber[static_cast<std::size_t>(folder)];
    };
    renumber(shownFolder_);
    renumber(loaded_.indexFolder);
    renumber(loaded_.textFolder);
}

int Archive::AddFolder(FolderRecord record) {
    const int element = folderCount_++;
    if (folderCount_ > static_cast<int>(folders_.size()))
        folders_.resize(static_cast<std::size_t>(folderCount_));
    folders_[static_cast<std::size_t>(element)] = std::move(record);
    return element;
}

void Archive::SetFolder(int folder, FolderRecord record) {
    CheckFolder(folder);
    folders_[static_cast<std::size_t>(folder)] = std::move(record);
}

}  // namespace marevo
