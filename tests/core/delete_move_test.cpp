// Deleting a telex from the shown folder and moving one to another folder,
// checked on the bytes of the files, and failures halfway.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/FindInFolder.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

class DeleteMoveTest : public ::testing::Test {
  protected:
    // The default folder holds texts (record k = telex k, at times), Crew
    // holds crewTexts; the default folder is shown.
    void Open(const std::vector<std::string>& texts, const std::vector<double>& times,
              const std::vector<std::string>& crewTexts = {}) {
        WriteFolder(dir.path(), DefaultFolder(), texts, times);
        WriteFolder(dir.path(), Folder("Crew"), crewTexts, {9, 9, 9});
        archive = Archive(dir.path());
        archive.LoadFolders(view);
        crew = FolderNumber(archive, "Crew.Tx1");
        Show(archive, 1);
    }
    std::string Index(const std::string& name) const { return Bytes(dir / name); }
    std::int32_t StoredCount(const std::string& name) const {
        return ParseIndexHeader(Index(name), name).count;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> Map() const {
        std::vector<std::pair<std::int32_t, std::int32_t>> map;
        for (const TextMapEntry& e : archive.loaded.TextMap) map.emplace_back(e.lRecord, e.lEnd);
        return map;
    }

    ScratchFolder dir;
    Archive archive;
    QuietView view;
    int crew = -1;
};

TEST_F(DeleteMoveTest, DeleteCutsTheTelexAndRenumbers) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<double> times;
        std::int32_t rec;
        std::string data;
        std::int32_t count;
        std::vector<IndexRecord> fileRecords;  // every record in the file, stale ones included
        std::vector<std::int32_t> dateOrder;
    };
    const Case cases[] = {
        {"first of abc, de",
         {"abc", "de"},
         {2, 1},
         0,
         "de@@@",
         0,
         {Rec(1, 5, 1), Rec(7, 5, 1)},
         {0}},
        {"second of abc, de",
         {"abc", "de"},
         {2, 1},
         1,
         "abc@@@",
         0,
         {Rec(1, 6, 2), Rec(7, 5, 1)},
         {0}},
        {"the only telex", {"abc"}, {2}, 0, "", -1, {Rec(1, 6, 2)}, {}},
        {"middle of three",
         {"aa", "bbb", "cccc"},
         {1, 3, 2},
         1,
         "aa@@@cccc@@@",
         1,
         {Rec(1, 5, 1), Rec(6, 7, 2)},
         {1, 0}},
        {"last of three",
         {"aa", "bbb", "cccc"},
         {1, 3, 2},
         2,
         "aa@@@bbb@@@",
         1,
         {Rec(1, 5, 1), Rec(6, 6, 3)},
         {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
        Open(c.texts, c.times);
        const long long telexes = archive.TotalTelexes;
        const long long bytes = archive.TotalBytes;

        archive.DeleteTelex(c.rec);
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), c.data);
        EXPECT_EQ(Index("Default.Tx2"), SerializeIndex(DefaultFolder(), c.count, c.fileRecords));
        EXPECT_EQ(Index("Default.Tx2").size(), 178 + 41 * c.fileRecords.size());
        EXPECT_EQ(archive.loaded.IndexCount(), c.count);
        EXPECT_EQ(archive.loaded.FolderText, c.data);
        EXPECT_TRUE(std::ranges::equal(archive.loaded.index.DateOrder, c.dateOrder));
        EXPECT_EQ(archive.TotalTelexes, telexes - 1);
        EXPECT_EQ(archive.TotalBytes, bytes - static_cast<long long>(c.texts[c.rec].size() + 3));
        // The text map describes the folder again.
        std::vector<std::pair<std::int32_t, std::int32_t>> map;
        for (std::int32_t i = 0; i <= c.count; ++i) {
            map.emplace_back(i, c.fileRecords[i].lStart + c.fileRecords[i].lLength);
        }
        if (c.count < 0)
            map = {{0, 0}};
        EXPECT_EQ(Map(), map);
    }
}

