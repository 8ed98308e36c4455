// SPDX-License-Identifier: GPL-3.0-or-later
// Re-filtering a folder: what is on disk after a run, after No, on an empty
// folder, with backups left from an earlier run, after a failure halfway,
// and after putting a folder back from its backups; the dry run reports
// what the run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "append/AddedReport.h"
#include "append/FolderAppender.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "rules/FilterFolder.h"
#include "rules_support.h"
#include "store/Archive.h"
#include "store_support.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

using rules_test::ListedIn;
using rules_test::Recoverable;
using rules_test::Snapshot;
using rules_test::Telex;
using store_test::DefaultFolder;
using store_test::Folder;
using store_test::ScratchFolder;
using store_test::WriteBytes;
using store_test::WriteFolder;

class RecordingDisplay : public FilterDisplay {
  public:
    bool answer = true;
    std::vector<std::string> questions, progress, times;
    int fileSizeCleared = 0;

    bool Confirm(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    void ShowProgress(const std::string& percent) override { progress.push_back(percent); }
    void ClearFileSize() override { ++fileSizeCleared; }
    void ShowFilterTime(const std::string& text) override { times.push_back(text); }
};

FolderRecord RuleFolder(const std::string& name, const std::string& contain) {
    FolderRecord folder = Folder(name);
    folder.rules[0] = contain;
    return folder;
}

class FilterFolderTest : public ::testing::Test {
  protected:
    // The default folder holds these telexes (times 1, 2, 3, 3, 5, 6); Weather and
    // Zulu take "weather" and "zulu"; Weather holds one telex already.
    void SetUp() override {
        WriteFolder(dir_.path(), DefaultFolder(), defaultTexts_, {1, 2, 3, 3, 5, 6});
        WriteFolder(dir_.path(), RuleFolder("Weather", "weather"), {"weather at noon"}, {6});
        WriteFolder(dir_.path(), RuleFolder("Zulu", "zulu"), {});
        WriteBytes(dir_ / "notes.Bak", "not a backup of ours");
        Open();
    }
    void Open() {
        archive_ = Archive(dir_.path());
        archive_.ReadFolderTable();
        archive_.SetShownFolder(1);
    }
    // A re-filter as the window runs it: the shown folder shown again after
    // a run, whole or failed, and the report of a whole one.
    std::vector<int> Filter(int folder = 1) {
        std::vector<int> counts;
        try {
            counts = FilterFolder(archive_, folder, LocaleNames::English(), view_, display_);
        } catch (const FilterFailed&) {
            view_.ShowFolder(archive_.shownFolder());
            throw;
        }
        if (!counts.empty()) {
            view_.ShowFolder(archive_.shownFolder());
            view_.ShowTelexText(ReportText(archive_, counts));
        }
        return counts;
    }
    std::vector<Telex> Default() const { return ListedIn(dir_.path(), "Default.Tx2"); }
    std::vector<Telex> Weather() const { return ListedIn(dir_.path(), "Weather.Tx2"); }
    std::string Restore() { return RestoreFolder(archive_, 1, LocaleNames::English()); }
    // The default folder's two files in a snapshot.
    static std::pair<std::string, std::string> DefaultPair(
        const std::map<std::string, std::string>& files) {
        return {files.at("Default.Tx1"), files.at("Default.Tx2")};
    }
    std::pair<std::string, std::string> DefaultPair() const {
        return DefaultPair(Snapshot(dir_.path()));
    }
    // What a run cut off after every index was written, before its backups
    // went, leaves: the default folder's former files as backups.
    void LeaveBackups(const std::map<std::string, std::string>& former) const {
        WriteBytes(dir_ / "Default.Tx1.Bak", former.at("Default.Tx1"));
        WriteBytes(dir_ / "Default.Tx2.Bak", former.at("Default.Tx2"));
    }

