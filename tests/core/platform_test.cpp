// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer: the byte search against a plain reference, files open
// for appending, the lock file between two holders (two processes where fork
// exists), renames, links, copies and removals, the steps a fault test sees,
// the archive's Windows-1252 names as paths, and the program's path.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core_support.h"

namespace marevo {
namespace {

using core_test::ScratchFolder;
namespace fs = std::filesystem;

TEST(FindBytesTest, AgreesWithFindOnEdgesAndRandomTexts) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abc", ""},
        {"", "a"},
        {"ab", "abc"},
        {"abc", "abc"},
        {"xabc", "abc"},
        {"abcx", "abc"},
        {"aaaaab", "aaab"},
        {"abababc", "abc"},
        {"telex", "x"},
        {"telex", "q"},
        {"a\0b\xE9"s, "\0b\xE9"s},
        {"\xFF\xFE\xFF", "\xFE\xFF"},
        {"position posit", "posit"},
        {"mississippi", "issip"},
    };
    for (const auto& [haystack, needle] : cases) {
        EXPECT_EQ(FindBytes(haystack, needle), haystack.find(needle)) << haystack << "|" << needle;
        EXPECT_EQ(FindBytesPortable(haystack, needle), haystack.find(needle))
            << haystack << "|" << needle;
        EXPECT_EQ(LibraryFindBytes(haystack, needle), haystack.find(needle))
            << haystack << "|" << needle;
    }
    // Long runs of one byte in both, where every place fails late: the search
    // hands the rest to a linear one, and its answer counts from there.
    const std::string run(300'000, '=');
    const std::string needle = std::string(40, '=') + "x=";
    for (const std::string& haystack :
         {run, run + needle, run + needle + run + needle, run.substr(0, 5000) + needle + run}) {
        EXPECT_EQ(FindBytes(haystack, needle), haystack.find(needle)) << haystack.size();
    }
    // A small alphabet makes near misses and overlaps, where skip tables err;
    // haystacks of up to a few blocks of sixteen, and needles cut from them
    // half of the time, find the edges of a search that tests sixteen
    // places at once.
    std::mt19937 random(7);
    const auto text = [&](std::size_t length) {
        std::string s(length, 'a');
        for (char& c : s) c = static_cast<char>('a' + random() % 3);
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string haystack = text(random() % 70);
        const std::size_t length = 1 + random() % (i % 2 == 0 ? 5 : 24);
        const std::string needle =
            i % 4 < 2 || haystack.size() < length
                ? text(length)
                : haystack.substr(random() % (haystack.size() - length + 1), length);
        ASSERT_EQ(FindBytes(haystack, needle), haystack.find(needle)) << haystack << "|" << needle;
        ASSERT_EQ(FindBytesPortable(haystack, needle), haystack.find(needle))
            << haystack << "|" << needle;
    }
}

TEST(FileTest, AppendsAtTheEndAndReadsAnywhere) {
    ScratchFolder dir("platform");
    const fs::path path = dir / "Default.Tx1";
    File file(path, File::Mode::Append);  // created
    file.Write("abc@@@");
    char buffer[8];
    EXPECT_EQ(file.ReadAt(1, buffer, sizeof buffer), 5u);  // fewer at the end
    EXPECT_EQ(std::string(buffer, 5), "bc@@@");
    file.Write("de@@@");  // after a read: still at the end
    EXPECT_EQ(file.Size(), 11u);
    file.Close();
    File again(path, File::Mode::Append);  // kept, not emptied
    again.Write("f");
    again.Truncate(3);
    again.Write("g");
    again.Close();
    EXPECT_EQ(ReadWholeFile(path), "abcg");

    try {
        File missing(dir / "nothing.Tx2", File::Mode::Update);
        FAIL() << "a missing file opened for update";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(e.what()).find("nothing.Tx2"), std::string::npos) << e.what();
    }
}

