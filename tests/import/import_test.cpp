// SPDX-License-Identifier: GPL-3.0-or-later
// The import of received files: which files are taken, where they go, what
// is on disk after a run, after a second run over the same files, and after a
// failure halfway through.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "append/AddedReport.h"
#include "core/Dates.h"
#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/View.h"
#include "import/Import.h"
#include "import_support.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store_support.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

using namespace import_test;

TEST_F(ImportTest, AcceptFileDecisionList) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> include;
        bool accepted;
    };
    const std::string big(64001, 'x');
    const std::vector<Case> cases = {
        {"MSG.EXE", "telex", {""}, false},
        {"msg.exe", "telex", {""}, false},
        {"Msg.eXe", "telex", {""}, false},
        {"tool.com", "telex", {""}, false},
        {"0123EGC4.TXT", "telex", {""}, false},  // name part anywhere, any case
        {"report_egc", "telex", {""}, false},
        {"T0000123.TXT", "telex", {""}, true},
        {"exe", "telex", {""}, true},             // no dot: no extension
        {"report.exe.txt", "telex", {""}, true},  // the last dot decides
        {"report.txt.exe", "telex", {""}, false},
        {"trailing.", "telex", {""}, true},
        {"PIRACY.EXE", "IMB PCI REPORT: IMBPCI 12", {"imbpci"}, true},  // include string
        {"piracy.exe", "imbPci report", {"imbpci"}, true},
        {"piracy.exe", "report without it", {"imbpci"}, false},
        {"EGC.TXT", "AREA WARNING", {"x", "warning"}, true},
        {"huge.exe", big, {""}, true},                        // over 64000: taken unread
        {"limit.exe", std::string(64000, 'x'), {""}, false},  // 64000 exactly: read
    };
    for (const Case& c : cases) {
        Drop(c.name, c.content, kFirstTime);
        ImportLists lists = settings_.lists();
        lists.includeStrings = c.include;
        EXPECT_EQ(AcceptFile(drop_, c.name, lists), c.accepted) << c.name;
        fs::remove(drop_ / c.name);
    }
}

TEST_F(ImportTest, StoresEachTakenFileInItsFolderAndReports) {
    const int ships = AddFolder("Ships", "ocean");
    const int ports = AddFolder("Ports", "harbour");
    const std::string big = "BIG TELEX " + std::string(64001 - 10, 'Q');
    Drop("T1.TXT", "ZCZC\r\nTO: MV OCEAN STAR\r\nNNNN", kFirstTime);
    Drop("T2", "HARBOUR MASTER", kFirstTime + 60);
    Drop("t3.txt", "Harbour dues", kFirstTime + 120);
    Drop("TWO.TXT", "AB", kFirstTime + 180);
    Drop("THREE.TXT", "ABC", kFirstTime + 240);
    Drop("PROG.EXE", "OCEAN", kFirstTime + 300);
    Drop("big.exe", big, kFirstTime + 360);
    Drop(".hidden", "OCEAN", kFirstTime + 420);
    fs::create_directory(drop_ / "sub");
    Drop("sub/inner.txt", "OCEAN", kFirstTime + 480);
    archive_.SetTotals(10, 1000);
    settings_.SetDecodedCount(7);

    ASSERT_TRUE(Import());

    EXPECT_EQ(view_.telexText,
              "Total 5  message(s) added to :\r\n"
              "\r\n0\t ! Search Result"
              "\r\n2\t 'Default"
              "\r\n1\tShips"
              "\r\n2\tPorts");
    EXPECT_EQ(Listed(ships),
              (std::multiset<std::pair<std::string, double>>{
                  {"zczc\r\nto: mv ocean star\r\nnnnn", DateFromTimeT(kFirstTime)}}));
    EXPECT_EQ(Listed(ports), (std::multiset<std::pair<std::string, double>>{
                                 {"harbour master", DateFromTimeT(kFirstTime + 60)},
                                 {"harbour dues", DateFromTimeT(kFirstTime + 120)}}));
    const auto defaults = Listed(1);
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_TRUE(defaults.count({"abc", DateFromTimeT(kFirstTime + 240)}));
    // Only the first 29000 bytes of the large file are stored.
    EXPECT_TRUE(defaults.count(
        {"big telex " + std::string(29000 - 10, 'q'), DateFromTimeT(kFirstTime + 360)}));

    EXPECT_EQ(settings_.decodedCount(), 12);
    EXPECT_EQ(archive_.totalTelexes(), 15);
    EXPECT_EQ(view_.total, 15);
    long long bytes = 0;
    for (int folder = 1; folder < archive_.folderCount(); ++folder) {
        bytes += static_cast<long long>(fs::file_size(work_ / archive_.folder(folder).dataFile));
    }
    EXPECT_EQ(archive_.totalBytes(), 1000 + bytes);
    EXPECT_EQ(view_.refreshes, 1);

    // One progress text per stored telex, numbered in order.
    std::vector<std::string> progress(view_.shown.begin(), view_.shown.end() - 1);
    ASSERT_EQ(progress.size(), 5u);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(
            progress[i].rfind("New files : " + std::to_string(i + 1) + "\r\nExtracting : ", 0), 0u)
            << progress[i];
    }
    const auto t1 = std::find_if(progress.begin(), progress.end(), [](const std::string& text) {
        return text.find("T1.TXT") != std::string::npos;
    });
    ASSERT_NE(t1, progress.end());
    EXPECT_EQ(t1->substr(t1->find("\r\n")), "\r\nExtracting : T1.TXT\r\n To : Ships");
    // The received files are only read.
    EXPECT_TRUE(fs::exists(drop_ / "big.exe"));
    EXPECT_EQ(fs::file_size(drop_ / "big.exe"), big.size());
}

