// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's paths, the writing of the shown folder, the date order and
// the text map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/Dates.h"
#include "core/Platform.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

// Names, bytes and times of every file in a folder.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const fs::path& dir) {
    // Keyed by file name, so two snapshots compare equal only when the same regular files are
    // present with the same bytes and the same last write times.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Subfolders and other entries that are not regular files are left out.
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = {Bytes(entry.path()),
                                                       entry.last_write_time()};
        }
    }
    return files;
}

TEST(PathOfTest, OnlyPlainNamesInsideTheWorkFolder) {
    const Archive archive("/work/folder");
    EXPECT_EQ(archive.PathOf("Crew.Tx1"), fs::path("/work/folder/Crew.Tx1"));
    // Two dots inside a name are accepted; only the names below are refused.
    EXPECT_EQ(archive.PathOf("a..b.Tx1"), fs::path("/work/folder/a..b.Tx1"));
    // Each of these is refused with DamagedFile: the empty name, "." and "..", parent steps,
    // either slash as a separator, an absolute path, a drive prefix, a colon after the name, and
    // an embedded NUL, which the three-byte std::string keeps where a plain literal would end.
    for (const std::string& name : std::vector<std::string>{
             "", ".", "..", "../x.Tx1", "sub/x.Tx1", "/etc/passwd", "..\\x.Tx1", "x\\y", "C:x.Tx1",
             "Crew.Tx1:x", std::string("x\0y", 3)}) {
        EXPECT_THROW(archive.PathOf(name), DamagedFile) << name;
    }
}

TEST(WriteIndexTest, MinusOneTouchesNothing) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"abc"});
    Archive archive(dir.path());
    OpenTable(archive);
    Show(archive, 1);
    // The snapshot holds bytes and times, so the comparison after WriteIndex(-1) would catch a
    // rewrite as well as a new or removed file.
    const auto before = Snapshot(dir.path());
    archive.WriteIndex(-1);
    EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(WriteIndexTest, RefusesToWriteAnotherFoldersIndexOrText) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"abc"});
    WriteFolder(dir.path(), Folder("Crew"), {"de", "fgh"});
    Archive archive(dir.path());
    OpenTable(archive);
    const int crew = FolderNumber(archive, "Crew.Tx1");
    Show(archive, crew);
    const auto before = Snapshot(dir.path());
    // Crew is the shown folder, so writing folder 1's index or text is refused with
    // std::logic_error, and the unchanged snapshot shows that no file was touched.
    EXPECT_THROW(archive.WriteIndex(1), std::logic_error);
    EXPECT_THROW(archive.SaveFolderText(1), std::logic_error);
    EXPECT_EQ(Snapshot(dir.path()), before);
    // A number beyond the folders written here gives std::out_of_range instead.
    EXPECT_THROW(archive.WriteIndex(7), std::out_of_range);
}

// A write that fails as on a full disk leaves the old index and text whole.
TEST(WriteIndexTest, FailedWriteLeavesTheOldFilesComplete) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"abc", "de"});
    WriteFolder(dir.path(), Folder("Crew"), {"x"});
    Archive archive(dir.path());
    OpenTable(archive);
    Show(archive, 1);
    const std::string oldIndex = Bytes(dir / "Default.Tx2");
    const std::string oldText = Bytes(dir / "Default.Tx1");
    // Makes writes to these two file names fail, so both calls below throw std::system_error.
    FailingWritesForTests failing({"Default.Tx2", "Default.Tx1"});

    // The shown folder is taken out, given a third record and more text, and put back, so that a
    // write that went through would have changed both files.
    LoadedFolder changed = archive.TakeLoaded();
    changed.index.records.push_back(Rec(12, 4, 9));
    changed.index.recordCount = 3;
    changed.text += "fg@@@";
    archive.SetLoaded(std::move(changed));
    EXPECT_THROW(archive.WriteIndex(1), std::system_error);
    EXPECT_THROW(archive.SaveFolderText(1), std::system_error);
    EXPECT_EQ(Bytes(dir / "Default.Tx2"), oldIndex);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), oldText);
    // The old index still parses and still lists 2 records, so the failed write left no partly
    // written file in its place.
    EXPECT_EQ(ParseIndexRecords(oldIndex, "Default.Tx2").recordCount, 2);
}

// Builds an index whose records carry these times, its date order made as a
// load makes it.
FolderIndex IndexOfTimes(const std::vector<double>& times) {
    FolderIndex index;
    // Starts with no records, whatever a default FolderIndex holds, so the records are exactly the
    // given times.
    index.records.clear();
    // Every record has the same position and length, so the date order depends on the times alone.
    for (double t : times) index.records.push_back(Rec(1, 3, t));
    index.recordCount = static_cast<std::int32_t>(times.size());
    RebuildDateOrder(index);
    return index;
}

