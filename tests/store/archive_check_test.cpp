// SPDX-License-Identifier: GPL-3.0-or-later
// The archive check on hand-made folders, one kind of fault each: what it
// names, and that a sound archive gives no finding. It changes nothing.
#include <gtest/gtest.h>

#include "store/ArchiveCheck.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

// Writes a folder "Crew" whose data file is data and whose records are
// (position, length) pairs.
void WriteCrew(const ScratchFolder& dir, const std::string& data,
               const std::vector<std::pair<std::int32_t, std::int32_t>>& records) {
    std::vector<IndexRecord> stored;
    for (const auto& [start, length] : records) stored.push_back(Rec(start, length));
    const auto count = static_cast<std::int32_t>(stored.size());
    if (stored.empty())
        stored.emplace_back();
    WriteBytes(dir / "Crew.Tx2", SerializeIndex(Folder("Crew"), count, stored));
    WriteBytes(dir / "Crew.Tx1", data);
}

TEST(ArchiveCheckTest, NamesEachKindOfFaultAndNothingInASoundFolder) {
    struct Case {
        const char* what;
        std::string data;
        std::vector<std::pair<std::int32_t, std::int32_t>> records;
        const char* finding;  // "" for a sound folder
    };
    const Case cases[] = {
        {"sound", "abc@@@de@@@", {{1, 6}, {7, 5}}, ""},
        {"empty", "", {}, ""},
        {"outside", "abc@@@", {{1, 6}, {5, 9}}, "record 1 lies outside the data file"},
        {"no marker", "abcdefde@@@", {{1, 6}, {7, 5}}, "record 0 doesn't end in \"@@@\""},
        {"overlap", "abc@@@de@@@", {{1, 6}, {4, 3}, {7, 5}}, "records 0 and 1 overlap"},
        {"gap", "abc@@@xyzde@@@", {{1, 6}, {10, 5}}, "bytes 7 to 9 belong to no telex"},
        {"tail after damage",
         "abcdefde@@@half",
         {{1, 6}, {7, 5}},
         "bytes 12 to 15 at the end belong to no telex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        WriteFolder(dir.path(), DefaultFolder(), {"one"});
        WriteCrew(dir, c.data, c.records);
        const std::vector<FolderCheck> checks = CheckArchive(dir.path());
        ASSERT_EQ(checks.size(), 2u);  // Crew, Default: in name order
        EXPECT_EQ(checks[0].indexFile, "Crew.Tx2");
        EXPECT_TRUE(checks[1].findings.empty());
        if (std::string(c.finding).empty()) {
            EXPECT_TRUE(checks[0].findings.empty());
        } else {
            ASSERT_FALSE(checks[0].findings.empty());
            EXPECT_NE(checks[0].findings.back().find(c.finding), std::string::npos)
                << checks[0].findings.back();
        }
        EXPECT_TRUE(checks[0].notes.empty());
    }
}

// An append cut off before its index was written leaves text after the last
// listed telex. Behind sound records that is no damage: it is told as a note,
// and the folder is sound.
TEST(ArchiveCheckTest, TextAfterTheLastTelexOfASoundFolderIsANote) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"one"});
    WriteCrew(dir, "abc@@@de@@@half a te", {{1, 6}, {7, 5}});
    const std::vector<FolderCheck> checks = CheckArchive(dir.path());
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_TRUE(checks[0].findings.empty());
    ASSERT_EQ(checks[0].notes.size(), 1u);
    EXPECT_NE(checks[0].notes[0].find("bytes 12 to 20 at the end belong to no telex"),
              std::string::npos)
        << checks[0].notes[0];
}

