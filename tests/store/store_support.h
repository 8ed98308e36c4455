// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the store tests: a scratch work folder, folders written to
// it byte by byte, records, and the default folder's index as the archive
// format defines it (built here by hand, not by the code under test).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/View.h"
#include "core_support.h"
#include "store/Archive.h"
#include "store/IndexFile.h"

namespace marevo::store_test {

namespace fs = std::filesystem;

using core_test::Bytes;
using core_test::ScratchFolder;
using core_test::WriteBytes;

inline std::string Int32Bytes(std::int32_t value) {
    std::string out(4, '\0');
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return out;
}

inline std::string Lp(const std::string& text) {
    return std::string{static_cast<char>(text.size() & 0xFF),
                       static_cast<char>((text.size() >> 8) & 0xFF)} +
           text;
}

// The index file of a folder with no telexes, byte by byte as the format
// defines it: header, folder record at 128, one all-zero record.
inline std::string EmptyIndexBytes(const std::string& indexFile, const std::string& name,
                                   const std::string& dataFile, const std::string& rule0 = "") {
    std::string folder = Int32Bytes(0) + Lp(indexFile) + Lp(name) + Lp(dataFile) + Lp(rule0) +
                         Lp("") + Lp("") + Lp("") + Lp("");
    std::string out = "TlxIx0";
    out += std::string(3, '\0') + Int32Bytes(-1) + std::string(4, '\0') + Int32Bytes(128) +
           std::string(4, '\0') + Int32Bytes(static_cast<std::int32_t>(128 + folder.size()));
    out += std::string(127 - out.size(), '\0');
    out += folder;
    out += std::string(41, '\0');
    return out;
}

inline IndexRecord Rec(std::int32_t start, std::int32_t length, double time = 0) {
    IndexRecord record;
    record.position = start;
    record.length = length;
    record.time = time;
    std::memset(record.month.data(), 'm', record.month.size());
    std::memset(record.label.data(), 'l', record.label.size());
    return record;
}

inline FolderRecord Folder(const std::string& name) {
    FolderRecord folder;
    folder.name = name;
    folder.indexFile = name + ".Tx2";
    folder.dataFile = name + ".Tx1";
    return folder;
}

inline FolderRecord DefaultFolder() {
    FolderRecord folder;
    folder.name = kDefaultName;
    folder.indexFile = kDefaultIndexFile;
    folder.dataFile = kDefaultDataFile;
    return folder;
}

// Stores a folder with these telex texts (each followed by "@@@") and times,
// record k holding telex k, as the import would have left it.
inline void WriteFolder(const fs::path& dir, const FolderRecord& folder,
                        const std::vector<std::string>& texts,
                        const std::vector<double>& times = {}) {
    std::string data;
    std::vector<IndexRecord> records;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        records.push_back(Rec(static_cast<std::int32_t>(data.size() + 1),
                              static_cast<std::int32_t>(texts[k].size() + 3),
                              k < times.size() ? times[k] : static_cast<double>(k)));
        data += texts[k] + "@@@";
    }
    const auto count = static_cast<std::int32_t>(records.size());
    if (records.empty())
        records.push_back(IndexRecord{});
    WriteBytes(dir / PathOfName(folder.indexFile), SerializeIndex(folder, count, records));
    WriteBytes(dir / PathOfName(folder.dataFile), data);
}

// Stores folder as one telex ("old", of time) at the very end of a sparse
// data file that lacks room bytes of the 2 GiB (2^31 - 1 bytes) record
// positions reach: telexes of room bytes in all no longer fit.
inline void WriteAlmostFullFolder(const fs::path& dir, const FolderRecord& folder,
                                  std::int32_t room, double time) {
    const std::int32_t size = std::numeric_limits<std::int32_t>::max() - room;
    const fs::path data = dir / PathOfName(folder.dataFile);
    WriteBytes(data, "");
    fs::resize_file(data, static_cast<std::uintmax_t>(size) - 6);
    std::ofstream(data, std::ios::binary | std::ios::app) << "old@@@";
    ASSERT_EQ(fs::file_size(data), static_cast<std::uintmax_t>(size));
    WriteBytes(dir / PathOfName(folder.indexFile),
               SerializeIndex(folder, 1, {Rec(size - 5, 6, time)}));
}

// The folder number of the table entry with this data file, -1 when none.
inline int FolderNumber(const Archive& archive, const std::string& dataFile) {
    for (int i = 0; i < archive.folderCount(); ++i) {
        if (archive.folder(i).dataFile == dataFile)
            return i;
    }
    return -1;
}

// Loads folder as the shown one, as choosing it in the folder list does.
inline void Show(Archive& archive, int folder) {
    archive.SetShownFolder(folder);
    archive.LoadIndex(folder);
    archive.LoadFolderText(folder);
    archive.BuildTextMap();
}

// Reads the folder table as the program's opening does and picks the folder
// it shows first, the default folder when there are others: what the front
// end's LoadFolders does to the archive, without its folder list.
inline void OpenTable(Archive& archive) {
    archive.ReadFolderTable();
    if (archive.folderCount() > 2)
        archive.SetShownFolder(1);
}

// Writes the default folder of dir with these telexes (as WriteFolder does)
// and shows it in a new archive of dir.
inline void OpenDefault(Archive& archive, const fs::path& dir,
                        const std::vector<std::string>& texts, const std::vector<double>& times) {
    WriteFolder(dir, DefaultFolder(), texts, times);
    archive = Archive(dir);
    OpenTable(archive);
    Show(archive, 1);
}

}  // namespace marevo::store_test
