// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown: the settings file created and read at start, the
// counters, work folder and search history written at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "session/Startup.h"
#include "store/Archive.h"

namespace marevo {
namespace {

namespace fs = std::filesystem;

// Fixed so the Installed line that the first start writes is known in advance: it reads "Fri, 07
// Jun 2002".
double Today() {
    return MakeDate(2002, 6, 7, 9, 30);
}  // a Friday

// Gives each test its own program folder under the temp directory, named with a random number so
// that runs do not share a Telex.Ini. Settings point at it before any test calls Start.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Kept so TearDown can restore the working directory, and so tests can check that start-up
        // leaves it unchanged.
        before_ = fs::current_path();
        home_ = fs::temp_directory_path() /
                ("marevo-startup-" + std::to_string(std::random_device{}()));
        fs::create_directories(home_);
        // Canonical so that paths the tests expect, built from home_, compare equal to the
        // resolved paths the settings report.
        home_ = fs::canonical(home_);
        settings_.SetProgramFolder(home_);
    }
    void TearDown() override {
        fs::current_path(before_);
        // A folder that can't be removed is ignored rather than thrown from TearDown.
        std::error_code ec;
        fs::remove_all(home_, ec);
    }
    void PutIni(const std::string& bytes) {
        // Binary, so the "\r\n" line ends in the test strings reach the file unchanged.
        std::ofstream(home_ / "Telex.Ini", std::ios::binary) << bytes;
    }
    std::string Ini() const { return ReadWholeFile(home_ / "Telex.Ini"); }
    // The default start time of 1000 seconds is what the SaveAndExitTest end times are measured
    // from: 1061 is 61 seconds, one whole minute.
    void Start(const std::vector<std::string>& args = {}, double seconds = 1000) {
        StartProgram(settings_, args, view_, seconds, Today());
    }

    fs::path before_, home_;
    Settings settings_;
    QuietView view_;
};

TEST_F(StartupTest, FirstStartCreatesDefaultIniAndUsesProgramFolder) {
    // Set before the start: the default file has no [Search] section, so the history already held
    // is kept.
    settings_.SetSearchHistory({"kept"});
    Start({}, 3600.5);

    const std::string expected =
        std::string(kDefaultIni) + "[SetUp]\r\nInstalled=Fri, 07 Jun 2002\r\n";
    EXPECT_EQ(Ini(), expected);
    EXPECT_EQ(std::string(kDefaultIni),
              "'Marevo configuration file\r\n\r\n[ExemptExtension]\r\nFile0=exe\r\nFile1=com\r\n"
              "\r\n[ExemptNames]\r\nFile0=egc\r\n\r\n[InclFiles]\r\n");
    EXPECT_EQ(settings_.workFolder(), home_);
    EXPECT_EQ(fs::current_path(), before_);  // every path is a full one
    EXPECT_EQ(view_.status, home_.string());
    EXPECT_EQ(settings_.updatePath(), "/media/floppy/");
    EXPECT_EQ(settings_.lists().exemptExtensions, (std::vector<std::string>{"exe", "com"}));
    EXPECT_EQ(settings_.lists().exemptNames, (std::vector<std::string>{"egc"}));
    // The empty [InclFiles] section of the defaults yields one empty string, not an empty list.
    EXPECT_EQ(settings_.lists().includeStrings, (std::vector<std::string>{""}));
    EXPECT_EQ(settings_.searchHistory(), (std::vector<std::string>{"kept"}));  // none stored
    EXPECT_EQ(settings_.decodedCount(), 0);
    EXPECT_EQ(settings_.startTime(), 3600.5);
    EXPECT_EQ(settings_.lastQuery(), "Search query is empty");

    // The installation date is written once only.
    StartProgram(settings_, {}, view_, 0, Today() + 400);
    EXPECT_EQ(Ini(), expected);
}

