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

bool Says(const Result& result, const std::string& text) {
    return result.out.find(text) != std::string::npos || result.err.find(text) != std::string::npos;
}

// A pipe in place of a file of the archive kept every command waiting in
// its open for good. Now it is a file that can't be read: its folder is left
// out, told as other damage is, and nothing opens the pipe.
TEST_F(HostileFilesTest, APipeInPlaceOfAFileHangsNoCommand) {
    const std::string pipe = NotPlainFileError(NotPlainFile::Pipe).message();
    const std::vector<std::string> commands = {
        "check",
        "folders",
        "list Ships",
        "import --from " + Quote(drop_.string()),
        "filter Ships",
        "xsearch ocean --all",
        "export Ships --csv " + Quote((dir_ / "out.csv").string()),
        "restore Ships",
    };
    for (const char* file : {"Ships.Tx1", "Ships.Tx2", "Ships.Tx1.Bak"}) {
        SCOPED_TRACE(file);
        MakeArchive();
        fs::remove(work_ / file);
        ASSERT_EQ(::mkfifo((work_ / file).c_str(), 0600), 0);
        const auto before = Files();
        const bool backup = std::string(file).ends_with(".Bak");
        for (const std::string& command : commands) {
            SCOPED_TRACE(command);
            const Result result = Run(command);
            ASSERT_NE(result.status, kKilled) << "waited for the pipe";
            // The folder of a pipe is left out, and every command says why;
            // a backup that is a pipe is named by those that read backups.
            if (!backup || command == "check" || command == "restore Ships") {
                EXPECT_TRUE(Says(result, pipe)) << result.out << result.err;
            }
        }
        EXPECT_EQ(Run("check").status, 1);
        EXPECT_EQ(NotPlainFileAt(work_ / file), NotPlainFileError(NotPlainFile::Pipe));
        // Nothing was imported beside the folder left out.
        if (!backup) {
            EXPECT_EQ(Files(), before);
        }
    }
}

// Every other kind of thing in a data file's place: a socket, a link to a
// device, a link to a file inside or outside the work folder, a link that
// names nothing, a folder. Each is named by check (exit 1) and keeps its
// folder out; none is opened, written through or replaced.
TEST_F(HostileFilesTest, EveryKindOfNonPlainFileIsToldAndLeftAsItIs) {
    struct Case {
        const char* what;
        std::string said;
        std::function<void(const fs::path&)> put;
    };
    const std::string link = NotPlainFileError(NotPlainFile::Link).message();
    const std::vector<Case> cases = {
        {"a socket", NotPlainFileError(NotPlainFile::Socket).message(),
         [](const fs::path& file) {
             const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(file.string().size(), sizeof address.sun_path);
             std::strcpy(address.sun_path, file.c_str());
             ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                       0);
             ::close(listener);  // the socket's file stays
         }},
        {"a link to a device", link,
         [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
        {"a link inside the work folder", link,
         [&](const fs::path& file) {
             fs::copy_file(outside_ / "kept", file.parent_path() / "ships data");
             fs::create_symlink("ships data", file);
         }},
        {"a link outside", link,
         [&](const fs::path& file) { fs::create_symlink(outside_ / "kept", file); }},
        {"a link that names nothing", link,
         [&](const fs::path& file) { fs::create_symlink(outside_ / "nothing", file); }},
        // As before: refusals name the file, the system's words vary.
        {"a folder", "Ships.Tx1", [](const fs::path& file) { fs::create_directory(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeArchive();
        fs::rename(work_ / "Ships.Tx1", outside_ / "kept");
        c.put(work_ / "Ships.Tx1");
        const auto before = Files();
        const std::string kept = ReadWholeFile(outside_ / "kept");
        for (const std::string& command : std::vector<std::string>{
                 "list Ships", "import --from " + Quote(drop_.string()), "delete Ships 0",
                 "move Ships 0 1", "filter Ships", "filter 1"}) {
            SCOPED_TRACE(command);
            const Result result = Run(command);
            EXPECT_EQ(result.status, 1) << result.out << result.err;
            EXPECT_TRUE(Says(result, c.said)) << result.out << result.err;
        }
        const Result check = Run("check");
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find("Ships.Tx2 (Ships): its data file Ships.Tx1 can't be read"),
                  std::string::npos)
            << check.out;
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(ReadWholeFile(outside_ / "kept"), kept);
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside_ / "nothing")));
    }
}