TEST_F(DeleteMoveTest, SearchFindsTheRenumberedTelexesAfterADelete) {
    Open({"alpha", "beta", "gamma"}, {1, 2, 3});
    archive.DeleteTelex(0);
    EXPECT_EQ(FindInFolder(archive.loaded, "gamma"), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(FindInFolder(archive.loaded, "a"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(archive.loaded.TelexText(0), "beta");
}

TEST_F(DeleteMoveTest, DamagedRecordLeavesWithoutTakingText) {
    WriteBytes(dir / "Default.Tx1", "abc@@@de@@@");
    WriteBytes(dir / "Default.Tx2",
               SerializeIndex(DefaultFolder(), 2, {Rec(1, 6, 1), Rec(40, 5, 2), Rec(7, 5, 3)}));
    archive = Archive(dir.path());
    archive.LoadFolders(view);
    Show(archive, 1);
    archive.DeleteTelex(1);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@de@@@");
    EXPECT_EQ(archive.loaded.TelexText(0), "abc");
    EXPECT_EQ(archive.loaded.TelexText(1), "de");
}

// A delete rewrites both files; when the data file can't be written, the
// index on disk and everything in memory are as before.
TEST_F(DeleteMoveTest, FailedDeleteLeavesBothFilesAsTheyWere) {
    // The new files are staged first, the data file before the index.
    for (const char* failing : {"Default.Tx2.next", "Default.Tx1.new"}) {
        SCOPED_TRACE(failing);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        Open({"abc", "de"}, {2, 1});
        const std::string index = Index("Default.Tx2");
        const long long telexes = archive.TotalTelexes;
        FailingWritesForTests failingWrites({failing});

        EXPECT_THROW(archive.DeleteTelex(0), std::system_error);
        EXPECT_EQ(Index("Default.Tx2"), index);
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@de@@@");
        EXPECT_EQ(archive.loaded.IndexCount(), 1);
        EXPECT_EQ(archive.loaded.FolderText, "abc@@@de@@@");
        EXPECT_EQ(archive.TotalTelexes, telexes);
        EXPECT_EQ(FindInFolder(archive.loaded, "de"), (std::vector<std::int32_t>{1}));
    }
}

// A delete writes a new data file whose telexes sit elsewhere: an index
// over a data file it doesn't describe shows other telexes' bytes. Cut off
// at any step, the next writable opening finds the old pair or the new one
// whole, and nothing staged is left; a reader leaves a half-replaced folder
// out until then.
TEST_F(DeleteMoveTest, DeleteCutOffAtAnyStepLeavesOnePairWhole) {
    Open({"abc", "de", "fgh"}, {3, 2, 1});
    const std::string oldIndex = Index("Default.Tx2"), oldData = Bytes(dir / "Default.Tx1");
    archive.DeleteTelex(1);
    const std::string newIndex = Index("Default.Tx2"), newData = Bytes(dir / "Default.Tx1");
    ASSERT_EQ(newData, "abc@@@fgh@@@");
    EXPECT_FALSE(fs::exists(dir / "Default.Tx1.new") || fs::exists(dir / "Default.Tx2.next"));

    struct Step {
        const char* name;
        std::string data;    // Default.Tx1 when cut off
        const char* staged;  // Default.Tx1.new, when there
        bool indexStaged;    // Default.Tx2.next there
        bool finished;
    };
    const Step steps[] = {
        {"data staged", oldData, "abc@@@fgh@@@", false, false},
        {"data staged in part", oldData, "abc@@@f", false, false},
        {"both staged", oldData, "abc@@@fgh@@@", true, true},
        {"data replaced", newData, nullptr, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        WriteBytes(dir / "Default.Tx2", oldIndex);
        WriteBytes(dir / "Default.Tx1", step.data);
        if (step.staged != nullptr)
            WriteBytes(dir / "Default.Tx1.new", step.staged);
        if (step.indexStaged)
            WriteBytes(dir / "Default.Tx2.next", newIndex);

        if (step.indexStaged) {
            Archive reader(dir.path());
            reader.readOnly = true;
            reader.ReadFolderTable();
            EXPECT_TRUE(reader.Absent(1));  // read as an empty folder
            ASSERT_FALSE(reader.problems.empty());
            EXPECT_NE(reader.problems[0].find("Default.Tx2 is being rewritten"), std::string::npos);
        }
        Archive writer(dir.path());
        writer.LoadFolders(view);
        EXPECT_EQ(Index("Default.Tx2"), step.finished ? newIndex : oldIndex);
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), step.finished ? newData : oldData);
        EXPECT_FALSE(fs::exists(dir / "Default.Tx1.new"));
        EXPECT_FALSE(fs::exists(dir / "Default.Tx2.next"));
        EXPECT_EQ(writer.problems.size(), step.finished ? 1u : 0u);
    }
}

TEST_F(DeleteMoveTest, DeleteRefusesALoadedStateOfAnotherFolder) {
    Open({"abc", "de"}, {2, 1}, {"x"});
    archive.LoadIndex(crew);  // index of Crew, text of the default folder
    EXPECT_THROW(archive.DeleteTelex(0), std::logic_error);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@de@@@");
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "x@@@");
}

TEST_F(DeleteMoveTest, MoveIntoAnEmptyFolder) {
    Open({"abc", "de"}, {2, 1});
    IndexRecord moved = archive.loaded.index.IndexRecords[0];
    const long long telexes = archive.TotalTelexes;
    const long long bytes = archive.TotalBytes;

    archive.MoveTelex(0, crew);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "abc@@@");
    moved.lStart = 1;
    EXPECT_EQ(Index("Crew.Tx2"), SerializeIndex(Folder("Crew"), 0, {moved}));
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "de@@@");
    EXPECT_EQ(StoredCount("Default.Tx2"), 0);
    EXPECT_EQ(archive.TotalTelexes, telexes);
    EXPECT_EQ(archive.TotalBytes, bytes);
    // The shown folder is loaded again, with its text map.
    EXPECT_EQ(archive.CurrentFolder, 1);
    EXPECT_EQ(archive.loaded.indexFolder, 1);
    EXPECT_EQ(archive.loaded.textFolder, 1);
    EXPECT_EQ(archive.loaded.FolderText, "de@@@");
    EXPECT_EQ(Map(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 6}}));
}