TEST_F(StartupTest, ReadsStoredSettings) {
    fs::create_directory(home_ / "archive");
    // Decoded "1234.6 telexes" is read as 1235, so the leading number is rounded and the trailing
    // text dropped. File0 is trimmed to "EGC", and File2 is not read because File1 is missing.
    PutIni("[SetUp]\r\nInstalled=Mon, 01 Jan 2001\r\nWork_Folder=" + (home_ / "archive").string() +
           "\r\nUpdate_Path=/mnt/telex/\r\n[Counts]\r\nDecoded=1234.6 telexes\r\n"
           "[ExemptExtension]\r\n[ExemptNames]\r\nFile0=  EGC  \r\nFile2=lost\r\n"
           "[Search]\r\nS0=pump\r\nS1=engine\r\n");
    // These old names must be gone after the start: the lists are replaced, not merged.
    ImportLists old;
    old.exemptNames = {"old", "older"};
    settings_.SetLists(old);
    Start();
    EXPECT_EQ(settings_.workFolder(), home_ / "archive");
    EXPECT_EQ(fs::current_path(), before_);
    EXPECT_EQ(settings_.decodedCount(), 1235);
    EXPECT_EQ(settings_.updatePath(), "/mnt/telex/");
    EXPECT_EQ(settings_.lists().exemptExtensions, (std::vector<std::string>{""}));
    EXPECT_EQ(settings_.lists().exemptNames, (std::vector<std::string>{"EGC"}));  // reset first
    EXPECT_EQ(settings_.searchHistory(), (std::vector<std::string>{"pump", "engine"}));
}

TEST_F(StartupTest, WorkFolderThatIsNoDirectoryFallsBack) {
    std::ofstream(home_ / "plain.txt") << "x";
    // A plain file, a path that doesn't exist and an empty value all fall back to the program
    // folder.
    for (const std::string& stored :
         {(home_ / "plain.txt").string(), (home_ / "gone").string(), std::string()}) {
        PutIni("[SetUp]\r\nInstalled=x\r\nWork_Folder=" + stored + "\r\n");
        Start();
        EXPECT_EQ(settings_.workFolder(), home_) << stored;
        EXPECT_EQ(fs::current_path(), before_) << stored;
    }
}

// A work folder that Telex.Ini names and that can't be used (a disk not
// mounted) is told at start; the run uses the program folder, and the named
// one stays in Telex.Ini for the next start, unless another is chosen.
TEST_F(StartupTest, MissingWorkFolderIsToldAndStaysNamed) {
    std::ofstream(home_ / "plain.txt") << "x";
    struct Case {
        std::string stored;
        std::string why;  // "" when nothing is told
    };
#ifdef _WIN32
    // On Windows the expected reason is the system's own message for entering that path.
    const std::string gone = CannotEnter(home_ / "gone").message();  // the system's words
#else
    const std::string gone = "No such file or directory";
#endif
    const Case cases[] = {
        {(home_ / "gone").string(), gone},
        {(home_ / "plain.txt").string(), "Not a directory"},
        {"", ""},
    };
    // Telex.Ini is rewritten in each case, so the cases do not depend on each other's state.
    for (const Case& c : cases) {
        PutIni("[SetUp]\r\nInstalled=x\r\nWork_Folder=" + c.stored + "\r\n");
        Start();
        EXPECT_EQ(settings_.workFolder(), home_) << c.stored;
        if (c.why.empty()) {
            EXPECT_EQ(MissingWorkFolderText(settings_), "") << c.stored;
            continue;
        }
        EXPECT_EQ(MissingWorkFolderText(settings_),
                  "The work folder " + c.stored + " that Telex.Ini names can't be used (" + c.why +
                      "). Marevo uses " + home_.string() +
                      " instead for now: telexes imported meanwhile are stored there, apart from "
                      "the archive in " +
                      c.stored +
                      ". If that folder is on a disk that is not mounted, mount it and start "
                      "again.");
        Archive archive;
        archive.SetWorkFolder(home_);
        // Saving keeps the folder named in Telex.Ini, not the program folder used for this run.
        SaveAndExit(archive, settings_, 1061);
        EXPECT_EQ(ReadIni(settings_.ini(), "SetUp", "Work_Folder", "", 250), c.stored);
        // A folder chosen in the run is the one kept.
        settings_.SetWorkFolder(home_);
        EXPECT_EQ(MissingWorkFolderText(settings_), "");
        SaveAndExit(archive, settings_, 1061);
        EXPECT_EQ(ReadIni(settings_.ini(), "SetUp", "Work_Folder", "", 250), home_.string());
    }
}