TEST_F(ImportTest, SecondReadOfTheSameFilesStoresNothing) {
    const int ships = AddFolder("Ships", "ocean");
    for (int i = 0; i < 6; ++i) {
        Drop("T" + std::to_string(i) + ".TXT",
             (i % 2 ? "MV OCEAN " : "WEATHER ") + std::to_string(i), kFirstTime + 60 * i);
    }
    ASSERT_TRUE(Import());
    const auto defaults = Listed(1);
    const auto shipsBefore = Listed(ships);
    ASSERT_EQ(defaults.size() + shipsBefore.size(), 6u);
    const auto sizeBefore = fs::file_size(work_ / "Ships.Tx1");

    ASSERT_TRUE(Import());
    EXPECT_EQ(
        view_.telexText,
        "Total 0  message(s) added to :\r\n\r\n0\t ! Search Result\r\n0\t 'Default\r\n0\tShips");
    EXPECT_EQ(Listed(1), defaults);
    EXPECT_EQ(Listed(ships), shipsBefore);
    EXPECT_EQ(fs::file_size(work_ / "Ships.Tx1"), sizeBefore);
    EXPECT_EQ(settings_.decodedCount(), 6);
}

struct ShiftCase {
    const char* name;
    std::vector<std::string> texts;  // received files, all of one time
    std::multiset<int> firstRun;     // the times listed after one import, in shifts
};

class ImportShiftTest : public ImportTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ImportShiftTest, FilesOfOneTimeAreShiftedOnce) {
    const ShiftCase& c = GetParam();
    const double t = DateFromTimeT(kFirstTime);
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        Drop("F" + std::to_string(i), c.texts[i], kFirstTime);
    }
    ASSERT_TRUE(Import());
    std::multiset<double> times, expected;
    for (const auto& telex : Listed(1)) times.insert(telex.second);
    for (int shifts : c.firstRun) expected.insert(t + shifts * kShift);
    EXPECT_EQ(times, expected);

    // A second read of the same files stores none of them again, though
    // some are stored under a shifted time.
    const auto first = Listed(1);
    ASSERT_TRUE(Import());
    EXPECT_EQ(Listed(1), first);
}

