// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli on a work folder where something hostile stands: a pipe, a
// link or a socket in a file's place, an index whose record times are no
// dates, files kept private by their mode. Each command runs under a time
// limit, so one that would wait for good fails instead of hanging.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "cli_support.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store_support.h"

// Pipes, sockets, links and modes are POSIX's; on Windows the folder table's
// own tests cover what it finds there.
#ifndef _WIN32
namespace marevo {
namespace {

namespace fs = std::filesystem;
using cli_test::Quote;
using cli_test::Result;

// What a command killed at the time limit ends with (128 + SIGKILL).
constexpr int kKilled = 137;

class HostileFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("marevo-hostile-" + std::to_string(CurrentProcessId()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        home_ = dir_ / "home";
        work_ = dir_ / "work";
        drop_ = dir_ / "drop";
        outside_ = dir_ / "outside";
        for (const auto& folder : {home_, work_, drop_, outside_}) fs::create_directories(folder);
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    // marevo-cli on the work folder, killed after 30 seconds.
    Result Run(const std::string& arguments) const {
        return cli_test::RunCli(home_, "--work " + Quote(work_.string()) + " " + arguments, dir_,
                                "timeout -s KILL 30 env");
    }

    // A fresh archive: the default folder with two telexes, Ships (taking
    // "ocean") with three; a received file for each on the update path.
    void MakeArchive() const {
        fs::remove_all(work_);
        fs::create_directories(work_);
        const double day = MakeDate(2026, 11, 2);
        store_test::WriteFolder(work_, store_test::DefaultFolder(), {"weather one", "weather two"},
                                {day, day + 1});
        FolderRecord ships = store_test::Folder("Ships");
        ships.rules[0] = "ocean";
        store_test::WriteFolder(work_, ships, {"mv ocean one", "mv ocean two", "mv ocean three"},
                                {day + 0.25, day + 2, day + 3});
        store_test::WriteBytes(drop_ / "T1.TXT", "MV OCEAN NEW");
        store_test::WriteBytes(drop_ / "T2.TXT", "WEATHER NEW");
    }

    // The work folder's files: the bytes of plain files, what anything else
    // is, a link's target; the lock and the search results left out.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(work_)) {
            const std::string name = entry.path().filename().string();
            if (name == "Marevo.lock" || name.starts_with("ExSearch"))
                continue;
            const fs::file_status status = entry.symlink_status();
            files[name] = fs::is_symlink(status)   ? "(link to " + fs::read_symlink(entry).string() + ")"
                          : fs::is_regular_file(status) ? ReadWholeFile(entry.path())
                                                        : "(no file)";
        }
        return files;
    }

    fs::path dir_, home_, work_, drop_, outside_;
};

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// Files kept private (600) became 644 when a command wrote them again.
// Every writing command, and an export over a 600 file, keeps each file's
// mode.
TEST_F(HostileFilesTest, AFileWrittenAgainKeepsItsMode) {
    MakeArchive();
    ASSERT_EQ(Run("new-folder Crew").status, 0);  // a writer: makes Telex.Ini
    const fs::path out = dir_ / "out.csv";
    store_test::WriteBytes(out, "old");
    std::vector<fs::path> kept = {home_ / "Telex.Ini", out};
    for (const char* name : {"Default.Tx1", "Default.Tx2", "Ships.Tx1", "Ships.Tx2"})
        kept.push_back(work_ / name);
    for (const fs::path& file : kept) fs::permissions(file, fs::perms(0600));
    const std::vector<std::string> commands = {
        "delete Ships 0",
        "move Ships 0 1",
        "set-rules Ships ocean mv '' ''",
        "xsearch ocean --all",
        "filter Ships",
        "filter 1",
        "export Ships --csv --force " + Quote(out.string()),
        "import --from " + Quote(drop_.string()),
        "rename-folder Ships Vessels",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const Result result = Run(command);
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        for (const fs::path& file : kept) {
            const fs::path now = fs::exists(file) ? file
                                 : file.stem() == "Ships"
                                     ? file.parent_path() / ("Vessels" + file.extension().string())
                                     : file;
            EXPECT_EQ(ModeOf(now), 0600u) << now;
        }
    }
    EXPECT_NE(ReadWholeFile(out), "old");
}

}  // namespace
}  // namespace marevo
#endif