TEST_F(DeleteMoveTest, MoveAppendsToTheTargetUnchanged) {
    Open({"abc", "de"}, {2, 1}, {"xy"});
    IndexRecord moved = archive.loaded.index.IndexRecords[1];
    archive.MoveTelex(1, crew);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "xy@@@de@@@");
    moved.lStart = 6;
    EXPECT_EQ(Index("Crew.Tx2"), SerializeIndex(Folder("Crew"), 1, {Rec(1, 5, 9), moved}));
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@");
}

// Text after the target's last listed telex (a run cut off) goes; listed
// text stays.
TEST_F(DeleteMoveTest, MoveLeavesOutTheTailOfAnInterruptedRun) {
    Open({"abc", "de"}, {2, 1}, {"xy"});
    WriteBytes(dir / "Crew.Tx1", "xy@@@half of a telex");
    archive.MoveTelex(1, crew);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "xy@@@de@@@");
    const FolderIndex index = ParseIndexRecords(Index("Crew.Tx2"), "Crew.Tx2");
    EXPECT_EQ(index.IndexRecords[1].lStart, 6);
}

// The telex is stored in the target before it leaves the shown folder: a
// failure at the target leaves everything as it was, a failure at the shown
// folder leaves the telex in both, never in neither.
TEST_F(DeleteMoveTest, FailedMoveLosesNoTelex) {
    struct Case {
        const char* failing;
        std::string source, target;
        long long extraTelexes;
    };
    const Case cases[] = {
        {"Crew.Tx2.next", "abc@@@de@@@", "xy@@@", 0},
        {"Crew.Tx1.new", "abc@@@de@@@", "xy@@@", 0},
        {"Default.Tx1.new", "abc@@@de@@@", "xy@@@abc@@@", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        Open({"abc", "de"}, {2, 1}, {"xy"});
        const long long telexes = archive.TotalTelexes;
        FailingWritesForTests failingWrites({c.failing});

        EXPECT_THROW(archive.MoveTelex(0, crew), std::system_error);
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), c.source);
        EXPECT_EQ(Bytes(dir / "Crew.Tx1"), c.target);
        EXPECT_EQ(StoredCount("Default.Tx2"), 1);
        EXPECT_EQ(StoredCount("Crew.Tx2"), c.target == "xy@@@" ? 0 : 1);
        EXPECT_EQ(archive.TotalTelexes, telexes + c.extraTelexes);
        // The shown folder is shown as it is on disk.
        EXPECT_EQ(archive.loaded.indexFolder, 1);
        EXPECT_EQ(archive.loaded.FolderText, c.source);
        EXPECT_EQ(FindInFolder(archive.loaded, "abc"), (std::vector<std::int32_t>{0}));
    }
}

