// SPDX-License-Identifier: GPL-3.0-or-later
// The folder table of a work folder as the program opens it: the table read
// and arranged, damaged and foreign files left out and told, the folder list
// filled and the folder to show chosen.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session/FolderList.h"
#include "store/Archive.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

// Names, bytes and times of every file in a folder.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const fs::path& dir) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = {Bytes(entry.path()),
                                                       entry.last_write_time()};
        }
    }
    return files;
}

TEST(LoadFoldersTest, EmptyWorkFolderGetsDefaultAndShowsSearchResults) {
    ScratchFolder dir;
    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);

    EXPECT_EQ(archive.folderCount(), 2);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "");
    EXPECT_EQ(Bytes(dir / "Default.Tx2"),
              EmptyIndexBytes("Default.Tx2", " 'Default", "Default.Tx1"));
    EXPECT_EQ(Bytes(dir / "ExSearch.Tx1"), "");
    EXPECT_EQ(Bytes(dir / "ExSearch.Tx2"),
              EmptyIndexBytes("ExSearch.Tx2", " ! Search Result", "ExSearch.Tx1", "$$##%%^^"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);

    const std::vector<std::pair<std::string, int>> entries = {{" ! Search Result", 0},
                                                              {" 'Default", 1}};
    EXPECT_EQ(view.folderEntries, entries);
    EXPECT_EQ(archive.shownFolder(), 0);
    EXPECT_EQ(view.selectedFolder, 0);
    EXPECT_EQ(archive.totalTelexes(), 0);
    EXPECT_EQ(view.total, 0);
}

TEST(LoadFoldersTest, DefaultAndTwoFoldersShowsTheDefault) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"one"});
    WriteFolder(dir.path(), Folder("Crew"), {"two", "three"});
    WriteFolder(dir.path(), Folder("Owners"), {});
    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);

    EXPECT_EQ(archive.folderCount(), 4);
    EXPECT_EQ(archive.folder(1).dataFile, "Default.Tx1");
    EXPECT_EQ(archive.shownFolder(), 1);
    EXPECT_EQ(view.selectedFolder, 1);
    EXPECT_EQ(view.folderEntries.size(), 4u);
    EXPECT_EQ(archive.totalTelexes(), 3);
    EXPECT_EQ(view.total, 3);
    EXPECT_EQ(archive.totalBytes(), 6 + 6 + 8);
}

// The table lists the index files by name without regard to letter case
// (ties by the exact bytes), then swaps the default folder into element 1.
TEST(LoadFoldersTest, TableFollowsNamesWithDefaultSwappedIn) {
    ScratchFolder dir;
    // "\xC9lan" is "Elan" with an acute accent in Windows-1252: lower-cased
    // it is 0xE9, after every ASCII letter. "CASE" and "case" tie without
    // letter case and go by their bytes; on Windows they would be one file.
    std::vector<std::string> names = {"echo", "\xC9lan", "bravo", "Delta", "case", "Alpha", "Zulu"};
    std::vector<std::string> expected = {"ExSearch.Tx2", "Default.Tx2", "bravo.Tx2",
                                         "case.Tx2",     "Alpha.Tx2",   "Delta.Tx2",
                                         "echo.Tx2",     "Zulu.Tx2",    "\xC9lan.Tx2"};
#ifndef _WIN32
    names.push_back("CASE");
    expected.insert(expected.begin() + 3, "CASE.Tx2");
#endif
    for (const std::string& name : names) WriteFolder(dir.path(), Folder(name), {name});
    WriteFolder(dir.path(), DefaultFolder(), {});

    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);
    // By name: Alpha bravo [CASE] case Default Delta echo Zulu Elan; the
    // default trades places with Alpha, the first.
    ASSERT_EQ(archive.folderCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < archive.folderCount(); ++i) {
        EXPECT_EQ(archive.folder(i).indexFile, expected[static_cast<std::size_t>(i)])
            << "element " << i;
        EXPECT_EQ(view.folderEntries[static_cast<std::size_t>(i)].second, i);
    }
}

