// SPDX-License-Identifier: GPL-3.0-or-later
// Folder names typed by the user: which are refused, what a new folder's
// files hold, and that renaming changes both files or neither and never
// replaces a file; rules are saved lower case with the records unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Files.h"
#include "rules/FolderNames.h"
#include "rules_support.h"
#include "store/Archive.h"
#include "store_support.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

using rules_test::ListedIn;
using rules_test::Snapshot;
using rules_test::Telex;
using store_test::DefaultFolder;
using store_test::EmptyIndexBytes;
using store_test::Folder;
using store_test::ScratchFolder;
using store_test::WriteBytes;
using store_test::WriteFolder;

class FolderNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFolder(dir_.path(), DefaultFolder(), {"eta rotterdam"});
        WriteFolder(dir_.path(), Folder("Agents"), {"agent report", "agent invoice"}, {4, 5});
        Open();
    }
    void Open() {
        archive_ = Archive(dir_.path());
        archive_.ReadFolderTable();
    }
    int Agents() const { return store_test::FolderNumber(archive_, "Agents.Tx1"); }

    ScratchFolder dir_{"names"};
    Archive archive_;
};

TEST_F(FolderNamesTest, UnusableNamesAreRefusedAndLeaveNoFile) {
    const auto before = Snapshot(dir_.path());
    const std::vector<std::string> refused = {"",
                                              " Crew",
                                              "Crew ",
                                              "a/b",
                                              "a\\b",
                                              "..",
                                              "a..b",
                                              std::string("a\0b", 3),
                                              "tab\there",
                                              "nul",
                                              "COM1.txt",
                                              "Lpt9",
                                              "x:y",
                                              "why?",
                                              "a*b",
                                              "<b>",
                                              "Default",
                                              "exsearch",
                                              std::string(101, 'x')};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        try {
            CheckFileName(archive_, name);
            ADD_FAILURE() << "accepted";
        } catch (const NameRefused& error) {
            EXPECT_EQ(
                error.BoxText().rfind(name + "\r\nFile with this name can't be saved\r\n(", 0), 0u)
                << error.BoxText();
        }
    }
    for (const char* name : {"Crew", "Agents & Owners", "Caf\xE9 \x80", "a.b"})
        EXPECT_NO_THROW(CheckFileName(archive_, name)) << name;
    // An existing file of that name is usable and left as it is.
    WriteBytes(dir_ / "Crew", "mine");
    EXPECT_NO_THROW(CheckFileName(archive_, "Crew"));
    EXPECT_EQ(ReadWholeFile(dir_ / "Crew"), "mine");
    fs::remove(dir_ / "Crew");
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(FolderNamesTest, NewFolderTitleCasesTheNameAndKeepsTheFilesAsTyped) {
    EXPECT_EQ(TitleCase("weather REPORTS \xE9t\xE9"), "Weather Reports \xC9t\xE9");
    const int folder = NewFolder(archive_, "weather reports");
    EXPECT_EQ(folder, 3);
    EXPECT_EQ(archive_.folderCount(), 4);
    EXPECT_EQ(archive_.folder(3).name, "Weather Reports");
    EXPECT_EQ(ReadWholeFile(dir_ / "weather reports.Tx1"), "");
    EXPECT_EQ(ReadWholeFile(dir_ / "weather reports.Tx2"),
              EmptyIndexBytes("weather reports.Tx2", "Weather Reports", "weather reports.Tx1"));
    // Found again at the next start.
    Open();
    EXPECT_EQ(store_test::FolderNumber(archive_, "weather reports.Tx1"), 3);
}