TEST(FileTest, WritesInPlaceAndReadsWholeFilesIntoReusedMemory) {
    ScratchFolder dir("platform");
    const fs::path path = dir / "ExSearch.Tx2";
    WriteFileAtomic(path, "0123456789");
    File file(path, File::Mode::Update);
    file.WriteAt(2, "ab");
    file.WriteAt(12, "xy");  // past the end: the gap reads as zeros
    file.Close();
    EXPECT_EQ(ReadWholeFile(path), std::string("01ab456789\0\0xy", 14));

    // Files of several read pieces and of none, into one string reused.
    std::string content;
    for (const std::size_t size : {600001u, 262144u, 5u, 0u, 700000u}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
        WriteFileAtomic(path, bytes);
        ReadWholeFileInto(path, content);
        EXPECT_EQ(content, bytes) << size;
    }
    // Memory prepared for filling keeps what it holds.
    std::string block(std::size_t{5} << 20, 'q');
    PrepareToFill(block.data(), block.size());
    EXPECT_EQ(block.find_first_not_of('q'), std::string::npos);
}

#ifndef _WIN32
// How opening path in mode ends: "opened", or the code of its failure.
std::string OpenedOrWhy(const fs::path& path, File::Mode mode) {
    try {
        File(path, mode).Close();
        return "opened";
    } catch (const std::system_error& error) {
        return error.code().message();
    }
}

// A pipe with no writer would keep a reader's open waiting for good, and a
// device or a socket is no file of the archive: each is refused at once, in
// every mode, with what it is. Should an open wait, the test gives the pipe
// a writer after a while and fails instead of hanging.
TEST(FileTest, OpensOnlyPlainFilesAndNeverWaitsForAPipe) {
    ScratchFolder dir("platform");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink("/dev/null", dir / "device link");
    fs::create_directory(dir / "folder");
    core_test::WriteBytes(dir / "plain", "abc");

    const std::string link = NotPlainFileError(NotPlainFile::Link).message();
    const std::string pipe = NotPlainFileError(NotPlainFile::Pipe).message();
    const std::string socket = NotPlainFileError(NotPlainFile::Socket).message();
    const std::string device = NotPlainFileError(NotPlainFile::Device).message();
    const std::string folder = std::make_error_code(std::errc::is_a_directory).message();
    struct Case {
        const char* name;
        File::Mode mode;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"pipe", File::Mode::Read, pipe},
        {"pipe", File::Mode::Update, pipe},
        {"pipe", File::Mode::Append, pipe},
        {"socket", File::Mode::Read, socket},
        {"socket", File::Mode::Append, socket},
        {"device link", File::Mode::Read, device},  // reading follows a link
        {"device link", File::Mode::Update, link},  // writing never does
        {"folder", File::Mode::Read, folder},
        {"folder", File::Mode::Append, folder},
        {"plain", File::Mode::Read, "opened"},
        {"plain", File::Mode::Update, "opened"},
    };
    auto done = std::make_shared<std::promise<std::vector<std::string>>>();
    std::future<std::vector<std::string>> outcomes = done->get_future();
    std::thread([cases, done, &dir] {
        std::vector<std::string> found;
        for (const Case& c : cases) found.push_back(OpenedOrWhy(dir / c.name, c.mode));
        done->set_value(found);
    }).detach();
    if (outcomes.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // The waiting open gets its writer and ends; the test fails.
        const int writer = ::open((dir / "pipe").c_str(), O_WRONLY | O_NONBLOCK);
        outcomes.wait();
        ::close(writer);
        ADD_FAILURE() << "an open waited for the pipe's writer";
    }
    const std::vector<std::string> found = outcomes.get();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(found[k], cases[k].expected)
            << cases[k].name << ", mode " << static_cast<int>(cases[k].mode);
    }
    ::close(listener);

    // What stands at a path, without opening it; a link is judged itself.
    EXPECT_EQ(NotPlainFileAt(dir / "plain"), std::error_code());
    EXPECT_EQ(NotPlainFileAt(dir / "nothing here"), std::error_code());
    EXPECT_EQ(NotPlainFileAt(dir / "pipe"), NotPlainFileError(NotPlainFile::Pipe));
    EXPECT_EQ(NotPlainFileAt(dir / "socket"), NotPlainFileError(NotPlainFile::Socket));
    EXPECT_EQ(NotPlainFileAt(dir / "device link"), NotPlainFileError(NotPlainFile::Link));
    EXPECT_EQ(NotPlainFileAt(dir / "folder"), std::errc::is_a_directory);
}

