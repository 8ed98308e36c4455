// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli as a script uses it: the built program run on a work folder and
// a drop folder, its output, its exit status, and what it leaves on disk.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "append/AddTelex.h"
#include "cli_support.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store_support.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

const std::time_t kFirstTime = 1023456000;  // June 2002

using cli_test::Result;

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "runs marevo-cli through a POSIX shell; on Windows "
                        "scripts/windows-check.sh runs it under wine instead";
#endif
        dir_ = fs::temp_directory_path() /
               ("marevo-cli-" + std::to_string(CurrentProcessId()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        home_ = dir_ / "home";
        work_ = dir_ / "work";
        drop_ = dir_ / "drop";
        for (const auto& folder : {home_, work_, drop_}) fs::create_directories(folder);
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    static std::string Quote(const std::string& text) {
        return cli_test::Quote(text);
    }

    Result Run(const std::string& arguments) const {
        return cli_test::RunCli(home_, arguments, dir_);
    }
    std::string OnWork(const std::string& arguments) const {
        return "--work " + Quote(work_.string()) + " " + arguments;
    }
    Result Import() const {
        return Run(OnWork("import --from " + Quote(drop_.string())));
    }

    void Drop(const std::string& name, const std::string& content, std::time_t t) const {
        WriteFileAtomic(drop_ / name, content);
        fs::last_write_time(drop_ / name, std::chrono::file_clock::from_sys(
                                              std::chrono::system_clock::from_time_t(t)));
    }
    // An empty folder "Ships" that takes the telexes holding "ocean".
    void MakeShipsFolder() const {
        FolderRecord ships;
        ships.name = "Ships";
        ships.indexFile = "Ships.Tx2";
        ships.dataFile = "Ships.Tx1";
        ships.rules[0] = "ocean";
        WriteFileAtomic(work_ / "Ships.Tx2", SerializeIndex(ships, 0, {IndexRecord{}}));
        WriteFileAtomic(work_ / "Ships.Tx1", "");
    }
    std::string Ini() const {
        return ReadWholeFile(home_ / "Telex.Ini");
    }
    // The work folder's files and their bytes (a folder in a file's place,
    // and the lock file, which names its last holder, as names alone).
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(work_)) {
            const std::string name = entry.path().filename().string();
            files[name] = !entry.is_regular_file() ? "(folder)"
                          : name == "Marevo.lock"  ? "(lock)"
                                                   : ReadWholeFile(entry.path());
        }
        return files;
    }

    fs::path dir_, home_, work_, drop_;
};

std::string DefaultReport(int count) {
    return "Total " + std::to_string(count) + "  message(s) added to :\n\n0\t ! Search Result\n" +
           std::to_string(count) + "\t 'Default\n";
}

TEST_F(CliTest, ImportTwiceStoresNothingTheSecondTime) {
    Drop("T1.TXT", "ZCZC\r\nTO: MV OCEAN\r\nNNNN", kFirstTime);
    Drop("T2.TXT", "WEATHER REPORT", kFirstTime + 60);
    Drop("T3.TXT", "PORT SAID ETA", kFirstTime + 120);
    Drop("SETUP.EXE", "program", kFirstTime + 180);

    Result first = Import();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, DefaultReport(3));
    EXPECT_NE(Ini().find("[Counts]\r\nDecoded=3\r\n"), std::string::npos) << Ini();
    const std::string data = ReadWholeFile(work_ / "Default.Tx1");

    Result second = Import();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, DefaultReport(0));
    EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx1"), data);
    EXPECT_NE(Ini().find("Decoded=3\r\n"), std::string::npos);

    // Two files of one time: one is stored 1e-5 day later, and the next run
    // finds it there.
    Drop("S1.TXT", "SAME TIME ONE", kFirstTime + 600);
    Drop("S2.TXT", "SAME TIME TWO", kFirstTime + 600);
    EXPECT_EQ(Import().out, DefaultReport(2));
    EXPECT_EQ(Import().out, DefaultReport(0));
    EXPECT_NE(Ini().find("Decoded=5\r\n"), std::string::npos);
    // Each re-filter shifts some of them once more; the same files read
    // again are still found.
    for (const char* name : {"S3.TXT", "S4.TXT", "S5.TXT"})
        Drop(name, std::string("SAME TIME ") + name, kFirstTime + 600);
    EXPECT_EQ(Import().out, DefaultReport(3));
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Run(OnWork("filter 1")).status, 0);
    EXPECT_EQ(Import().out, DefaultReport(0));
    // The search-result files live only while a program runs.
    EXPECT_FALSE(fs::exists(work_ / "ExSearch.Tx1"));
    EXPECT_FALSE(fs::exists(work_ / "ExSearch.Tx2"));
}

