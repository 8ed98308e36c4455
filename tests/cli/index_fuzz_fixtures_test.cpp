// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the stored index inputs of tests/data/fuzz/index: inputs the index
// fuzzer once crashed on (crash-*), and hand-made damaged-*, valid-* and
// bad-time-* files. Every one must be read without a crash or a hang; a
// damaged-* file is left out of the folder table, a valid-* file loads and
// shows no text from outside its data, a bad-time-* file (record times that
// are no dates) loads with its damage told.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "append/AddTelex.h"
#include "search/FindInFolder.h"
#include "session/FolderList.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

bool StartsWith(const std::string& name, const char* prefix) {
    return name.rfind(prefix, 0) == 0;
}

TEST(IndexFuzzFixturesTest, EveryStoredInputIsReadSafely) {
    const fs::path folder = fs::path(MAREVO_TEST_DATA) / "fuzz" / "index";
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string bytes = Bytes(entry.path());
        ++replayed;

        bool headerRead = false;
        try {
            ParseIndexHeader(bytes, name);
            headerRead = true;
        } catch (const DamagedFile&) {
        }
        if (StartsWith(name, "damaged-")) {
            EXPECT_FALSE(headerRead);
        }

        // The file as the only folder besides the default in a work folder.
        ScratchFolder work("fuzz-replay");
        WriteBytes(work / "X.Tx2", bytes);
        if (headerRead) {
            const IndexHeader header = ParseIndexHeader(bytes, name);
            try {
                WriteBytes(work / header.folder.dataFile, "abc@@@de@@@");
            } catch (...) {
                // A name that isn't a plain file name: the folder is left out.
            }
        }
        Archive archive(work.path());
        QuietView view;
        ASSERT_NO_THROW(LoadFolders(archive, view));
        EXPECT_EQ(Bytes(work / "X.Tx2"), bytes);  // reading changed nothing
        if (!headerRead) {
            EXPECT_EQ(archive.folderCount(), 2);
        } else if (StartsWith(name, "valid-") || StartsWith(name, "bad-time-")) {
            EXPECT_GE(FolderNumber(archive, ParseIndexHeader(bytes, name).folder.dataFile), 1);
        }
        const bool timesTold = std::any_of(
            archive.problems().begin(), archive.problems().end(),
            [](const Damage& damage) { return damage.kind == DamageKind::TimesNotDates; });
        if (StartsWith(name, "bad-time-")) {
            EXPECT_TRUE(timesTold);
        }

        FolderIndex index;
        try {
            index = ParseIndexRecords(bytes, name);
        } catch (const DamagedFile&) {
            EXPECT_FALSE(StartsWith(name, "valid-"));
            continue;
        }
        LoadedFolder built;
        built.index = index;
        built.text = "abc@@@de@@@";
        archive.SetLoaded(built);
        const char* begin = archive.loadedFolder().text.data();
        const char* end = begin + archive.loadedFolder().text.size();
        for (std::int32_t r = -1; r <= index.recordCount; ++r) {
            for (std::string_view text :
                 {archive.loadedFolder().TelexText(r), archive.loadedFolder().StoredTelex(r)}) {
                EXPECT_TRUE(text.empty() ||
                            (text.data() >= begin && text.data() + text.size() <= end));
            }
        }
        RebuildDateOrder(built.index);
        // Looking a telex up at each record's time, as storing one does,
        // finishes; the test fails should it stand still.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> looked = done->get_future();
        std::thread([done, folder = built] {
            for (std::int32_t r = 0; r < folder.recordCount() && r < 64; ++r)
                HoldsLowerTelex(folder.index, folder.text, "zz", folder.index.records[r].time);
            done->set_value();
        }).detach();
        EXPECT_EQ(looked.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        archive.SetLoaded(std::move(built));
        archive.BuildTextMap();
        for (std::int32_t hit : FindInFolder(archive.loadedFolder(), "@@")) {
            EXPECT_TRUE(hit >= 0 && hit < index.recordCount);
        }
    }
    EXPECT_GE(replayed, 10);
}

}  // namespace
}  // namespace marevo
