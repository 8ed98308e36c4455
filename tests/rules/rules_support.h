// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the tests of folders, rules and re-filtering: what a work
// folder holds, read straight from its files.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "store/IndexFile.h"

namespace marevo::rules_test {

namespace fs = std::filesystem;

using Telex = std::pair<std::string, double>;  // text, time

// Every file of a folder with its bytes; the lock file, which names the
// last writer, is not the archive's content.
inline std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename() != "Marevo.lock")
            files[NameOfPath(entry.path().filename())] = ReadWholeFile(entry.path());
    }
    return files;
}

// The telexes an index lists in a data file, in record order; records that
// don't lie in the data file are left out.
inline std::vector<Telex> Listed(const fs::path& indexPath, const fs::path& dataPath) {
    const FolderIndex index = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
    const std::string data = FileExists(dataPath) ? ReadWholeFile(dataPath) : std::string();
    std::vector<Telex> telexes;
    for (std::int32_t r = 0; r < index.recordCount; ++r) {
        const IndexRecord& record = index.records[static_cast<std::size_t>(r)];
        if (record.position < 1 || record.length < 3 ||
            static_cast<std::size_t>(record.position - 1 + record.length) > data.size())
            continue;
        telexes.emplace_back(data.substr(static_cast<std::size_t>(record.position - 1),
                                         static_cast<std::size_t>(record.length - 3)),
                             record.time);
    }
    return telexes;
}

// The telexes of the folder whose index file is indexFile.
inline std::vector<Telex> ListedIn(const fs::path& dir, const std::string& indexFile) {
    const fs::path index = dir / indexFile;
    const IndexHeader header = ParseIndexHeader(ReadWholeFile(index), index);
    return Listed(index, dir / header.folder.dataFile);
}

// Every telex text the work folder still holds: listed by some folder's
// index, or by a re-filter's backups (an index backup with the data backup,
// or with the data file when its backup is gone; a data backup with the
// index when the index backup is gone).
inline std::set<std::string> Recoverable(const fs::path& dir) {
    std::set<std::string> texts;
    auto add = [&](const fs::path& index, const fs::path& data) {
        if (!FileExists(index) || !FileExists(data))
            return;
        for (const Telex& telex : Listed(index, data)) texts.insert(telex.first);
    };
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = NameOfPath(entry.path().filename());
        if (!MatchesPattern(name, "*.Tx2"))
            continue;
        const IndexHeader header = ParseIndexHeader(ReadWholeFile(entry.path()), entry.path());
        const fs::path data = dir / header.folder.dataFile;
        fs::path dataBak = data;
        dataBak += ".Bak";
        fs::path indexBak = entry.path();
        indexBak += ".Bak";
        add(entry.path(), data);
        add(indexBak, dataBak);
        if (!FileExists(indexBak))
            add(entry.path(), dataBak);
        if (!FileExists(dataBak))
            add(indexBak, data);
    }
    return texts;
}

}  // namespace marevo::rules_test
