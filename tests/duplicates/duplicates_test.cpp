// SPDX-License-Identifier: GPL-3.0-or-later
// The duplicate checker's walk over a folder, its delete and re-time, and
// the line marks of a pair, on folders written to a scratch work folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Dates.h"
#include "duplicates/DuplicateCheck.h"
#include "duplicates/LineMarks.h"
#include "store/IndexFile.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

// Noon on 5 March 2024 as a day number, the tied time the re-time tests start from.
const double kNoon = MakeDate(2024, 3, 5, 12, 0, 0);

class DuplicateCheckTest : public ::testing::Test {
  protected:
    // The default folder, shown, with record k = texts[k] at times[k].
    void Open(const std::vector<std::string>& texts, const std::vector<double>& times) {
        OpenDefault(archive, dir.path(), texts, times);
    }
    // The positions in date order of the pairs a walk stops at.
    std::vector<std::int32_t> Walk(DuplicateCheck& check) const {
        std::vector<std::int32_t> pairs;
        while (check.Next()) pairs.push_back(check.PairPos());
        return pairs;
    }
    std::vector<IndexRecord> StoredRecords() const {
        return ParseIndexRecords(Bytes(dir / kDefaultIndexFile), kDefaultIndexFile).records;
    }

    ScratchFolder dir{"duplicates"};
    Archive archive;
};

