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
    std::int32_t lReserved = 0;        // kept as read, 0 in new records
    std::string sIndexFile;            // index file name, relative to the work folder
    std::string sName;                 // caption in the folder lists
    std::string sDataFile;             // data file name, relative to the work folder
    std::array<std::string, 5> sRule;  // Contain, AND Contain, OR Contain, Do NOT Contain, unused
};

// One telex's entry: where its text lies in the data file and its time.
// Stored as 41 bytes: lStart, lLength (little-endian), dTime (IEEE double),
// sMonth (8 bytes), sLabel (17 bytes).
struct IndexRecord {
    std::int32_t lStart = 0;        // 1-based position of the text in the data file
    std::int32_t lLength = 0;       // text length + 3 for the "@@@" marker
    double dTime = 0;               // day number of the telex
    std::array<char, 8> sMonth{};   // "yyyy mmm", padded with blanks
    std::array<char, 17> sLabel{};  // "dd mmm yyyy hh:mm", padded with blanks

    std::string_view Month() const { return {sMonth.data(), sMonth.size()}; }
    std::string_view Label() const { return {sLabel.data(), sLabel.size()}; }
};

inline constexpr std::size_t kIndexRecordSize = 41;

// A folder's index in memory: records 0..IndexCount in file order (one empty
// record when the folder is empty) and DateOrder, the record numbers newest
// first. DateOrder is a deque: telexes mostly arrive newest, at its front,
// where a vector would move every entry for each one.
struct FolderIndex {
    std::vector<IndexRecord> IndexRecords{IndexRecord{}};
    std::int32_t IndexCount = -1;
    std::deque<std::int32_t> DateOrder;

    bool Empty() const { return IndexCount < 0; }
};

// One entry of the text map: record lRecord's stored telex ends just before
// position lEnd (1-based) of the folder text.
struct TextMapEntry {
    std::int32_t lRecord = 0;
    std::int32_t lEnd = 0;
};

}  // namespace marevo