// Every rewrite of an index replaces its file, which moves its entry within
// the directory; the table (and so the folder a telex goes to) stays put.
TEST(LoadFoldersTest, OrderSurvivesRewritingEveryIndex) {
    ScratchFolder dir;
    for (const char* name : {"Owners", "agents", "Crew", "port", "Weather", "bunkers"})
        WriteFolder(dir.path(), Folder(name), {name});
    WriteFolder(dir.path(), DefaultFolder(), {"d"});
    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);
    std::vector<std::string> first;
    for (int i = 0; i < archive.folderCount(); ++i) first.push_back(archive.folder(i).indexFile);

    for (int round = 0; round < 3; ++round) {
        for (int folder = 1; folder < archive.folderCount(); ++folder) {
            archive.LoadIndex(folder);
            archive.WriteIndex(folder);
            LoadFolders(archive, view);
            std::vector<std::string> now;
            for (int i = 0; i < archive.folderCount(); ++i)
                now.push_back(archive.folder(i).indexFile);
            ASSERT_EQ(now, first) << "after rewriting folder " << folder;
        }
    }
}

// Folders added during a run stand at the end of the table until it is
// arranged; then the table is what the next start reads, and the shown and
// loaded folders are still the same folders.
TEST(LoadFoldersTest, ArrangedTableIsTheTableOfTheNextStart) {
    ScratchFolder dir;
    for (const char* name : {"Owners", "crew"}) WriteFolder(dir.path(), Folder(name), {name});
    WriteFolder(dir.path(), DefaultFolder(), {"d"});
    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);
    const int crew = FolderNumber(archive, "crew.Tx1");
    Show(archive, crew);
    // A new folder appended, as the rules window does.
    WriteFolder(dir.path(), Folder("Agents"), {});
    archive.AddFolder(Folder("Agents"));

    archive.ArrangeFolderTable();
    Archive next(dir.path());
    next.ReadFolderTable();
    ASSERT_EQ(archive.folderCount(), next.folderCount());
    for (int i = 0; i < next.folderCount(); ++i)
        EXPECT_EQ(archive.folder(i).indexFile, next.folder(i).indexFile) << i;
    EXPECT_EQ(archive.folder(archive.shownFolder()).dataFile, "crew.Tx1");
    EXPECT_EQ(archive.loadedFolder().indexFolder, archive.shownFolder());
    EXPECT_EQ(archive.loadedFolder().textFolder, archive.shownFolder());
}

// Two index files naming one folder's files would make two folders that
// write over what the other listed: a move from one to the other lost the
// telex. One of them enters the table, the others are left out and told.
TEST(LoadFoldersTest, IndexesNamingTheSameFilesLetOneFolderIn) {
    struct Case {
        const char* name;
        FolderRecord extra;  // written as extraFile beside Default and Ships
        const char* extraFile;
        std::vector<std::string> indexFiles;  // the table's, from element 1
        bool told;
    };
    FolderRecord claimsDefault = DefaultFolder();
    claimsDefault.indexFile = "Copy.Tx2";
    claimsDefault.name = "Copy";
    FolderRecord renamedShips = Folder("Crew");   // Crew.Tx2, found as Renamed.Tx2
    FolderRecord sharesShipsData = Folder("Aa");  // Aa.Tx2 over Ships.Tx1, first by name
    sharesShipsData.dataFile = "Ships.Tx1";
    FolderRecord namesShipsIndex = Folder("Zed");  // found as Zed.Tx2, names Ships.Tx2
    namesShipsIndex.indexFile = "Ships.Tx2";
    const Case cases[] = {
        {"second index of a folder's data",
         sharesShipsData,
         "Aa.Tx2",
         {"Default.Tx2", "Ships.Tx2"},
         true},
        {"an index naming another's index",
         namesShipsIndex,
         "Zed.Tx2",
         {"Default.Tx2", "Ships.Tx2"},
         true},
        {"copy of an index", Folder("Ships"), "Ships copy.Tx2", {"Default.Tx2", "Ships.Tx2"}, true},
        {"second index of the default's data",
         claimsDefault,
         "Copy.Tx2",
         {"Default.Tx2", "Ships.Tx2"},
         true},
        {"index renamed by hand, alone",
         renamedShips,
         "Renamed.Tx2",
         {"Default.Tx2", "Crew.Tx2", "Ships.Tx2"},
         false},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        WriteFolder(dir.path(), DefaultFolder(), {"a"});
        WriteFolder(dir.path(), Folder("Ships"), {"ocean one", "ocean two"});
        if (c.extra.dataFile != "Default.Tx1" && c.extra.dataFile != "Ships.Tx1")
            WriteBytes(dir / c.extra.dataFile, "");
        WriteBytes(dir / c.extraFile, SerializeIndex(c.extra, 0, {IndexRecord{}}));

        Archive archive(dir.path());
        QuietView view;
        LoadFolders(archive, view);
        std::vector<std::string> indexFiles;
        for (int i = 1; i < archive.folderCount(); ++i)
            indexFiles.push_back(archive.folder(i).indexFile);
        EXPECT_EQ(indexFiles, c.indexFiles) << c.name;
        EXPECT_EQ(archive.totalTelexes(), 3) << c.name;
        ASSERT_EQ(archive.problems().size(), c.told ? 1u : 0u) << c.name;
        if (c.told) {
            EXPECT_NE(DamageText(archive.problems()[0])
                          .find(std::string(c.extraFile) + " names the files of"),
                      std::string::npos)
                << DamageText(archive.problems()[0]);
            EXPECT_NE(DamageText(archive.problems()[0]).find("left out"), std::string::npos);
        }
    }
}

