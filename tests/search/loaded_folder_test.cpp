// SPDX-License-Identifier: GPL-3.0-or-later
// A folder loaded into memory: its index and text, and records that are no
// whole telex, which neither the display nor the search reaches past.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "search/FindInFolder.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

TEST(LoadedFolderTest, LoadsIndexAndTextOfAFolder) {
    ScratchFolder dir;
    WriteFolder(dir.path(), DefaultFolder(), {"abc", "de"}, {1, 2});
    WriteFolder(dir.path(), Folder("Crew"), {});
    Archive archive(dir.path());
    OpenTable(archive);
    const int crew = FolderNumber(archive, "Crew.Tx1");

    archive.LoadIndex(1);
    archive.LoadFolderText(1);
    EXPECT_EQ(archive.loadedFolder().indexFolder, 1);
    EXPECT_EQ(archive.loadedFolder().textFolder, 1);
    EXPECT_EQ(archive.loadedFolder().text, "abc@@@de@@@");
    EXPECT_EQ(archive.loadedFolder().TelexText(0), "abc");
    EXPECT_EQ(archive.loadedFolder().StoredTelex(1), "de@@@");
    EXPECT_EQ(archive.loadedFolder().index.dateOrder, (std::deque<std::int32_t>{1, 0}));

    // An empty folder; a missing data file is created empty; a 0-byte index
    // loads empty.
    fs::remove(dir / "Crew.Tx1");
    WriteBytes(dir / "Crew.Tx2", "");
    archive.LoadIndex(crew);
    archive.LoadFolderText(crew);
    EXPECT_EQ(archive.loadedFolder().recordCount(), 0);
    EXPECT_EQ(archive.loadedFolder().index.records.size(), 1u);
    EXPECT_EQ(archive.loadedFolder().text, "");
    EXPECT_TRUE(fs::exists(dir / "Crew.Tx1"));
    EXPECT_EQ(FindDate(archive.loadedFolder().index, 5.0), 0);

    fs::remove(dir / "Crew.Tx2");
    EXPECT_THROW(archive.LoadIndex(crew), std::system_error);
    EXPECT_EQ(archive.loadedFolder().indexFolder, crew);  // the failed load changed nothing
}

TEST(LoadedFolderTest, RecordsThatAreNoWholeTelexShowAsEmpty) {
    ScratchFolder dir;
    WriteBytes(dir / "Default.Tx1", "abc@@@de@@@");
    const std::vector<IndexRecord> records = {
        Rec(1, 6, 1),           Rec(7, 50, 2),
        Rec(-3, 5, 3),          Rec(0, 4, 4),
        Rec(12, 3, 5),          Rec(7, 2, 6),
        Rec(0x7fffffff, 10, 7), Rec(1, 0x7fffffff, 8),
        Rec(7, 5, 9),           Rec(static_cast<std::int32_t>(0x80000000), -1, 10),
        Rec(1, 5, 11),          Rec(3, 6, 12)};  // inside, but not ending in "@@@"
    WriteBytes(dir / "Default.Tx2", SerializeIndex(DefaultFolder(), 12, records));
    Archive archive(dir.path());
    OpenTable(archive);
    Show(archive, 1);

    const std::string_view expected[] = {"abc", "", "", "", "", "", "", "", "de", "", "", ""};
    for (std::int32_t r = 0; r <= 11; ++r)
        EXPECT_EQ(archive.loadedFolder().TelexText(r), expected[r]) << r;
    EXPECT_EQ(archive.loadedFolder().StoredTelex(10), "");
    EXPECT_EQ(archive.loadedFolder().TelexText(12), "");
    EXPECT_EQ(archive.loadedFolder().TelexText(-1), "");
    EXPECT_EQ(archive.loadedFolder().StoredTelex(1), "");
    EXPECT_EQ(archive.loadedFolder().StoredTelex(8), "de@@@");
    // A search over such an index can't tell where telexes lie, but it stays
    // inside the text and names only records of the folder.
    for (std::int32_t hit : FindInFolder(archive.loadedFolder(), "@"))
        EXPECT_TRUE(hit >= 0 && hit <= 11);
}

}  // namespace
}  // namespace marevo