INSTANTIATE_TEST_SUITE_P(
    , ImportShiftTest,
    ::testing::Values(ShiftCase{"TwoTexts", {"first text", "second text"}, {0, 1}},
                      ShiftCase{"ThreeTexts", {"one", "two", "three"}, {0, 1, 1}},
                      ShiftCase{"FiveTexts",
                                {"text a", "text b", "text c", "text d", "text e"},
                                {0, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportTest, FilesAlternatingBetweenTwoFoldersAreAllListed) {
    const int ships = AddFolder("Ships", "ocean");
    const int ports = AddFolder("Ports", "harbour");
    std::multiset<std::pair<std::string, double>> toShips, toPorts;
    for (int i = 0; i < 20; ++i) {
        const std::time_t t = kFirstTime + 3600 * i;
        const std::string text = (i % 2 ? "mv ocean " : "harbour ") + std::to_string(i);
        Drop("T" + std::to_string(i), text, t);
        (i % 2 ? toShips : toPorts).emplace(text, DateFromTimeT(t));
    }
    ASSERT_TRUE(Import());
    EXPECT_EQ(Listed(ships), toShips);
    EXPECT_EQ(Listed(ports), toPorts);
    // The stored date order is newest first as the archive reads it back.
    archive_.LoadIndex(ships);
    const FolderIndex& index = archive_.loadedFolder().index;
    for (std::int32_t i = 1; i < index.recordCount; ++i) {
        EXPECT_GT(index.records[index.dateOrder[i - 1]].time,
                  index.records[index.dateOrder[i]].time);
    }
}

#ifdef _WIN32
const std::error_code kFolderOpened(5, std::system_category());  // ERROR_ACCESS_DENIED
#else
const std::error_code kFolderOpened(EISDIR, std::generic_category());
#endif

// A failure of the archive's own files ends the run: what was stored before
// stays listed, and the message says how much that was.
TEST_F(ImportTest, FailureHalfwayKeepsStoredTelexesListed) {
    const std::error_code code = kFolderOpened;  // the error the user is told
    const int ships = AddFolder("Ships", "ocean");
    const int ports = AddFolder("Ports", "harbour");
    for (int i = 0; i < 8; ++i) {
        Drop("T" + std::to_string(i), (i % 2 ? "MV OCEAN " : "HARBOUR ") + std::to_string(i),
             kFirstTime + 60 * i);
    }
    std::set<std::string> extracted, targets;
    view_.onShow = [&](const std::string& text) {
        const auto at = text.find("Extracting : ");
        if (at == std::string::npos)
            return;
        extracted.insert(text.substr(at + 13, text.find("\r\n", at) - at - 13));
        // The fault comes once both folders have received a telex.
        const bool bothBefore = targets.size() == 2;
        targets.insert(text.substr(text.find(" To : ") + 6));
        if (bothBefore || targets.size() != 2)
            return;
        // Both folders are open by now, so the default folder's data file is
        // what the next telex can't reach: the files still to come go there.
        fs::remove(work_ / "Default.Tx1");
        fs::create_directory(work_ / "Default.Tx1");
        for (const auto& entry : fs::directory_iterator(drop_)) {
            const std::string name = entry.path().filename().string();
            if (!extracted.count(name)) {
                WriteFileAtomic(entry.path(), "weather " + name);
            }
        }
    };
    EXPECT_FALSE(Import());
    ASSERT_EQ(targets.size(), 2u);

    ASSERT_EQ(view_.messages.size(), 1u);
    const std::string& message = view_.messages[0];
    EXPECT_EQ(message.rfind("Error loading files\r\n" + std::to_string(code.value()) + " ", 0), 0u)
        << message;
    EXPECT_NE(message.find(code.message()), std::string::npos) << message;
    EXPECT_NE(message.find("Default.Tx1"), std::string::npos) << message;
    EXPECT_NE(message.find("\r\n\r\n" + std::to_string(extracted.size()) +
                           " telexes were stored before the import stopped; the received files "
                           "stay on the update path"),
              std::string::npos)
        << message;
    EXPECT_FALSE(view_.ShowedReport());
    EXPECT_EQ(view_.refreshes, 1);
    EXPECT_EQ(settings_.decodedCount(), static_cast<int>(extracted.size()));
    EXPECT_EQ(archive_.totalTelexes(), static_cast<long long>(extracted.size()));
    // Both folders filled so far list everything they received.
    EXPECT_EQ(ListedCount(ships) + ListedCount(ports), extracted.size());
    EXPECT_GE(ListedCount(ships), 1u);
    EXPECT_GE(ListedCount(ports), 1u);
}

// A received file that can't be read holds back no other: it is named, left
// where it is, and the files after it are imported. Gone between the listing
// and its time, gone between its time and its text (the platform layer's
// hook removes it as it is opened), or dated after 2262, when the system's
// clock of files ends.
enum class Unreadable { GoneBeforeItsTime, GoneAtItsOpening, FarFuture };

fs::path removedAtOpening;  // the received file the hook below removes

int RemoveAtOpening(FileStep step, const fs::path& path) {
    if (step == FileStep::Open && path == removedAtOpening)
        fs::remove(path);
    return 0;
}

class ImportSkipTest : public ImportTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(ImportSkipTest, ReceivedFileThatCantBeReadIsSkippedAndTheOthersImported) {
    const Unreadable c = GetParam();
    const int ships = AddFolder("Ships", "ocean");
    for (int i = 0; i < 4; ++i)
        Drop("T" + std::to_string(i), "MV OCEAN " + std::to_string(i), kFirstTime + 60 * i);
    // The files come in listing order; the second one read is the bad one.
    const std::vector<std::string> listed = ListReceivedFiles(drop_);
    const std::string bad = listed[1];
    const fs::path badPath = drop_ / bad;
    // As the import names it: the update path ends in a separator of its own.
    const std::string named = NameOfPath(fs::path(drop_.string() + "/") / bad);
    std::string why;
    if (c == Unreadable::GoneBeforeItsTime) {
        view_.onShow = [&](const std::string& text) {
            if (text.find("Extracting : " + listed[0] + "\r\n") != std::string::npos)
                fs::remove(badPath);
        };
        why = "Can't read the time of " + named + ": " +
              make_error_code(std::errc::no_such_file_or_directory).message();
    } else if (c == Unreadable::GoneAtItsOpening) {
        removedAtOpening = badPath;
        SetFileStepHookForTests(RemoveAtOpening);
#ifdef _WIN32
        const std::error_code gone(2, std::system_category());  // ERROR_FILE_NOT_FOUND
#else
        const std::error_code gone = make_error_code(std::errc::no_such_file_or_directory);
#endif
        why = "Can't open " + named + ": " + gone.message();
    } else {
#ifdef _WIN32
        GTEST_SKIP() << "sets a file time through utimensat (POSIX)";
#else
        const timespec times[2] = {{10413792000, 0}, {10413792000, 0}};  // 1 January 2300
        ASSERT_EQ(::utimensat(AT_FDCWD, badPath.c_str(), times, 0), 0);
        why = "Can't read the time of " + named + ": " +
              make_error_code(std::errc::value_too_large).message();
#endif
    }

    const bool whole = Import();
    SetFileStepHookForTests(nullptr);
    EXPECT_TRUE(whole);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0],
              "1 received file was not imported: it could not be read, and stays on the update "
              "path for the next import.\r\n" +
                  why);
    // The report of the others, and they are stored.
    EXPECT_EQ(view_.telexText.rfind("Total 3  message(s) added to :", 0), 0u) << view_.telexText;
    EXPECT_EQ(ListedCount(ships), 3u);
    EXPECT_EQ(settings_.decodedCount(), 3);
    for (const auto& [text, time] : Listed(ships))
        EXPECT_EQ(text.find(bad.substr(1)), std::string::npos) << text;
    // A file that is still there is left as it was, for the next import.
    if (c == Unreadable::FarFuture) {
        EXPECT_EQ(ReadWholeFile(badPath), "MV OCEAN " + bad.substr(1));
        view_.messages.clear();
        EXPECT_TRUE(Import());
        EXPECT_EQ(view_.messages.size(), 1u);
        EXPECT_EQ(ListedCount(ships), 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(, ImportSkipTest,
                         ::testing::Values(Unreadable::GoneBeforeItsTime,
                                           Unreadable::GoneAtItsOpening, Unreadable::FarFuture),
                         [](const auto& info) {
                             return info.param == Unreadable::GoneBeforeItsTime ? "GoneBeforeItsTime"
                                    : info.param == Unreadable::GoneAtItsOpening
                                        ? "GoneAtItsOpening"
                                        : "FarFuture";
                         });

// A folder's data file holds at most 2 GiB. An import that reaches that
// limit stops: what fits is stored and listed, the message says how many
// telexes were stored, which folder is full and what to do, and every
// received file stays on the update path.
TEST_F(ImportTest, FullFolderStopsTheImportAndSaysWhatToDo) {
#ifdef _WIN32
    GTEST_SKIP() << "a sparse data file of 2 GiB (Windows would write it out)";
#else
    const int weather = AddFolder("Weather", "weather");
    // Room for four telexes of 1003 bytes ("@@@" included), not for five.
    store_test::WriteAlmostFullFolder(work_, archive_.folder(weather), 5000,
                                      DateFromTimeT(kFirstTime - 3600));
    for (int i = 0; i < 6; ++i) {
        Drop("W" + std::to_string(i), "WEATHER " + std::string(992, static_cast<char>('a' + i)),
             kFirstTime + 60 * (i + 1));
    }
    const auto dataSize = [&] { return fs::file_size(work_ / "Weather.Tx1"); };
    const std::uintmax_t before = dataSize();

    EXPECT_FALSE(Import());
    ASSERT_EQ(view_.messages.size(), 1u);
    const std::string& message = view_.messages[0];
    EXPECT_EQ(message.rfind("Error loading files\r\n" + std::to_string(EFBIG) + " ", 0), 0u)
        << message;
    EXPECT_NE(message.find("Weather.Tx1"), std::string::npos) << message;
    EXPECT_NE(message.find("\r\n\r\n4 telexes were stored before the import stopped; the "
                           "received files stay on the update path, and the next import takes "
                           "those not stored yet.\r\n\r\nThe folder Weather is full: its data "
                           "file can grow no further (a folder holds at most 2 GiB). Make a new "
                           "folder with rules of its own that take part of these telexes, or "
                           "re-filter Weather once other folders have rules that take part of its "
                           "telexes; then import again."),
              std::string::npos)
        << message;
    // What fitted is stored whole and listed; nothing more is in the file.
    EXPECT_EQ(OnDisk(weather).recordCount, 5);
    EXPECT_EQ(dataSize(), before + 4 * 1003);
    EXPECT_EQ(settings_.decodedCount(), 4);
    EXPECT_EQ(std::distance(fs::directory_iterator(drop_), fs::directory_iterator()), 6);
#endif
}

#ifndef _WIN32
// Fills a small file system with one file, as far as it takes.
void FillUp(const fs::path& file) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size() &&
           std::fflush(out) == 0) {
    }
    std::fclose(out);
}

#endif

enum class DiskFault { DataSpace, Inodes };

class ImportFullDiskTest : public ImportTest, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(ImportFullDiskTest, FullDiskLeavesNoTelexUnlisted) {
#ifdef _WIN32
    GTEST_SKIP() << "mounts a small tmpfs (Linux)";
#else
    const DiskFault fault = GetParam();
    const fs::path small = dir_ / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k,nr_inodes=32") != 0) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    mounted_ = small;
    UseWorkFolder(small);
    for (int i = 0; i < 4; ++i) {
        Drop("T" + std::to_string(i), std::string(29000, static_cast<char>('a' + i)),
             kFirstTime + 60 * i);
    }
    const fs::path filler = small / "filler";
    if (fault == DiskFault::DataSpace) {
        // Room for two telexes and a half: the third append fails.
        FillUp(filler);
        fs::resize_file(filler, fs::file_size(filler) - 20 * 4096);
    } else {
        // Every telex fits, but no index can be written: no inode is left.
        for (int i = 0; i < 1000; ++i) {
            std::FILE* f = std::fopen((small / ("i" + std::to_string(i))).c_str(), "wb");
            if (f == nullptr)
                break;
            std::fclose(f);
        }
    }

    EXPECT_FALSE(Import());
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].rfind("Error loading files\r\n" + std::to_string(ENOSPC) + " ", 0),
              0u)
        << view_.messages[0];
    EXPECT_FALSE(view_.ShowedReport());
    // What is listed is whole, and nothing else is in the data file.
    const std::size_t listed = ListedCount(1);
    EXPECT_EQ(fs::file_size(work_ / "Default.Tx1"), listed * 29003);
    EXPECT_EQ(settings_.decodedCount(), static_cast<int>(listed));
    EXPECT_EQ(archive_.totalTelexes(), static_cast<long long>(listed));
    EXPECT_EQ(archive_.totalBytes(), static_cast<long long>(listed * 29003));
    if (fault == DiskFault::DataSpace) {
        EXPECT_EQ(listed, 2u);
    } else {
        EXPECT_EQ(listed, 0u);
    }

    // With room again, the next import stores the rest.
    for (const auto& entry : fs::directory_iterator(small)) {
        const std::string name = entry.path().filename().string();
        if (name == "filler" || name[0] == 'i')
            fs::remove_all(entry.path());
    }
    view_.messages.clear();
    EXPECT_TRUE(Import());
    EXPECT_EQ(ListedCount(1), 4u);
    EXPECT_EQ(fs::file_size(work_ / "Default.Tx1"), 4u * 29003);
#endif
}

