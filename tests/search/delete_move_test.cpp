// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting a telex from the shown folder and moving one to another folder,
// checked on the bytes of the files, and failures halfway.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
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
        OpenTable(archive);
        crew = FolderNumber(archive, "Crew.Tx1");
        Show(archive, 1);
    }
    std::string Index(const std::string& name) const { return Bytes(dir / name); }
    std::int32_t StoredCount(const std::string& name) const {
        return ParseIndexHeader(Index(name), name).recordCount;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> Map() const {
        std::vector<std::pair<std::int32_t, std::int32_t>> map;
        for (const TextMapEntry& e : archive.loadedFolder().textMap)
            map.emplace_back(e.record, e.end);
        return map;
    }

    ScratchFolder dir;
    Archive archive;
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
         1,
         {Rec(1, 5, 1), Rec(7, 5, 1)},
         {0}},
        {"second of abc, de",
         {"abc", "de"},
         {2, 1},
         1,
         "abc@@@",
         1,
         {Rec(1, 6, 2), Rec(7, 5, 1)},
         {0}},
        {"the only telex", {"abc"}, {2}, 0, "", 0, {Rec(1, 6, 2)}, {}},
        {"middle of three",
         {"aa", "bbb", "cccc"},
         {1, 3, 2},
         1,
         "aa@@@cccc@@@",
         2,
         {Rec(1, 5, 1), Rec(6, 7, 2)},
         {1, 0}},
        {"last of three",
         {"aa", "bbb", "cccc"},
         {1, 3, 2},
         2,
         "aa@@@bbb@@@",
         2,
         {Rec(1, 5, 1), Rec(6, 6, 3)},
         {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
        Open(c.texts, c.times);
        const long long telexes = archive.totalTelexes();
        const long long bytes = archive.totalBytes();

        archive.DeleteTelex(c.rec);
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), c.data);
        EXPECT_EQ(Index("Default.Tx2"), SerializeIndex(DefaultFolder(), c.count, c.fileRecords));
        EXPECT_EQ(Index("Default.Tx2").size(), 178 + 41 * c.fileRecords.size());
        EXPECT_EQ(archive.loadedFolder().recordCount(), c.count);
        EXPECT_EQ(archive.loadedFolder().text, c.data);
        EXPECT_TRUE(std::ranges::equal(archive.loadedFolder().index.dateOrder, c.dateOrder));
        EXPECT_EQ(archive.totalTelexes(), telexes - 1);
        EXPECT_EQ(archive.totalBytes(), bytes - static_cast<long long>(c.texts[c.rec].size() + 3));
        // The text map describes the folder again.
        std::vector<std::pair<std::int32_t, std::int32_t>> map;
        for (std::int32_t i = 0; i < c.count; ++i) {
            map.emplace_back(i, c.fileRecords[i].position + c.fileRecords[i].length);
        }
        if (c.count == 0)
            map = {{0, 0}};
        EXPECT_EQ(Map(), map);
    }
}

TEST_F(DeleteMoveTest, SearchFindsTheRenumberedTelexesAfterADelete) {
    Open({"alpha", "beta", "gamma"}, {1, 2, 3});
    archive.DeleteTelex(0);
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "gamma"), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "a"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(archive.loadedFolder().TelexText(0), "beta");
}