// watch imports what is there, then each telex once it has stopped
// changing, holds the lock meanwhile, and ends well on an interrupt.
TEST_F(CliTest, WatchImportsArrivalsUntilInterrupted) {
    Drop("T1.TXT", "ZCZC WAITING", kFirstTime);
    const fs::path out = dir_ / "watch.out", pid = dir_ / "watch.pid", status = dir_ / "status";
    const std::string watch = "MAREVO_HOME=" + Quote(home_.string()) + " " + Quote(MAREVO_CLI) +
                              " " + OnWork("watch --settle 100 --from " + Quote(drop_.string())) +
                              " >" + Quote(out.string()) + " 2>&1 </dev/null";
    const std::string shell = "(" + watch + " & echo $! >" + Quote(pid.string()) +
                              "; wait $!; echo $? >" + Quote(status.string()) + ") &";
    ASSERT_EQ(std::system(shell.c_str()), 0);
    // Waits, at most half a minute, for what the watch printed to hold text.
    const auto printed = [&](const std::string& text) {
        for (int i = 0; i < 300; ++i) {
            if (fs::exists(out) && ReadWholeFile(out) == text)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "printed: " << (fs::exists(out) ? ReadWholeFile(out) : "nothing");
        return false;
    };
    ASSERT_TRUE(printed(DefaultReport(1)));

    // Another writer is refused while it watches.
    const Result meanwhile = Import();
    EXPECT_EQ(meanwhile.status, 1);
    EXPECT_NE(meanwhile.err.find("in use by marevo-cli watch"), std::string::npos) << meanwhile.err;

    // A telex written in pieces is taken once, whole.
    {
        std::ofstream slow(drop_ / "T2.TXT", std::ios::binary);
        for (int piece = 0; piece < 6; ++piece) {
            slow << "LINE " << piece << "\r\n" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    ASSERT_TRUE(printed(DefaultReport(1) + DefaultReport(1)));
    EXPECT_NE(ReadWholeFile(work_ / "Default.Tx1")
                  .find("line 0\r\nline 1\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\n@@@"),
              std::string::npos);

    // A failed import is told and the watch goes on; the exit status says
    // so at the end.
    const std::string data = ReadWholeFile(work_ / "Default.Tx1");
    fs::remove(work_ / "Default.Tx1");
    fs::create_directory(work_ / "Default.Tx1");
    Drop("T3.TXT", "ZCZC WHILE THE DATA FILE IS AWAY", kFirstTime + 120);
    for (int i = 0; i < 300 && ReadWholeFile(out).find("Error loading files") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string told = ReadWholeFile(out);
    ASSERT_NE(told.find("Error loading files"), std::string::npos) << told;
    fs::remove(work_ / "Default.Tx1");
    WriteFileAtomic(work_ / "Default.Tx1", data);
    Drop("T4.TXT", "ZCZC AFTER IT CAME BACK", kFirstTime + 180);
    for (int i = 0; i < 300 && ReadWholeFile(out).size() == told.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ReadWholeFile(out), told + DefaultReport(1));

    const std::string kill = "kill -INT $(cat " + Quote(pid.string()) + ")";
    ASSERT_EQ(std::system(kill.c_str()), 0);
    for (int i = 0; i < 300 && !fs::exists(status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(status));
    EXPECT_EQ(ReadWholeFile(status), "1\n");
    EXPECT_NE(Ini().find("Decoded=3\r\n"), std::string::npos) << Ini();
    EXPECT_EQ(Run(OnWork("list 1")).out.size(), 3 * std::string("0\t07 Jun 2002 14:00\n").size());
    // The lock is free again.
    EXPECT_EQ(Import().status, 0);
}

// Dates a dropped file 1 January 2300, after the last time the system's
// clock of files can tell (2262).
void DateFarAhead([[maybe_unused]] const fs::path& file) {
#ifndef _WIN32
    const timespec times[2] = {{10413792000, 0}, {10413792000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
#endif
}

// A received file that can't be read is named on standard error and left
// where it is; the others are imported and reported; the exit status is 1.
// The same in a watch, which goes on.
TEST_F(CliTest, ReceivedFileThatCantBeReadIsNamedAndTheOthersImported) {
    Drop("T1.TXT", "ZCZC ONE", kFirstTime);
    Drop("F1.TXT", "ZCZC FROM THE FUTURE", kFirstTime);
    DateFarAhead(drop_ / "F1.TXT");
    Drop("T2.TXT", "ZCZC TWO", kFirstTime + 60);
    const std::string skipped =
        "1 received file was not imported: it could not be read, and stays on the update path "
        "for the next import.\nCan't read the time of " +
        (drop_ / "F1.TXT").string() + ": Value too large for defined data type\n";

    const Result imported = Import();
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.out, DefaultReport(2));
    EXPECT_EQ(imported.err, skipped);
    EXPECT_EQ(ReadWholeFile(drop_ / "F1.TXT"), "ZCZC FROM THE FUTURE");
    EXPECT_EQ(Run(OnWork("list 1")).out.size(), 2 * std::string("0\t07 Jun 2002 14:00\n").size());

    // A watch names it at its first import and goes on; a file of that kind
    // arriving later is named as well.
    const fs::path out = dir_ / "watch.out", err = dir_ / "watch.err", pid = dir_ / "watch.pid",
                   status = dir_ / "status";
    const std::string watch = "MAREVO_HOME=" + Quote(home_.string()) + " " + Quote(MAREVO_CLI) +
                              " " + OnWork("watch --settle 100 --from " + Quote(drop_.string())) +
                              " >" + Quote(out.string()) + " 2>" + Quote(err.string()) +
                              " </dev/null";
    const std::string shell = "(" + watch + " & echo $! >" + Quote(pid.string()) +
                              "; wait $!; echo $? >" + Quote(status.string()) + ") &";
    ASSERT_EQ(std::system(shell.c_str()), 0);
    const auto holds = [](const fs::path& file, const std::string& text) {
        for (int i = 0; i < 300; ++i) {
            if (fs::exists(file) && ReadWholeFile(file) == text)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << file << ": " << (fs::exists(file) ? ReadWholeFile(file) : "nothing");
        return false;
    };
    ASSERT_TRUE(holds(out, DefaultReport(0)));
    ASSERT_TRUE(holds(err, skipped));

    Drop("F2.TXT", "ZCZC FROM THE FUTURE AGAIN", kFirstTime);
    DateFarAhead(drop_ / "F2.TXT");
    Drop("T3.TXT", "ZCZC THREE", kFirstTime + 120);
    EXPECT_TRUE(holds(out, DefaultReport(0) + DefaultReport(1)));
    EXPECT_TRUE(holds(err, skipped + "1 received file was not imported: it could not be read, "
                                     "and stays on the update path for the next import.\nCan't "
                                     "read the time of " +
                               (drop_ / "F2.TXT").string() +
                               ": Value too large for defined data type\n"));

    const std::string kill = "kill -INT $(cat " + Quote(pid.string()) + ")";
    ASSERT_EQ(std::system(kill.c_str()), 0);
    for (int i = 0; i < 300 && !fs::exists(status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(status));
    EXPECT_EQ(ReadWholeFile(status), "1\n");
    EXPECT_EQ(Run(OnWork("list 1")).out.size(), 3 * std::string("0\t07 Jun 2002 14:00\n").size());
}

// An import that fills a folder to its 2 GiB stops there, and says how many
// telexes it stored, which folder is full and what to do.
TEST_F(CliTest, FullFolderStopIsToldWithWhatWasStored) {
    store_test::WriteFolder(work_, store_test::DefaultFolder(), {});
    FolderRecord weather = store_test::Folder("Weather");
    weather.rules[0] = "weather";
    // Room for two telexes of 1003 bytes, not for three.
    store_test::WriteAlmostFullFolder(work_, weather, 2500, 0);
    for (int i = 0; i < 3; ++i)
        Drop("W" + std::to_string(i), "WEATHER " + std::string(992, 'w'), kFirstTime + 60 * i);

    const Result result = Import();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error loading files\n" + std::to_string(EFBIG) + " Can't append to " +
                              (work_ / "Weather.Tx1").string() +
                              "\nFile too large\n\n2 telexes were stored before the import "
                              "stopped; the received files stay on the update path, and the "
                              "next import takes those not stored yet.\n\nThe folder Weather is "
                              "full: its data file can grow no further (a folder holds at most 2 "
                              "GiB). Make a new folder with rules of its own that take part of "
                              "these telexes, or re-filter Weather once other folders have rules "
                              "that take part of its telexes; then import again.\n");
    // The two that fitted are listed.
    const std::string folders = Run(OnWork("folders")).out;
    EXPECT_NE(folders.find("\n2\tWeather\t3\t"), std::string::npos) << folders;
}

// A work folder Telex.Ini names that isn't there (a disk not mounted) is
// warned about once, on standard error: the command works in the folder of
// Telex.Ini instead, apart from the archive. --work names the folder itself.
TEST_F(CliTest, MissingWorkFolderIsWarnedAbout) {
    const std::string missing = (dir_ / "unmounted").string();
    WriteFileAtomic(home_ / "Telex.Ini", "[SetUp]\r\nWork_Folder=" + missing + "\r\n");
    Drop("T1", "ZCZC", kFirstTime);
    const std::string warning = "marevo-cli: warning: The work folder " + missing +
                                " that Telex.Ini names can't be used (No such file or "
                                "directory). Marevo uses " +
                                home_.string() + " instead for now";
    for (const std::string& command :
         {std::string("folders"), "import --from " + Quote(drop_.string())}) {
        const Result result = Run(command);
        EXPECT_EQ(result.status, 0) << command << ": " << result.err;
        EXPECT_EQ(result.err.rfind(warning, 0), 0u) << command << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_TRUE(fs::exists(home_ / "Default.Tx1"));
    EXPECT_NE(Ini().find("Work_Folder=" + missing + "\r\n"), std::string::npos) << Ini();
    const Result named = Run(OnWork("folders"));
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.err, "");
}

TEST_F(CliTest, FoldersListShowAndSearch) {
    MakeShipsFolder();
    Drop("A", "MV OCEAN STAR ETA", kFirstTime);
    Drop("B", "MV OCEAN STAR ARRIVED", kFirstTime + 86400);
    Drop("C", "WEATHER", kFirstTime);
    ASSERT_EQ(Import().status, 0);
    const std::string ini = Ini();

    Result folders = Run(OnWork("folders"));
    EXPECT_EQ(folders.status, 0);
    EXPECT_EQ(folders.out,
              "0\t ! Search Result\t0\t0\n"
              "1\t 'Default\t1\t10\n"
              "2\tShips\t2\t44\n");

    const std::string first =
        FormatDate(DateFromTimeT(kFirstTime), "dd mmm yyyy hh:mm", LocaleNames::English());
    const std::string second =
        FormatDate(DateFromTimeT(kFirstTime + 86400), "dd mmm yyyy hh:mm", LocaleNames::English());
    // Record 0 is the older telex whichever file was read first.
    Result list = Run(OnWork("list Ships"));
    EXPECT_EQ(list.status, 0);
    ASSERT_EQ(list.out.size(), 2 * (2 + 17 + 1)) << list.out;
    EXPECT_EQ(list.out.substr(2, 17), second);
    EXPECT_EQ(list.out.substr(22, 17), first);
    EXPECT_EQ(Run(OnWork("list 2")).out, list.out);

    const std::string newest = list.out.substr(0, 1);
    EXPECT_EQ(Run(OnWork("show Ships " + newest)).out, "mv ocean star arrived");
    EXPECT_EQ(Run(OnWork("show 1 0")).out, "weather");

    Result search = Run(OnWork("search Ships 'Star ETA'"));
    EXPECT_EQ(search.status, 0);
    EXPECT_EQ(search.out, list.out.substr(20));
    EXPECT_EQ(Run(OnWork("search Ships star")).out, list.out);
    Result none = Run(OnWork("search Ships harbour"));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");

    // Reading the archive leaves the settings file as it was.
    EXPECT_EQ(Ini(), ini);
}

TEST_F(CliTest, SettingsFileNamesWorkFolderAndUpdatePath) {
    // A command that only reads creates no Telex.Ini; one that writes does.
    ASSERT_EQ(Run(OnWork("folders")).status, 0);
    EXPECT_FALSE(fs::exists(home_ / "Telex.Ini"));
    ASSERT_EQ(Run(OnWork("import --from " + Quote(drop_.string()))).status, 0);
    std::string ini = Ini();
    EXPECT_EQ(ini.rfind("'Marevo configuration file\r\n", 0), 0u);
    ini +=
        "[SetUp]\r\nWork_Folder=" + work_.string() + "\r\nUpdate_Path=" + drop_.string() + "\r\n";
    WriteFileAtomic(home_ / "Telex.Ini", ini);
    Drop("T1", "TELEX", kFirstTime);
    Drop("EGC0001", "EGC BROADCAST", kFirstTime);  // exempt by the default lists

    Result result = Run("import");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, DefaultReport(1));
    EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx1"), "telex@@@");
}

TEST_F(CliTest, FailedImportReportsOnStandardError) {
    fs::create_symlink(dir_ / "loop", dir_ / "loop");
    WriteFileAtomic(home_ / "Telex.Ini",
                    "[SetUp]\r\nUpdate_Path=" + (dir_ / "loop").string() + "\r\n");
    Result result = Run(OnWork("import"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("Error loading files\n" + std::to_string(ELOOP) + " ", 0), 0u)
        << result.err;
    EXPECT_NE(result.err.find("loop"), std::string::npos);
}

TEST_F(CliTest, WrongArgumentsGetOneLineAndStatusTwo) {
    const std::vector<std::string> wrong = {
        "",
        "bogus",
        "--frobnicate folders",
        OnWork("list"),
        OnWork("list 99"),
        OnWork("list Nowhere"),
        OnWork("show 1 0"),  // an empty folder has no record 0
        OnWork("show 1 x"),
        OnWork("search 1 ''"),
        OnWork("folders extra"),
        OnWork("folders --from " + Quote(drop_.string())),
        "--work " + Quote((dir_ / "missing").string()) + " folders",
        OnWork("import --from " + Quote((dir_ / "missing").string())),
        "--work",
    };
    for (const std::string& arguments : wrong) {
        Result result = Run(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: marevo-cli [--work DIR] COMMAND", 0), 0u);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    for (const char* arguments : {"--version", "--version folders"}) {
        Result version = Run(arguments);
        EXPECT_EQ(version.status, 0) << arguments;
        EXPECT_EQ(version.out, "marevo-cli " MAREVO_VERSION "\n") << arguments;
        EXPECT_EQ(version.err, "") << arguments;
    }
}

// Two imports into one work folder at once: each run completes or is refused
// with exit 1, and every telex of a completed run is listed with its own text.
TEST_F(CliTest, TwoImportsAtOnceNeverCorruptTheArchive) {
    const fs::path dropA = dir_ / "dropA";
    const fs::path dropB = dir_ / "dropB";
    std::map<std::string, double> times;  // text as stored -> its time
    for (const auto& [drop, tag] : {std::pair{dropA, 'a'}, std::pair{dropB, 'b'}}) {
        fs::create_directories(drop);
        for (int i = 0; i < 60; ++i) {
            const std::string text = std::string("telex ") + tag + std::to_string(i) + " " +
                                     std::string(static_cast<std::size_t>(i * 7 % 50), tag);
            const std::time_t t = kFirstTime + (tag == 'a' ? 0 : 30) + 60 * i;
            WriteFileAtomic(drop / ("T" + std::to_string(i)), text);
            fs::last_write_time(
                drop / ("T" + std::to_string(i)),
                std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
            times[text] = DateFromTimeT(t);
        }
    }
    const std::string cli = "MAREVO_HOME=" + Quote(home_.string()) + " " + Quote(MAREVO_CLI);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        fs::remove_all(work_);
        fs::create_directories(work_);
        const std::string both =
            "(" + cli + " --work " + Quote(work_.string()) + " import --from " +
            Quote(dropA.string()) + " >" + Quote((dir_ / "outA").string()) + " 2>&1; echo $? >" +
            Quote((dir_ / "codeA").string()) + ") & (" + cli + " --work " + Quote(work_.string()) +
            " import --from " + Quote(dropB.string()) + " >" + Quote((dir_ / "outB").string()) +
            " 2>&1; echo $? >" + Quote((dir_ / "codeB").string()) + ") & wait";
        ASSERT_EQ(std::system(both.c_str()), 0);
        std::set<char> completed;
        for (const char tag : {'A', 'B'}) {
            const std::string code = ReadWholeFile(dir_ / (std::string("code") + tag));
            const std::string out = ReadWholeFile(dir_ / (std::string("out") + tag));
            if (code == "0\n") {
                completed.insert(static_cast<char>(tag - 'A' + 'a'));
            } else {
                EXPECT_EQ(code, "1\n") << out;
                EXPECT_NE(out.find("is in use by marevo-cli import (process "), std::string::npos)
                    << out;
            }
        }
        ASSERT_FALSE(completed.empty());

        Archive archive(work_);
        archive.MakeReadOnly({});
        archive.ReadFolderTable();
        archive.LoadIndex(1);
        archive.LoadFolderText(1);
        std::set<std::string> listed;
        for (std::int32_t r = 0; r < archive.loadedFolder().recordCount(); ++r) {
            const std::string text(archive.loadedFolder().TelexText(r));
            ASSERT_TRUE(times.count(text)) << "record " << r << " points at \"" << text << '"';
            EXPECT_EQ(archive.loadedFolder().index.records[static_cast<std::size_t>(r)].time,
                      times[text]);
            listed.insert(text);
        }
        for (const auto& [text, time] : times) {
            if (completed.count(text[6])) {
                EXPECT_TRUE(listed.count(text)) << text;
            }
        }
        EXPECT_EQ(ListedEnd(archive.loadedFolder().index,
                            static_cast<std::int64_t>(archive.loadedFolder().text.size())),
                  static_cast<std::int64_t>(archive.loadedFolder().text.size()));
    }
}

// Reading commands write nothing: on a read-only mount of the work folder
// (made in a mount namespace of its own, which needs root) they print what
// they print on the writable folder, and the folder is left byte for byte.
TEST_F(CliTest, ReadingCommandsWorkOnAReadOnlyWorkFolder) {
    Drop("A", "MV OCEAN STAR ETA", kFirstTime);
    Drop("B", "WEATHER", kFirstTime + 60);
    ASSERT_EQ(Import().status, 0);
    const fs::path mounted = dir_ / "readonly";
    fs::create_directories(mounted);
    const std::string probe = "unshare -m sh -c 'mount --bind " + work_.string() + " " +
                              mounted.string() + " && mount -o remount,ro,bind " +
                              mounted.string() + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0)
        GTEST_SKIP() << "a read-only bind mount needs root and unshare";

    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(work_))
        before[entry.path().filename().string()] = ReadWholeFile(entry.path());
    for (const std::string command : {"folders", "list 1", "show 1 0", "search 1 ocean"}) {
        const Result writable = Run(OnWork(command));
        const std::string script = "unshare -m sh -c 'mount --bind " + work_.string() + " " +
                                   mounted.string() + " && mount -o remount,ro,bind " +
                                   mounted.string() + " && MAREVO_HOME=" + home_.string() + " " +
                                   MAREVO_CLI + " --work " + mounted.string() + " " + command +
                                   " >" + (dir_ / "ro.out").string() + " 2>" +
                                   (dir_ / "ro.err").string() + "'";
        EXPECT_EQ(std::system(script.c_str()), 0) << command << ReadWholeFile(dir_ / "ro.err");
        EXPECT_EQ(ReadWholeFile(dir_ / "ro.out"), writable.out) << command;
        EXPECT_EQ(ReadWholeFile(dir_ / "ro.err"), "") << command;
    }
    // Nor did the writable runs change anything.
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(work_))
        after[entry.path().filename().string()] = ReadWholeFile(entry.path());
    EXPECT_EQ(after, before);
    // A writing command there says why it can't.
    const std::string import = "unshare -m sh -c 'mount --bind " + work_.string() + " " +
                               mounted.string() + " && mount -o remount,ro,bind " +
                               mounted.string() + " && MAREVO_HOME=" + home_.string() + " " +
                               MAREVO_CLI + " --work " + mounted.string() + " import --from " +
                               drop_.string() + " 2>" + (dir_ / "ro.err").string() + "'";
    EXPECT_NE(std::system(import.c_str()), 0);
    EXPECT_NE(ReadWholeFile(dir_ / "ro.err").find("Read-only file system"), std::string::npos)
        << ReadWholeFile(dir_ / "ro.err");
}

TEST_F(CliTest, DamageIsToldAndNeverHidden) {
    Drop("A", "MV OCEAN STAR ETA", kFirstTime);
    ASSERT_EQ(Import().status, 0);
    const std::string index = ReadWholeFile(work_ / "Default.Tx2");

    // A data file that can't be read: told on every command, index untouched.
    fs::rename(work_ / "Default.Tx1", dir_ / "kept.Tx1");
    fs::create_directory(work_ / "Default.Tx1");
    const Result folders = Run(OnWork("folders"));
    EXPECT_NE(folders.err.find("warning: "), std::string::npos) << folders.err;
    EXPECT_NE(folders.err.find("Default.Tx1"), std::string::npos) << folders.err;
    EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx2"), index);
    const Result import = Import();
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx2"), index);
    fs::remove(work_ / "Default.Tx1");
    fs::rename(dir_ / "kept.Tx1", work_ / "Default.Tx1");
    EXPECT_EQ(Run(OnWork("show 1 0")).out, "mv ocean star eta");

    // A record whose text lies outside its data file: show says so.
    WriteFileAtomic(work_ / "Default.Tx1", "mv oc");
    const Result show = Run(OnWork("show 1 0"));
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.err.find("record 0 lies outside the data file"), std::string::npos) << show.err;

    // A program folder that isn't there is named.
    const std::string missing = (dir_ / "no-such-home").string();
    const std::string command = "MAREVO_HOME=" + Quote(missing) + " " + Quote(MAREVO_CLI) +
                                " folders 2>" + Quote((dir_ / "err").string());
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_NE(ReadWholeFile(dir_ / "err").find(missing), std::string::npos)
        << ReadWholeFile(dir_ / "err");

    // An empty folder lists nothing.
    const Result empty = Run(OnWork("list 0"));
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

// A default index that can't be read is no reason to set anything aside: a
// writing command refuses and changes nothing, a reading one says what it
// leaves out, and check fails while it lasts and while files set aside by
// an earlier opening are there.
TEST_F(CliTest, UnreadableDefaultIndexIsRefusedNeverSetAside) {
    Drop("A", "MV OCEAN STAR ETA", kFirstTime);
    ASSERT_EQ(Import().status, 0);
    const std::string index = ReadWholeFile(work_ / "Default.Tx2");
    fs::rename(work_ / "Default.Tx2", dir_ / "kept.Tx2");
    fs::create_directory(work_ / "Default.Tx2");

    for (const char* writing : {"import --from drop", "new-folder Crew", "filter 1"}) {
        std::string arguments = writing;
        if (arguments.starts_with("import"))
            arguments = "import --from " + Quote(drop_.string());
        const Result result = Run(OnWork(arguments));
        EXPECT_EQ(result.status, 1) << writing << ": " << result.err;
        EXPECT_NE(result.err.find("Default.Tx2 can't be read"), std::string::npos)
            << writing << ": " << result.err;
    }
    for (const auto& entry : fs::directory_iterator(work_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
        EXPECT_EQ(name.find("Crew"), std::string::npos) << name;
    }
    const Result check = Run(OnWork("check"));
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("Default.Tx2 can't be read"), std::string::npos) << check.err;

    fs::remove(work_ / "Default.Tx2");
    fs::rename(dir_ / "kept.Tx2", work_ / "Default.Tx2");
    EXPECT_EQ(Run(OnWork("show 1 0")).out, "mv ocean star eta");
    EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx2"), index);
    EXPECT_EQ(Run(OnWork("check")).status, 0);

    // Files an opening set aside hold telexes no folder shows.
    WriteFileAtomic(work_ / "Default.Tx2.damaged", "TlxIx0 cut short");
    const Result aside = Run(OnWork("check"));
    EXPECT_EQ(aside.status, 1);
    EXPECT_NE(aside.out.find("work folder: Default.Tx2.damaged was set aside as damaged"),
              std::string::npos)
        << aside.out;
}

// Three folders for the extended search; "agents" sorts before "Owners",
// and every caption is the fixture's row of l.
class XsearchCliTest : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped())
            return;
        using store_test::WriteFolder;
        WriteFolder(work_, store_test::DefaultFolder(), {"abc in default"}, {Day(2), 0.5});
        WriteFolder(work_, store_test::Folder("Owners"), {"abc def", "def", "abc"},
                    {Day(1) + 0.25, Day(3) + 0.99, Day(4)});
        WriteFolder(work_, store_test::Folder("agents"), {"abc twice: abc", "nothing"},
                    {Day(5), Day(1)});
    }
    static double Day(int n) { return MakeDate(2024, 3, n); }

    const std::string L = std::string(17, 'l');
};

TEST_F(XsearchCliTest, ResultsInListOrderAreLinesAndStayForTheReader) {
    Result result = Run(OnWork("xsearch 'abc OR def' Owners agents"));
    EXPECT_EQ(result.status, 0) << result.err;
    // Folder, record and caption (the fixture's captions are all l).
    EXPECT_EQ(result.out, "agents\t0\t" + L + "\nOwners\t2\t" + L + "\nOwners\t1\t" + L +
                              "\nOwners\t0\t" + L + "\n");
    // The results stay for a reader, newest first as any folder.
    EXPECT_EQ(ReadWholeFile(work_ / kSearchDataFile).substr(0, 24), "*** agents ***\r\n\r\nabc tw");
    Result list = Run(OnWork("list 0"));
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "0\t" + L + "\n1\t" + L + "\n2\t" + L + "\n3\t" + L + "\n");
    // The same folders by number, and all of them (the default first).
    EXPECT_EQ(Run(OnWork("xsearch 'abc OR def' 3 2")).out, result.out);
    EXPECT_EQ(Run(OnWork("xsearch 'abc OR def' --all")).out,
              " 'Default\t0\t" + L + "\n" + result.out);
}

TEST_F(XsearchCliTest, DatesLimitTheSearchAndAnEmptyQuerySearchesByThemAlone) {
    struct Case {
        std::string arguments, out;
    };
    const Case cases[] = {
        {"--from 2024-03-03 --to 2024-03-04 abc Owners", "Owners\t2\t" + L + "\n"},
        // 23:45 on the last day is in; a missing --from leaves that side open.
        {"--to 2024-03-03 def Owners", "Owners\t1\t" + L + "\nOwners\t0\t" + L + "\n"},
        {"--to 2024-03-02 def Owners", "Owners\t0\t" + L + "\n"},
        {"--from 2024-03-02 '' Owners",  // in file order
         "Owners\t1\t" + L + "\nOwners\t2\t" + L + "\n"},
    };
    for (const Case& c : cases) {
        Result result = Run(OnWork("xsearch " + c.arguments));
        EXPECT_EQ(result.status, 0) << c.arguments << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.arguments;
    }
}

// One table of exit statuses for every command: 0 done, 1 refused or failed
// with nothing lost (or nothing found), 2 wrong use. Standard error's last
// line says what happened; nothing in the work folder changes.
TEST_F(XsearchCliTest, EveryCommandKeepsToTheExitStatusTable) {
    // A folder left out: its data file can't be read.
    store_test::WriteFolder(work_, store_test::Folder("Weather"), {"storm"}, {Day(6)});
    fs::remove(work_ / "Weather.Tx1");
    fs::create_directory(work_ / "Weather.Tx1");
    // The lock file and the (empty) search results are there from now on.
    ASSERT_EQ(Run(OnWork("xsearch whale --all")).status, 1);
    const auto before = Files();
    struct Case {
        std::string arguments;
        int status;
        std::string said;  // the start of standard error's last line
    };
    const Case cases[] = {
        {"xsearch whale --all", 1, "Requested search action did not give any result!"},
        {"xsearch --from 2024-03-05 --to 2024-03-01 abc Owners", 2,
         "marevo-cli: --from 2024-03-05 comes after --to 2024-03-01: that range holds no day"},
        {"export --from 2024-03-05 --to 2024-03-01 --csv 1 out.csv", 2,
         "marevo-cli: --from 2024-03-05 comes after --to 2024-03-01: that range holds no day"},
        {"xsearch 'abc AND' Owners", 2,
         "marevo-cli: QUERY: nothing follows AND; give the second word to look for"},
        {"xsearch '  ' Owners", 2, "marevo-cli: QUERY holds nothing but blanks"},
        {"xsearch --from 2024-03-01 ' ' Owners", 2, "marevo-cli: QUERY holds nothing but blanks"},
        {"xsearch 'abc XOR def' Owners", 2,
         "marevo-cli: QUERY: the second word must be AND, OR or NOT, not XOR"},
        {"xsearch 'abc  AND def' Owners", 2,
         "marevo-cli: QUERY: the second word must be AND, OR or NOT (a blank at either end"},
        {"xsearch '' Owners", 2, "marevo-cli: xsearch needs a QUERY"},
        {"xsearch --from 2024-02-30 abc Owners", 2, "marevo-cli: --from: 2024-02-30 is no date"},
        {"xsearch --to 03/04/2024 abc Owners", 2, "marevo-cli: --to: "},
        {"xsearch abc", 2, "marevo-cli: xsearch needs FOLDER... or --all (see"},
        {"xsearch abc --all Owners", 2, "marevo-cli: xsearch takes FOLDER... or --all, not both"},
        {"xsearch abc 0", 2, "marevo-cli: the search results are no folder to search"},
        {"xsearch abc Nobody", 2, "marevo-cli: no folder named Nobody"},
        {"xsearch '日本' --all", 2, "marevo-cli: QUERY 日本: 日 本 can't be stored;"},
        {"search 2 'caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\x83'", 2,
         "marevo-cli: QUERY café € ☃: ☃ can't be stored;"},
        {"new-folder 'a/b'", 2,
         "marevo-cli: a/b: File with this name can't be saved (a folder name may not hold"},
        {"new-folder ' Crew'", 2, "marevo-cli:  Crew: File with this name can't be saved (it "},
        {"new-folder owners", 2, "marevo-cli: owners: File with this name can't be saved (a file"},
        {"new-folder '日本'", 2, "marevo-cli: NAME 日本: 日 本 can't be stored;"},
        {"rename-folder agents Owners", 2, "marevo-cli: Owners: File with this name can't be"},
        {"rename-folder agents 'x?'", 2, "marevo-cli: x?: File with this name can't be saved (a"},
        {"set-rules 1 x '' '' ''", 2, "marevo-cli: 1 is a built-in folder"},
        {"set-rules agents 'x\xE2\x98\x83' '' '' ''", 2, "marevo-cli: CONTAIN x☃: ☃ can't"},
        {"filter 0", 2, "marevo-cli: the search results are never re-filtered"},
        {"restore agents", 1, "marevo-cli: restore failed: There are no re-filter backups"},
        {"list Weather", 1, "marevo-cli: list failed: the folder Weather is left out: "},
        {"xsearch abc Weather", 1, "marevo-cli: xsearch failed: the folder Weather is left out"},
        {"list 9", 2, "marevo-cli: no folder 9"},
    };
    for (const Case& c : cases) {
        const Result result = Run(OnWork(c.arguments));
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.arguments;
        std::string last = result.err.substr(0, result.err.size() - 1);
        last = last.substr(last.rfind('\n') + 1);
        EXPECT_EQ(last.rfind(c.said, 0), 0u) << c.arguments << ": " << result.err;
        EXPECT_EQ(Files(), before) << c.arguments;
        // Why a folder is left out is said with it.
        if (c.said.find("left out") != std::string::npos) {
            EXPECT_NE(last.find("Weather.Tx1, the data file of "), std::string::npos) << last;
        }
    }
    // The table is in the help, once for all commands.
    const Result help = Run("--help");
    EXPECT_NE(help.out.find("Exit status (the same for every command):\n  0  done\n  1  refused "
                            "or failed, with nothing lost"),
              std::string::npos)
        << help.out;
}

// A wrong use is refused before anything is read for writing: no lock file,
// no Telex.Ini, no search results made, nothing written. Every file of the
// work folder and of the program folder keeps its bytes.
TEST_F(XsearchCliTest, WrongUseIsStatusTwoAndChangesNothing) {
    const auto snapshot = [this] {
        std::map<std::string, std::string> files;
        for (const fs::path& folder : {work_, home_}) {
            for (const auto& entry : fs::directory_iterator(folder))
                files[entry.path().string()] = ReadWholeFile(entry.path());
        }
        return files;
    };
    const auto before = snapshot();
    ASSERT_EQ(before.count((home_ / "Telex.Ini").string()), 0u);
    const std::string longRule = std::string(70000, 'x');
    const std::string out = Quote((dir_ / "out.csv").string());
    struct Case {
        std::string arguments;
        std::string said;  // the start of standard error's one line, after "marevo-cli: "
    };
    const Case cases[] = {
        // An empty value names nothing; it is no option left out.
        {"export 1 --text ''", "FILE: an empty value names nothing"},
        {"export 1 --month '' --csv " + out, "--month: an empty value names nothing"},
        {"xsearch --from '' abc 2", "--from: an empty value names nothing"},
        {"xsearch --to '' abc 2", "--to: an empty value names nothing"},
        {"xsearch abc ''", "FOLDER: an empty value names nothing"},
        {"import --from ''", "--from: an empty value names nothing"},
        {"watch --from ''", "--from: an empty value names nothing"},
        {"list ''", "FOLDER: an empty value names nothing"},
        {"show 1 ''", "RECORD: an empty value names nothing"},
        {"move 3 0 ''", "TARGET: an empty value names nothing"},
        {"new-folder ''", ": File with this name can't be saved (no name was given)"},
        // Options that exclude each other.
        {"export 1 --month 2024-03 --from 2024-03-01 --csv " + out,
         "export takes --month or --from and --to, not both"},
        {"export 1 --to 2024-03-31 --month 2024-03 --csv " + out,
         "export takes --month or --from and --to, not both"},
        // A month of a year no date can have.
        {"export 1 --month 0000-03 --csv " + out, "--month: 0000-03 is no month"},
        // Folders and records that can't be, for each command that writes.
        {"xsearch abc 99", "no folder 99"},
        {"xsearch abc 0", "the search results are no folder to search"},
        {"xsearch abc --all 2", "xsearch takes FOLDER... or --all, not both"},
        {"restore 0", "the search results are never re-filtered"},
        {"restore 99", "no folder 99"},
        {"filter 0 --dry-run", "the search results are never re-filtered"},
        {"filter 0", "the search results are never re-filtered"},
        {"filter Nobody", "no folder named Nobody"},
        {"delete 2 9", "no record 9 in folder 2"},
        {"delete 99 0", "no folder 99"},
        {"move 3 0 3", "can't move a telex of folder 3 to folder 3"},
        {"move 3 0 0", "can't move a telex of folder 3 to folder 0"},
        {"move 3 7 2", "no record 7 in folder 3"},
        {"set-rules 99 x '' '' ''", "no folder 99"},
        {"set-rules 1 x '' '' ''", "1 is a built-in folder"},
        {"rename-folder 0 Crew", "0 is a built-in folder"},
        {"rename-folder agents 'x?'", "x?: File with this name can't be saved"},
        {"rename-folder agents owners", "owners: File with this name can't be saved (a file"},
        {"new-folder 'a/b'", "a/b: File with this name can't be saved"},
        {"new-folder OWNERS", "OWNERS: File with this name can't be saved (a file"},
        // Values longer than the archive keeps.
        {"set-rules agents " + longRule + " '' '' ''",
         "CONTAIN: 70000 characters; a rule holds at most 65535"},
        {"set-rules agents '' '' '' " + longRule,
         "NOT: 70000 characters; a rule holds at most 65535"},
        {"new-folder " + std::string(101, 'n'), std::string(101, 'n') + ": File with this"},
    };
    for (const Case& c : cases) {
        const Result result = Run(OnWork(c.arguments));
        const std::string shown = c.arguments.substr(0, 60);
        EXPECT_EQ(result.status, 2) << shown << ": " << result.err.substr(0, 200);
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_EQ(result.err.rfind("marevo-cli: " + c.said, 0), 0u)
            << shown << ": " << result.err.substr(0, 200);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << shown;
        EXPECT_EQ(snapshot(), before) << shown;
    }
    const Result noWork = Run("--work '' folders");
    EXPECT_EQ(noWork.status, 2);
    EXPECT_EQ(noWork.err.rfind("marevo-cli: --work: an empty value names nothing", 0), 0u)
        << noWork.err;
    EXPECT_EQ(snapshot(), before);
}

// The search results stay until the window's next start: commands that
// write the archive leave them, so "delete 0 N" acts on what xsearch listed.
TEST_F(XsearchCliTest, SearchResultsStayForTheNextCommands) {
    const Result found = Run(OnWork("xsearch 'abc OR def' Owners agents"));
    ASSERT_EQ(found.status, 0);
    const std::string listed = Run(OnWork("list 0")).out;
    ASSERT_EQ(listed, "0\t" + L + "\n1\t" + L + "\n2\t" + L + "\n3\t" + L + "\n");
    EXPECT_EQ(Run(OnWork("new-folder Crew")).status, 0);
    EXPECT_EQ(Run(OnWork("set-rules Crew crew '' '' ''")).status, 0);
    EXPECT_EQ(Run(OnWork("list 0")).out, listed);

    const Result removed = Run(OnWork("delete 0 1"));
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(Run(OnWork("list 0")).out, "0\t" + L + "\n1\t" + L + "\n2\t" + L + "\n");
    // Only the copy in the results went.
    EXPECT_EQ(Run(OnWork("xsearch 'abc OR def' Owners agents")).out, found.out);
}

// A list cut short is no success: output that can't be written (a full
// disk, a closed pipe) fails the command and says so.
TEST_F(XsearchCliTest, OutputThatCantBeWrittenFailsTheCommand) {
    const std::string cli = "MAREVO_HOME=" + Quote(home_.string()) + " " + Quote(MAREVO_CLI) + " ";
    const fs::path err = dir_ / "err";
    for (const std::string& command :
         {OnWork("xsearch abc --all"), OnWork("folders"), OnWork("list Owners"),
          OnWork("show Owners 0"), OnWork("rules"), std::string("--help")}) {
        const std::string full = "(" + cli + command + " >/dev/full 2>" + Quote(err.string()) +
                                 "; echo $? >" + Quote((dir_ / "status").string()) + ")";
        std::system(full.c_str());
        EXPECT_EQ(ReadWholeFile(dir_ / "status"), "1\n") << command;
        EXPECT_NE(ReadWholeFile(err).find("can't write standard output: No space left on device"),
                  std::string::npos)
            << command << ": " << ReadWholeFile(err);
    }
    // A reader gone before the list is written: the default signal ends the
    // command; with the signal ignored, the failed write does.
    for (const std::string trap : {"", "trap '' PIPE; "}) {
        const std::string closed = "(" + trap + "sleep 0.3; " + cli + OnWork("xsearch abc --all") +
                                   " 2>" + Quote(err.string()) + "; echo $? >" +
                                   Quote((dir_ / "status").string()) + ") | true";
        std::system(closed.c_str());
        const std::string status = ReadWholeFile(dir_ / "status");
        if (trap.empty()) {
            EXPECT_EQ(status, "141\n");
        } else {
            EXPECT_EQ(status, "1\n");
            EXPECT_NE(ReadWholeFile(err).find("can't write standard output: Broken pipe"),
                      std::string::npos)
                << ReadWholeFile(err);
        }
    }
}

// Telex.Ini that is there but can't be read is an error naming it, never
// the defaults: with them the import would read another update path.
TEST_F(CliTest, SettingsThatCantBeReadStopTheCommand) {
    Drop("T1", "TELEX", kFirstTime);
    fs::create_directory(home_ / "Telex.Ini");
    for (const std::string& command :
         {OnWork("import --from " + Quote(drop_.string())), OnWork("folders")}) {
        const Result result = Run(command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.out, "") << command;
        EXPECT_NE(result.err.find("Telex.Ini: Is a directory"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(work_ / "Default.Tx1"));
}

// A usage counter that can't be written never fails the command; it is told
// on standard error. (Telex.Ini on a read-only mount, made in a mount
// namespace of its own, which needs root.)
TEST_F(XsearchCliTest, CounterThatCantBeWrittenIsTold) {
    const std::string probe = "unshare -m sh -c 'mount --bind " + home_.string() + " " +
                              home_.string() + " && mount -o remount,ro,bind " + home_.string() +
                              "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0)
        GTEST_SKIP() << "a read-only bind mount needs root and unshare";
    const std::string script = "unshare -m sh -c 'mount --bind " + home_.string() + " " +
                               home_.string() + " && mount -o remount,ro,bind " + home_.string() +
                               " && MAREVO_HOME=" + home_.string() + " " + MAREVO_CLI + " " +
                               OnWork("xsearch abc Owners") + " >" + (dir_ / "out").string() +
                               " 2>" + (dir_ / "err").string() + "'";
    EXPECT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(dir_ / "out"), "Owners\t2\t" + L + "\nOwners\t0\t" + L + "\n");
    EXPECT_EQ(
        ReadWholeFile(dir_ / "err").rfind("marevo-cli: warning: Counting ExSearch failed: ", 0), 0u)
        << ReadWholeFile(dir_ / "err");
    EXPECT_NE(ReadWholeFile(dir_ / "err").find("Read-only file system"), std::string::npos);
}

TEST_F(CliTest, CheckDeleteAndMoveForScripts) {
    MakeShipsFolder();
    Drop("A", "MV OCEAN STAR ETA", kFirstTime);
    Drop("B", "WEATHER", kFirstTime);
    Drop("C", "PORT SAID", kFirstTime + 60);
    ASSERT_EQ(Import().status, 0);

    Result check = Run(OnWork("check"));
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out,
              "Default.Tx2 ( 'Default): sound, 2 telexes, 22 bytes\n"
              "Ships.Tx2 (Ships): sound, 1 telexes, 20 bytes\n");

    // Move the newest telex of the default folder to Ships, delete the other.
    const std::string newest = Run(OnWork("list 1")).out.substr(0, 1);
    EXPECT_EQ(Run(OnWork("move 1 " + newest + " Ships")).status, 0);
    EXPECT_EQ(ReadWholeFile(work_ / "Ships.Tx1"), "mv ocean star eta@@@port said@@@");
    EXPECT_EQ(Run(OnWork("delete 1 0")).status, 0);
    EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx1"), "");
    EXPECT_EQ(Run(OnWork("move Ships 0 Ships")).status, 2);
    EXPECT_EQ(Run(OnWork("move Ships 0 0")).status, 2);
    EXPECT_EQ(Run(OnWork("delete 1 0")).status, 2);  // nothing left to delete
    EXPECT_EQ(Run(OnWork("check")).status, 0);

    // A tail left by an interrupted run is named, as no damage; the check
    // changes nothing.
    WriteFileAtomic(work_ / "Ships.Tx1", ReadWholeFile(work_ / "Ships.Tx1") + "half");
    check = Run(OnWork("check"));
    EXPECT_EQ(check.status, 0);
    EXPECT_NE(
        check.out.find("Ships.Tx2 (Ships): note: bytes 33 to 36 at the end belong to no telex"),
        std::string::npos)
        << check.out;
    EXPECT_EQ(ReadWholeFile(work_ / "Ships.Tx1"), "mv ocean star eta@@@port said@@@half");

    // A copy of an index is left out of the table, and the check says so.
    WriteFileAtomic(work_ / "Ships.Tx1", "mv ocean star eta@@@port said@@@");
    fs::copy_file(work_ / "Ships.Tx2", work_ / "Ships copy.Tx2");
    check = Run(OnWork("check"));
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("Ships copy.Tx2 names the files of"), std::string::npos) << check.err;
    EXPECT_NE(
        check.out.find("Ships copy.Tx2 (Ships): names the files of Ships.Tx2: it is left out"),
        std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("Ships.Tx2 (Ships): sound"), std::string::npos) << check.out;
    const std::string folders = Run(OnWork("folders")).out;
    EXPECT_NE(folders.find("\tShips\t2\t"), std::string::npos) << folders;
    EXPECT_EQ(folders.find("\tShips\t"), folders.rfind("\tShips\t")) << folders;
}