TEST(ArchiveCheckTest, DamagedIndexesMissingDataAndLeftoverBackups) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"one"});
    WriteFolder(dir.path(), Folder("Agents"), {"two"});
    WriteFolder(dir.path(), Folder("Owners"), {"three"});
    // A count beyond the records present, a foreign file, a missing data file.
    std::string agents = Bytes(dir / "Agents.Tx2");
    agents.replace(9, 4, Int32Bytes(5));
    WriteBytes(dir / "Agents.Tx2", agents);
    WriteBytes(dir / "Notes.Tx2", std::string(200, 'n'));
    fs::remove(dir / "Owners.Tx1");
    WriteBytes(dir / "Weather.Tx1.Bak", "old text");
    WriteBytes(dir / "Weather.Tx2.Bak", "old index");
    const auto before = Bytes(dir / "Agents.Tx2");

    const std::vector<FolderCheck> checks = CheckArchive(dir.path());
    ASSERT_EQ(checks.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"Agents.Tx2", "the index is damaged: more records than the file can hold"},
        {"Default.Tx2", nullptr},
        {"Notes.Tx2", "the index is damaged: not an index file"},
        {"Owners.Tx2", "its data file Owners.Tx1 can't be read"},
        {"", "Weather.Tx1.Bak is a backup left by an interrupted re-filter"},
    };
    for (std::size_t i = 0; i < checks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(checks[i].indexFile, expected[i].first);
        if (expected[i].second == nullptr) {
            EXPECT_TRUE(checks[i].findings.empty());
        } else {
            ASSERT_FALSE(checks[i].findings.empty());
            EXPECT_NE(checks[i].findings[0].find(expected[i].second), std::string::npos)
                << checks[i].findings[0];
        }
    }
    EXPECT_EQ(checks[4].findings.size(), 2u);
    EXPECT_EQ(Bytes(dir / "Agents.Tx2"), before);
}

// The backups a restore would put back are read as a pair: the index backup,
// or the index a cut-off restore had put back, with the data backup.
TEST(ArchiveCheckTest, BackupsThatAreNoWholePairAreNamed) {
    struct Case {
        const char* what;
        bool indexBackup;
        std::string dataBackup;
        const char* finding;  // nullptr when the pair is whole
    };
    const Case cases[] = {
        {"whole", true, "abc@@@de@@@", nullptr},
        {"data backup cut short", true, "abc@@@de",
         "Crew.Tx1.Bak with Crew.Tx2.Bak: 1 of the 2 records are no whole telexes of the data "
         "file; the first: record 1 lies outside the data file"},
        {"index put back, whole", false, "abc@@@de@@@", nullptr},
        {"index put back, another data file", false, "xyzabc@@@de",
         "Crew.Tx1.Bak with Crew.Tx2: 2 of the 2 records are no whole telexes of the data file; "
         "the first: record 0 doesn't end in \"@@@\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        WriteFolder(dir.path(), DefaultFolder(), {"one"});
        WriteCrew(dir, "abc@@@de@@@", {{1, 6}, {7, 5}});
        if (c.indexBackup)
            WriteBytes(dir / "Crew.Tx2.Bak", Bytes(dir / "Crew.Tx2"));
        WriteBytes(dir / "Crew.Tx1.Bak", c.dataBackup);
        const std::vector<FolderCheck> checks = CheckArchive(dir.path());
        ASSERT_EQ(checks.size(), 3u);  // Crew, Default, the backups
        const std::vector<std::string>& findings = checks[2].findings;
        EXPECT_EQ(findings.size(), (c.indexBackup ? 2u : 1u) + (c.finding != nullptr ? 1u : 0u));
        if (c.finding != nullptr) {
            EXPECT_NE(findings.back().find(c.finding), std::string::npos) << findings.back();
        }
    }
}

// Files the opening set aside as damaged hold telexes no folder shows: the
// check names them, beside an index that can't be read, until they are gone.
TEST(ArchiveCheckTest, FilesSetAsideAndUnreadableIndexesAreNamed) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"one"});
    WriteBytes(dir / "Default.Tx2.damaged", "TlxIx0 cut");
    WriteBytes(dir / "Default.Tx1.damaged", "abc@@@");
    WriteBytes(dir / "Default.Tx2.damaged2", "junk");
    fs::create_directory(dir / "Crew.Tx2");

    const std::vector<FolderCheck> checks = CheckArchive(dir.path());
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].indexFile, "Crew.Tx2");
    ASSERT_EQ(checks[0].findings.size(), 1u);
    EXPECT_EQ(checks[0].findings[0].rfind("the index can't be read: ", 0), 0u)
        << checks[0].findings[0];
    EXPECT_TRUE(checks[1].findings.empty());
    EXPECT_EQ(checks[2].indexFile, "");
    const std::vector<std::string> aside = {"Default.Tx1.damaged", "Default.Tx2.damaged",
                                            "Default.Tx2.damaged2"};
    ASSERT_EQ(checks[2].findings.size(), aside.size());
    for (std::size_t i = 0; i < aside.size(); ++i) {
        EXPECT_EQ(checks[2].findings[i].rfind(aside[i] + " was set aside as damaged", 0), 0u)
            << checks[2].findings[i];
    }
}

}  // namespace
}  // namespace marevo