// A move that failed after the target was written left the telex in both
// folders; moved again, it is not stored in the target a second time.
TEST_F(DeleteMoveTest, MovingATelexTheTargetHoldsOnlyTakesItFromTheShownFolder) {
    Open({"abc", "de"}, {2, 1}, {"xy"});
    {
        FailingWritesForTests failingWrites({"Default.Tx1.new"});
        EXPECT_THROW(archive.MoveTelex(0, crew), std::system_error);
    }
    ASSERT_EQ(Bytes(dir / "Crew.Tx1"), "xy@@@abc@@@");
    ASSERT_EQ(StoredCount("Default.Tx2"), 1);
    archive.MoveTelex(0, crew);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "xy@@@abc@@@");
    EXPECT_EQ(StoredCount("Crew.Tx2"), 1);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "de@@@");
    EXPECT_EQ(archive.TotalTelexes, 3);
}

TEST_F(DeleteMoveTest, MoveRefusesTargetsOutsideTheChoice) {
    Open({"abc"}, {2});
    for (int target : {0, 1, 7, -1}) {
        EXPECT_THROW(archive.MoveTelex(0, target), std::invalid_argument) << target;
    }
    EXPECT_THROW(archive.MoveTelex(3, crew), std::out_of_range);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@");
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "");
}

// The search results are no part of the work folder's totals: deleting one
// leaves them, and moving one out adds a telex to the archive.
TEST_F(DeleteMoveTest, SearchResultsStayOutOfTheTotals) {
    Open({"abc"}, {2});
    archive.LoadIndex(0);
    archive.LoadFolderText(0);
    archive.loaded.index.IndexRecords = {Rec(1, 6, 5), Rec(7, 5, 4)};
    archive.loaded.index.IndexCount = 1;
    archive.loaded.FolderText = "abc@@@fg@@@";
    archive.WriteIndex(0);
    archive.SaveFolderText(0);
    Show(archive, 0);
    const long long telexes = archive.TotalTelexes;
    const long long bytes = archive.TotalBytes;

    archive.DeleteTelex(1);
    EXPECT_EQ(archive.TotalTelexes, telexes);
    EXPECT_EQ(archive.TotalBytes, bytes);
    archive.MoveTelex(0, crew);
    EXPECT_EQ(archive.TotalTelexes, telexes + 1);
    EXPECT_EQ(archive.TotalBytes, bytes + 6);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "abc@@@");
    EXPECT_EQ(Bytes(dir / "ExSearch.Tx1"), "");
}

}  // namespace
}  // namespace marevo
