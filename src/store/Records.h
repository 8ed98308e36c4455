// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the archive: a folder's definition and one telex's entry in
// its folder's index.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace marevo {

// One folder's definition, stored at the head of its index file.
struct FolderRecord {
    std::int32_t reserved = 0;         // kept as read, 0 in new records
    std::string indexFile;             // index file name, relative to the work folder
    std::string name;                  // caption in the folder lists
    std::string dataFile;              // data file name, relative to the work folder
    std::array<std::string, 5> rules;  // Contain, AND Contain, OR Contain, Do NOT Contain, unused
};

// One telex's entry: where its text lies in the data file and its time.
// Stored as 41 bytes: position, length (little-endian), time (IEEE double),
// month (8 bytes), label (17 bytes).
struct IndexRecord {
    std::int32_t position = 0;     // 1-based position of the text in the data file
    std::int32_t length = 0;       // text length + 3 for the "@@@" marker
    double time = 0;               // day number of the telex
    std::array<char, 8> month{};   // "yyyy mmm", padded with blanks
    std::array<char, 17> label{};  // "dd mmm yyyy hh:mm", padded with blanks

    std::string_view Month() const { return {month.data(), month.size()}; }
    std::string_view Label() const { return {label.data(), label.size()}; }
};

inline constexpr std::size_t kIndexRecordSize = 41;

// A folder's index in memory: its recordCount telexes' records, numbered from
// 0 in file order, and dateOrder, those record numbers newest first.
// dateOrder is a deque: telexes mostly arrive newest, at its front, where a
// vector would move every entry for each one.
// records may hold more elements than the count: an empty folder keeps one
// blank record, and a delete down to one telex or none leaves the records
// after it standing. The index file carries every element, so they stay, and
// the count is kept apart from the vector's size.
struct FolderIndex {
    std::vector<IndexRecord> records{IndexRecord{}};
    std::int32_t recordCount = 0;
    std::deque<std::int32_t> dateOrder;

    bool Empty() const { return recordCount <= 0; }
};

// One entry of the text map: the stored telex of record number `record` ends
// just before position `end` (1-based) of the folder text.
struct TextMapEntry {
    std::int32_t record = 0;
    std::int32_t end = 0;
};

}  // namespace marevo
