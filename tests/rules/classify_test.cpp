// SPDX-License-Identifier: GPL-3.0-or-later
// Rule matching: the four rule steps of one folder, and the walk down the
// folder table that picks the last matching folder or the default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "append/ClassifyTelex.h"
#include "rules/RulePreview.h"

namespace marevo {
namespace {

FolderRecord Rules(std::string contain, std::string andContain = "", std::string orContain = "",
                   std::string notContain = "") {
    FolderRecord folder;
    folder.rules = {std::move(contain), std::move(andContain), std::move(orContain),
                    std::move(notContain), ""};
    return folder;
}

TEST(ClassifyTest, RuleStepsOfOneFolder) {
    struct Case {
        FolderRecord folder;
        const char* text;
        bool matches;
    };
    const std::vector<Case> cases = {
        {Rules(""), "anything at all", false},                   // no rule set
        {Rules("", "cargo"), "cargo manifest", false},           // only AND
        {Rules("", "", "", "cargo"), "no freight here", false},  // only NOT
        {Rules("", "", "eta"), "revised eta 1400", true},        // only OR
        {Rules("", "", "eta"), "no arrival time", false},
        {Rules("ocean"), "mv ocean star", true},
        {Rules("ocean", "bunker"), "mv ocean star", false},  // AND missing
        {Rules("ocean", "bunker"), "mv ocean bunker plan", true},
        {Rules("ocean", "bunker", "eta"), "eta of mv atlantic", true},  // OR beats both
        {Rules("ocean", "", "eta", "cancel"), "eta cancelled", false},  // but not NOT
        {Rules("ocean", "", "", "cancel"), "mv ocean", true},
        {Rules("ocean", "", "", "cancel"), "mv ocean cancel", false},
        {Rules("port said"), "arriving port said", true},  // a run with its space
        {Rules("port said"), "port of said", false},
        {Rules("port said"), "port  said", false},
        {Rules("pore"), "singapore", true},        // inside a longer word
        {Rules("singapore"), "SINGAPORE", false},  // both sides lower case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesRules(c.folder, c.text), c.matches)
            << c.folder.rules[0] << "|" << c.folder.rules[1] << "|" << c.folder.rules[2] << "|"
            << c.folder.rules[3] << " on " << c.text;
    }
}

TEST(ClassifyTest, LastMatchingFolderWinsElseDefault) {
    std::vector<FolderRecord> folders = {
        Rules("$$##%%^^"),  // search results
        Rules(""),          // default
        Rules("ocean"),     // 2
        Rules("bunker"),    // 3
        Rules("ocean"),     // 4: same rules as 2
        Rules("unused"),    // beyond the table's count
    };
    struct Case {
        const char* text;
        int folder;
    };
    const std::vector<Case> cases = {
        {"mv ocean star", 4},                               // 2 and 4 match: the later one
        {"bunker for mv ocean", 4},                         // 3 and 4 match
        {"bunker request", 3},      {"weather report", 1},  // nothing: the default
        {"$$##%%^^ weather", 1},                            // never the search results
        {"unused bunker", 3},  // elements past the count are not looked at
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyTelex(folders, 5, c.text), c.folder) << c.text;
    }
    EXPECT_EQ(ClassifyTelex(folders, 6, "unused"), 5);
    EXPECT_EQ(ClassifyTelex(folders, 99, "unused"), 5);  // a count past the table
}

// A large folder is classified in shares side by side: every record gets
// the folder its own telex picks, at the edges of the shares as well, and a
// record outside the text gets -1 wherever it lies.
TEST(ClassifyTest, LargeFolderGetsEachTelexsOwnTarget) {
    const std::vector<FolderRecord> folders = {Rules("$$##%%^^"), Rules(""), Rules("ocean"),
                                               Rules("bunker", "", "", "ocean")};
    LoadedFolder source;
    source.index.records.clear();
    const int count = 50'021;  // not a multiple of any number of shares
    for (int r = 0; r < count; ++r) {
        const std::string text =
            std::to_string(r) + (r % 3 == 0 ? " ocean" : "") + (r % 5 == 0 ? " bunker" : "");
        IndexRecord record;
        record.position = static_cast<std::int32_t>(source.text.size()) + 1;
        record.length = static_cast<std::int32_t>(text.size()) + 3;
        if (r % 4099 == 7)
            record.position = 1 << 30;  // a damaged record
        source.text += text + "@@@";
        source.index.records.push_back(record);
    }
    source.index.recordCount = count;

    const std::vector<int> targets = TargetsOf(folders, 4, source);
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(count));
    int wrong = 0, bunkers = 0;
    for (int r = 0; r < count; ++r) {
        const int expected = r % 4099 == 7 ? -1 : r % 3 == 0 ? 2 : r % 5 == 0 ? 3 : 1;
        bunkers += expected == 3;
        if (targets[static_cast<std::size_t>(r)] != expected && ++wrong <= 5)
            ADD_FAILURE() << "record " << r << ": " << targets[static_cast<std::size_t>(r)];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(CountTakenBy(folders, 4, source, 3), bunkers);
}

}  // namespace
}  // namespace marevo