TEST_F(FolderNamesTest, NewFolderWhoseFilesExistIsRefused) {
    WriteBytes(dir_ / "CREW.tx2", "someone's file");
    const auto before = Snapshot(dir_.path());
    for (const char* name : {"crew", "agents", "weather/x"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(NewFolder(archive_, name), NameRefused);
        EXPECT_EQ(archive_.folderCount(), 3);
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

// A new folder cut off before its index was written leaves an empty data
// file that no index names: it is made anew over it. A data file with
// anything in it, or named by an index, may hold telexes and refuses the name.
TEST_F(FolderNamesTest, NewFolderTakesOnlyAnEmptyDataFileOfNoFolder) {
    struct Case {
        const char* why;
        const char* file;
        std::string bytes;
        bool named;  // an index names it
        bool made;
    };
    const Case cases[] = {
        {"left empty by a cut-off new folder", "cargo.Tx1", "", false, true},
        {"in another letter case", "CARGO.tx1", "", false, true},
        {"holding text", "cargo.Tx1", "cargo manifest@@@", false, false},
        {"another folder's data file", "cargo.Tx1", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        SetUp();
        WriteBytes(dir_ / c.file, c.bytes);
        if (c.named) {
            FolderRecord other = Folder("Freight");
            other.dataFile = c.file;
            WriteFolder(dir_.path(), other, {});
            Open();
        }
        const auto before = Snapshot(dir_.path());
        if (c.made) {
            const int folder = NewFolder(archive_, "cargo");
            EXPECT_EQ(archive_.folder(folder).dataFile, "cargo.Tx1");
            EXPECT_EQ(ReadWholeFile(dir_ / "cargo.Tx1"), "");
            // By the names listed: a file system that ignores letter case
            // finds cargo.Tx1 under any spelling.
            for (const auto& entry : fs::directory_iterator(dir_.path()))
                EXPECT_NE(entry.path().filename().string(), "CARGO.tx1");
        } else {
            EXPECT_THROW(NewFolder(archive_, "cargo"), NameRefused);
            EXPECT_EQ(Snapshot(dir_.path()), before);
        }
    }
}

TEST_F(FolderNamesTest, RenameMovesBothFilesAndKeepsTheCaseAsTyped) {
    const std::vector<Telex> telexes = ListedIn(dir_.path(), "Agents.Tx2");
    RenameFolder(archive_, Agents(), "SHIP agents");
    EXPECT_EQ(archive_.folder(2).name, "SHIP agents");
    EXPECT_EQ(archive_.folder(2).dataFile, "SHIP agents.Tx1");
    EXPECT_FALSE(fs::exists(dir_ / "Agents.Tx1"));
    EXPECT_FALSE(fs::exists(dir_ / "Agents.Tx2"));
    EXPECT_EQ(ListedIn(dir_.path(), "SHIP agents.Tx2"), telexes);
    Open();
    EXPECT_EQ(archive_.folder(2).name, "SHIP agents");
}

TEST_F(FolderNamesTest, RenameNeverReplacesAFileAndUndoesItsFirstStep) {
    WriteBytes(dir_ / "Crew.Tx1", "someone's file");
    WriteFolder(dir_.path(), Folder("Owners"), {"owners"});
    auto before = Snapshot(dir_.path());
    EXPECT_THROW(RenameFolder(archive_, Agents(), "crew"), NameRefused);
    EXPECT_THROW(RenameFolder(archive_, Agents(), "Owners"), NameRefused);
    EXPECT_THROW(RenameFolder(archive_, Agents(), ""), NameRefused);  // Cancel
    EXPECT_THROW(RenameFolder(archive_, 1, "Mine"), std::invalid_argument);
    EXPECT_THROW(RenameFolder(archive_, 0, "Mine"), std::invalid_argument);
    EXPECT_EQ(Snapshot(dir_.path()), before);
    EXPECT_EQ(archive_.folder(2).name, "Agents");

    // The data file can't be renamed (it went missing): the new index,
    // written first, goes again.
    fs::remove(dir_ / "Agents.Tx1");
    before = Snapshot(dir_.path());
    EXPECT_THROW(RenameFolder(archive_, Agents(), "Brokers"), std::exception);
    EXPECT_EQ(Snapshot(dir_.path()), before);
    EXPECT_EQ(archive_.folder(2).indexFile, "Agents.Tx2");

    // The new index can't be written whole: no file changes its name.
    WriteBytes(dir_ / "Agents.Tx1", "agent report@@@agent invoice@@@");
    before = Snapshot(dir_.path());
    {
        FailingWritesForTests failing({"Agents.Tx2.rename"});
        EXPECT_THROW(RenameFolder(archive_, Agents(), "Brokers"), std::system_error);
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
    EXPECT_EQ(archive_.folder(2).indexFile, "Agents.Tx2");
}

// A rename is written whole as the folder's new index before any file
// changes its name; cut off after that at any step, the next writable
// opening finishes it: one index lists the folder's telexes, over its data
// file, under the new name, and nothing stray is left. Cut off before it,
// nothing changed.
TEST_F(FolderNamesTest, RenameCutOffAtAnyStepIsFinished) {
    const std::vector<Telex> telexes = ListedIn(dir_.path(), "Agents.Tx2");
    const std::string oldIndex = store_test::Bytes(dir_ / "Agents.Tx2");
    const std::string data = store_test::Bytes(dir_ / "Agents.Tx1");
    FolderRecord brokers = Folder("Agents");
    brokers.name = "Brokers";
    brokers.indexFile = "Brokers.Tx2";
    brokers.dataFile = "Brokers.Tx1";
    const FolderIndex records = ParseIndexRecords(oldIndex, "Agents.Tx2");
    const std::string newIndex = SerializeIndex(brokers, records.recordCount, records.records);

    struct Step {
        const char* name;
        bool indexKept, dataRenamed, recorded;
    };
    const Step steps[] = {
        {"new index written", true, false, true},
        {"data file renamed", true, true, true},
        {"old index removed", false, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (const char* name : {"Agents.Tx1", "Agents.Tx2", "Brokers.Tx1", "Brokers.Tx2"})
            fs::remove(dir_ / name);
        if (step.indexKept)
            WriteBytes(dir_ / "Agents.Tx2", oldIndex);
        WriteBytes(dir_ / (step.dataRenamed ? "Brokers.Tx1" : "Agents.Tx1"), data);
        if (step.recorded)
            WriteBytes(dir_ / "Agents.Tx2.rename", newIndex);

        Archive reader(dir_.path());
        reader.MakeReadOnly({});
        reader.ReadFolderTable();
        ASSERT_EQ(reader.problems().size(), 1u);
        EXPECT_EQ(reader.problems()[0].kind, DamageKind::RenameUnderWay);
        EXPECT_NE(reader.problems()[0].file.find("Agents"), std::string::npos)
            << DamageText(reader.problems()[0]);

        Open();
        EXPECT_EQ(store_test::FolderNumber(archive_, "Brokers.Tx1"), 2);
        EXPECT_EQ(store_test::FolderNumber(archive_, "Agents.Tx1"), -1);
        EXPECT_EQ(ListedIn(dir_.path(), "Brokers.Tx2"), telexes);
        EXPECT_EQ(store_test::Bytes(dir_ / "Brokers.Tx2"), newIndex);
        for (const char* gone : {"Agents.Tx1", "Agents.Tx2", "Agents.Tx2.rename"})
            EXPECT_FALSE(fs::exists(dir_ / gone)) << gone;
        ASSERT_EQ(archive_.problems().size(), 1u);
        EXPECT_EQ(archive_.problems()[0].kind, DamageKind::RenameFinished)
            << DamageText(archive_.problems()[0]);
    }
}

TEST_F(FolderNamesTest, RulesAreSavedLowerCaseWithTheRecordsUnchanged) {
    const std::vector<Telex> telexes = ListedIn(dir_.path(), "Agents.Tx2");
    SetRules(archive_, Agents(), {"AGENT", "Invoice", "", "Do NOT"});
    EXPECT_EQ(archive_.folder(2).rules[0], "agent");
    Open();
    const FolderRecord& agents = archive_.folder(2);
    EXPECT_EQ((std::vector<std::string>{agents.rules[0], agents.rules[1], agents.rules[2],
                                        agents.rules[3], agents.rules[4]}),
              (std::vector<std::string>{"agent", "invoice", "", "do not", ""}));
    EXPECT_EQ(ListedIn(dir_.path(), "Agents.Tx2"), telexes);
    EXPECT_THROW(SetRules(archive_, 1, {"x", "", "", ""}), std::invalid_argument);
}

}  // namespace
}  // namespace marevo
