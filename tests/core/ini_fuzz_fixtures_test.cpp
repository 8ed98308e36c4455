// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the settings files kept from fuzzing (and hand-made odd ones) through
// the reader and writer: nothing crashes, and a written key reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/IniFile.h"
#include "core/Routines.h"

namespace marevo {
namespace {

namespace fs = std::filesystem;

TEST(IniFuzzFixtures, EveryKeptInputReadsAndWritesSafely) {
    const fs::path fixtures = fs::path(MAREVO_TEST_DATA) / "fuzz" / "ini";
    const fs::path dir = fs::temp_directory_path() /
                         ("marevo-ini-fixtures-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        SCOPED_TRACE(entry.path().filename().string());
        const fs::path copy = dir / "Telex.Ini";
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        IniFile ini(copy);
        for (const char* section : {"SetUp", "Counts", "Search", "ExemptNames"}) {
            for (const char* key : {"Installed", "Run", "S0", "File0"}) {
                // With a size of 30 the read returns at most 29 characters, whatever length the
                // fuzzed value has.
                EXPECT_LE(ini.Read(section, key, "dflt", 30).size(), 29u);
            }
        }
        std::vector<std::string> list{""};
        // The list is primed with one empty entry; a count below -1 would mean the reader went
        // wrong on a malformed list.
        EXPECT_GE(ReadIniList(ini, list, "S", "Search"), -1);

        // Read before any write, so the check at the end shows that writes and the delete leave
        // other sections alone.
        const std::string installed = ini.Read("SetUp", "Installed", "-", 255);
        ini.Write("Search", "S0", "pump");
        ini.Write("Counts", "Run", "7");
        // Written as Search/S0 and read as SEARCH/s0: sections and keys match regardless of case.
        EXPECT_EQ(ini.Read("SEARCH", "s0", "-", 255), "pump");
        EXPECT_EQ(ini.Read("Counts", "Run", "-", 255), "7");
        // Removes every key of Search, S1 included, but keeps Counts.
        ini.DeleteSection("search");
        EXPECT_EQ(ini.Read("Search", "S0", "-", 255), "-");
        EXPECT_EQ(ini.Read("Search", "S1", "-", 255), "-");
        EXPECT_EQ(ini.Read("Counts", "Run", "-", 255), "7");
        EXPECT_EQ(ini.Read("SetUp", "Installed", "-", 255), installed);
        ++replayed;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Fails when the fixture folder is empty, so the test can't pass without replaying anything.
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace marevo