INSTANTIATE_TEST_SUITE_P(, ImportFullDiskTest,
                         ::testing::Values(DiskFault::DataSpace, DiskFault::Inodes),
                         [](const auto& info) {
                             return info.param == DiskFault::DataSpace ? "DataSpace" : "Inodes";
                         });

// A run cut off after its text went out but before its index did leaves a
// tail that no record lists; the next import cuts it away before it appends,
// and never touches listed text.
TEST_F(ImportTest, TailOfAnInterruptedRunIsReclaimed) {
    Drop("T1", "FIRST TELEX", kFirstTime);
    ASSERT_TRUE(Import());
    const std::string listed = ReadWholeFile(work_ / "Default.Tx1");
    ASSERT_EQ(listed, "first telex@@@");
    for (int run = 0; run < 3; ++run) {
        File data(work_ / "Default.Tx1", File::Mode::Append);
        data.Write("half a telex from a run that was kil");
        data.Close();
        ASSERT_TRUE(Import());  // nothing new: the tail stays until an append
    }
    Drop("T2", "SECOND TELEX", kFirstTime + 60);
    ASSERT_TRUE(Import());
    EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx1"), "first telex@@@second telex@@@");
    EXPECT_EQ(ListedCount(1), 2u);
}

#ifndef _WIN32
// A folder that can't be synced once the run's index is renamed in: the
// import fails, but that index is in place, and the text it lists stays.
TEST_F(ImportTest, IndexInPlaceWhoseFolderCantBeSyncedKeepsItsText) {
    Drop("T1", "FIRST TELEX", kFirstTime);
    Drop("T2", "SECOND TELEX", kFirstTime + 60);
    SetFileStepHookForTests(
        [](FileStep step, const fs::path&) { return step == FileStep::SyncFolder ? EIO : 0; });
    const bool imported = Import();
    SetFileStepHookForTests(nullptr);
    EXPECT_FALSE(imported);
    EXPECT_EQ(ListedCount(1), 2u);
    EXPECT_TRUE(Import());
    EXPECT_EQ(ListedCount(1), 2u);
}
#endif