// duplicates prints the pairs the window's checker stops at, newest first,
// each with its time and whether the texts are identical, and writes nothing.
TEST_F(CliTest, DuplicatesListsPairsOfEqualTime) {
    const double noon = MakeDate(2024, 3, 5, 12, 0, 0);
    const double evening = MakeDate(2024, 3, 5, 18, 30, 15);
    const std::vector<std::pair<std::string, double>> telexes = {
        {"eta 0600", noon},    {"eta 0600", noon},    {"weather", MakeDate(2024, 3, 5, 14, 0)},
        {"eta 0800", evening}, {"eta 0900", evening},
    };
    std::string data;
    std::vector<IndexRecord> records;
    for (const auto& [text, time] : telexes) {
        IndexRecord record;
        record.position = static_cast<std::int32_t>(data.size() + 1);
        record.length = static_cast<std::int32_t>(text.size() + 3);
        record.time = time;
        SetRecordTexts(record, LocaleNames::English());
        records.push_back(record);
        data += text + "@@@";
    }
    WriteFileAtomic(work_ / kDefaultDataFile, data);
    WriteFileAtomic(work_ / kDefaultIndexFile, SerializeIndex(DefaultFolderRecord(), 5, records));
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(work_))
        before[entry.path().filename().string()] = ReadWholeFile(entry.path());

    const Result result = Run(OnWork("duplicates 1"));
    EXPECT_EQ(result.status, 0) << result.err;
    // Which of two telexes of one time comes first is the date sort's choice.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < result.out.size();) {
        const std::size_t end = result.out.find('\n', start);
        std::string line = result.out.substr(start, end - start);
        if (line.compare(0, 4, "4\t3\t") == 0 || line.compare(0, 4, "1\t0\t") == 0)
            std::swap(line[0], line[2]);
        lines.push_back(line);
        start = end == std::string::npos ? end : end + 1;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"3\t4\t2024-03-05 18:30:15\tdifferent",
                                               "0\t1\t2024-03-05 12:00:00\tidentical"}))
        << result.out;

    const Result none = Run(OnWork("duplicates 0"));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(Run(OnWork("duplicates 9")).status, 2);
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(work_))
        after[entry.path().filename().string()] = ReadWholeFile(entry.path());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(home_ / "Telex.Ini"));
}

}  // namespace
}  // namespace marevo
