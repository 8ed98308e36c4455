// SPDX-License-Identifier: GPL-3.0-or-later
// marevo-cli's commands for folders, rules and re-filtering as a script uses
// them, and a re-filter killed at many moments: afterwards every telex is
// listed in some folder's index or in the backups, restore puts the folder
// back, and a second run finishes the job.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_support.h"
#include "core/Files.h"
#include "rules_support.h"
#include "store_support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace marevo {
namespace {

using rules_test::Listed;
using rules_test::Recoverable;
using rules_test::Snapshot;
using store_test::DefaultFolder;
using store_test::Folder;
using store_test::WriteFolder;

using cli_test::Result;

FolderRecord RuleFolder(const std::string& name, const std::string& contain,
                        const std::string& orContain = "") {
    FolderRecord folder = Folder(name);
    folder.rules[0] = contain;
    folder.rules[2] = orContain;
    return folder;
}

class RulesCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "runs and kills marevo-cli as POSIX processes";
#endif
        dir_ = fs::temp_directory_path() /
               ("marevo-rules-cli-" + std::to_string(CurrentProcessId()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        home_ = dir_ / "home";
        work_ = dir_ / "work";
        for (const auto& folder : {home_, work_}) fs::create_directories(folder);
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    static std::string Quote(const std::string& text) {
        return cli_test::Quote(text);
    }
    Result Run(const std::string& arguments, const std::string& env = "",
               const std::string& program = MAREVO_CLI) const {
        return cli_test::RunCli(home_, "--work " + Quote(work_.string()) + " " + arguments, dir_,
                                env, program);
    }

    // A default folder of n telexes, a few in every five for the rule
    // folders Bunkers, Crew and Weather (which holds one of them already).
    std::vector<std::string> MakeArchive(int n) const {
        std::vector<std::string> texts;
        std::vector<double> times;
        const char* topics[] = {"bunkers at fujairah", "crew change manila", "weather routing",
                                "eta rotterdam", "cargo documents"};
        for (int k = 0; k < n; ++k) {
            texts.push_back("zczc " + std::to_string(k) + " " + topics[k % 5] + " " +
                            std::string(200 + k % 300, 'x'));
            times.push_back(40000 + k * 0.01);
        }
        WriteFolder(work_, DefaultFolder(), texts, times);
        WriteFolder(work_, RuleFolder("Bunkers", "bunkers"), {});
        WriteFolder(work_, RuleFolder("Crew", "crew change", "crewing"), {});
        WriteFolder(work_, RuleFolder("Weather", "weather"), {texts[2]}, {times[2]});
        return texts;
    }

    // Each folder's telex texts, by index file, without regard to order.
    std::map<std::string, std::multiset<std::string>> Contents() const {
        std::map<std::string, std::multiset<std::string>> contents;
        for (const auto& [name, bytes] : Snapshot(work_)) {
            if (!name.ends_with(".Tx2"))
                continue;
            const IndexHeader header = ParseIndexHeader(bytes, work_ / name);
            for (const auto& telex : Listed(work_ / name, work_ / header.folder.dataFile))
                contents[name].insert(telex.first);
        }
        return contents;
    }
    bool AnyBackup() const {
        for (const auto& entry : fs::directory_iterator(work_)) {
            if (entry.path().extension() == ".Bak")
                return true;
        }
        return false;
    }
    void ResetWork(const fs::path& pristine) const {
        fs::remove_all(work_);
        fs::copy(pristine, work_);
    }

    // After a run that was cut off: nothing lost; the folder put back when
    // backups were left; then a run that finishes.
    void RecoverAndFinish(const std::vector<std::string>& texts,
                          const std::map<std::string, std::string>& pristine,
                          const std::map<std::string, std::multiset<std::string>>& expected) {
        const std::set<std::string> held = Recoverable(work_);
        for (const std::string& text : texts) ASSERT_EQ(held.count(text), 1u) << text.substr(0, 12);
        if (AnyBackup()) {
            const Result restore = Run("restore 1");
            ASSERT_EQ(restore.status, 0) << restore.err;
            const auto now = Snapshot(work_);
            if (restore.out.find("is back") != std::string::npos) {
                EXPECT_EQ(now.at("Default.Tx1"), pristine.at("Default.Tx1"));
                EXPECT_EQ(now.at("Default.Tx2"), pristine.at("Default.Tx2"));
            }
        }
        const Result again = Run("filter 1");
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(Contents(), expected);
        EXPECT_FALSE(AnyBackup());
    }

    fs::path dir_, home_, work_;
};

TEST_F(RulesCliTest, CommandsDoWhatTheRulesWindowDoes) {
    MakeArchive(10);
    // Table order: the default folder took the place of the first name.
    Result result = Run("rules");
    EXPECT_EQ(result.out,
              "Crew\tcrew change\t\tcrewing\t\nBunkers\tbunkers\t\t\t\nWeather\tweather\t\t\t\n");

    // Its number as the next command reads the table: by name, before Crew.
    result = Run("new-folder 'crew lists'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "2\tCrew Lists\n");
    const auto before = Snapshot(work_);
    struct Refused {
        const char* arguments;
        int status;  // 1 refused by the archive's state, 2 wrong use
    };
    for (const Refused refused :
         {Refused{"new-folder 'crew lists'", 2}, Refused{"new-folder 'a/b'", 2},
          Refused{"set-rules 1 x '' '' ''", 2}, Refused{"set-rules 0 x '' '' ''", 2},
          Refused{"rename-folder 1 Mine", 2}, Refused{"rename-folder Crew Bunkers", 2},
          Refused{"filter 0", 2}, Refused{"restore 1", 1}}) {
        SCOPED_TRACE(refused.arguments);
        result = Run(refused.arguments);
        EXPECT_EQ(result.status, refused.status);
        EXPECT_EQ(result.err.rfind("marevo-cli: ", 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(Run("set-rules 9 x '' '' ''").status, 2);
    EXPECT_EQ(Run("set-rules Crew x ''").status, 2);
    EXPECT_EQ(Snapshot(work_), before);

    EXPECT_EQ(Run("set-rules 'Crew Lists' CARGO '' '' ROTTERDAM").status, 0);
    EXPECT_EQ(Run("rename-folder 'Crew Lists' 'Cargo'").status, 0);
    EXPECT_EQ(
        Run("rules").out,
        "Cargo\tcargo\t\t\trotterdam\nCrew\tcrew change\t\tcrewing\t\nBunkers\tbunkers\t\t\t\n"
        "Weather\tweather\t\t\t\n");
    EXPECT_TRUE(fs::exists(work_ / "Cargo.Tx1"));

    const auto unfiltered = Snapshot(work_);
    const Result dry = Run("filter --dry-run 1");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(Snapshot(work_), unfiltered);
    const Result real = Run("filter 1");
    EXPECT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(real.out, dry.out);
    EXPECT_EQ(real.out,
              "Total 9  message(s) added to :\n\n0\t ! Search Result\n2\t 'Default\n2\tCargo\n"
              "2\tCrew\n2\tBunkers\n1\tWeather\n");
}

// A number printed is the number the next command reads: a script may use
// it at once, and a command given a number says which folder it changed.
TEST_F(RulesCliTest, NumbersPrintedAreTheNextCommandsNumbers) {
    MakeArchive(5);
    // The line of folders that names folder in the next command's table.
    const auto placeOf = [this](const std::string& name) {
        const std::string table = Run("folders").out;
        const std::size_t at = table.find("\t" + name + "\t");
        EXPECT_NE(at, std::string::npos) << table;
        return table.substr(table.rfind('\n', at) + 1, at - table.rfind('\n', at) - 1);
    };
    for (const char* name : {"weather reports", "agents", "zulu"}) {
        const Result made = Run(std::string("new-folder ") + Quote(name));
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string number = made.out.substr(0, made.out.find('\t'));
        EXPECT_EQ(placeOf(made.out.substr(number.size() + 1, made.out.size() - number.size() - 2)),
                  number)
            << made.out;
    }
    const std::string agents = placeOf("Agents");
    Result result = Run("set-rules " + agents + " agency '' '' ''");
    EXPECT_EQ(result.out, agents + "\tAgents\n");
    EXPECT_NE(Run("rules").out.find("Agents\tagency\t"), std::string::npos);
    // By name nothing is printed: the name says it.
    EXPECT_EQ(Run("set-rules Agents agent '' '' ''").out, "");

    result = Run("rename-folder " + agents + " Yards");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, agents + "\tAgents\n" + placeOf("Yards") + "\tYards\n");
    result = Run("rename-folder Yards Abc");
    EXPECT_EQ(result.out, placeOf("Abc") + "\tAbc\n");
}

#ifndef _WIN32
TEST_F(RulesCliTest, FilterKilledAtAnyMomentLosesNoTelex) {
    const std::vector<std::string> texts = MakeArchive(2000);
    const fs::path pristine = dir_ / "pristine";
    fs::copy(work_, pristine);
    const auto pristineFiles = Snapshot(pristine);
    ASSERT_EQ(Run("filter 1").status, 0);
    const auto expected = Contents();

#ifdef MAREVO_CLI_FAULTS
    // The run's steps between its data backup and that backup's removal:
    // the folder emptied, every telex stored again, every target's index.
    ResetWork(pristine);
    const fs::path trace = dir_ / "trace";
    ASSERT_EQ(
        Run("filter 1", "MAREVO_FAULT_TRACE=" + Quote(trace.string()), MAREVO_CLI_FAULTS).status,
        0);
    int made = 0, removed = 0;
    {
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const int step = std::atoi(line.c_str());
            if (made == 0 && line.find("\tlink\t") != std::string::npos &&
                line.ends_with(".Tx1.Bak"))
                made = step;
            if (made > 0 && removed == 0 && line.find("\tremove\t") != std::string::npos &&
                line.ends_with(".Bak"))
                removed = step;
        }
    }
    ASSERT_GT(removed, made + 5);

    // Stopped dead at the run's first steps once its backups are made, after
    // two fifths of them, and at its last ones before the backups go.
    for (const int step :
         {made + 1, made + 2, made + (removed - made) * 2 / 5, removed - 2, removed - 1}) {
        SCOPED_TRACE("step " + std::to_string(step));
        ResetWork(pristine);
        const Result cut =
            Run("filter 1", "MAREVO_FAULT=kill MAREVO_FAULT_AT=" + std::to_string(step),
                MAREVO_CLI_FAULTS);
        ASSERT_EQ(cut.status, 128 + SIGKILL) << cut.err;
        EXPECT_TRUE(AnyBackup());
        RecoverAndFinish(texts, pristineFiles, expected);
    }
#endif

    // Killed after ever longer delays, until a run ends before its kill.
    const std::string work = work_.string();
    const std::string home = "MAREVO_HOME=" + home_.string();
    for (useconds_t delay = 0;; delay += 4000) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
        ResetWork(pristine);
        std::vector<char*> argv = {const_cast<char*>(MAREVO_CLI),   const_cast<char*>("--work"),
                                   const_cast<char*>(work.c_str()), const_cast<char*>("filter"),
                                   const_cast<char*>("1"),          nullptr};
        std::vector<char*> envp = {const_cast<char*>(home.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, MAREVO_CLI, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::usleep(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        RecoverAndFinish(texts, pristineFiles, expected);
        if (WIFEXITED(status) || delay > 2000000)
            break;
    }
}
#endif

}  // namespace
}  // namespace marevo
