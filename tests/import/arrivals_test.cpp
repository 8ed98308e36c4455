// SPDX-License-Identifier: GPL-3.0-or-later
// New files on the update path: told only once they have settled, never
// half-written, only those the import lists take, and only once known; and
// the folder watch that wakes the looking.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/Platform.h"
#include "import/Arrivals.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

void Append(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

TEST(ArrivalsTest, NewFilesCountOnceSettledAndTakenByTheLists) {
    ScratchFolder drop("arrivals");
    Append(drop / "OLD.TXT", "an old telex");
    Arrivals arrivals(drop.path());
    arrivals.MarkAllKnown();
    ImportLists lists;
    lists.exemptNames = {"egc"};

    // Written after the start: unsettled at the first look...
    Append(drop / "NEW.TXT", "half a te");
    Append(drop / "EGC1.TXT", "broadcast");
    Arrivals::Look look = arrivals.Observe(lists);
    EXPECT_TRUE(look.settled.empty());
    EXPECT_TRUE(look.unsettled);
    // ...still growing at the next...
    Append(drop / "NEW.TXT", "lex and the rest");
    look = arrivals.Observe(lists);
    EXPECT_TRUE(look.settled.empty());
    EXPECT_TRUE(look.unsettled);
    // ...and taken once it is as it was; the broadcast never.
    look = arrivals.Observe(lists);
    EXPECT_EQ(look.settled, std::vector<std::string>{"NEW.TXT"});
    EXPECT_FALSE(look.unsettled);

    // Once imported it is known; a file that changes is new again.
    arrivals.MarkAllKnown();
    EXPECT_TRUE(arrivals.Observe(lists).settled.empty());
    Append(drop / "OLD.TXT", " with more");
    arrivals.Observe(lists);
    EXPECT_EQ(arrivals.Observe(lists).settled, std::vector<std::string>{"OLD.TXT"});

    // A path that isn't there (no floppy) has nothing new.
    Arrivals none(drop / "missing");
    none.MarkAllKnown();
    EXPECT_TRUE(none.Observe(lists).settled.empty());
}

TEST(FolderWatchTest, WakesOnAChangeAndWaitsWhileQuiet) {
    ScratchFolder drop("watch");
    FolderWatch watch(drop.path());
    EXPECT_FALSE(watch.Wait(50));
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Append(drop / "T1.TXT", "telex");
    });
    EXPECT_TRUE(watch.Wait(5000));
    writer.join();
    EXPECT_THROW(FolderWatch(drop / "missing"), std::system_error);
}

}  // namespace
}  // namespace marevo