TEST(DateOrderTest, NewestFirstInTheOrderTheSortDecides) {
    const double day = MakeDate(2002, 6, 19);
    struct Case {
        std::vector<double> times;
        std::vector<std::int32_t> order;
    };
    // First case: times of 10, 12 and 11 hours put record 1 first, then record 2, then record 0,
    // giving {1, 2, 0}.
    const Case cases[] = {
        {{day + 10 / 24.0, day + 12 / 24.0, day + 11 / 24.0}, {1, 2, 0}},
        {{7}, {0}},
        // Equal times sit next to each other, in the places these steps give
        // them (not the order of the records).
        {{1, 1, 1}, {2, 1, 0}},
        {{2, 1, 2, 1, 2}, {4, 0, 2, 1, 3}},
        {{5, 5, 3, 5, 3, 3, 5, 1}, {6, 0, 3, 1, 2, 5, 4, 7}},
    };
    for (const Case& c : cases) {
        const auto& order = IndexOfTimes(c.times).dateOrder;
        EXPECT_EQ(std::vector<std::int32_t>(order.begin(), order.end()), c.order);
    }
}

TEST(DateOrderTest, LargeShuffledFolderComesOutNewestFirst) {
    std::vector<double> times(5000);
    std::mt19937 random(7);
    // Only 900 distinct values over 5000 records, so most times repeat and ties are exercised; the
    // fixed seed makes every run the same.
    for (double& t : times) t = static_cast<double>(random() % 900);
    const FolderIndex index = IndexOfTimes(times);
    std::vector<std::int32_t> seen(index.dateOrder.begin(), index.dateOrder.end());
    std::sort(seen.begin(), seen.end());
    // Sorted, the order must be exactly 0 to recordCount-1, so each record appears once and none
    // is lost or doubled.
    for (std::int32_t i = 0; i < index.recordCount; ++i) ASSERT_EQ(seen[i], i);
    for (std::size_t k = 1; k < index.dateOrder.size(); ++k) {
        // Times that never rise along the order mean newest first; equal neighbours pass, since
        // their order is not fixed.
        ASSERT_GE(times[index.dateOrder[k - 1]], times[index.dateOrder[k]]) << k;
    }
}

// A time that is no number compares with nothing: it sorts as the oldest,
// so the order is one order whatever the shuffle, and the lookup agrees.
TEST(DateOrderTest, TimesThatAreNoNumbersSortAsTheOldest) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        std::vector<double> times = {nan, 5, nan, 3, 9, -inf, inf, nan, 4};
        std::shuffle(times.begin(), times.end(), random);
        const FolderIndex index = IndexOfTimes(times);
        std::vector<double> sorted;
        for (const std::int32_t r : index.dateOrder) sorted.push_back(times[r]);
        // Whatever the shuffle, the first five places are +inf, 9, 5, 4 and 3.
        ASSERT_EQ(std::vector<double>(sorted.begin(), sorted.begin() + 5),
                  (std::vector<double>{inf, 9, 5, 4, 3}));
        // The last four places hold -inf and the three NaNs in any mix.
        for (std::size_t k = 5; k < sorted.size(); ++k)
            ASSERT_TRUE(std::isnan(sorted[k]) || sorted[k] == -inf) << k;
        // 5 sits at position 2 of the newest-first order.
        EXPECT_EQ(FindDate(index, 5), 2);
        // 3.5 falls between 4 at position 3 and 3 at position 4, so the insertion point is 4 and
        // the result is -4.
        EXPECT_EQ(FindDate(index, 3.5), -4);
    }
}

TEST(DateOrderTest, EmptyRangeChangesNothing) {
    std::vector<std::int32_t> order = {2, 0, 1};
    // The range from 2 to 2 holds no entries, so the order is left as it was.
    SortByDate(order, 2, 2, {Rec(1, 3, 1), Rec(1, 3, 2), Rec(1, 3, 3)});
    EXPECT_EQ(order, (std::vector<std::int32_t>{2, 0, 1}));
}