TEST_F(DeleteMoveTest, DamagedRecordLeavesWithoutTakingText) {
    WriteBytes(dir / "Default.Tx1", "abc@@@de@@@");
    WriteBytes(dir / "Default.Tx2",
               SerializeIndex(DefaultFolder(), 3, {Rec(1, 6, 1), Rec(40, 5, 2), Rec(7, 5, 3)}));
    archive = Archive(dir.path());
    OpenTable(archive);
    Show(archive, 1);
    archive.DeleteTelex(1);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@de@@@");
    EXPECT_EQ(archive.loadedFolder().TelexText(0), "abc");
    EXPECT_EQ(archive.loadedFolder().TelexText(1), "de");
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
        const long long telexes = archive.totalTelexes();
        FailingWritesForTests failingWrites({failing});

        EXPECT_THROW(archive.DeleteTelex(0), std::system_error);
        EXPECT_EQ(Index("Default.Tx2"), index);
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@de@@@");
        EXPECT_EQ(archive.loadedFolder().recordCount(), 2);
        EXPECT_EQ(archive.loadedFolder().text, "abc@@@de@@@");
        EXPECT_EQ(archive.totalTelexes(), telexes);
        EXPECT_EQ(FindInFolder(archive.loadedFolder(), "de"), (std::vector<std::int32_t>{1}));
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
            reader.MakeReadOnly({});
            reader.ReadFolderTable();
            EXPECT_TRUE(reader.Absent(1));  // read as an empty folder
            ASSERT_FALSE(reader.problems().empty());
            EXPECT_EQ(reader.problems()[0].kind, DamageKind::RewriteUnderWay);
            EXPECT_TRUE(reader.problems()[0].file.ends_with("Default.Tx2"))
                << reader.problems()[0].file;
        }
        Archive writer(dir.path());
        OpenTable(writer);
        EXPECT_EQ(Index("Default.Tx2"), step.finished ? newIndex : oldIndex);
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), step.finished ? newData : oldData);
        EXPECT_FALSE(fs::exists(dir / "Default.Tx1.new"));
        EXPECT_FALSE(fs::exists(dir / "Default.Tx2.next"));
        ASSERT_EQ(writer.problems().size(), 1u);
        EXPECT_EQ(writer.problems()[0].kind,
                  step.finished ? DamageKind::ChangeFinished : DamageKind::ChangesUndone)
            << DamageText(writer.problems()[0]);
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
    IndexRecord moved = archive.loadedFolder().index.records[0];
    const long long telexes = archive.totalTelexes();
    const long long bytes = archive.totalBytes();

    archive.MoveTelex(0, crew);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "abc@@@");
    moved.position = 1;
    EXPECT_EQ(Index("Crew.Tx2"), SerializeIndex(Folder("Crew"), 1, {moved}));
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "de@@@");
    EXPECT_EQ(StoredCount("Default.Tx2"), 1);
    EXPECT_EQ(archive.totalTelexes(), telexes);
    EXPECT_EQ(archive.totalBytes(), bytes);
    // The shown folder is loaded again, with its text map.
    EXPECT_EQ(archive.shownFolder(), 1);
    EXPECT_EQ(archive.loadedFolder().indexFolder, 1);
    EXPECT_EQ(archive.loadedFolder().textFolder, 1);
    EXPECT_EQ(archive.loadedFolder().text, "de@@@");
    EXPECT_EQ(Map(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 6}}));
}

TEST_F(DeleteMoveTest, MoveAppendsToTheTargetUnchanged) {
    Open({"abc", "de"}, {2, 1}, {"xy"});
    IndexRecord moved = archive.loadedFolder().index.records[1];
    archive.MoveTelex(1, crew);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "xy@@@de@@@");
    moved.position = 6;
    EXPECT_EQ(Index("Crew.Tx2"), SerializeIndex(Folder("Crew"), 2, {Rec(1, 5, 9), moved}));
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
    EXPECT_EQ(index.records[1].position, 6);
}

