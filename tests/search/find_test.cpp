// SPDX-License-Identifier: GPL-3.0-or-later
// The text search of the loaded folder: each telex once, newest first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/FindInFolder.h"
#include "store/Archive.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

class FindInFolderTest : public ::testing::Test {
  protected:
    // Shows a default folder of these telexes (record k = telex k at times[k]).
    void Open(const std::vector<std::string>& texts, const std::vector<double>& times) {
        WriteFolder(dir.path(), DefaultFolder(), texts, times);
        archive = Archive(dir.path());
        OpenTable(archive);
        Show(archive, 1);
    }

    ScratchFolder dir;
    Archive archive;
};

TEST_F(FindInFolderTest, EachTelexOnceNewestFirst) {
    Open({"ship ship", "nothing", "a ship", "shipshape"}, {1, 4, 3, 2});
    struct Case {
        const char* query;
        std::vector<std::int32_t> hits;
    };
    const Case cases[] = {
        {"ship", {2, 3, 0}},  // twice in telex 0, once in 2 and in 3
        {"nothing", {1}},      {"shipshape", {3}},
        {"whale", {}},         {"SHIP", {}},  // exact comparison: the caller lower-cases
        {"ship ship@@@", {0}},                // the marker is part of the stored telex
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInFolder(archive.loadedFolder(), c.query), c.hits) << c.query;
}

TEST_F(FindInFolderTest, HitAtTheStartOfTheTelexAfterAHit) {
    // "tex" is found in telex 0 and again as the very first characters of
    // telex 1, where the scan resumes.
    Open({"a tex", "tex b", "c"}, {2, 1, 3});
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "tex"), (std::vector<std::int32_t>{0, 1}));
    // An occurrence running across a marker counts for the telex it begins in.
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "x@@@t"), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "@@@c@@@"), (std::vector<std::int32_t>{1}));
}

TEST_F(FindInFolderTest, OneTelexAndEmptyFolders) {
    Open({"only one"}, {1});
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "one"), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "two"), (std::vector<std::int32_t>{}));

    archive.DeleteTelex(0);
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "one"), (std::vector<std::int32_t>{}));
    EXPECT_EQ(FindInFolder(archive.loadedFolder(), "@"), (std::vector<std::int32_t>{}));
}

TEST_F(FindInFolderTest, RefusesAMapOfAnotherFolder) {
    Open({"abc", "de"}, {1, 2});
    LoadedFolder stale = archive.TakeLoaded();
    stale.textMap = {TextMapEntry{}};  // as before any BuildTextMap
    archive.SetLoaded(std::move(stale));
    EXPECT_THROW(FindInFolder(archive.loadedFolder(), "de"), std::logic_error);
}

}  // namespace
}  // namespace marevo