// A file of the archive that is a symbolic link: an import appended to the
// file it named, while delete, move and re-filter put a plain file in its
// place and left the other stale. Now it is damage: its folder is left out
// (the default folder's index makes the archive read-only, its data file
// keeps the default folder from being shown or taking telexes), every
// writing command that would reach it refuses, and the link and the file it
// names stay as they are.
TEST_F(HostileFilesTest, ALinkInTheArchiveIsNeverWrittenThroughNorReplaced) {
    const std::string link = NotPlainFileError(NotPlainFile::Link).message();
    const std::string import = "import --from " + Quote(drop_.string());
    struct Case {
        const char* file;
        std::vector<std::string> refused;  // the writing commands that reach it
    };
    const std::vector<Case> cases = {
        {"Default.Tx1",
         {import, "delete 1 0", "move 1 0 Ships", "move Ships 0 1", "filter 1", "filter Ships",
          "duplicates 1"}},
        {"Default.Tx2",
         {import, "delete Ships 0", "move Ships 0 1", "filter Ships",
          "set-rules Ships ocean '' '' ''", "rename-folder Ships Vessels", "new-folder Crew",
          "xsearch ocean --all"}},
        {"Ships.Tx1",
         {import, "delete Ships 0", "move Ships 0 1", "move 1 0 Ships", "filter Ships", "filter 1",
          "set-rules Ships ocean '' '' ''", "rename-folder Ships Vessels", "restore Ships"}},
        {"Ships.Tx2",
         {import, "delete Ships 0", "move 1 0 Ships", "filter Ships", "filter 1",
          "set-rules Ships ocean '' '' ''", "rename-folder Ships Vessels"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MakeArchive();
        fs::rename(work_ / c.file, outside_ / c.file);
        fs::create_symlink(outside_ / c.file, work_ / c.file);
        const std::string outside = ReadWholeFile(outside_ / c.file);
        const Result check = Run("check");
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find(link), std::string::npos) << check.out;
        for (const std::string& command : c.refused) {
            SCOPED_TRACE(command);
            const Result result = Run(command);
            EXPECT_EQ(result.status, 1) << result.out << result.err;
            EXPECT_TRUE(Says(result, link)) << result.out << result.err;
            EXPECT_TRUE(fs::is_symlink(work_ / c.file));
            EXPECT_EQ(ReadWholeFile(outside_ / c.file), outside);
        }
        // What doesn't reach it goes on: the other folder, a read.
        const Result other = Run(std::string(c.file).starts_with("Ships") ? "delete 1 0"
                                                                           : "list Ships");
        EXPECT_EQ(other.status, 0) << other.err;
        EXPECT_TRUE(fs::is_symlink(work_ / c.file));
        EXPECT_EQ(ReadWholeFile(outside_ / c.file), outside);
    }
    // Backups that are links (a re-filter makes second names or copies):
    // a restore would put a link in the folder's place. It refuses.
    MakeArchive();
    for (const char* name : {"Ships.Tx1", "Ships.Tx2"}) {
        fs::copy_file(work_ / name, outside_ / (std::string(name) + ".Bak"));
        fs::create_symlink(outside_ / (std::string(name) + ".Bak"),
                           work_ / (std::string(name) + ".Bak"));
    }
    auto before = Files();
    const Result restore = Run("restore Ships");
    EXPECT_EQ(restore.status, 1);
    EXPECT_NE(restore.err.find("Ships.Tx2.Bak: " + link), std::string::npos) << restore.err;
    EXPECT_EQ(Files(), before);

    // A staged file that is a link is none of Marevo's: no opening finishes
    // it (which would put the link in the index's place) or removes it.
    MakeArchive();
    fs::copy_file(work_ / "Ships.Tx2", outside_ / "staged");
    fs::create_symlink(outside_ / "staged", work_ / "Ships.Tx2.next");
    before = Files();
    EXPECT_EQ(Run("delete 1 0").status, 0);  // a writer's opening
    EXPECT_EQ(Files().at("Ships.Tx2"), before.at("Ships.Tx2"));
    EXPECT_TRUE(fs::is_symlink(work_ / "Ships.Tx2.next"));
    const Result staged = Run("check");
    EXPECT_EQ(staged.status, 1);
    EXPECT_NE(staged.out.find("Ships.Tx2.next is " + link), std::string::npos) << staged.out;

    // The work folder itself may be a link.
    MakeArchive();
    fs::rename(work_, dir_ / "real work");
    fs::create_directory_symlink(dir_ / "real work", work_);
    EXPECT_EQ(Run(import).status, 0);
    EXPECT_EQ(Run("delete Ships 0").status, 0);
    EXPECT_EQ(Run("check").status, 0);
    EXPECT_TRUE(fs::is_symlink(work_));
    fs::remove(work_);
}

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

// Sets the time of record r in an index file's bytes.
void SetRecordTime(const fs::path& index, std::int32_t r, double time) {
    std::string bytes = ReadWholeFile(index);
    std::int32_t first = 0;
    std::memcpy(&first, bytes.data() + 25, 4);  // little-endian, as the tests run
    std::memcpy(bytes.data() + first - 1 + r * 41 + 8, &time, sizeof time);
    store_test::WriteBytes(index, bytes);
}

// A record time that is no date (no number, an infinity, or far outside the
// dates Marevo shows): check called the folder sound and a re-filter of it
// stood still for good. Now check names the record (exit 1), every command
// warns of it, the telexes are listed, and the commands that go by the times
// refuse with the record named, changing nothing.
TEST_F(HostileFilesTest, ARecordTimeThatIsNoDateIsToldAndRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf, 1e300, -1e12, MakeDate(10000, 1, 1)}) {
        SCOPED_TRACE(bad);
        MakeArchive();
        // Two of them: storing the second beside the first stood still.
        SetRecordTime(work_ / "Ships.Tx2", 0, bad);
        SetRecordTime(work_ / "Ships.Tx2", 2, bad);
        const auto before = Files();
        const std::string named = "record 0 has the time " + DayNumberText(bad);

        const Result check = Run("check");
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find("Ships.Tx2 (Ships): " + named), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("Ships.Tx2 (Ships): record 2 has the time"), std::string::npos)
            << check.out;

        const Result list = Run("list Ships");
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3);
        EXPECT_NE(list.err.find("Ships.Tx2 lists a telex whose time is no date"),
                  std::string::npos)
            << list.err;

        for (const std::string command : {"filter Ships", "filter Ships --dry-run",
                                          "move Ships 1 1", "move 1 0 Ships",
                                          "duplicates Ships"}) {
            SCOPED_TRACE(command);
            const Result result = Run(command);
            EXPECT_EQ(result.status, 1) << result.out << result.err;
            const std::string name = command.substr(0, command.find(' '));
            EXPECT_NE(result.err.find(name + " failed"), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
        }
        EXPECT_EQ(Files(), before);

        // Backups holding such a record are not put back.
        fs::copy_file(work_ / "Ships.Tx1", work_ / "Ships.Tx1.Bak");
        fs::copy_file(work_ / "Ships.Tx2", work_ / "Ships.Tx2.Bak");
        store_test::WriteFolder(work_, store_test::Folder("Ships"), {});
        const auto staged = Files();
        const Result restore = Run("restore Ships");
        EXPECT_EQ(restore.status, 1);
        EXPECT_NE(restore.err.find(named), std::string::npos) << restore.err;
        EXPECT_EQ(Files(), staged);
    }
}

}  // namespace
}  // namespace marevo
#endif
