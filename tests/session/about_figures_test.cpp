// SPDX-License-Identifier: GPL-3.0-or-later
// The About window's version line and usage statistics, from the counters of
// Telex.Ini and the length of the run so far.
#include <gtest/gtest.h>

#include <string>

#include "session/AboutFigures.h"
#include "store_support.h"

namespace marevo {
namespace {

TEST(AboutFiguresTest, VersionShowsTheMajorAndTheLastNumber) {
    EXPECT_EQ(VersionLabel("2.4.0.7"), "Version 2.7");
    EXPECT_EQ(VersionLabel("0.1"), "Version 0.1");
    EXPECT_EQ(VersionLabel("3"), "Version 3.3");
}

TEST(AboutFiguresTest, StatisticsAsTheCountersAndTheRunMake) {
    struct Case {
        const char* what;
        std::string ini;
        // The midnight case wraps through 86400, so 86340 to 90 is a 150-second run, shown as 2
        // minutes.
        double start, now;  // times of day, seconds
        UsageStatistics shown;
    };
    // Runs shown are the stored Run plus one (4 gives 5); minutes add this run's whole minutes to
    // Time (90 plus 210 s makes 93). A value counts by its leading number, so "7 runs" gives 8 and
    // "x" gives 0.
    const Case cases[] = {
        {"counters and 3 min 30 s of this run",
         "[SetUp]\r\nInstalled=Fri, 07 Jun 2002\r\n[Counts]\r\nRun=4\r\nDecoded=250\r\nTime=90\r\n",
         36000,
         36210,
         {"Fri, 07 Jun 2002", "5", "93 minutes", "250"}},
        {"59 seconds with Time 0", "[Counts]\r\nTime=0\r\n", 100, 159, {"", "1", "0 minutes", "0"}},
        {"no keys; a run over midnight", "'comment\r\n", 86340, 90, {"", "1", "2 minutes", "0"}},
        {"values with text behind and without a number",
         "[Counts]\r\nRun=7 runs\r\nTime=x\r\n",
         0,
         0,
         {"", "8", "0 minutes", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so no ini reaches the next.
        store_test::ScratchFolder dir("about");
        store_test::WriteBytes(dir / "Telex.Ini", c.ini);
        const UsageStatistics shown =
            ReadUsageStatistics(IniFile(dir / "Telex.Ini"), c.start, c.now);
        EXPECT_EQ(shown.installed, c.shown.installed);
        EXPECT_EQ(shown.runs, c.shown.runs);
        EXPECT_EQ(shown.minutes, c.shown.minutes);
        EXPECT_EQ(shown.decoded, c.shown.decoded);
    }
    // No settings file at all.
    const UsageStatistics none = ReadUsageStatistics(IniFile("/nonexistent/Telex.Ini"), 0, 120);
    // A missing file reads as no keys: this run alone.
    EXPECT_EQ(none.runs, "1");
    EXPECT_EQ(none.minutes, "2 minutes");
}

}  // namespace
}  // namespace marevo