// A Telex.Ini that is there but can't be read (here a folder in its place)
// stops the start with its name: the defaults would import from another
// update path into another work folder. Nothing is written over it.
TEST_F(StartupTest, SettingsThatCantBeReadStopTheStart) {
    // A directory where Telex.Ini should be can't be read as a file.
    fs::create_directory(home_ / "Telex.Ini");
    for (const bool writing : {false, true}) {
        try {
            // The same refusal is expected whether or not the start may write.
            StartProgram(settings_, {}, view_, 1000, Today(), writing);
            ADD_FAILURE() << "started with writing " << writing;
        } catch (const std::system_error& error) {
            EXPECT_NE(std::string(error.what()).find("Telex.Ini"), std::string::npos)
                << error.what();
        }
    }
    // The directory is still there and empty, so nothing was written into or over it.
    EXPECT_TRUE(fs::is_directory(home_ / "Telex.Ini"));
    EXPECT_TRUE(fs::is_empty(home_ / "Telex.Ini"));
}

TEST_F(StartupTest, UpdatePathFromCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string updatePath;
    };
    // "/f:d" shows the switch is matched without regard to case, and "abc/F:B" that it is found
    // inside a longer argument. "F:y" without a slash and "/G:x" are not the switch, and "/F:"
    // with no path keeps the configured one.
    const Case cases[] = {
        {{"/f:d"}, "d"},
        {{"-x", "/F:/media/x"}, "/media/x"},
        {{"abc/F:B"}, "B"},
        {{}, "/mnt/configured/"},
        {{"/G:x", "F:y"}, "/mnt/configured/"},
        {{"/F:"}, "/mnt/configured/"},  // an empty path would scan the work folder itself
    };
    for (const Case& c : cases) {
        PutIni("[SetUp]\r\nInstalled=x\r\nUpdate_Path=/mnt/configured/\r\n");
        Start(c.args);
        EXPECT_EQ(settings_.updatePath(), c.updatePath) << ::testing::PrintToString(c.args);
        // A path from the command line holds for this run only; Telex.Ini keeps the configured
        // one.
        EXPECT_EQ(ReadIni(settings_.ini(), "SetUp", "Update_Path", "", 250), "/mnt/configured/");
    }
}

TEST(RunMinutesTest, WholeMinutesOfTheRoundedSeconds) {
    struct Case {
        double start, end;
        int minutes;
    };
    // Seconds are rounded half to even before the division by 60: 1059.5-1000 = 59.5 becomes 60,
    // one minute, and 60.5 becomes 60 too. An end below the start means past midnight: 86370 to 30
    // is 30 + 30 = 60 s, one minute.
    const Case cases[] = {
        {1000, 1059, 0},   {1000, 1061, 1},          {1000, 1059.5, 1},  // 59.5 -> 60 (even)
        {1000, 1060.5, 1}, {1000, 1119.5, 2},        {1000, 1000, 0},
        {86370, 30, 1},    {80000.25, 6799.75, 220},  // past midnight: 13199.5 s
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunMinutes(c.start, c.end), c.minutes) << c.start << " -> " << c.end;
    }
}

// Starts from the default lines plus an Installed line, at 1000 seconds, with the archive in the
// program folder.
class SaveAndExitTest : public StartupTest {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        PutIni(std::string(kDefaultIni) + "[SetUp]\r\nInstalled=x\r\n");
        Start({}, 1000);
        archive_.SetWorkFolder(home_);
    }
    // "-" stands for a missing key, so a test can tell a key that was never written from a written
    // "0".
    std::string Counts(const char* key) { return ReadIni(settings_.ini(), "Counts", key, "-", 30); }

    Archive archive_;
};