// A file written through a link would change a file outside the archive
// and leave the link's own folder stale: writing, appending and resizing
// refuse a link, a link that names nothing creates nothing, and reading
// (Telex.Ini, a received telex file) follows one.
TEST(FileTest, WritesNeverGoThroughALinkButReadsDo) {
    ScratchFolder dir("platform");
    ScratchFolder outside("platform");
    core_test::WriteBytes(outside / "Default.Tx1", "abc@@@");
    fs::create_symlink(outside / "Default.Tx1", dir / "Default.Tx1");
    fs::create_symlink(outside / "Ships.Tx1", dir / "Ships.Tx1");  // names nothing
    const std::string link = NotPlainFileError(NotPlainFile::Link).message();
    for (const char* name : {"Default.Tx1", "Ships.Tx1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OpenedOrWhy(dir / name, File::Mode::Append), link);
        EXPECT_EQ(OpenedOrWhy(dir / name, File::Mode::Update), link);
        try {
            ResizeFile(dir / name, 0);
            ADD_FAILURE() << "resized through a link";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), NotPlainFileError(NotPlainFile::Link));
        }
    }
    EXPECT_EQ(core_test::Bytes(outside / "Default.Tx1"), "abc@@@");
    EXPECT_FALSE(fs::exists(outside / "Ships.Tx1"));
    EXPECT_EQ(ReadWholeFile(dir / "Default.Tx1"), "abc@@@");
    EXPECT_EQ(NotPlainFileAt(dir / "Ships.Tx1"), NotPlainFileError(NotPlainFile::Link));
}

// A file written again keeps the mode it had, 600 for one kept private
// among them; a new one follows the umask. A file staged under another name
// takes the mode of the file whose place it takes later.
TEST(FileTest, AFileWrittenAgainKeepsItsMode) {
    ScratchFolder dir("platform");
    const mode_t umaskBefore = ::umask(022);
    const auto mode = [&](const std::string& name) {
        struct stat status {};
        EXPECT_EQ(::stat((dir / name).c_str(), &status), 0) << name;
        return status.st_mode & 0777;
    };
    for (const mode_t kept : {0600, 0640, 0444, 0664}) {
        SCOPED_TRACE(kept);
        core_test::WriteBytes(dir / "Ships.Tx2", "old");
        ASSERT_EQ(::chmod((dir / "Ships.Tx2").c_str(), kept), 0);
        WriteFileAtomic(dir / "Ships.Tx2", "new");
        EXPECT_EQ(core_test::Bytes(dir / "Ships.Tx2"), "new");
        EXPECT_EQ(mode("Ships.Tx2"), kept);

        // Staged beside it, then put in its place.
        WriteFileAtomic(dir / "Ships.Tx2.next", "staged", dir / "Ships.Tx2");
        EXPECT_EQ(mode("Ships.Tx2.next"), kept);
        RenameFile(dir / "Ships.Tx2.next", dir / "Ships.Tx2");
        EXPECT_EQ(mode("Ships.Tx2"), kept);

        // The temporary file an export puts in place of its target.
        File temp = CreateTempBeside(dir / "Ships.Tx2");
        EXPECT_EQ(mode(temp.Path().filename().string()), kept);
        temp.Close();
        RemoveFile(temp.Path());
    }
    WriteFileAtomic(dir / "New.Tx2", "new");
    EXPECT_EQ(mode("New.Tx2"), 0644u);
    WriteFileAtomic(dir / "New.Tx1.new", "new", dir / "New.Tx1");  // nothing there yet
    EXPECT_EQ(mode("New.Tx1.new"), 0644u);
    ::umask(umaskBefore);
}
#endif

