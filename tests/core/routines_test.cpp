// SPDX-License-Identifier: GPL-3.0-or-later
// The shared routines: NUL stripping, file checks and deletions that never
// fail loudly, settings lists and usage counters.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/Files.h"
#include "core/Routines.h"

namespace marevo {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh scratch directory under the system temp folder, with a random number in
// its name so that separate runs are unlikely to share one. It also gets a settings file path
// inside that directory, which is not created until a test writes it.
class RoutinesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("marevo-routines-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        // ini_ is given its real path here because the member starts with an empty path.
        ini_ = IniFile(dir_ / "Telex.Ini");
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights on the directory again so remove_all can empty it after a
        // test took permissions away; the error_code forms keep teardown from throwing when
        // something is already gone.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // Binary mode keeps "\r\n" unchanged on every platform. The temporary stream is closed and
    // flushed at the end of the statement, before the next line reads the file.
    void Touch(const fs::path& path, const std::string& bytes = "x") {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The exact bytes of the settings file, for comparing whole contents after a write.
    std::string Ini() const { return ReadWholeFile(ini_.Path()); }

    fs::path dir_;
    IniFile ini_{fs::path{}};
};

TEST(StripNullTest, CutsAtFirstNul) {
    using namespace std::string_literals;
    // Each pair is an input and its expected result. The s literals keep embedded NULs that a
    // plain C string would end at, so "ab\0cd\0" checks that only "ab", the bytes before the first
    // NUL, remains.
    const std::pair<std::string, std::string> cases[] = {
        {"no nul", "no nul"}, {"\0abc"s, ""}, {"ab\0cd\0"s, "ab"}, {"", ""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(StripNull(in), out);
}

TEST(MatchesPatternTest, StarAndQuestionMarkInAnyCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // A pattern must cover the whole name, ignoring letter case: "*.Bak" fails "Default.Bak2" and
    // "a.bak.keep" because text follows the last literal. "a*a*a" needs at least three a's, so
    // "aa" fails. The last row pairs 0xC0 with 0xE0, which LowerChar treats as upper and lower
    // case of one letter.
    const Case cases[] = {
        {"Default.Bak", "*.Bak", true},
        {"DEFAULT.BAK", "*.bak", true},
        {"Default.Bak2", "*.Bak", false},
        {"a.bak.keep", "*.bak", false},
        {"Crew.Tx2", "*.Tx?", true},
        {"Crew.Tx", "*.Tx?", false},
        {"x", "*", true},
        {"", "*", true},
        {"abcabd", "*ab?", true},
        {"aaa", "a*a*a", true},
        {"aa", "a*a*a", false},
        {"\xC0gypt.tx1", "\xE0*.TX1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    }
}

TEST_F(RoutinesTest, FileExistsOnlyForReadableFiles) {
    Touch(dir_ / "telex.txt");
    fs::create_directory(dir_ / "sub");
    EXPECT_TRUE(FileExists(dir_ / "telex.txt"));
    // One trailing separator after a file name still finds the file.
    EXPECT_TRUE(FileExists((dir_ / "telex.txt").string() + "/"));  // one separator is dropped
    EXPECT_FALSE(FileExists(dir_ / "sub"));
    EXPECT_FALSE(FileExists((dir_ / "sub").string() + "/"));
    EXPECT_FALSE(FileExists(dir_ / "missing"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("/"));
}

TEST_F(RoutinesTest, FileExistsFalseForUnreadableFile) {
#ifdef _WIN32
    GTEST_SKIP() << "no permission bits: Windows' read-only attribute leaves reading allowed";
#else
    // Root ignores permission bits, so taking them away would not make the file unreadable.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
#endif
    Touch(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::none);
    EXPECT_FALSE(FileExists(dir_ / "locked"));
}

TEST_F(RoutinesTest, KillFileDeletesMatchesInAnyCase) {
    // Only the three .bak names of any case match "*.bAk". "a.bak.keep" survives because text
    // follows ".bak", and "Crew.Tx1" does not match.
    for (const char* name : {"Default.Bak", "CREW.BAK", "crew.bak", "a.bak.keep", "Crew.Tx1"}) {
        Touch(dir_ / name);
    }
    fs::create_directory(dir_ / "old.bak");  // a directory is never deleted
    KillFile(dir_ / "*.bAk");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    // directory_iterator order is unspecified. In the sorted list "Crew.Tx1" comes before
    // "a.bak.keep" because ASCII upper case sorts before lower case.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Crew.Tx1", "a.bak.keep", "old.bak"}));

    Touch(dir_ / "Crew.Tx2");
    Touch(dir_ / "Crew.Tx22");
    KillFile(dir_ / "crew.tx?");
    EXPECT_FALSE(fs::exists(dir_ / "Crew.Tx1"));
    EXPECT_FALSE(fs::exists(dir_ / "Crew.Tx2"));
    EXPECT_TRUE(fs::exists(dir_ / "Crew.Tx22")) << "? stands for exactly one character";
}

TEST_F(RoutinesTest, KillFileIgnoresWhatItCannotDelete) {
    EXPECT_NO_THROW(KillFile(dir_ / "missing.Tx1"));
    // A missing file, a pattern in a missing directory and a directory named like a file all pass
    // without an exception.
    EXPECT_NO_THROW(KillFile(dir_ / "nowhere" / "*.Tx1"));
    fs::create_directory(dir_ / "ExSearch.Tx1");
    EXPECT_NO_THROW(KillFile(dir_ / "ExSearch.Tx1"));
    EXPECT_TRUE(fs::is_directory(dir_ / "ExSearch.Tx1"));

    // A plain name is taken from the current directory.
    Touch(dir_ / "ExSearch.Tx2");
    const fs::path before = fs::current_path();
    // Only non-fatal checks sit between this change of the process's working directory and its
    // restore, so later tests always get the old directory back.
    fs::current_path(dir_);
#ifndef _WIN32                 // Windows' file names ignore letter case in any case
    // Without a wildcard, no case folding takes place. On POSIX this lower-case name names no
    // file, so ExSearch.Tx2 survives.
    KillFile("exsearch.tx2");  // no wildcard: the name is exact
    EXPECT_TRUE(fs::exists(dir_ / "ExSearch.Tx2"));
#endif
    KillFile("ExSearch.Tx2");
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(dir_ / "ExSearch.Tx2"));
}

TEST_F(RoutinesTest, ReadIniCutsAndStopsAtNul) {
    using namespace std::string_literals;
    Touch(ini_.Path(), "[SetUp]\r\nInstalled=Fri\0junk\r\nWork_Folder=/a/b/c/d\r\n"s);
    // The value is cut at its embedded NUL, so only "Fri" comes back.
    EXPECT_EQ(ReadIni(ini_, "SetUp", "Installed", "", 30), "Fri");
    // With a limit of 5, the result is the four bytes "/a/b", one fewer than the number given.
    EXPECT_EQ(ReadIni(ini_, "SetUp", "Work_Folder", "", 5), "/a/b");
    // A missing key yields the default, cut at its NUL in the same way.
    EXPECT_EQ(ReadIni(ini_, "SetUp", "Update_Path", "dflt\0x"s, 250), "dflt");
}

TEST_F(RoutinesTest, ReadIniListStopsAtTheFirstGapAndTrims) {
    struct Case {
        const char* section;
        int highest;
        std::vector<std::string> list;
    };
    Touch(ini_.Path(),
          "[OnlyOne]\r\nFile1=egc\r\n"
          "[Padded]\r\nFile0=  EGC  \r\nFile1=\t tab\r\n"
          "[Gap]\r\nFile0=exe\r\nFile2=com\r\n"
          "[Blank]\r\nFile0=exe\r\nFile1=   \r\nFile2=com\r\n"
          "[Long]\r\nFile0=" +
              std::string(300, 'l') +
              "\r\n"
              // In any order and letter case, across a repeated header; the
              // first key of a number counts, and File02 is no File2.
              "[Shuffled]\r\nFile1=b\r\nFILE0=a\r\nfile1=again\r\nFile02=zero\r\nFile 3=x\r\n"
              "[Other]\r\nFile2=other\r\n[shuffled]\r\nFile2=c\r\n");
    // highest is the returned index of the last entry read, or -1 when File0 is absent. Gap stops
    // at the missing File1, and Blank treats a value that is empty after trimming as a gap. Long
    // keeps 254 of 300 bytes. In Shuffled, keys match in any case, the first key of a number wins,
    // File02 and "File 3" count as no number, and File2 is found under the repeated header.
    const Case cases[] = {
        {"OnlyOne", -1, {""}},
        {"Padded", 1, {"EGC", "tab"}},
        {"Gap", 0, {"exe"}},
        {"Blank", 0, {"exe"}},
        {"Missing", -1, {""}},
        {"Long", 0, {std::string(254, 'l')}},
        {"Shuffled", 2, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list{""};
        EXPECT_EQ(ReadIniList(ini_, list, "File", c.section), c.highest) << c.section;
        EXPECT_EQ(list, c.list) << c.section;
    }
    // The list grows as needed and is never shrunk.
    std::vector<std::string> longer{"a", "b", "c"};
    // Only index 0 is written; entries past the returned index keep their old values.
    EXPECT_EQ(ReadIniList(ini_, longer, "File", "Gap"), 0);
    EXPECT_EQ(longer, (std::vector<std::string>{"exe", "b", "c"}));
}

TEST_F(RoutinesTest, IncCounterAddsOne) {
    struct Case {
        const char* stored;
        const char* written;
    };
    // The stored text is read as its leading number, and one is added. "3.5" gives 4.5, which
    // rounds to the even 4. A sum beyond the int32 range, as for 2147483647 or 1E+20, is written
    // as 0. Text with no number counts as 0. The key "run" finds "Run", and the stored spelling
    // stays.
    const Case cases[] = {
        {"41", "42"},
        {"  7 runs", "8"},
        {"abc", "1"},
        {"", "1"},
        {"3.5", "4"},
        {"-1", "0"},
        {"2147483646", "2147483647"},
        {"2147483647", "0"},
        {"1E+20", "0"},
    };
    for (const Case& c : cases) {
        Touch(ini_.Path(), std::string("[Counts]\r\nRun=") + c.stored + "\r\n");
        IncCounter(ini_, "run");
        EXPECT_EQ(Ini(), std::string("[Counts]\r\nRun=") + c.written + "\r\n") << c.stored;
    }
}

TEST_F(RoutinesTest, IncCounterAddsMissingSectionOrFile) {
    // A missing [Counts] section is appended at the end, after the existing sections. New keys
    // follow in the order they are first counted.
    const std::string start = "'Marevo configuration file\r\n\r\n[InclFiles]\r\n";
    Touch(ini_.Path(), start);
    IncCounter(ini_, "Copy");
    EXPECT_EQ(Ini(), start + "[Counts]\r\nCopy=1\r\n");
    IncCounter(ini_, "Copy");
    IncCounter(ini_, "Print");
    EXPECT_EQ(Ini(), start + "[Counts]\r\nCopy=2\r\nPrint=1\r\n");

    fs::remove(ini_.Path());
    // With no file at all, the counter creates one holding only the section and the key.
    IncCounter(ini_, "Delete");
    EXPECT_EQ(Ini(), "[Counts]\r\nDelete=1\r\n");
}

}  // namespace
}  // namespace marevo
