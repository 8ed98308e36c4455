// SPDX-License-Identifier: GPL-3.0-or-later
// Storing one telex: the three meanings of a lookup result of 0, the duplicate
// test against the telexes of an equal time, the single shift of 1e-5 day,
// the date order and the bytes that reach the data file.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "append/AddTelex.h"
#include "append/DataFile.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "store/DateOrder.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

class AddTelexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("marevo-addtelex-" + std::to_string(CurrentProcessId()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "Default.Tx1";
    }
    void TearDown() override { fs::remove_all(dir_); }

    bool Add(std::string_view text, double time) {
        DataFile data(path_);
        const bool added = AddTelex(index_, data, text, time, LocaleNames::English());
        data.Sync();  // appends are gathered until then
        return added;
    }
    std::vector<double> TimesInDateOrder() const {
        std::vector<double> times;
        for (std::int32_t i = 0; i < index_.recordCount; ++i) {
            times.push_back(index_.records[index_.dateOrder[i]].time);
        }
        return times;
    }
    std::string StoredText(std::int32_t r) const {
        const IndexRecord& record = index_.records[r];
        return ReadWholeFile(path_).substr(record.position - 1, record.length - 3);
    }

    fs::path dir_, path_;
    FolderIndex index_;
};

const double kDay = MakeDate(2002, 6, 7);
const double kShift = 1e-5;

TEST_F(AddTelexTest, FirstTelexFillsEveryField) {
    ASSERT_TRUE(Add("ZCZC MV OCEAN\r\nNNNN", MakeDate(2002, 6, 7, 14, 5, 30)));
    ASSERT_EQ(index_.recordCount, 1);
    ASSERT_EQ(index_.records.size(), 1u);  // the empty record is reused
    EXPECT_EQ(index_.dateOrder, std::deque<std::int32_t>{0});
    const IndexRecord& r = index_.records[0];
    EXPECT_EQ(r.position, 1);
    EXPECT_EQ(r.length, 19 + 3);
    EXPECT_EQ(r.time, MakeDate(2002, 6, 7, 14, 5, 30));
    EXPECT_EQ(r.Month(), "2002 Jun");
    EXPECT_EQ(r.Label(), "07 Jun 2002 14:05");
    EXPECT_EQ(ReadWholeFile(path_), "zczc mv ocean\r\nnnnn@@@");
}

TEST_F(AddTelexTest, AppendsAfterBytesNoRecordLists) {
    WriteFileAtomic(path_, "orphan@@@");
    ASSERT_TRUE(Add("Abc", kDay));
    EXPECT_EQ(index_.records[0].position, 10);
    EXPECT_EQ(ReadWholeFile(path_), "orphan@@@abc@@@");
}

TEST_F(AddTelexTest, DateOrderStaysNewestFirst) {
    // Each row adds one telex; the lookup's 0 stands for the empty index, a
    // time newer than all, and the newest telex's own time.
    struct Step {
        double time;
        const char* text;
        bool stored;
        std::vector<std::int32_t> order;
    };
    const std::vector<Step> steps = {
        {kDay + 0.5, "noon", true, {0}},                    // empty index
        {kDay + 0.75, "evening", true, {1, 0}},             // newer than all: front
        {kDay + 0.25, "morning", true, {1, 0, 2}},          // older than all: end
        {kDay + 0.6, "afternoon", true, {1, 3, 0, 2}},      // in between
        {kDay + 0.75, "EVENING", false, {1, 3, 0, 2}},      // newest, same text in other case
        {kDay + 0.25, "morning", false, {1, 3, 0, 2}},      // oldest, same text
        {kDay + 0.75, "late news", true, {4, 1, 3, 0, 2}},  // newest's time, another text
    };
    for (const Step& step : steps) {
        const auto sizeBefore = fs::exists(path_) ? fs::file_size(path_) : 0;
        EXPECT_EQ(Add(step.text, step.time), step.stored) << step.text;
        EXPECT_EQ(std::vector<std::int32_t>(index_.dateOrder.begin(), index_.dateOrder.end()),
                  step.order)
            << step.text;
        if (!step.stored) {
            EXPECT_EQ(fs::file_size(path_), sizeBefore) << step.text;
        }
    }
    EXPECT_EQ(index_.records[4].time, kDay + 0.75 + kShift);
    EXPECT_EQ(index_.records[4].Label(), index_.records[1].Label());
}