TEST(LoadFoldersTest, ThreeFoldersAddUpAndASecondWorkFolderCountsAlone) {
    ScratchFolder first;
    WriteFolder(first.path(), DefaultFolder(), std::vector<std::string>(5, "five"));
    WriteFolder(first.path(), Folder("Empty"), {});
    WriteFolder(first.path(), Folder("Crew"), std::vector<std::string>(12, "twelve"));
    ScratchFolder second;
    WriteFolder(second.path(), DefaultFolder(), {"only"});
    WriteFolder(second.path(), Folder("Other"), {});
    WriteFolder(second.path(), Folder("Third"), {"t"});

    Archive archive(first.path());
    QuietView view;
    LoadFolders(archive, view);
    EXPECT_EQ(archive.totalTelexes(), 17);
    EXPECT_EQ(archive.totalBytes(), 5 * 7 + 12 * 9);
    EXPECT_EQ(view.total, 17);
    const int crew = FolderNumber(archive, "Crew.Tx1");
    Show(archive, crew);

    archive.SetWorkFolder(second.path());
    LoadFolders(archive, view);
    EXPECT_EQ(archive.folderCount(), 4);
    EXPECT_EQ(archive.totalTelexes(), 2);
    EXPECT_EQ(archive.totalBytes(), 7 + 4);
    EXPECT_EQ(view.total, 2);
    // The first work folder's loaded text can't be written into the folder
    // that has the same number in the second one.
    const auto before = Snapshot(second.path());
    EXPECT_THROW(archive.SaveFolderText(crew), std::logic_error);
    EXPECT_EQ(Snapshot(second.path()), before);
}