TEST_F(DuplicateCheckTest, WalkStopsAtNeighboursOfEqualTime) {
    struct Case {
        const char* what;
        std::vector<double> times;
        std::vector<std::int32_t> pairs;
    };
    // Positions count in date order, newest first. A stop at p means positions p and p + 1 share a
    // time. {5, 1, 5} sorts as 5, 5, 1, giving a stop at 0. Three equal times overlap, giving
    // stops at 0 and 1.
    const Case cases[] = {
        {"no equal times", {1, 2, 3}, {}},
        {"pair in the middle", {1, 2, 2, 3}, {1}},
        {"pair at the newest end", {5, 1, 5}, {0}},
        {"three of one time", {7, 7, 7}, {0, 1}},
        {"one telex", {4}, {}},
        {"empty folder", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(std::vector<std::string>(c.times.size(), "text"), c.times);
        DuplicateCheck check(archive);
        EXPECT_EQ(Walk(check), c.pairs);
        // A walk that has ended stays ended until it starts again.
        EXPECT_FALSE(check.Next());
        check.Restart();
        EXPECT_EQ(Walk(check), c.pairs);
    }
}

TEST_F(DuplicateCheckTest, PairNamesItsRecordsNewestFirstAndTellsIdenticalTexts) {
    // Sorted newest first, the times are 9, 9, 5, 5, 1, giving pairs at 0 (records 3 and 4) and 2
    // (records 1 and 2). Upper and Lower are compared as a set because the test does not fix which
    // of two equal times comes first.
    Open({"old", "same text", "same text", "other", "differs"}, {1, 5, 5, 9, 9});
    DuplicateCheck check(archive);
    ASSERT_TRUE(check.Next());
    EXPECT_EQ(check.PairPos(), 0);
    EXPECT_EQ(check.Time(), 9);
    EXPECT_EQ((std::set<std::int32_t>{check.Upper(), check.Lower()}),
              (std::set<std::int32_t>{3, 4}));
    EXPECT_FALSE(check.Identical());
    ASSERT_TRUE(check.Next());
    EXPECT_EQ(check.PairPos(), 2);
    EXPECT_EQ((std::set<std::int32_t>{check.Upper(), check.Lower()}),
              (std::set<std::int32_t>{1, 2}));
    EXPECT_EQ(check.UpperText(), "same text");
    EXPECT_TRUE(check.Identical());
    EXPECT_EQ(check.Count(), 5);
}

TEST_F(DuplicateCheckTest, DeleteRemovesTheUpperTelexAtOnceAndStartsAgain) {
    // Pairs at positions 0 (records 0, 1) and 2 (records 2, 3).
    Open({"b1", "b2", "a1", "a2"}, {9, 9, 5, 5});
    DuplicateCheck check(archive);
    ASSERT_TRUE(check.Next());
    ASSERT_TRUE(check.Next());
    ASSERT_EQ(check.PairPos(), 2);
    // Both texts are copied before DeleteUpper changes the folder they come from.
    const std::string deleted(check.UpperText());
    const std::string kept(check.LowerText());
    check.DeleteUpper();
    EXPECT_TRUE(check.DataChanged());

    // Written at once: the data file lacks the upper telex, the lower stays.
    const std::string data = Bytes(dir / kDefaultDataFile);
    // Each text is searched for together with the "@@@" that follows a record's text in the data
    // file.
    EXPECT_EQ(data.find(deleted + "@@@"), std::string::npos) << data;
    EXPECT_NE(data.find(kept + "@@@"), std::string::npos) << data;
    EXPECT_EQ(ParseIndexHeader(Bytes(dir / kDefaultIndexFile), kDefaultIndexFile).recordCount, 3);
    // The scan starts from the newest telex again: the first pair comes back.
    ASSERT_TRUE(check.Next());
    EXPECT_EQ(check.PairPos(), 0);
    // The two records left have the distinct times 9 and 5, so no pair remains.
    check.DeleteUpper();
    EXPECT_FALSE(check.Next());
    EXPECT_EQ(archive.loadedFolder().recordCount(), 2);
}

TEST_F(DuplicateCheckTest, ChangeTimeMovesTheUpperTelexOnInMemoryUntilSaved) {
    Open({"first", "second"}, {kNoon, kNoon});
    const std::string indexBefore = Bytes(dir / kDefaultIndexFile);
    DuplicateCheck check(archive);
    ASSERT_TRUE(check.Next());
    const std::int32_t upper = check.Upper();
    const std::string label(archive.loadedFolder().index.records[upper].Label());
    // Adds 0.00001 day (0.864 s) to the upper record's time, which breaks the tie. The label stays
    // the same, and the index file is left untouched until Save.
    check.ChangeTime();
    EXPECT_FALSE(check.Next());

    const IndexRecord& changed = archive.loadedFolder().index.records[upper];
    EXPECT_EQ(changed.time, kNoon + 0.00001);
    EXPECT_EQ(changed.Label(), label);
    EXPECT_EQ(Bytes(dir / kDefaultIndexFile), indexBefore);
    check.Save();
    EXPECT_FALSE(check.DataChanged());
    EXPECT_EQ(StoredRecords()[upper].time, kNoon + 0.00001);
    // With only records 0 and 1, 1 - upper is the other record.
    EXPECT_EQ(StoredRecords()[1 - upper].time, kNoon);
}

TEST_F(DuplicateCheckTest, ReTimedTelexIsNotComparedWithTheOneBeforeIt) {
    // After the first ChangeTime, the upper record sits alone at noon + 0.00001. The walk goes on
    // at position 1, where the other two still tie. Re-timing that upper gives it the same new
    // time as the first, but the walk has passed position 0 and does not return.
    Open({"a", "b", "c"}, {kNoon, kNoon, kNoon});
    DuplicateCheck check(archive);
    ASSERT_TRUE(check.Next());
    const std::int32_t first = check.Upper();
    check.ChangeTime();
    ASSERT_TRUE(check.Next());
    EXPECT_EQ(check.PairPos(), 1);
    const std::int32_t second = check.Upper();
    check.ChangeTime();
    // The two re-timed telexes now share a time; this walk doesn't go back.
    EXPECT_FALSE(check.Next());
    const auto& records = archive.loadedFolder().index.records;
    EXPECT_EQ(records[first].time, records[second].time);
}

TEST_F(DuplicateCheckTest, ReadOnlyArchiveRefusesDeleteAndChangeTime) {
    Open({"a", "b"}, {3, 3});
    archive.MakeReadOnly({});
    DuplicateCheck check(archive);
    ASSERT_TRUE(check.Next());
    // Each refused action throws ReadOnlyArchive, leaves DataChanged false and keeps the time at
    // 3.
    EXPECT_THROW(check.DeleteUpper(), ReadOnlyArchive);
    EXPECT_THROW(check.ChangeTime(), ReadOnlyArchive);
    EXPECT_FALSE(check.DataChanged());
    EXPECT_EQ(archive.loadedFolder().index.records[check.Upper()].time, 3);
}

// Copies each line's text into an owned string so that vectors compare with EXPECT_EQ and print on
// failure.
std::vector<std::pair<std::string, bool>> Lines(const std::vector<MarkedLine>& lines) {
    std::vector<std::pair<std::string, bool>> out;
    for (const MarkedLine& line : lines) out.emplace_back(std::string(line.text), line.marked);
    return out;
}

TEST(LineMarksTest, LinesTheOtherTextLacksAreMarked) {
    using L = std::vector<std::pair<std::string, bool>>;
    struct Case {
        const char* what;
        std::string a, b;
        L marksA, marksB;
    };
    // Lines split at CR LF, LF or a lone CR. A line is marked when the other text has no unmatched
    // equal line left, so the third "x" against two is marked. An empty text is one empty line,
    // and a final line break ends in an empty line.
    const Case cases[] = {
        {"identical",
         "zczc\r\nbody\r\nnnnn",
         "zczc\r\nbody\r\nnnnn",
         {{"zczc", false}, {"body", false}, {"nnnn", false}},
         {{"zczc", false}, {"body", false}, {"nnnn", false}}},
        {"one line differs",
         "to master\r\neta 0600\r\nregards",
         "to master\r\neta 0800\r\nregards",
         {{"to master", false}, {"eta 0600", true}, {"regards", false}},
         {{"to master", false}, {"eta 0800", true}, {"regards", false}}},
        {"a line more, and LF, CR LF and a lone CR split alike",
         "one\ntwo\rthree",
         "one\r\nthree",
         {{"one", false}, {"two", true}, {"three", false}},
         {{"one", false}, {"three", false}}},
        {"repeats count",
         "x\r\nx\r\nx",
         "x\r\nx",
         {{"x", false}, {"x", false}, {"x", true}},
         {{"x", false}, {"x", false}}},
        {"empty against a text", "", "text", {{"", true}}, {{"text", true}}},
        {"a final line break ends in an empty line",
         "a\r\n",
         "a",
         {{"a", false}, {"", true}},
         {{"a", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineMarks marks = MarkDifferences(c.a, c.b);
        EXPECT_EQ(Lines(marks.a), c.marksA);
        EXPECT_EQ(Lines(marks.b), c.marksB);
    }
}

}  // namespace
}  // namespace marevo