// A folder whose data file no longer holds all its index lists: the damage
// shows in how far the file was cut.
struct CutShortCase {
    const char* name;
    long long keep;  // bytes of the data file left; -1 removes it
    const char* told;
};

class ImportCutShortTest : public ImportTest, public ::testing::WithParamInterface<CutShortCase> {
  protected:
    // The default folder holds three telexes of 14 bytes each, in the order
    // of the listing, and then its data file is cut to keep bytes.
    void StoreThreeThenCut(long long keep) {
        Drop("OLD1", "WEATHER ONE", kFirstTime);
        Drop("OLD2", "WEATHER TWO", kFirstTime + 60);
        Drop("OLD3", "WEATHER SIX", kFirstTime + 120);
        ASSERT_TRUE(Import());
        ASSERT_EQ(fs::file_size(work_ / "Default.Tx1"), 42u);
        fs::remove_all(drop_);
        fs::create_directories(drop_);
        if (keep < 0)
            fs::remove(work_ / "Default.Tx1");
        else
            fs::resize_file(work_ / "Default.Tx1", static_cast<std::uintmax_t>(keep));
        view_ = RecordingView{};
    }
    std::vector<std::string> DefaultFiles() const {
        const fs::path data = work_ / "Default.Tx1";
        return {fs::exists(data) ? ReadWholeFile(data) : "(none)",
                ReadWholeFile(work_ / "Default.Tx2")};
    }
};