// Index files that are foreign, damaged or name files outside the work folder
// are left out and not counted; they stay on disk as they were.
TEST(LoadFoldersTest, DamagedAndForeignIndexFilesAreLeftOut) {
    ScratchFolder outer;
    const fs::path work = outer / "work";
    fs::create_directory(work);
    WriteBytes(outer / "x.Tx1", "outside@@@");
    const std::string good = SerializeIndex(Folder("Bad"), 2, {Rec(1, 6, 2), Rec(7, 5, 1)});
    auto with = [&](std::size_t at, const std::string& part) {
        std::string bytes = good;
        bytes.replace(at, part.size(), part);
        return bytes;
    };
    auto named = [&](const std::string& indexFile, const std::string& dataFile) {
        FolderRecord folder = Folder("Bad");
        folder.indexFile = indexFile;
        folder.dataFile = dataFile;
        return SerializeIndex(folder, 0, {IndexRecord{}});
    };
    struct Case {
        const char* what;
        std::string index;
        bool dataFile;
    };
    const Case cases[] = {
        {"magic in lower case", with(0, "tlxix0"), true},
        {"data file deleted by hand", good, false},
        {"shorter than the header", good.substr(0, 60), true},
        {"folder record cut short", good.substr(0, 150), true},
        {"count -2", with(9, Int32Bytes(-2)), true},
        {"huge count", with(9, Int32Bytes(0x7fffffff)), true},
        {"folder record position outside", with(17, Int32Bytes(100000)), true},
        {"record position outside", with(25, Int32Bytes(100000)), true},
        {"data file above the work folder", named("Bad.Tx2", "../x.Tx1"), true},
        {"data file by absolute path", named("Bad.Tx2", (outer / "x.Tx1").string()), true},
        {"data file with a backslash", named("Bad.Tx2", "..\\x.Tx1"), true},
        {"data file named ..", named("Bad.Tx2", ".."), true},
        {"empty data file name", named("Bad.Tx2", ""), true},
        {"NUL in the data file name", named("Bad.Tx2", std::string("Bad.Tx1\0", 8)), true},
        {"index file above the work folder", named("../Bad.Tx2", "Bad.Tx1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(work)) fs::remove_all(entry.path());
        WriteFolder(work, DefaultFolder(), {"abc", "de"});
        WriteBytes(work / "Bad.Tx2", c.index);
        if (c.dataFile)
            WriteBytes(work / "Bad.Tx1", "abc@@@de@@@");
        const auto before = Snapshot(work);

        Archive archive(work);
        QuietView view;
        ASSERT_NO_THROW(LoadFolders(archive, view));
        EXPECT_EQ(archive.folderCount(), 2);
        EXPECT_EQ(archive.totalTelexes(), 2);
        EXPECT_EQ(archive.totalBytes(), 11);
        EXPECT_EQ(view.folderEntries.size(), 2u);
        for (const auto& [name, file] : before) {
            if (name.rfind("ExSearch", 0) == 0)
                continue;
            EXPECT_EQ(Bytes(work / name), file.first) << name;
        }
        EXPECT_EQ(Bytes(outer / "x.Tx1"), "outside@@@");
    }
}

TEST(LoadFoldersTest, DamagedDefaultIndexIsKeptAsideWithItsTextAndTold) {
    ScratchFolder dir;
    const std::string damaged = "TlxIx0 but cut short";
    WriteBytes(dir / "Default.Tx2", damaged);
    WriteBytes(dir / "Default.Tx1", "abc@@@");
    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);

    // The pair stays together for recovery; the new default starts empty.
    EXPECT_EQ(Bytes(dir / "Default.Tx2.damaged"), damaged);
    EXPECT_EQ(Bytes(dir / "Default.Tx1.damaged"), "abc@@@");
    EXPECT_EQ(Bytes(dir / "Default.Tx2").size(), 219u);
    EXPECT_EQ(Bytes(dir / "Default.Tx1"), "");
    ASSERT_EQ(archive.problems().size(), 1u);
    const std::string told = DamageText(archive.problems()[0]);
    for (const char* part : {"Default.Tx2 is damaged (shorter than an index header)",
                             "Default.Tx2.damaged", "Default.Tx1.damaged", "not shown"}) {
        EXPECT_NE(told.find(part), std::string::npos) << told;
    }

    // A second damaged default goes beside the first, not over it.
    WriteBytes(dir / "Default.Tx2", "junk");
    LoadFolders(archive, view);
    EXPECT_EQ(Bytes(dir / "Default.Tx2.damaged"), damaged);
    EXPECT_EQ(Bytes(dir / "Default.Tx2.damaged2"), "junk");
    EXPECT_EQ(Bytes(dir / "Default.Tx1.damaged"), "abc@@@");
}

// A default index that can't be read is no damaged one: nothing is set aside
// and no empty default made over it. A writer opens the archive read-only
// and says why; a reader leaves the default folder out and says so. Once the
// file can be read, the folder is back as it was.
TEST(LoadFoldersTest, UnreadableDefaultIndexKeepsTheArchiveAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> hide;  // makes Default.Tx2 unreadable
    };
    std::vector<Case> cases = {
        {"a folder in its place", [](const fs::path& index) { fs::create_directory(index); }},
    };
#ifndef _WIN32
    cases.push_back({"a link to itself",
                     [](const fs::path& index) { fs::create_symlink(index.filename(), index); }});
    cases.push_back({"a link to a disk not there", [](const fs::path& index) {
                         fs::create_symlink("/nonexistent-disk/Default.Tx2", index);
                     }});
    if (geteuid() != 0) {  // root reads every file
        cases.push_back({"no permission to read", [](const fs::path& index) {
                             WriteBytes(index, "TlxIx0");
                             fs::permissions(index, fs::perms::none);
                         }});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        WriteFolder(dir.path(), DefaultFolder(), {"one", "two"});
        WriteFolder(dir.path(), Folder("Crew"), {"three"});
        const std::string index = Bytes(dir / "Default.Tx2");
        fs::rename(dir / "Default.Tx2", dir / "kept");
        c.hide(dir / "Default.Tx2");
        auto files = [&] {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(dir.path()))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = files();

        for (const bool reading : {false, true}) {
            Archive archive(dir.path());
            if (reading)
                archive.MakeReadOnly({});
            QuietView view;
            ASSERT_NO_THROW(LoadFolders(archive, view));
            EXPECT_TRUE(archive.readOnly());
            if (!reading) {
                EXPECT_NE(archive.readOnlyReason().find("Default.Tx2 can't be read"),
                          std::string::npos)
                    << archive.readOnlyReason();
                EXPECT_THROW(archive.InitFolder(1), ReadOnlyArchive);
            }
            EXPECT_TRUE(archive.Absent(1));
            EXPECT_NE(FolderNumber(archive, "Crew.Tx1"), -1);
            ASSERT_EQ(archive.problems().size(), 1u);
            EXPECT_NE(DamageText(archive.problems()[0]).find("Default.Tx2 can't be read"),
                      std::string::npos)
                << DamageText(archive.problems()[0]);
            EXPECT_EQ(DamageText(archive.problems()[0]).find("damaged"), std::string::npos)
                << DamageText(archive.problems()[0]);
            // Nothing set aside, made or removed; the search results of the
            // writer go as at every opening.
            std::vector<std::string> now = files();
            std::erase_if(now,
                          [](const std::string& name) { return name.starts_with("ExSearch"); });
            EXPECT_EQ(now, before);
            EXPECT_EQ(Bytes(dir / "Default.Tx1"), "one@@@two@@@");
        }

        if (fs::is_regular_file(fs::symlink_status(dir / "Default.Tx2")))
            fs::permissions(dir / "Default.Tx2", fs::perms::owner_all, fs::perm_options::add);
        fs::remove(dir / "Default.Tx2");
        fs::rename(dir / "kept", dir / "Default.Tx2");
        Archive archive(dir.path());
        QuietView view;
        LoadFolders(archive, view);
        EXPECT_FALSE(archive.readOnly());
        EXPECT_TRUE(archive.problems().empty());
        EXPECT_EQ(archive.totalTelexes(), 3);
        EXPECT_EQ(Bytes(dir / "Default.Tx2"), index);
    }
}