// A move writes both folders' new files whole before either takes its
// place: a failure on the way leaves both folders as they were, nothing
// staged behind, and says the telex was not moved.
TEST_F(DeleteMoveTest, FailedMoveChangesNothingAndSaysSo) {
    for (const char* failing : {"Crew.Tx1.new", "Crew.Tx2.new", "Default.Tx1.new",
                                "Default.Tx2.new", "Default.Tx2.move"}) {
        SCOPED_TRACE(failing);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        Open({"abc", "de"}, {2, 1}, {"xy"});
        const std::string defaultIndex = Index("Default.Tx2"), crewIndex = Index("Crew.Tx2");
        const long long telexes = archive.totalTelexes(), bytes = archive.totalBytes();
        FailingWritesForTests failingWrites({failing});

        try {
            archive.MoveTelex(0, crew);
            ADD_FAILURE() << "the move did not fail";
        } catch (const std::system_error& error) {
            EXPECT_NE(std::string(error.what()).find("the telex was not moved"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@de@@@");
        EXPECT_EQ(Index("Default.Tx2"), defaultIndex);
        EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "xy@@@");
        EXPECT_EQ(Index("Crew.Tx2"), crewIndex);
        for (const char* staged : {"Crew.Tx1.new", "Crew.Tx2.new", "Default.Tx1.new",
                                   "Default.Tx2.new", "Default.Tx2.move"}) {
            EXPECT_FALSE(fs::exists(dir / staged)) << staged;
        }
        EXPECT_EQ(archive.totalTelexes(), telexes);
        EXPECT_EQ(archive.totalBytes(), bytes);
        EXPECT_FALSE(archive.readOnly());
        // The shown folder is shown as it is on disk.
        EXPECT_EQ(archive.loadedFolder().indexFolder, 1);
        EXPECT_EQ(archive.loadedFolder().text, "abc@@@de@@@");
        EXPECT_EQ(FindInFolder(archive.loadedFolder(), "abc"), (std::vector<std::int32_t>{0}));
    }
}

// A target whose data file was cut short lists text beyond its end: a telex
// appended there would sit where those records point. It takes nothing.
TEST_F(DeleteMoveTest, MoveRefusesATargetCutShort) {
    Open({"abc", "de"}, {2, 1}, {"xy", "zz"});
    WriteBytes(dir / "Crew.Tx1", "xy@@@");
    const std::string crewIndex = Index("Crew.Tx2");
    try {
        archive.MoveTelex(0, crew);
        ADD_FAILURE() << "the move did not fail";
    } catch (const DamagedFile& error) {
        EXPECT_NE(error.Reason().find("its index Crew.Tx2 lists 1 telex beyond its end"),
                  std::string::npos)
            << error.what();
        EXPECT_NE(error.Reason().find("the telex was not moved"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "xy@@@");
    EXPECT_EQ(Index("Crew.Tx2"), crewIndex);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "abc@@@de@@@");
    EXPECT_EQ(archive.loadedFolder().text, "abc@@@de@@@");
}

// Every telex of the default folder and of Crew, read from disk.
std::map<std::string, std::multiset<std::string>> TelexesByFolder(const fs::path& dir) {
    std::map<std::string, std::multiset<std::string>> telexes;
    for (const char* name : {"Default", "Crew"}) {
        const fs::path index = dir / (std::string(name) + ".Tx2");
        const FolderIndex records = ParseIndexRecords(Bytes(index), index);
        const std::string data = Bytes(dir / (std::string(name) + ".Tx1"));
        for (std::int32_t r = 0; r < records.recordCount; ++r) {
            const IndexRecord& record = records.records[r];
            EXPECT_LE(static_cast<std::size_t>(record.position - 1 + record.length), data.size());
            telexes[name].insert(data.substr(record.position - 1, record.length));
        }
    }
    return telexes;
}

// A move cut off at any step: the next writable opening finds the telex in
// one folder, before or after the move, with every index over its own data
// file, nothing staged left, and tells what it did; a reader leaves a folder
// whose new files are staged out until then.
TEST_F(DeleteMoveTest, MoveCutOffAtAnyStepIsFinishedOrUndone) {
    Open({"abc", "de"}, {2, 1}, {"xy"});
    const std::string oldDefault[] = {Bytes(dir / "Default.Tx1"), Index("Default.Tx2")};
    const std::string oldCrew[] = {Bytes(dir / "Crew.Tx1"), Index("Crew.Tx2")};
    const auto before = TelexesByFolder(dir.path());
    archive.MoveTelex(0, crew);
    const std::string newDefault[] = {Bytes(dir / "Default.Tx1"), Index("Default.Tx2")};
    const std::string newCrew[] = {Bytes(dir / "Crew.Tx1"), Index("Crew.Tx2")};
    const auto after = TelexesByFolder(dir.path());
    ASSERT_EQ(newCrew[0], "xy@@@abc@@@");
    ASSERT_EQ(newDefault[0], "de@@@");
    ASSERT_NE(before, after);

    // The files as a crash leaves them: staged ones (whole or in part), the
    // record of the move, and which files already took their new content.
    struct Step {
        const char* name;
        std::vector<const char*> staged;  // whole
        const char* partly;               // in part
        bool record;
        std::vector<const char*> replaced;
        bool finished;
    };
    const Step steps[] = {
        {"first file staged in part", {}, "Crew.Tx1.new", false, {}, false},
        {"staged but the last in part",
         {"Crew.Tx1.new", "Crew.Tx2.new", "Default.Tx1.new"},
         "Default.Tx2.new",
         false,
         {},
         false},
        {"all staged, no record",
         {"Crew.Tx1.new", "Crew.Tx2.new", "Default.Tx1.new", "Default.Tx2.new"},
         nullptr,
         false,
         {},
         false},
        {"recorded",
         {"Crew.Tx1.new", "Crew.Tx2.new", "Default.Tx1.new", "Default.Tx2.new"},
         nullptr,
         true,
         {},
         true},
        {"target's data in place",
         {"Crew.Tx2.new", "Default.Tx1.new", "Default.Tx2.new"},
         nullptr,
         true,
         {"Crew.Tx1"},
         true},
        {"target in place",
         {"Default.Tx1.new", "Default.Tx2.new"},
         nullptr,
         true,
         {"Crew.Tx1", "Crew.Tx2"},
         true},
        {"source's data in place",
         {"Default.Tx2.new"},
         nullptr,
         true,
         {"Crew.Tx1", "Crew.Tx2", "Default.Tx1"},
         true},
        {"all in place",
         {},
         nullptr,
         true,
         {"Crew.Tx1", "Crew.Tx2", "Default.Tx1", "Default.Tx2"},
         true},
    };
    const std::map<std::string, std::string> newContent = {{"Crew.Tx1", newCrew[0]},
                                                           {"Crew.Tx2", newCrew[1]},
                                                           {"Default.Tx1", newDefault[0]},
                                                           {"Default.Tx2", newDefault[1]}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        WriteBytes(dir / "Default.Tx1", oldDefault[0]);
        WriteBytes(dir / "Default.Tx2", oldDefault[1]);
        WriteBytes(dir / "Crew.Tx1", oldCrew[0]);
        WriteBytes(dir / "Crew.Tx2", oldCrew[1]);
        for (const char* staged : step.staged)
            WriteBytes(dir / staged, newContent.at(fs::path(staged).stem().string()));
        if (step.partly != nullptr)
            WriteBytes(dir / step.partly,
                       newContent.at(fs::path(step.partly).stem().string()).substr(0, 7));
        if (step.record)
            WriteBytes(dir / "Default.Tx2.move", "TlxMv0\r\nCrew.Tx2\r\n");
        for (const char* file : step.replaced) WriteBytes(dir / file, newContent.at(file));

        if (!step.staged.empty()) {
            Archive reader(dir.path());
            reader.MakeReadOnly({});
            reader.ReadFolderTable();
            const int left = (FolderNumber(reader, "Crew.Tx1") == -1) + reader.Absent(1);
            EXPECT_GE(left, 1);
            EXPECT_FALSE(reader.problems().empty());
        }
        Archive writer(dir.path());
        OpenTable(writer);
        EXPECT_EQ(TelexesByFolder(dir.path()), step.finished ? after : before);
        EXPECT_EQ(Bytes(dir / "Crew.Tx1"), step.finished ? newCrew[0] : oldCrew[0]);
        EXPECT_EQ(Bytes(dir / "Default.Tx2"), step.finished ? newDefault[1] : oldDefault[1]);
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.ends_with(".Tx1") || name.ends_with(".Tx2")) << name;
        }
        ASSERT_EQ(writer.problems().size(), 1u);
        EXPECT_EQ(writer.problems()[0].kind,
                  step.finished ? DamageKind::MoveFinished : DamageKind::ChangesUndone)
            << DamageText(writer.problems()[0]);
    }
}

// A delete or move that fails after it was written whole can't be undone:
// it is finished. Until then the archive takes no other change and keeps
// nothing loaded that could be written back; the next writable opening
// finishes it and says so.
TEST_F(DeleteMoveTest, ChangeWrittenWholeButNotFinishedIsFinishedAtTheNextOpening) {
    struct Case {
        const char* what;
        std::function<void(Archive&, int)> change;
        std::string source, target;
        std::int32_t sourceCount, targetCount;
        DamageKind told;
    };
    const Case cases[] = {
        {"delete", [](Archive& a, int) { a.DeleteTelex(0); }, "de@@@", "xy@@@", 1, 1,
         DamageKind::ChangeFinished},
        {"move", [](Archive& a, int to) { a.MoveTelex(0, to); }, "de@@@", "xy@@@abc@@@", 1, 2,
         DamageKind::MoveFinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        Open({"abc", "de"}, {2, 1}, {"xy"});
        // The shown folder's index can't be replaced: a folder stands there.
        fs::remove(dir / "Default.Tx2");
        fs::create_directories(dir / "Default.Tx2" / "held");
        try {
            c.change(archive, crew);
            ADD_FAILURE() << "the change did not fail";
        } catch (const std::system_error& error) {
            EXPECT_NE(std::string(error.what())
                          .find("it is finished the next time the archive is opened for writing"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(archive.readOnly());
        EXPECT_THROW(archive.DeleteTelex(0), ReadOnlyArchive);
        EXPECT_EQ(archive.loadedFolder().indexFolder, -1);

        fs::remove_all(dir / "Default.Tx2");
        Archive writer(dir.path());
        OpenTable(writer);
        EXPECT_EQ(Bytes(dir / "Default.Tx1"), c.source);
        EXPECT_EQ(Bytes(dir / "Crew.Tx1"), c.target);
        EXPECT_EQ(StoredCount("Default.Tx2"), c.sourceCount);
        EXPECT_EQ(StoredCount("Crew.Tx2"), c.targetCount);
        EXPECT_EQ(writer.totalTelexes(), c.sourceCount + c.targetCount);
        ASSERT_EQ(writer.problems().size(), 1u);
        EXPECT_EQ(writer.problems()[0].kind, c.told) << DamageText(writer.problems()[0]);
    }
}

// An archive may hold a telex in both folders (a copy by hand, a move of an
// older Marevo cut off); moved again, it is not stored in the target twice.
TEST_F(DeleteMoveTest, MovingATelexTheTargetHoldsOnlyTakesItFromTheShownFolder) {
    WriteFolder(dir.path(), Folder("Crew"), {"xy", "abc"}, {9, 2});
    WriteFolder(dir.path(), DefaultFolder(), {"abc", "de"}, {2, 1});
    archive = Archive(dir.path());
    OpenTable(archive);
    crew = FolderNumber(archive, "Crew.Tx1");
    Show(archive, 1);
    archive.MoveTelex(0, crew);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "xy@@@abc@@@");
    EXPECT_EQ(StoredCount("Crew.Tx2"), 2);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "de@@@");
    EXPECT_EQ(archive.totalTelexes(), 3);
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
    LoadedFolder results = archive.TakeLoaded();
    results.index.records = {Rec(1, 6, 5), Rec(7, 5, 4)};
    results.index.recordCount = 2;
    results.text = "abc@@@fg@@@";
    archive.SetLoaded(std::move(results));
    archive.WriteIndex(0);
    archive.SaveFolderText(0);
    Show(archive, 0);
    const long long telexes = archive.totalTelexes();
    const long long bytes = archive.totalBytes();

    archive.DeleteTelex(1);
    EXPECT_EQ(archive.totalTelexes(), telexes);
    EXPECT_EQ(archive.totalBytes(), bytes);
    archive.MoveTelex(0, crew);
    EXPECT_EQ(archive.totalTelexes(), telexes + 1);
    EXPECT_EQ(archive.totalBytes(), bytes + 6);
    EXPECT_EQ(Bytes(dir / "Crew.Tx1"), "abc@@@");
    EXPECT_EQ(Bytes(dir / "ExSearch.Tx1"), "");
}

}  // namespace
}  // namespace marevo