// Appending to it would put new telexes where the damaged records point: the
// folder takes nothing, the damage stays as check tells it, and what went to
// other folders before stays stored, as after any failure halfway.
TEST_P(ImportCutShortTest, FolderCutShortTakesNothingAndOthersKeepTheirs) {
    const CutShortCase& c = GetParam();
    const int ships = AddFolder("Ships", "ocean");
    StoreThreeThenCut(c.keep);
    const std::vector<std::string> damaged = DefaultFiles();
    for (int i = 0; i < 4; ++i) Drop("T" + std::to_string(i), "MV OCEAN", kFirstTime + 600 + i);
    // Once Ships holds one, every file still to come goes to the default folder.
    bool turned = false;
    view_.onShow = [&](const std::string& text) {
        const auto at = text.find("Extracting : ");
        if (at == std::string::npos || turned)
            return;
        turned = true;
        const std::string first = text.substr(at + 13, text.find("\r\n", at) - at - 13);
        for (const auto& entry : fs::directory_iterator(drop_)) {
            if (entry.path().filename() != first)
                WriteFileAtomic(entry.path(), "weather " + entry.path().filename().string());
        }
    };

    EXPECT_FALSE(Import());
    ASSERT_TRUE(turned);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0], "Error loading files\r\nDamaged file " +
                                     NameOfPath(work_ / "Default.Tx1") +
                                     "\r\nits index Default.Tx2 lists " + c.told +
                                     " beyond its end, so nothing was added to the folder " +
                                     kDefaultName +
                                     "; marevo-cli check tells more\r\n\r\n1 telex was stored "
                                     "before the import stopped; the received files stay on the "
                                     "update path, and the next import takes those not stored "
                                     "yet.");
    EXPECT_FALSE(view_.ShowedReport());
    EXPECT_EQ(DefaultFiles(), damaged);
    EXPECT_EQ(ListedCount(ships), 1u);
    EXPECT_EQ(settings_.decodedCount(), 4);
    EXPECT_EQ(archive_.totalTelexes(), 4);
}