// A data file that can't be read (here a folder stands in its place) leaves
// its intact index alone: the folder is left out and named, and is back as
// soon as its data file is.
TEST(LoadFoldersTest, UnreadableDataFileLeavesItsIndexIntactAndIsTold) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"one", "two"});
    WriteFolder(dir.path(), Folder("Crew"), {"three"});
    const std::string defaultIndex = Bytes(dir / "Default.Tx2");
    const std::string crewIndex = Bytes(dir / "Crew.Tx2");
    for (const char* data : {"Default.Tx1", "Crew.Tx1"}) {
        fs::rename(dir / data, dir / (std::string(data) + ".away"));
        fs::create_directory(dir / data);
    }
    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);
    EXPECT_EQ(Bytes(dir / "Default.Tx2"), defaultIndex);
    EXPECT_EQ(Bytes(dir / "Crew.Tx2"), crewIndex);
    EXPECT_FALSE(fs::exists(dir / "Default.Tx2.damaged"));
    EXPECT_EQ(FolderNumber(archive, "Crew.Tx1"), -1);
    EXPECT_EQ(archive.folder(1).indexFile, "Default.Tx2");
    ASSERT_EQ(archive.problems().size(), 2u);
    EXPECT_NE(DamageText(archive.problems()[0]).find("Crew.Tx1"), std::string::npos)
        << DamageText(archive.problems()[0]);
    EXPECT_NE(DamageText(archive.problems()[0]).find("left out"), std::string::npos)
        << DamageText(archive.problems()[0]);
    EXPECT_NE(DamageText(archive.problems()[1]).find("Default.Tx1"), std::string::npos)
        << DamageText(archive.problems()[1]);

    for (const char* data : {"Default.Tx1", "Crew.Tx1"}) {
        fs::remove(dir / data);
        fs::rename(dir / (std::string(data) + ".away"), dir / data);
    }
    LoadFolders(archive, view);
    EXPECT_TRUE(archive.problems().empty());
    EXPECT_EQ(archive.totalTelexes(), 3);
    EXPECT_NE(FolderNumber(archive, "Crew.Tx1"), -1);
}

TEST(LoadFoldersTest, DamagedOrOrphanedFoldersAreToldOnePerFile) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"one"});
    WriteFolder(dir.path(), Folder("Crew"), {"two"});
    WriteFolder(dir.path(), Folder("Owners"), {"three"});
    std::string flipped = Bytes(dir / "Crew.Tx2");
    flipped[0] = 't';  // one flipped byte of the magic
    WriteBytes(dir / "Crew.Tx2", flipped);
    fs::remove(dir / "Owners.Tx1");
    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);
    EXPECT_EQ(archive.folderCount(), 2);
    ASSERT_EQ(archive.problems().size(), 2u);
    EXPECT_NE(DamageText(archive.problems()[0]).find("Crew.Tx2 is damaged (not an index file)"),
              std::string::npos)
        << DamageText(archive.problems()[0]);
    EXPECT_NE(DamageText(archive.problems()[1]).find("Owners.Tx1"), std::string::npos)
        << DamageText(archive.problems()[1]);
    EXPECT_NE(DamageText(archive.problems()[1]).find("is missing"), std::string::npos)
        << DamageText(archive.problems()[1]);
    EXPECT_EQ(Bytes(dir / "Crew.Tx2"), flipped);  // told, never changed
}