TEST_F(SaveAndExitTest, TimeCounterAddsWholeMinutes) {
    struct Case {
        const char* stored;
        double end;
        const char* written;
    };
    // A stored "12.5" with no minutes added is written as "12". A stored "1E+30" is written as "0"
    // even after 3600 s, which is 60 minutes.
    const Case cases[] = {
        {nullptr, 1059, "0"}, {nullptr, 1061, "1"}, {"100", 1061, "101"},
        {"12.5", 1000, "12"}, {"1E+30", 4600, "0"},
    };
    for (const Case& c : cases) {
        // Each case starts from no counters, or from just its own stored Time.
        settings_.ini().DeleteSection("Counts");
        if (c.stored)
            settings_.ini().Write("Counts", "Time", c.stored);
        SaveAndExit(archive_, settings_, c.end);
        EXPECT_EQ(Counts("Time"), c.written) << (c.stored ? c.stored : "missing") << " " << c.end;
    }
}

TEST_F(SaveAndExitTest, WritesCountersWorkFolderAndDeletesSearchFiles) {
    std::ofstream(home_ / "ExSearch.Tx1") << "x";
    std::ofstream(home_ / "ExSearch.Tx2") << "x";
    settings_.SetDecodedCount(77);
    // Each save counts one run and 61 s, one minute, so two saves give Run 2 and Time 2.
    SaveAndExit(archive_, settings_, 1061);
    SaveAndExit(archive_, settings_, 1061);
    EXPECT_EQ(Counts("Run"), "2");
    EXPECT_EQ(Counts("Decoded"), "77");
    EXPECT_EQ(Counts("Time"), "2");
    EXPECT_EQ(ReadIni(settings_.ini(), "SetUp", "Work_Folder", "", 250), home_.string());
    EXPECT_FALSE(fs::exists(home_ / "ExSearch.Tx1"));
    EXPECT_FALSE(fs::exists(home_ / "ExSearch.Tx2"));
    // The default lines stay in front, byte for byte.
    EXPECT_EQ(Ini().substr(0, std::string(kDefaultIni).size()), kDefaultIni);
}

TEST_F(SaveAndExitTest, SearchHistoryKeepsElevenEntries) {
    std::vector<std::string> history;
    for (int i = 0; i < 15; ++i) history.push_back("query " + std::to_string(i));
    settings_.SetSearchHistory(history);
    // Of the 15 queries only S0 to S10 are written, the first eleven.
    SaveAndExit(archive_, settings_, 1061);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(ReadIni(settings_.ini(), "Search", "S" + std::to_string(i), "-", 255),
                  "query " + std::to_string(i));
    }
    EXPECT_EQ(ReadIni(settings_.ini(), "Search", "S11", "-", 255), "-");

    // One entry replaces the whole section, and the next start reads it back.
    settings_.SetSearchHistory({"pump"});
    // S1 is gone, so saving rewrites the whole section rather than overwriting keys one by one.
    SaveAndExit(archive_, settings_, 1061);
    EXPECT_EQ(ReadIni(settings_.ini(), "Search", "S1", "-", 255), "-");
    settings_.SetSearchHistory({"a", "b", "c"});
    // The start replaces the history held in memory (a, b, c) with the stored one.
    Start();
    EXPECT_EQ(settings_.searchHistory(), (std::vector<std::string>{"pump"}));
}

TEST_F(SaveAndExitTest, LoadedFolderGoesBackOnlyIntoItsOwnFiles) {
    std::ofstream(home_ / "Default.Tx1") << "default text@@@";
    FolderRecord search, defaultFolder, crew;
    search.dataFile = kSearchDataFile;
    search.indexFile = kSearchIndexFile;
    defaultFolder.dataFile = kDefaultDataFile;
    defaultFolder.indexFile = kDefaultIndexFile;
    crew.dataFile = "Crew.Tx1";
    crew.indexFile = "Crew.Tx2";
    archive_.AddFolder(defaultFolder);
    archive_.AddFolder(crew);
    archive_.SetFolder(0, search);
    // Folder 1 is shown while the loaded text belongs to folder 2 (Crew): the save must follow the
    // loaded state, not the shown folder.
    archive_.SetShownFolder(1);  // shown, but the loaded state is folder 2's
    LoadedFolder crewLoaded;
    crewLoaded.indexFolder = 2;
    crewLoaded.textFolder = 2;
    crewLoaded.text = "crew text@@@";
    archive_.SetLoaded(crewLoaded);
    std::ofstream(home_ / "ExSearch.Tx1") << "x";
    SaveAndExit(archive_, settings_, 1061);
    // Crew's text and index are written, the default's text is untouched and no default index is
    // made.
    EXPECT_EQ(ReadWholeFile(home_ / "Crew.Tx1"), "crew text@@@");
    EXPECT_TRUE(fs::exists(home_ / "Crew.Tx2"));
    EXPECT_EQ(ReadWholeFile(home_ / "Default.Tx1"), "default text@@@");
    EXPECT_FALSE(fs::exists(home_ / "Default.Tx2"));
    EXPECT_FALSE(fs::exists(home_ / "ExSearch.Tx1"));
}