INSTANTIATE_TEST_SUITE_P(, ImportCutShortTest,
                         ::testing::Values(CutShortCase{"InsideATelex", 20, "2 telexes"},
                                           CutShortCase{"LastTelexOff", 28, "1 telex"},
                                           CutShortCase{"ToNothing", 0, "3 telexes"},
                                           CutShortCase{"Removed", -1, "3 telexes"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder the table left out because a file of it can't be read is
// still there: its telexes sent elsewhere would be stored again once it is
// back. The import stops before anything is written, and runs once it is.
TEST_F(ImportTest, FolderThatCantBeReadStopsTheImportBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const fs::path&)> hide;
    };
    std::vector<Case> cases = {
        {"index: a folder in its place", "Ships.Tx2",
         [](const fs::path& path) { fs::create_directory(path); }},
        {"data file: a folder in its place", "Ships.Tx1",
         [](const fs::path& path) { fs::create_directory(path); }},
    };
#ifndef _WIN32
    cases.push_back({"index: a link to a disk not there", "Ships.Tx2", [](const fs::path& path) {
                         fs::create_symlink("/nonexistent-disk/Ships.Tx2", path);
                     }});
    if (geteuid() != 0) {  // root reads every file
        cases.push_back({"index: no permission to read", "Ships.Tx2", [](const fs::path& path) {
                             WriteFileAtomic(path, "TlxIx0");
                             fs::permissions(path, fs::perms::none);
                         }});
    }
#endif
    Drop("A", "MV OCEAN", kFirstTime);
    Drop("B", "WEATHER", kFirstTime + 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        UseWorkFolder(work_);
        AddFolder("Ships", "ocean");
        const fs::path file = work_ / c.file;
        fs::rename(file, dir_ / "kept");
        c.hide(file);
        archive_.ReadFolderTable();
        const std::string defaultIndex = ReadWholeFile(work_ / "Default.Tx2");
        view_ = RecordingView{};
        settings_.SetDecodedCount(0);

        EXPECT_FALSE(Import());
        ASSERT_EQ(view_.messages.size(), 1u);
        EXPECT_NE(view_.messages[0].find(c.file), std::string::npos) << view_.messages[0];
        EXPECT_NE(view_.messages[0].find("nothing was imported"), std::string::npos)
            << view_.messages[0];
        EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx1"), "");
        EXPECT_EQ(ReadWholeFile(work_ / "Default.Tx2"), defaultIndex);
        EXPECT_EQ(settings_.decodedCount(), 0);
        EXPECT_EQ(archive_.totalTelexes(), 0);

        if (fs::is_regular_file(fs::symlink_status(file)))
            fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(file);
        fs::rename(dir_ / "kept", file);
        archive_.ReadFolderTable();
        view_ = RecordingView{};
        EXPECT_TRUE(Import());
        const int ships = FolderNumberOf("Ships.Tx1");
        ASSERT_NE(ships, -1);
        EXPECT_EQ(Listed(ships), (std::multiset<std::pair<std::string, double>>{
                                     {"mv ocean", DateFromTimeT(kFirstTime)}}));
        EXPECT_EQ(ListedCount(1), 1u);
    }
}

TEST_F(ImportTest, LoadedFolderThatReceivedTelexesIsNotKeptStale) {
    const int ships = AddFolder("Ships", "ocean");
    archive_.SetShownFolder(1);
    archive_.LoadIndex(1);
    archive_.LoadFolderText(1);
    Drop("A", "MV OCEAN", kFirstTime);
    ASSERT_TRUE(Import());
    // Only Ships received a telex: the loaded default folder is still true.
    EXPECT_EQ(archive_.loadedFolder().indexFolder, 1);

    Drop("B", "WEATHER", kFirstTime + 60);
    ASSERT_TRUE(Import());
    // The default folder changed on disk: an old copy written back would
    // drop the new telex, so nothing claims to be it until the view reloads.
    EXPECT_EQ(archive_.loadedFolder().indexFolder, -1);
    EXPECT_EQ(archive_.loadedFolder().textFolder, -1);
    EXPECT_THROW(archive_.WriteIndex(1), std::logic_error);
    EXPECT_EQ(ListedCount(1), 1u);
    EXPECT_EQ(ListedCount(ships), 1u);
}

TEST_F(ImportTest, CheckFloppyListsAndAsks) {
    // Nothing there: no question, nothing shown.
    EXPECT_FALSE(CheckFloppy(settings_, view_));
    EXPECT_EQ(settings_.updatePath(), drop_.string() + "/");
    settings_.SetUpdatePath((dir_ / "missing").string());
    EXPECT_FALSE(CheckFloppy(settings_, view_));
    settings_.SetUpdatePath((dir_ / "work" / "Default.Tx1").string());  // a file, not a folder
    EXPECT_FALSE(CheckFloppy(settings_, view_));
    EXPECT_TRUE(view_.questions.empty());
    EXPECT_TRUE(view_.shown.empty());

#ifndef _WIN32  // a link to itself: POSIX only
    // Another failure lets the import run into it and report it.
    fs::create_symlink(dir_ / "loop", dir_ / "loop");
    settings_.SetUpdatePath((dir_ / "loop").string());
    EXPECT_TRUE(CheckFloppy(settings_, view_));
    EXPECT_FALSE(ImportAndShow(archive_, settings_, view_));
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].rfind("Error loading files\r\n" + std::to_string(ELOOP) + " ", 0),
              0u);
    EXPECT_TRUE(view_.questions.empty());
    view_.shown.clear();