// Reading a read-only archive creates, rewrites and deletes nothing, also
// where a writer would make the default folder and the search results.
TEST(LoadFoldersTest, ReadOnlyArchiveWritesNothing) {
    for (const bool withDefault : {true, false}) {
        ScratchFolder dir;
        if (withDefault)
            WriteFolder(dir.path(), DefaultFolder(), {"one", "two"});
        WriteFolder(dir.path(), Folder("Crew"), {"three"});
        // A running window's search results: shown as element 0 when whole.
        if (withDefault)
            WriteFolder(dir.path(), SearchFolderRecord(), {"found"});
        else
            WriteBytes(dir / "ExSearch.Tx1", "results of a window");
        const auto before = Snapshot(dir.path());

        Archive archive(dir.path());
        archive.MakeReadOnly({});
        QuietView view;
        LoadFolders(archive, view);
        EXPECT_EQ(archive.folderCount(), 3);
        EXPECT_EQ(archive.folder(1).dataFile, "Default.Tx1");
        Show(archive, 1);
        EXPECT_EQ(archive.loadedFolder().recordCount(), withDefault ? 2 : 0);
        Show(archive, 0);  // no window made results: empty
        EXPECT_EQ(archive.loadedFolder().recordCount(), withDefault ? 1 : 0);
        Show(archive, FolderNumber(archive, "Crew.Tx1"));
        EXPECT_EQ(archive.loadedFolder().TelexText(0), "three");
        EXPECT_THROW(archive.WriteIndex(archive.shownFolder()), ReadOnlyArchive);
        EXPECT_THROW(archive.DeleteTelex(0), ReadOnlyArchive);
        EXPECT_EQ(Snapshot(dir.path()), before) << (withDefault ? "with" : "without");
    }
}

// The default folder is created last and swapped into element 1; when the
// start-up fails after that, the loaded empty index must not be left naming
// the element the other folder went to, or the shutdown's write-back would
// empty that folder's index.
TEST(LoadFoldersTest, FailureAfterCreatingTheDefaultLeavesNoFolderToBeEmptied) {
    ScratchFolder dir;
    WriteFolder(dir.path(), Folder("Crew"), {"one", "two"});
    const std::string crewIndex = Bytes(dir / "Crew.Tx2");
    // A directory in the place of the search-result text can't be recreated.
    fs::create_directories(dir / "ExSearch.Tx1" / "held");
    Archive archive(dir.path());
    QuietView view;
    EXPECT_THROW(LoadFolders(archive, view), std::system_error);

    ASSERT_EQ(archive.folder(1).dataFile, "Default.Tx1");
    if (archive.loadedFolder().indexFolder >= 0)
        archive.WriteIndex(archive.loadedFolder().indexFolder);
    EXPECT_EQ(Bytes(dir / "Crew.Tx2"), crewIndex);
}

// Index files name their files in Windows-1252: a folder named with "é"
// and "€" opens on any system, under the name that system spells them with.
TEST(LoadFoldersTest, FolderWithAccentedNameOpens) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {});
    const FolderRecord cafe = Folder("Caf\xE9 \x80");
    WriteFolder(dir.path(), cafe, {"espresso"});
#ifdef _WIN32
    EXPECT_TRUE(fs::exists(dir.path() / fs::path(u8"Café €.Tx1")));
#else
    EXPECT_TRUE(fs::exists(dir.path() / "Caf\xE9 \x80.Tx1"));
#endif
    Archive archive(dir.path());
    QuietView view;
    LoadFolders(archive, view);
    const int folder = FolderNumber(archive, cafe.dataFile);
    ASSERT_GT(folder, 1);
    EXPECT_EQ(archive.folder(folder).name, "Caf\xE9 \x80");
    Show(archive, folder);
    EXPECT_EQ(archive.loadedFolder().TelexText(0), "espresso");
}

}  // namespace
}  // namespace marevo
