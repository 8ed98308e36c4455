// SPDX-License-Identifier: GPL-3.0-or-later
// The re-filter after imports: it stores into its targets through the
// import's appender, and refuses a target cut short as the import does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Files.h"
#include "import_support.h"
#include "rules/FilterFolder.h"

namespace marevo {
namespace {

using namespace import_test;

// A re-filter stores into its targets through the same appender: a target cut
// short is refused by the dry run before anything is written, and by the run
// itself as a failure halfway, its files untouched and the re-filtered
// folder's backups kept.
TEST_F(ImportTest, RefilterTargetCutShortTakesNothing) {
    const int ships = AddFolder("Ships", "ocean");
    Drop("A", "MV OCEAN ONE", kFirstTime);
    Drop("B", "WEATHER", kFirstTime + 60);
    ASSERT_TRUE(Import());
    // Another ocean telex reaches the default folder while Ships' rule reads
    // otherwise.
    SetRule(ships, "pacific");
    Drop("C", "MV OCEAN TWO", kFirstTime + 120);
    ASSERT_TRUE(Import());
    SetRule(ships, "ocean");
    ASSERT_EQ(ReadWholeFile(work_ / "Ships.Tx1"), "mv ocean one@@@");
    fs::resize_file(work_ / "Ships.Tx1", 10);
    const std::string shipsIndex = ReadWholeFile(work_ / "Ships.Tx2");

    // The re-filter looks at its targets before it touches anything.
    struct Yes : FilterDisplay {
        bool Confirm(const std::string&) override { return true; }
        void ShowProgress(const std::string&) override {}
        void ClearFileSize() override {}
        void ShowFilterTime(const std::string&) override {}
    } display;
    for (const bool dryRun : {true, false}) {
        try {
            if (dryRun)
                DryRunFilter(archive_, 1, settings_.names());
            else
                FilterFolder(archive_, 1, settings_.names(), view_, display);
            ADD_FAILURE() << "a re-filter stored into a damaged folder";
        } catch (const FilterRefused& error) {
            EXPECT_NE(
                std::string(error.what())
                    .find("Ships lists 1 telex(es) beyond the end of its data file Ships.Tx1"),
                std::string::npos)
                << error.what();
        }
        EXPECT_EQ(ReadWholeFile(work_ / "Ships.Tx1"), "mv ocean o");
        EXPECT_EQ(ReadWholeFile(work_ / "Ships.Tx2"), shipsIndex);
        EXPECT_FALSE(HasBackups(archive_, 1));
    }
}

}  // namespace
}  // namespace marevo