TEST(DateOrderTest, FindDateGivesPositionOrMinusInsertionPoint) {
    const FolderIndex index = IndexOfTimes({3, 5, 4});
    // Times 3, 5 and 4 sorted newest first give records 1, 2, 0.
    ASSERT_EQ(index.dateOrder, (std::deque<std::int32_t>{1, 2, 0}));
    // 4 is found at position 1; 3.5 would go in at 2, giving -2, and 2 after the last, at 3,
    // giving -3; 6 would go in at 0, which returns 0, as a hit at position 0 does.
    const std::pair<double, std::int32_t> cases[] = {{6, 0},    {5, 0},  {4, 1},
                                                     {3.5, -2}, {2, -3}, {3, 2}};
    for (const auto& [date, result] : cases) EXPECT_EQ(FindDate(index, date), result) << date;
    // An empty default index gives 0.
    EXPECT_EQ(FindDate(FolderIndex{}, 1), 0);
}

TEST(TextMapTest, MapsEveryTelexByTheEndOfItsText) {
    ScratchFolder dir;
    // The records name the telexes in another order than the text holds them.
    WriteBytes(dir / "Default.Tx1", "abc@@@de@@@fghi@@@");
    // The records are 1-based: record 0 starts at 12 with length 7, record 1 at 1 with length 6,
    // and record 2 at 7 with length 5, each length counting its "@@@".
    WriteBytes(dir / "Default.Tx2",
               SerializeIndex(DefaultFolder(), 3, {Rec(12, 7, 1), Rec(1, 6, 2), Rec(7, 5, 3)}));
    Archive archive(dir.path());
    OpenTable(archive);
    Show(archive, 1);
    // Each end is position plus length: record 1 ends at 7, record 2 at 12 and record 0 at 19, and
    // the map lists the records by that end.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{1, 7}, {2, 12}, {0, 19}};
    std::vector<std::pair<std::int32_t, std::int32_t>> map;
    for (const TextMapEntry& e : archive.loadedFolder().textMap) map.emplace_back(e.record, e.end);
    EXPECT_EQ(map, expected);

    // After InitFolder the rebuilt map holds one entry, record 0 with end 0.
    archive.InitFolder(1);
    archive.BuildTextMap();
    ASSERT_EQ(archive.loadedFolder().textMap.size(), 1u);
    EXPECT_EQ(archive.loadedFolder().textMap[0].record, 0);
    EXPECT_EQ(archive.loadedFolder().textMap[0].end, 0);
}

TEST(TextMapTest, SortsAnyOrderOfDistinctEnds) {
    std::mt19937 random(11);
    for (int size : {1, 2, 3, 10, 1000}) {
        std::vector<TextMapEntry> map;
        // The ends i*7+1 are distinct and rise with i, so sorting by end must put record i back at
        // place i.
        for (int i = 0; i < size; ++i) map.push_back({i, i * 7 + 1});
        std::shuffle(map.begin(), map.end(), random);
        SortTextMap(map, 0, size);
        for (int i = 0; i < size; ++i) ASSERT_EQ(map[i].record, i) << size;
    }
}

TEST(TextMapTest, EqualEndsOfADamagedIndexGoByRecord) {
    // End 4 comes first; the three entries with end 5 follow by record number: 0, 2, 3.
    std::vector<TextMapEntry> map = {{2, 5}, {3, 5}, {0, 5}, {1, 4}};
    SortTextMap(map, 0, 4);
    std::vector<std::int32_t> records;
    for (const TextMapEntry& e : map) records.push_back(e.record);
    EXPECT_EQ(records, (std::vector<std::int32_t>{1, 0, 2, 3}));
}

TEST(TextMapTest, SortsOnlyTheRangeItIsGiven) {
    std::vector<TextMapEntry> map = {{0, 9}, {1, 5}, {2, 3}, {3, 1}};
    const auto ends = [&] {
        std::vector<std::int32_t> out;
        for (const TextMapEntry& e : map) out.push_back(e.end);
        return out;
    };
    // The range is half-open: places 1 and 2 go from 5, 3 to 3, 5, while places 0 and 3 keep 9 and
    // 1.
    SortTextMap(map, 1, 3);
    EXPECT_EQ(ends(), (std::vector<std::int32_t>{9, 3, 5, 1}));
    // A range of one entry changes nothing.
    SortTextMap(map, 3, 4);
    SortTextMap(map, 9, 3);  // an empty range, wherever it lies
    EXPECT_EQ(ends(), (std::vector<std::int32_t>{9, 3, 5, 1}));
    // An end past the size, or a negative start, throws std::out_of_range, and the check after
    // shows that the map is left as it was.
    EXPECT_THROW(SortTextMap(map, 2, 5), std::out_of_range);
    EXPECT_THROW(SortTextMap(map, -1, 3), std::out_of_range);
    EXPECT_EQ(ends(), (std::vector<std::int32_t>{9, 3, 5, 1}));
}

}  // namespace
}  // namespace marevo