    ScratchFolder dir_{"filter"};
    // Two telexes of one time and text; the last is in Weather already.
    std::vector<std::string> defaultTexts_ = {"eta rotterdam", "weather report gale",
                                              "crew list",     "crew list",
                                              "bunkers",       "weather at noon"};
    Archive archive_;
    QuietView view_;
    RecordingDisplay display_;
};

TEST_F(FilterFolderTest, NoAndAnEmptyFolderTouchNothing) {
    const auto before = Snapshot(dir_.path());
    display_.answer = false;
    EXPECT_TRUE(Filter().empty());
    ASSERT_EQ(display_.questions,
              std::vector<std::string>{"Do you realy want to filter  'Default ?"});

    display_.answer = true;
    EXPECT_TRUE(Filter(3).empty());  // Zulu holds no telex
    EXPECT_EQ(Snapshot(dir_.path()), before);
    EXPECT_TRUE(display_.progress.empty());
    EXPECT_TRUE(display_.times.empty());
    EXPECT_TRUE(view_.telexText.empty());
    EXPECT_EQ(view_.refreshes, 0);
}

TEST_F(FilterFolderTest, NewRuleMovesTelexesAndReportsEveryFolder) {
    const std::vector<int> counts = Filter();
    // The pair of equal telexes leaves one; the telex Weather holds already
    // is not stored there again, and is gone from the default folder.
    EXPECT_EQ(counts, (std::vector<int>{0, 3, 1, 0}));
    EXPECT_EQ(Default(),
              (std::vector<Telex>{{"eta rotterdam", 1}, {"crew list", 3}, {"bunkers", 5}}));
    EXPECT_EQ(Weather(), (std::vector<Telex>{{"weather at noon", 6}, {"weather report gale", 2}}));
    EXPECT_EQ(ReadWholeFile(dir_ / "Default.Tx1"), "eta rotterdam@@@crew list@@@bunkers@@@");
    EXPECT_EQ(view_.telexText,
              "Total 4  message(s) added to :\r\n\r\n0\t ! Search Result\r\n3\t 'Default\r\n"
              "1\tWeather\r\n0\tZulu");
    EXPECT_EQ(display_.progress,
              (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    ASSERT_EQ(display_.times.size(), 1u);
    EXPECT_TRUE(std::regex_match(display_.times[0], std::regex(R"(Filter time = \d+\.\d{3})")));
    EXPECT_EQ(display_.fileSizeCleared, 1);
    EXPECT_EQ(view_.selectedFolder, -1);  // QuietView: no list, but the folder was shown
    EXPECT_GE(view_.refreshes, 1);
    EXPECT_EQ(archive_.totalTelexes(), 5);
    EXPECT_EQ(archive_.totalBytes(), 38 + 40);
    // Only this run's backups are gone.
    EXPECT_FALSE(fs::exists(dir_ / "Default.Tx1.Bak"));
    EXPECT_FALSE(fs::exists(dir_ / "Default.Tx2.Bak"));
    EXPECT_EQ(ReadWholeFile(dir_ / "notes.Bak"), "not a backup of ours");
}

TEST_F(FilterFolderTest, TelexesThatStayKeepTheirOrderInARebuiltFile) {
    Filter(2);  // Weather: both telexes still match it
    EXPECT_EQ(Weather(), (std::vector<Telex>{{"weather at noon", 6}}));
    WriteFolder(dir_.path(), DefaultFolder(), {"c third", "a first", "b second"}, {9, 7, 8});
    WriteBytes(dir_ / "Default.Tx1", ReadWholeFile(dir_ / "Default.Tx1") + "tail of a cut run");
    Open();
    display_ = RecordingDisplay{};
    EXPECT_EQ(Filter(), (std::vector<int>{0, 3, 0, 0}));
    EXPECT_EQ(Default(), (std::vector<Telex>{{"c third", 9}, {"a first", 7}, {"b second", 8}}));
    EXPECT_EQ(ReadWholeFile(dir_ / "Default.Tx1"), "c third@@@a first@@@b second@@@");
}

// A folder is read a piece of a couple of megabytes at a time; its records
// needn't lie in the data file in their own order.
TEST_F(FilterFolderTest, ALargeFolderInAnyFileOrderIsStoredWhole) {
    const int count = 3000;  // about 6 MB: several pieces
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k) {
        texts.push_back("telex " + std::to_string(k) + (k % 3 == 0 ? " weather" : "") + " " +
                        std::string(1900 + k % 200, static_cast<char>('a' + k % 26)));
    }
    // Mostly in order, with runs written backwards and a few telexes far
    // from their neighbours.
    std::vector<int> fileOrder(count);
    for (int k = 0; k < count; ++k) fileOrder[k] = k;
    std::reverse(fileOrder.begin() + 100, fileOrder.begin() + 400);
    std::swap(fileOrder[5], fileOrder[2900]);
    std::swap(fileOrder[1500], fileOrder[10]);
    std::string data;
    std::vector<IndexRecord> records(count);
    for (const int k : fileOrder) {
        records[k] = store_test::Rec(static_cast<std::int32_t>(data.size() + 1),
                                     static_cast<std::int32_t>(texts[k].size() + 3), 100.0 + k);
        data += texts[k] + "@@@";
    }
    WriteBytes(dir_ / "Default.Tx2", SerializeIndex(DefaultFolder(), count, records));
    WriteBytes(dir_ / "Default.Tx1", data);
    Open();

    // A failure while the next piece is being classified: the backups stay,
    // every telex can be had back, and the folder put back filters whole.
    fs::remove(dir_ / "Weather.Tx1");
    fs::create_directory(dir_ / "Weather.Tx1");
    EXPECT_THROW(Filter(), FilterFailed);
    EXPECT_TRUE(fs::exists(dir_ / "Default.Tx1.Bak"));
    const std::set<std::string> all(texts.begin(), texts.end());
    const std::set<std::string> recoverable = Recoverable(dir_.path());
    EXPECT_TRUE(std::includes(recoverable.begin(), recoverable.end(), all.begin(), all.end()));
    RestoreFolder(archive_, 1, LocaleNames::English());
    fs::remove(dir_ / "Weather.Tx1");
    WriteBytes(dir_ / "Weather.Tx1", "weather at noon@@@");

    const std::vector<int> counts = Filter();
    EXPECT_EQ(counts, (std::vector<int>{0, 2000, 1000, 0}));
    std::vector<Telex> stay, weather{{"weather at noon", 6}};
    for (int k = 0; k < count; ++k) (k % 3 == 0 ? weather : stay).push_back({texts[k], 100.0 + k});
    EXPECT_EQ(Default(), stay);
    // Weather lists the telex it held, then those it received as stored.
    EXPECT_EQ(Weather(), weather);
    EXPECT_FALSE(fs::exists(dir_ / "Default.Tx1.Bak"));
}

TEST_F(FilterFolderTest, ProgressOfASingleTelexIsWhole) {
    WriteFolder(dir_.path(), DefaultFolder(), {"only one"});
    Open();
    Filter();
    EXPECT_EQ(display_.progress, std::vector<std::string>{"100%"});
}

TEST_F(FilterFolderTest, SearchResultsAreNeverRefiltered) {
    const auto before = Snapshot(dir_.path());
    EXPECT_TRUE(Filter(0).empty());
    EXPECT_TRUE(display_.questions.empty());
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(FilterFolderTest, LeftoverBackupStopsTheRunBeforeAnythingIsTouched) {
    for (const char* leftover : {"Default.Tx1.Bak", "Default.Tx2.Bak"}) {
        SCOPED_TRACE(leftover);
        WriteBytes(dir_ / leftover, "from an interrupted run");
        const auto before = Snapshot(dir_.path());
        try {
            Filter();
            ADD_FAILURE() << "ran with a backup left";
        } catch (const FilterRefused& error) {
            EXPECT_NE(std::string(error.what()).find(leftover), std::string::npos) << error.what();
        }
        EXPECT_EQ(Snapshot(dir_.path()), before);
        EXPECT_TRUE(display_.questions.empty());
        fs::remove(dir_ / leftover);
    }
}

#ifndef _WIN32
// A folder whose index can't be read is left out of the table until it can:
// the telexes its rules take would be filed in other folders meanwhile.
TEST_F(FilterFolderTest, AFolderThatCantBeReadStopsTheRunBeforeAnythingIsTouched) {
    SetFileStepHookForTests([](FileStep step, const fs::path& path) {
        return step == FileStep::Open && path.filename() == "Weather.Tx2" ? EACCES : 0;
    });
    Open();
    SetFileStepHookForTests(nullptr);
    ASSERT_EQ(archive_.unreadable().size(), 1u);
    const auto before = Snapshot(dir_.path());
    try {
        Filter();
        ADD_FAILURE() << "ran without Weather";
    } catch (const FilterRefused& error) {
        EXPECT_NE(std::string(error.what()).find("Weather.Tx2"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
    EXPECT_TRUE(display_.questions.empty());
}
#endif

// Records outside the data file would be dropped; a record that doesn't end
// in the marker lists something else than a telex, and would be stored as one.
TEST_F(FilterFolderTest, RecordsThatAreNoWholeTelexStopTheRun) {
    std::string garbled = ReadWholeFile(dir_ / "Default.Tx1");
    garbled[15] = 'x';  // "eta rotterdam@@x"
    for (const std::string& data : {std::string("eta rotterdam@@@"), garbled}) {
        WriteBytes(dir_ / "Default.Tx1", data);
        const auto before = Snapshot(dir_.path());
        try {
            Filter();
            ADD_FAILURE() << "ran over " << data.substr(0, 16);
        } catch (const FilterRefused& error) {
            EXPECT_NE(std::string(error.what()).find("Default.Tx1"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(Snapshot(dir_.path()), before);
    }
}

TEST_F(FilterFolderTest, FailureHalfwayKeepsTheBackupsAndRestorePutsTheFolderBack) {
    const auto before = Snapshot(dir_.path());
    // The second telex goes to Weather, whose data file can't be opened.
    fs::remove(dir_ / "Weather.Tx1");
    fs::create_directory(dir_ / "Weather.Tx1");
    try {
        Filter();
        ADD_FAILURE() << "no failure";
    } catch (const FilterFailed& error) {
        const std::string text = error.Text(" / ");
        EXPECT_NE(text.find("Weather.Tx1"), std::string::npos) << text;
        EXPECT_NE(text.find("Default.Tx1.Bak and Default.Tx2.Bak"), std::string::npos) << text;
    }
    EXPECT_TRUE(fs::exists(dir_ / "Default.Tx1.Bak"));
    EXPECT_TRUE(fs::exists(dir_ / "Default.Tx2.Bak"));
    EXPECT_EQ(Default(), (std::vector<Telex>{{"eta rotterdam", 1}}));  // stored before the failure
    EXPECT_EQ(view_.refreshes, 1);
    const std::set<std::string> all(defaultTexts_.begin(), defaultTexts_.end());
    EXPECT_TRUE(std::includes(Recoverable(dir_.path()).begin(), Recoverable(dir_.path()).end(),
                              all.begin(), all.end()));
    EXPECT_THROW(Filter(), FilterRefused);

    const std::string said = RestoreFolder(archive_, 1, LocaleNames::English());
    EXPECT_NE(said.find("is back as it was"), std::string::npos) << said;
    fs::remove(dir_ / "Weather.Tx1");
    WriteBytes(dir_ / "Weather.Tx1", before.at("Weather.Tx1"));
    EXPECT_EQ(Snapshot(dir_.path()), before);
    EXPECT_THROW(RestoreFolder(archive_, 1, LocaleNames::English()), FilterRefused);
    EXPECT_EQ(Filter(), (std::vector<int>{0, 3, 1, 0}));
}

#ifndef _WIN32
// Cut off after every folder's index was written, before its backups went:
// the restore takes what the run had stored in other folders back out of
// them, so that no telex is stored twice. What they held before the run (the
// telex Weather held already) stays.
TEST_F(FilterFolderTest, RestoreTakesBackWhatTheRunStoredInOtherFolders) {
    const auto before = Snapshot(dir_.path());
    SetFileStepHookForTests([](FileStep step, const fs::path& path) {
        return step == FileStep::Remove && path.filename() == "Default.Tx1.Bak" ? EIO : 0;
    });
    EXPECT_THROW(Filter(), std::system_error);
    SetFileStepHookForTests(nullptr);
    EXPECT_EQ(Weather().size(), 2u);
    Open();
    const std::string said = Restore();
    EXPECT_NE(said.find("The 1 telexes the re-filter had stored in other folders were taken out"),
              std::string::npos)
        << said;
    EXPECT_EQ(Snapshot(dir_.path()), before);
    EXPECT_EQ(Filter(), (std::vector<int>{0, 3, 1, 0}));
}
#endif

// A restore long after the run was cut off keeps what the folder received
// in between.
TEST_F(FilterFolderTest, RestoreKeepsTelexesReceivedSinceTheRunWasCutOff) {
    const auto before = Snapshot(dir_.path());
    fs::remove(dir_ / "Weather.Tx1");
    fs::create_directory(dir_ / "Weather.Tx1");
    EXPECT_THROW(Filter(), FilterFailed);
    fs::remove(dir_ / "Weather.Tx1");
    WriteBytes(dir_ / "Weather.Tx1", "");
    {
        // An import into the half-filtered folder, before anyone restores.
        FolderAppender import(archive_, LocaleNames::English());
        ASSERT_NE(import.Add(1, "arrived later", 9), nullptr);
        import.SaveAll();
    }
    const std::string runIndex = ReadWholeFile(dir_ / "Default.Tx2");
    const std::string said = RestoreFolder(archive_, 1, LocaleNames::English());
    EXPECT_NE(said.find("with the 1 telexes it received since"), std::string::npos) << said;
    std::vector<std::string> texts;
    for (const Telex& telex : Default()) texts.push_back(telex.first);
    std::vector<std::string> expected = defaultTexts_;
    expected.push_back("arrived later");
    std::sort(texts.begin(), texts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_FALSE(HasBackups(archive_, 1));

    // Cut off after the folder was written, before the backups went: the
    // restore run again finds every telex there and changes nothing.
    const auto restored = Snapshot(dir_.path());
    LeaveBackups(before);
    Open();
    Restore();
    EXPECT_EQ(DefaultPair(), DefaultPair(restored));

    // A restore that failed between putting the new data file and the new
    // index in place: run again at once, it finishes that pair first.
    LeaveBackups(before);
    fs::rename(dir_ / "Default.Tx2", dir_ / "Default.Tx2.next");
    WriteBytes(dir_ / "Default.Tx2", runIndex);
    Restore();
    EXPECT_EQ(DefaultPair(), DefaultPair(restored));
    EXPECT_FALSE(fs::exists(dir_ / "Default.Tx2.next"));
}

// A restore cut off after it put the index back leaves the former index
// beside the run's data file, and an index backup lost leaves the run's index
// beside the former data file: neither is a pair, and nothing they seem to
// list is taken for a telex.
TEST_F(FilterFolderTest, RestoreCutOffOrMissingABackupInventsNoTelex) {
    const auto before = Snapshot(dir_.path());
    Filter();
    LeaveBackups(before);
    fs::rename(dir_ / "Default.Tx2.Bak", dir_ / "Default.Tx2");
    Open();
    Restore();
    EXPECT_EQ(DefaultPair(), DefaultPair(before));
    EXPECT_FALSE(HasBackups(archive_, 1));

    Filter();
    LeaveBackups(before);
    fs::remove(dir_ / "Default.Tx2.Bak");
    Open();
    const auto cut = Snapshot(dir_.path());
    try {
        Restore();
        ADD_FAILURE() << "put back a data file under an index that doesn't describe it";
    } catch (const FilterRefused& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("Default.Tx1.Bak"), std::string::npos) << text;
        EXPECT_NE(text.find("nothing was changed"), std::string::npos) << text;
    }
    EXPECT_EQ(Snapshot(dir_.path()), cut);
}

// Backups that don't hold whole telexes are never put in the folder's place.
TEST_F(FilterFolderTest, DamagedBackupsStopTheRestoreAndChangeNothing) {
    const auto before = Snapshot(dir_.path());
    fs::remove(dir_ / "Weather.Tx1");
    fs::create_directory(dir_ / "Weather.Tx1");
    EXPECT_THROW(Filter(), FilterFailed);
    const std::string data = before.at("Default.Tx1");
    std::string garbled = data;
    garbled[15] = 'x';  // "eta rotterdam@@x"
    struct Case {
        const char* why;
        const char* file;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"data backup cut short", "Default.Tx1.Bak", data.substr(0, 40),
         "record 2 lies outside the data file"},
        {"a marker overwritten", "Default.Tx1.Bak", garbled, "record 0 doesn't end in \"@@@\""},
        {"index backup cut short", "Default.Tx2.Bak", before.at("Default.Tx2").substr(0, 150),
         "Default.Tx2.Bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteBytes(dir_ / c.file, c.bytes);
        const auto damaged = Snapshot(dir_.path());
        try {
            Restore();
            ADD_FAILURE() << "put back";
        } catch (const FilterRefused& error) {
            const std::string text = error.what();
            for (const char* part : {c.file, c.said, "nothing was changed"})
                EXPECT_NE(text.find(part), std::string::npos) << text;
        }
        EXPECT_EQ(Snapshot(dir_.path()), damaged);
    }
    WriteBytes(dir_ / "Default.Tx1.Bak", data);
    WriteBytes(dir_ / "Default.Tx2.Bak", before.at("Default.Tx2"));
    Restore();
    EXPECT_EQ(DefaultPair(), DefaultPair(before));
}

// Files of one time are stored one shift apart, and a re-filter shifts them
// again: the restore after a run cut off or failing, and the run after it,
// find each of them where it is and store none twice.
TEST_F(FilterFolderTest, TelexesOfOneTimeAreStoredOnceThroughRestoreAndAnotherRun) {
    std::vector<std::string> texts;
    for (int k = 0; k < 10; ++k)
        texts.push_back("telex " + std::to_string(k) + (k % 3 == 0 ? " weather" : ""));
    std::multiset<std::string> expected(texts.begin(), texts.end());
    expected.insert("weather at noon");
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a target's index write failing"
                             : "cut off before the backups went");
        WriteFolder(dir_.path(), DefaultFolder(), {});
        WriteFolder(dir_.path(), RuleFolder("Weather", "weather"), {"weather at noon"}, {6});
        Open();
        {
            FolderAppender import(archive_, LocaleNames::English());
            for (const std::string& text : texts) import.Add(1, text, 40000.5);
            import.SaveAll();
        }
        Open();
        const auto before = Snapshot(dir_.path());
        if (failing) {
            FailingWritesForTests full({"Weather.Tx2"});
            EXPECT_THROW(Filter(), FilterFailed);
        } else {
            Filter();
            LeaveBackups(before);
        }
        Open();
        Restore();
        EXPECT_EQ(DefaultPair(), DefaultPair(before));
        Filter();
        std::multiset<std::string> stored;
        for (const auto& folder : {Default(), Weather()})
            for (const Telex& telex : folder) stored.insert(telex.first);
        EXPECT_EQ(stored, expected);
    }
}

// The states a cut-off run or restore leaves, and what restore makes of them.
TEST_F(FilterFolderTest, RestoreTellsTheLeftoverStatesApart) {
    const auto before = Snapshot(dir_.path());
    // Only the index backup: the run had not begun (or had finished).
    fs::copy_file(dir_ / "Default.Tx2", dir_ / "Default.Tx2.Bak");
    EXPECT_NE(RestoreFolder(archive_, 1, LocaleNames::English()).find("leftover backup"),
              std::string::npos);
    EXPECT_EQ(Snapshot(dir_.path()), before);

    // Cut off right after both backups were made: they are the files
    // themselves under a second name.
    fs::create_hard_link(dir_ / "Default.Tx2", dir_ / "Default.Tx2.Bak");
    fs::create_hard_link(dir_ / "Default.Tx1", dir_ / "Default.Tx1.Bak");
    RestoreFolder(archive_, 1, LocaleNames::English());
    EXPECT_EQ(Snapshot(dir_.path()), before);

    // Only the data backup: a restore that had put the index back.
    fs::rename(dir_ / "Default.Tx1", dir_ / "Default.Tx1.Bak");
    WriteBytes(dir_ / "Default.Tx1", "crew list@@@");
    RestoreFolder(archive_, 1, LocaleNames::English());
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(FilterFolderTest, DryRunReportsWhatTheRunStoresAndChangesNothing) {
    const auto before = Snapshot(dir_.path());
    const std::vector<int> dry = DryRunFilter(archive_, 1, LocaleNames::English());
    EXPECT_EQ(Snapshot(dir_.path()), before);
    EXPECT_EQ(dry, Filter());
}

}  // namespace
}  // namespace marevo