TEST_F(AddTelexTest, EqualTimesAreShiftedOnceAndNoTextIsStoredTwice) {
    const double t = kDay + 0.5;
    ASSERT_TRUE(Add("first", t));
    ASSERT_TRUE(Add("second", t));  // shifted, placed before the first
    EXPECT_EQ(TimesInDateOrder(), (std::vector<double>{t + kShift, t}));
    // The lookup hits the first telex again: the third is shifted once more
    // and ends up with the second's time, directly before the first.
    ASSERT_TRUE(Add("third", t));
    EXPECT_EQ(index_.dateOrder, (std::deque<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(index_.records[2].time, t + kShift);
    // The same three read again: each is found under its time or the
    // shifted one, and the data file doesn't grow.
    const auto size = fs::file_size(path_);
    for (const char* text : {"first", "second", "third", "THIRD"})
        EXPECT_FALSE(Add(text, t)) << text;
    EXPECT_EQ(index_.recordCount, 3);
    EXPECT_EQ(fs::file_size(path_), size);
    // A fourth text of that time is still stored, with the shifted time.
    ASSERT_TRUE(Add("fourth", t));
    EXPECT_EQ(index_.records[3].time, t + kShift);
    EXPECT_EQ(index_.dateOrder, (std::deque<std::int32_t>{1, 2, 3, 0}));
}

// A telex counts as stored when its text sits among the times one shift
// apart that hold its time: import, re-filter and restore shift telexes of
// one time apart, each again, and in the order they meet them.
TEST_F(AddTelexTest, ATextIsFoundInTheRunOfShiftedTimesAroundItsTime) {
    const double t = kDay + 0.5;
    struct Case {
        const char* why;
        const char* text;
        double time;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"its own time", "third", t + kShift, false},
        {"shifted further by a re-filter", "first", t + 2 * kShift, false},
        {"stored before a shift, read under the shifted time", "second", t + 3 * kShift, false},
        {"stored shifted, read under the time before", "fourth", t - kShift, false},
        {"beyond a gap in the run", "fourth", t + 5 * kShift, true},
        {"before a gap in the run", "first", t - 2 * kShift, true},
        {"the same text received 30 seconds before", "first", t - 30.0 / 86400, true},
        {"the same text received a second before", "first", t - 1.0 / 86400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        index_ = FolderIndex{};
        fs::remove(path_);
        // Times t, t + 1, t + 1, t + 2, t + 3 shifts: files of one time
        // stored, then re-filtered.
        for (const auto& [text, time] : std::vector<std::pair<const char*, double>>{
                 {"first", t}, {"second", t}, {"third", t}, {"fourth", t + kShift}}) {
            ASSERT_TRUE(Add(text, time)) << text;
        }
        ASSERT_TRUE(Add("fifth", t + 3 * kShift));
        ASSERT_EQ(TimesInDateOrder(), (std::vector<double>{t + 3 * kShift, t + kShift + kShift,
                                                           t + kShift, t + kShift, t}));
        const auto size = fs::file_size(path_);
        EXPECT_EQ(Add(c.text, c.time), c.stored);
        if (!c.stored) {
            EXPECT_EQ(fs::file_size(path_), size);
        }
    }
}

// A folder whose index holds times that are no dates (no number, an
// infinity, or so far off that a shift of 1e-5 is lost in them): the lookup
// of a telex at such a time stood still for good, and a telex is never
// stored under one. Should the lookup stand still, the test fails instead
// of waiting.
TEST_F(AddTelexTest, TimesThatAreNoDatesNeitherStallTheLookupNorAreStored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf, 1e12, -1e12, 1e300}) {
        SCOPED_TRACE(bad);
        // Two telexes under the bad time, one under a good one.
        std::string text = "aa@@@bb@@@cc@@@";
        FolderIndex index;
        index.records = {IndexRecord{.position = 1, .length = 5, .time = bad},
                         IndexRecord{.position = 6, .length = 5, .time = bad},
                         IndexRecord{.position = 11, .length = 5, .time = kDay}};
        index.recordCount = 3;
        RebuildDateOrder(index);

        auto done = std::make_shared<std::promise<std::vector<bool>>>();
        std::future<std::vector<bool>> found = done->get_future();
        std::thread([done, index, text, bad] {
            done->set_value(std::vector<bool>{HoldsLowerTelex(index, text, "zz", bad),
                                              HoldsLowerTelex(index, text, "bb", bad + kShift),
                                              HoldsLowerTelex(index, text, "cc", kDay),
                                              HoldsLowerTelex(index, text, "zz", kDay)});
        }).detach();
        if (found.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the lookup stood still";
            continue;
        }
        const std::vector<bool> held = found.get();
        EXPECT_FALSE(held[0]);
        EXPECT_TRUE(held[2]);  // the good telex is found as ever
        EXPECT_FALSE(held[3]);

        const std::string before = text;
        EXPECT_THROW(AddLowerTelex(index, text, path_, "zz", bad, LocaleNames::English()),
                     std::range_error);
        EXPECT_EQ(text, before);
        EXPECT_EQ(index.recordCount, 3);
        // A telex of a good time is stored beside them.
        EXPECT_TRUE(AddLowerTelex(index, text, path_, "dd", kDay + 1, LocaleNames::English()));
        EXPECT_EQ(index.recordCount, 4);
    }
}

TEST_F(AddTelexTest, TextIsStoredLowerCaseByCodePage) {
    const std::string text = "SHIP \xC0\xC9\xDE \xD7 \x8A\x8C\x8E\x9F @@@ END";
    ASSERT_TRUE(Add(text, kDay));
    EXPECT_EQ(StoredText(0), "ship \xE0\xE9\xFE \xD7 \x9A\x9C\x9E\xFF @@@ end");
    EXPECT_EQ(index_.records[0].length, static_cast<std::int32_t>(text.size()) + 3);
    // Same text in other case, same time: the same telex.
    EXPECT_FALSE(Add("ship \xE0\xE9\xFE \xD7 \x9A\x9C\x9E\xFF @@@ END", kDay));
}

TEST_F(AddTelexTest, MonthAndLabelAreCutOrPaddedToTheirWidth) {
    LocaleNames names = LocaleNames::English();
    struct Case {
        std::string month;
        const char* monthKey;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"Jun", "2002 Jun", "07 Jun 2002 09:03"},
        {"Juni", "2002 Jun", "07 Juni 2002 09:0"},
        {"J", "2002 J  ", "07 J 2002 09:03  "},
    };
    for (const Case& c : cases) {
        names.shortMonths[5] = c.month;
        IndexRecord record;
        record.time = MakeDate(2002, 6, 7, 9, 3, 59);
        SetRecordTexts(record, names);
        EXPECT_EQ(record.Month(), c.monthKey) << c.month;
        EXPECT_EQ(record.Label(), c.label) << c.month;
    }
}

}  // namespace
}  // namespace marevo