TEST_F(SaveAndExitTest, EveryStepRunsAndFailedWritesKeepTheOldIni) {
    const std::string before = Ini();
    // The failure lasts while this object lives, so it covers every write in the SaveAndExit
    // below.
    FailingWritesForTests failing({"Telex.Ini"});  // every settings write fails halfway
    std::ofstream(home_ / "ExSearch.Tx1") << "x";
    std::ofstream(home_ / "ExSearch.Tx2") << "x";
    settings_.SetSearchHistory({"pump"});
    std::vector<std::string> failures;
    // Failures are returned as messages, not thrown, so the remaining steps still run.
    EXPECT_NO_THROW(failures = SaveAndExit(archive_, settings_, 1061));
    // Telex.Ini keeps its old bytes although every write to it failed halfway.
    EXPECT_EQ(Ini(), before);
    // Each kind of step that failed is told once, naming the file.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].rfind("Saving the usage counters failed\n", 0), 0u) << failures[0];
    EXPECT_EQ(failures[1].rfind("Saving the work folder failed\n", 0), 0u) << failures[1];
    EXPECT_EQ(failures[2].rfind("Saving the search history failed\n", 0), 0u) << failures[2];
    for (const std::string& failure : failures)
        EXPECT_NE(failure.find("Telex.Ini"), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists(home_ / "ExSearch.Tx1"));  // steps after the failures ran
    EXPECT_FALSE(fs::exists(home_ / "ExSearch.Tx2"));
}

// Sets MAREVO_HOME, or removes it for none.
void SetHome(const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s("MAREVO_HOME", value ? value->c_str() : "");  // an empty value removes it
#else
    if (value)
        setenv("MAREVO_HOME", value->c_str(), 1);
    else
        unsetenv("MAREVO_HOME");
#endif
}

TEST(ProgramFolderTest, HomeVariableOrExecutableFolder) {
    // The value is saved so that the last line can restore the environment for other tests.
    const char* old = std::getenv("MAREVO_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    SetHome("/opt/marevo-test");
    // With MAREVO_HOME set, its value wins over the folder of the path that was passed in.
    EXPECT_EQ(ProgramFolder("/usr/bin/marevo"), fs::path("/opt/marevo-test"));
    SetHome(std::nullopt);
    // The build puts the command-line program beside this test program.
    EXPECT_TRUE(fs::equivalent(ProgramFolder("whatever"), fs::path(MAREVO_CLI).parent_path()));
    SetHome(saved);
}

// The update path is used as the user wrote it; one relative to a folder is
// the work folder's, where the program once stood while it ran.
TEST(UpdateFolderTest, RelativeMeansTheWorkFolders) {
    Settings settings;
    settings.SetWorkFolder(fs::temp_directory_path() / "work");
    const fs::path absolute = fs::temp_directory_path() / "floppy";
    const struct {
        std::string written;
        fs::path expected;
    } cases[] = {
        {absolute.string(), absolute},
        {"drop", settings.workFolder() / "drop"},
        {"drop/inner/", settings.workFolder() / "drop/inner/"},
        {"", fs::path()},  // no update path lists nothing, not the work folder
    };
    for (const auto& c : cases) {
        settings.SetUpdatePath(c.written);
        // An absolute path is returned as written, a relative one is joined to the work folder and
        // an empty one gives an empty path.
        EXPECT_EQ(settings.UpdateFolder(), c.expected) << c.written;
    }
}

}  // namespace
}  // namespace marevo
