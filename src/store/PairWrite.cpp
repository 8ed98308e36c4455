// Writing a folder's index and data file together, so that a crash never
// leaves an index over a data file it doesn't describe, and finishing a pair
// write a crash cut off.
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

namespace marevo {
namespace {

constexpr const char* kStagedData = ".new";
constexpr const char* kStagedIndex = ".next";

std::filesystem::path Staged(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path staged = file;
    staged += suffix;
    return staged;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    RemoveFile(path, ignored);
}

}  // namespace

void Archive::WriteFolderPair(int folder) {
    CheckFolder(folder);
    CheckWritable();
    if (loaded.indexFolder != folder || loaded.textFolder != folder)
        throw std::logic_error("the loaded folder is not folder " + std::to_string(folder));
    const FolderRecord& record = Folders[static_cast<std::size_t>(folder)];
    const std::filesystem::path data = PathOf(record.sDataFile);
    const std::filesystem::path index = PathOf(record.sIndexFile);
    const std::filesystem::path stagedData = Staged(data, kStagedData);
    const std::filesystem::path stagedIndex = Staged(index, kStagedIndex);
    // Before the data file is replaced, a failure leaves the old pair.
    auto dropStaged = [&] {
        RemoveQuietly(stagedIndex);
        RemoveQuietly(stagedData);
    };
    try {
        WriteFileAtomic(stagedData, loaded.FolderText);
        WriteFileAtomic(stagedIndex,
                        SerializeIndex(record, loaded.index.IndexCount, loaded.index.IndexRecords));
    } catch (...) {
        dropStaged();
        throw;
    }
    // From here the new pair is whole on the disk: the data file first,
    // then the index that describes it.
    try {
        ReplaceWithTemp(stagedData, data);
    } catch (const FolderNotSynced&) {
        // The new data file is in place, though maybe not on the disk: its
        // index follows it now where it can, else at the next writable
        // opening.
        try {
            ReplaceWithTemp(stagedIndex, index);
        } catch (...) {
        }
        throw;
    } catch (...) {
        dropStaged();
        throw;
    }
    // The new data file is in place: the index must follow, now or at the
    // next writable opening.
    ReplaceWithTemp(stagedIndex, index);
}

void Archive::FinishPairWrites() {
    CheckWritable();
    std::vector<std::filesystem::path> stagedIndexes, stagedData;
    const std::filesystem::path listed = workFolder.empty() ? "." : workFolder;
    for (const auto& entry : std::filesystem::directory_iterator(listed)) {
        const std::string name = NameOfPath(entry.path().filename());
        if (MatchesPattern(name, std::string("*.Tx2") + kStagedIndex))
            stagedIndexes.push_back(entry.path());
        else if (MatchesPattern(name, std::string("*.Tx1") + kStagedData))
            stagedData.push_back(entry.path());
    }
    for (const std::filesystem::path& stagedIndex : stagedIndexes) {
        std::filesystem::path index = stagedIndex;
        index.replace_extension();  // drops ".next"
        std::filesystem::path data;
        try {
            const IndexHeader header = ParseIndexHeader(ReadWholeFile(stagedIndex), stagedIndex);
            data = PathOf(header.folder.sDataFile);
        } catch (const DamagedFile& error) {
            // Staged files are written whole before they get their names:
            // this one isn't ours. It stays, told, and nothing else moves.
            problems.push_back(NameOfPath(stagedIndex) + " is damaged (" + error.Reason() +
                               "): it is left as it is.");
            continue;
        }
        const std::filesystem::path staged = Staged(data, kStagedData);
        if (Exists(staged))
            ReplaceWithTemp(staged, data);
        ReplaceWithTemp(stagedIndex, index);
        problems.push_back("A change of " + NameOfPath(index.filename()) +
                           " was cut off after it was written whole; it has been finished.");
    }
    // Data staged without its index: the write stopped before the new pair
    // was whole, and the old one stands.
    for (const std::filesystem::path& staged : stagedData) RemoveQuietly(staged);
}

}  // namespace marevo