#endif

    settings_.SetUpdatePath(drop_.string());
    Drop("A.TXT", "telex", kFirstTime);
    Drop("PROG.EXE", "program", kFirstTime);  // counted although it won't be taken
    const auto names = ListReceivedFiles(drop_);
    ASSERT_EQ(names.size(), 2u);
    const std::string listing =
        "*** FILES ON FLOPPY ***\r\n" + names[0] + "\r\n" + names[1] + "\r\n";
    EXPECT_TRUE(CheckFloppy(settings_, view_));
    view_.answer = false;
    EXPECT_FALSE(CheckFloppy(settings_, view_));
    EXPECT_EQ(view_.shown, (std::vector<std::string>{listing, listing, "No telex files loaded !"}));
    EXPECT_EQ(
        view_.questions,
        std::vector<std::string>(2, "2  Files found on floppy. Do you want to update telex file"));
    EXPECT_EQ(settings_.updatePath(), drop_.string() + "/");
}

TEST_F(ImportTest, ListsOrdinaryVisibleFilesInDirectoryOrder) {
    for (const char* name : {"b.txt", "A.TXT", "c"}) Drop(name, "x", kFirstTime);
    Drop(".hidden", "x", kFirstTime);
    fs::create_directory(drop_ / "folder");
#ifndef _WIN32  // pipes and links: POSIX only
    ASSERT_EQ(::mkfifo((drop_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink(drop_ / "b.txt", drop_ / "link");        // names a file: listed
    fs::create_symlink(drop_ / "nowhere", drop_ / "dangling");  // names nothing
    fs::create_directory_symlink(drop_ / "folder", drop_ / "dirlink");
#endif

    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator(drop_)) {
        const std::string name = entry.path().filename().string();
        if (name == "b.txt" || name == "A.TXT" || name == "c" || name == "link") {
            expected.push_back(name);
        }
    }
    EXPECT_EQ(ListReceivedFiles(drop_), expected);
    EXPECT_THROW(ListReceivedFiles(dir_ / "missing"), std::system_error);
}

}  // namespace
}  // namespace marevo
