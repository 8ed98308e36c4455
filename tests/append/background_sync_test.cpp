// SPDX-License-Identifier: GPL-3.0-or-later
// Data files synced by a thread while they are written: what is written
// arrives whole whatever the syncs do meanwhile, and stopping closes the
// thread's own handles.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>

#include "append/BackgroundSync.h"
#include "append/DataFile.h"
#include "core/Files.h"
#include "store_support.h"

namespace marevo {
namespace {

namespace fs = std::filesystem;
using store_test::ScratchFolder;

#ifdef __linux__
long OpenDescriptors() {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}
#endif

TEST(BackgroundSyncTest, FilesWrittenWhileSyncedHoldWhatWasWritten) {
    ScratchFolder dir("background-sync");
    const fs::path one = dir / "One.Tx1";
    const fs::path two = dir / "Two.Tx1";
    DataFile first(one);
    DataFile second(two);
#ifdef __linux__
    const long descriptors = OpenDescriptors();
#endif
    BackgroundSync background;
    background.Add(one);
    background.Add(two);
    background.Add(dir / "Missing.Tx1");  // left out, and not made
    EXPECT_FALSE(fs::exists(dir / "Missing.Tx1"));

    // Long enough for several rounds of syncs, each file written through
    // pieces large enough to go out between them.
    std::string expectOne, expectTwo;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    for (int i = 0; std::chrono::steady_clock::now() < until || i < 64; ++i) {
        const std::string telex(70'000 + i, static_cast<char>('a' + i % 26));
        (i % 3 == 0 ? second : first).Append(telex, "@@@");
        (i % 3 == 0 ? expectTwo : expectOne) += telex + "@@@";
    }
    background.Stop();
#ifdef __linux__
    // Its own handles are closed again: Windows would refuse to replace a
    // file one of them holds open.
    EXPECT_EQ(OpenDescriptors(), descriptors);
#endif
    background.Stop();  // a second time: nothing
    first.Sync();
    second.Sync();
    EXPECT_EQ(ReadWholeFile(one), expectOne);
    EXPECT_EQ(ReadWholeFile(two), expectTwo);

    // Started again by the next file.
    background.Add(two);
    second.Append("more", "@@@");
    second.Sync();
    EXPECT_EQ(ReadWholeFile(two), expectTwo + "more@@@");
}  // and stopped as it goes

}  // namespace
}  // namespace marevo