TEST(FileLockTest, OneHolderAtATimeWhoseNameOthersCanRead) {
    ScratchFolder dir("platform");
    const fs::path path = dir / "Marevo.lck";
    {
        std::optional<FileLock> first = FileLock::TryLock(path);
        ASSERT_TRUE(first);
        first->WriteOwner("marevo-cli import, a longer first text");
        first->WriteOwner("marevo 4242");  // replaces the text, leaves none of the old
        // Windows' locks keep other handles from the bytes they cover: the
        // name must stay readable all the same.
        EXPECT_EQ(ReadLockOwner(path), "marevo 4242");
        EXPECT_FALSE(FileLock::TryLock(path));
    }
    EXPECT_TRUE(FileLock::TryLock(path));
}

// The holder is another process that ends without a word, as a crash would:
// while it lives the lock is refused here and its name is readable; after it
// the lock is free.
TEST(FileLockTest, ProcessThatEndsLeavesTheLockFree) {
#ifdef _WIN32
    GTEST_SKIP() << "starts the holder with fork; on Windows the test above holds the lock "
                    "through a second handle, which LockFileEx treats as another holder";
#else
    ScratchFolder dir("platform");
    const fs::path path = dir / "Marevo.lck";
    int locked[2], release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::optional<FileLock> lock = FileLock::TryLock(path);
        if (lock)
            lock->WriteOwner("child");
        char byte = lock ? 'y' : 'n';
        (void)!::write(locked[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        std::_Exit(0);  // the lock is never released by the program
    }
    char byte = 0;
    ASSERT_EQ(::read(locked[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    EXPECT_FALSE(FileLock::TryLock(path));
    EXPECT_EQ(ReadLockOwner(path), "child");
    ASSERT_EQ(::write(release[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(FileLock::TryLock(path));
    for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);
#endif
}

// Names in the archive's files are Windows-1252 bytes. POSIX keeps them as
// bytes; Windows spells them in Unicode, never through the ANSI code page.
TEST(NamesTest, Windows1252NamesAsPaths) {
    const std::string cafe = "Caf\xE9 \x80 \x9C.Tx2";  // é, the euro sign, œ
#ifdef _WIN32
    EXPECT_EQ(PathOfName(cafe).u8string(), u8"Café € œ.Tx2");
    EXPECT_EQ(NameOfPath(fs::path(u8"Ωmega.Tx2")), "?mega.Tx2");
#else
    EXPECT_EQ(PathOfName(cafe).native(), cafe);
#endif
    std::string every;
    for (int c = 0x20; c <= 0xFF; ++c) {
        if (c != '/' && c != '\\' && c != 0x7F)
            every += static_cast<char>(c);
    }
    EXPECT_EQ(NameOfPath(PathOfName(every)), every);
}

// The steps of the layer, as a fault test sees them: each asks the hook
// first, and a failure the hook gives is the step's, with nothing done.
int failWith = 0;
FileStep failing = FileStep::Open;
std::vector<FileStep> seen;
int Watch(FileStep step, const fs::path&) {
    seen.push_back(step);
    return step == failing ? failWith : 0;
}
struct Hooked {
    Hooked(FileStep step, int error) {
        failing = step;
        failWith = error;
        seen.clear();
        SetFileStepHookForTests(Watch);
    }
    ~Hooked() { SetFileStepHookForTests(nullptr); }
};

TEST(FileStepTest, EveryStepAsksTheHookAndFailsAsItSays) {
    ScratchFolder dir;
    const fs::path a = dir / "a", b = dir / "b";
    struct Case {
        FileStep step;
        std::function<void()> act;
    };
    const Case cases[] = {
        {FileStep::Open, [&] { File(a, File::Mode::Read); }},
        {FileStep::Write, [&] { WriteFileAtomic(a, "new"); }},
        {FileStep::Sync, [&] { WriteFileAtomic(a, "new"); }},
        {FileStep::Rename, [&] { WriteFileAtomic(a, "new"); }},
        {FileStep::Rename, [&] { RenameFile(a, b); }},
        {FileStep::Remove, [&] { RemoveFile(a); }},
        {FileStep::Link,
         [&] {
             std::error_code ec;
             LinkFile(a, b, ec);
             if (ec)
                 throw std::system_error(ec);
         }},
        {FileStep::Copy, [&] { CopyToNewFile(a, b); }},
        {FileStep::Resize, [&] { ResizeFile(a, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StepName(c.step));
        fs::remove(b);
        core_test::WriteBytes(a, "old");
        {
            const Hooked hook(c.step, EIO);
            try {
                c.act();
                ADD_FAILURE() << "no failure";
            } catch (const std::system_error& error) {
                EXPECT_EQ(error.code(), std::error_code(EIO, std::generic_category()));
            }
            EXPECT_NE(std::find(seen.begin(), seen.end(), c.step), seen.end());
        }
        EXPECT_EQ(core_test::Bytes(a), "old");
        EXPECT_FALSE(fs::exists(b));
        // Without a hook the step is done.
        c.act();
    }
    EXPECT_EQ(core_test::Bytes(a), "o");
}

TEST(FileStepTest, RenamesReplaceAndNewFilesRefuseToReplace) {
    ScratchFolder dir;
    const fs::path a = dir / "a", b = dir / "b", c = dir / "c";
    core_test::WriteBytes(a, "first");
    core_test::WriteBytes(b, "second");
    std::error_code ec;
    LinkFile(a, b, ec);
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_THROW(CopyToNewFile(a, b), std::system_error);
    EXPECT_EQ(core_test::Bytes(b), "second");
    RenameFile(a, b);
    EXPECT_EQ(core_test::Bytes(b), "first");
    EXPECT_FALSE(RemoveFile(a));
    EXPECT_FALSE(RemoveFile(a, ec));
    EXPECT_FALSE(ec);
    LinkFile(b, c, ec);
    ASSERT_FALSE(ec) << ec.message();
    ResizeFile(c, 3);
    EXPECT_EQ(core_test::Bytes(b), "fir");  // one file, two names
    RenameFile(c, a, ec);
    EXPECT_FALSE(ec);
    EXPECT_TRUE(RemoveFile(a));
    EXPECT_THROW(RenameFile(a, c), std::system_error);
    EXPECT_THROW(ResizeFile(a, 0), std::system_error);
}

#ifndef _WIN32
// A rename is only on the disk once its folder is synced: a folder that
// can't be synced is a failure that names the folder, and says that the new
// name stands.
TEST(FileStepTest, AFolderThatCantBeSyncedFailsTheRename) {
    ScratchFolder dir;
    const fs::path a = dir / "a";
    core_test::WriteBytes(a, "old");
    const Hooked hook(FileStep::SyncFolder, EIO);
    for (const auto& rename : std::vector<std::function<void()>>{
             [&] { WriteFileAtomic(a, "new"); }, [&] { RenameFile(a, dir / "b"); }}) {
        try {
            rename();
            ADD_FAILURE() << "no failure";
        } catch (const FolderNotSynced& error) {
            EXPECT_EQ(error.File(), dir.path());
            EXPECT_EQ(error.code(), std::error_code(EIO, std::generic_category()));
            EXPECT_NE(std::string(error.what()).find(dir.path().string()), std::string::npos);
        }
    }
    EXPECT_EQ(core_test::Bytes(dir / "b"), "new");
}
#endif

TEST(ExecutablePathTest, NamesThisTestProgram) {
    const fs::path exe = ExecutablePath();
    EXPECT_EQ(exe.stem(), "marevo_core_tests");
    EXPECT_TRUE(fs::is_regular_file(exe));
}

TEST(NoMediumTest, OnlyTheEmptyDriveError) {
#ifdef _WIN32
    EXPECT_TRUE(IsNoMediumError(std::error_code(21, std::system_category())));  // ERROR_NOT_READY
#else
    EXPECT_TRUE(IsNoMediumError(std::error_code(ENOMEDIUM, std::generic_category())));
#endif
    EXPECT_FALSE(IsNoMediumError(make_error_code(std::errc::no_such_file_or_directory)));
    EXPECT_FALSE(IsNoMediumError(make_error_code(std::errc::permission_denied)));
}

}  // namespace
}  // namespace marevo
