// SPDX-License-Identifier: GPL-3.0-or-later
// Every writing command cut off at every step of the platform layer, once by
// a crash (SIGKILL) and once by a failure of that step (ENOSPC for a write,
// EIO for the others), through marevo-cli-faults. After each cut the archive
// is opened for writing, as the next command or start does (and a re-filter's
// backups are put back, as the window offers at its start); then the telexes
// it stores must be those of before the command or those of after it (an
// import may have stored part of its files): none lost, none invented, none
// stored twice. `check` must find it sound, and the command run again must
// finish. A failure the command met must not be reported as success. The
// cut run and the run again are processes of their own; the opening, the
// putting back and `check` run marevo-cli's command line in this process.
//
// The archive is small and has telexes of equal times. Prints a table of the
// steps tried and what was found, and each failing case. With
// MAREVO_CRASH_POINTS_TELEXES=N the default folder also holds N generated
// telexes (slow: scripts/crash-points-large.sh runs it with 20,000). One
// test for each command (--gtest_filter='*CrashPoints*/filter' picks one).
#include <gtest/gtest.h>

#if defined(MAREVO_CLI_FAULTS) && !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store_support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace marevo {
namespace {

using Telex = std::pair<std::string, double>;  // stored text, time
using Telexes = std::multiset<Telex>;

// ---- running the programs -----------------------------------------------------

struct Outcome {
    int status = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;
    bool hung = false;
    std::string out, err;
};

// How long any one run may take before it counts as hung.
constexpr auto kHung = std::chrono::seconds(30);

class Runner {
  public:
    Runner(fs::path home, fs::path scratch)
        : home_(std::move(home)), scratch_(std::move(scratch)) {}

    // Runs program with args; env holds extra NAME=value settings, in place
    // of this process's own of those names. tick, when given, is called every
    // few milliseconds while it runs, with its id.
    Outcome Run(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {},
                const std::function<void(pid_t)>& tick = {}) const {
        const fs::path outPath = scratch_ / "stdout";
        const fs::path errPath = scratch_ / "stderr";
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envs;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string setting = *e;
            const std::string name = setting.substr(0, setting.find('=') + 1);
            const bool replaced = std::any_of(
                env.begin(), env.end(), [&](const std::string& s) { return s.starts_with(name); });
            if (setting.rfind("MAREVO_", 0) != 0 && !replaced)
                envs.push_back(setting);
        }
        envs.push_back("MAREVO_HOME=" + home_.string());
        envs.insert(envs.end(), env.begin(), env.end());
        std::vector<char*> argvp, envp;
        for (std::string& a : argv) argvp.push_back(a.data());
        argvp.push_back(nullptr);
        for (std::string& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argvp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome outcome;
        if (spawned != 0) {
            outcome.err = "can't start " + program;
            return outcome;
        }
        const auto start = std::chrono::steady_clock::now();
        int raw = 0;
        // Ended or hung once waited for: the loop below tells which at once.
        const bool waited = !tick && WaitFor(pid);
        for (;;) {
            const pid_t done = ::waitpid(pid, &raw, WNOHANG);
            if (done == pid)
                break;
            if (std::chrono::steady_clock::now() - start > kHung) {
                outcome.hung = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &raw, 0);
                break;
            }
            if (tick)
                tick(pid);
            std::this_thread::sleep_for(std::chrono::microseconds(tick || waited ? 2000 : 300));
        }
        if (WIFEXITED(raw))
            outcome.status = WEXITSTATUS(raw);
        else if (WIFSIGNALED(raw))
            outcome.signal = WTERMSIG(raw);
        outcome.out = ReadWholeFile(outPath);
        outcome.err = ReadWholeFile(errPath);
        return outcome;
    }

    // Runs marevo-cli's command line in this process: the shipped program's
    // code, its status and what it says, without a start of its own. Under
    // the sanitizers a start costs more than the command, and the cuts open,
    // check and put back the archive thousands of times.
    Outcome RunHere(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{MAREVO_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> argvp;
        for (std::string& a : argv) argvp.push_back(a.data());
        argvp.push_back(nullptr);

        std::optional<std::string> home;
        if (const char* set = std::getenv("MAREVO_HOME"))
            home = set;
        ::setenv("MAREVO_HOME", home_.c_str(), 1);
        std::cout.flush();
        std::fflush(nullptr);
        const int savedOut = ::dup(1), savedErr = ::dup(2);
        Redirect(1, scratch_ / "stdout");
        Redirect(2, scratch_ / "stderr");
        std::streambuf* const coutBuffer = std::cout.rdbuf();

        Outcome outcome;
        outcome.status = cli::RunCommandLine(static_cast<int>(argv.size()), argvp.data());

        std::cout.flush();
        std::fflush(nullptr);
        std::cout.rdbuf(coutBuffer);
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        ::close(savedOut);
        ::close(savedErr);
        if (home)
            ::setenv("MAREVO_HOME", home->c_str(), 1);
        else
            ::unsetenv("MAREVO_HOME");
        outcome.out = ReadWholeFile(scratch_ / "stdout");
        outcome.err = ReadWholeFile(scratch_ / "stderr");
        return outcome;
    }

  private:
    // Sleeps until pid ends or counts as hung, where the system can say when
    // a process ends (a Linux pidfd); false where it can't. Looking every
    // few hundred microseconds instead woke this process thousands of times
    // a second beside the child it waits for.
    static bool WaitFor(pid_t pid) {
#if defined(__linux__) && defined(SYS_pidfd_open)
        const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (ended < 0)
            return false;
        const auto until = std::chrono::steady_clock::now() + kHung;
        pollfd wait{ended, POLLIN, 0};
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count()) + 1) >= 0 ||
                errno != EINTR)
                break;
        }
        ::close(ended);
        return true;
#else
        static_cast<void>(pid);
        return false;
#endif
    }

    static void Redirect(int fd, const fs::path& path) {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(file, 0) << path;
        ::dup2(file, fd);
        ::close(file);
    }

    fs::path home_, scratch_;
};

std::string FirstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.size() > 200 ? line.substr(0, 200) + "..." : line;
}

// The lines of check's report that say what is wrong.
std::string Unsound(const std::string& report) {
    std::string lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.find(": sound, ") == std::string::npos)
            lines += line + "\n";
    }
    return lines;
}

// Whether the process waits for a change of a folder it watches: it holds an
// inotify descriptor and sleeps. Nothing else in a watch sleeps once that
// descriptor is made.
bool Watching(pid_t pid) {
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    bool inotify = false;
    for (fs::directory_iterator it(proc / "fd", ec), end; !ec && it != end; it.increment(ec)) {
        if (fs::read_symlink(it->path(), ec).string() == "anon_inode:inotify")
            inotify = true;
    }
    if (!inotify)
        return false;
    std::ifstream stat(proc / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

std::size_t Reports(const std::string& out) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = out.find("Total ", at)) != std::string::npos; ++at) ++count;
    return count;
}

// ---- what an archive stores -------------------------------------------------------

struct FolderState {
    std::string name, dataFile;
    std::array<std::string, 5> rules;
    Telexes telexes;
    bool operator==(const FolderState&) const = default;
};

struct State {
    std::map<std::string, FolderState> folders;  // by index file
    std::vector<std::string> damage;             // what no sound archive holds
    std::string ini;                             // Telex.Ini, where it is compared
    bool SameAs(const State& other) const { return folders == other.folders && ini == other.ini; }
    Telexes All() const {
        Telexes all;
        for (const auto& [file, folder] : folders)
            all.insert(folder.telexes.begin(), folder.telexes.end());
        return all;
    }
};

// What the files of the work folder hold, read straight from them: every
// index but the search results', with the records that lie in their data
// file and end in the marker.
State ReadState(const fs::path& work) {
    State state;
    for (const auto& entry : fs::directory_iterator(work)) {
        const std::string name = NameOfPath(entry.path().filename());
        if (MatchesPattern(name, "*.damaged*") || MatchesPattern(name, "*.Bak") ||
            MatchesPattern(name, "*.Tx?.new") || MatchesPattern(name, "*.Tx?.next")) {
            state.damage.push_back(name + " is left in the work folder");
        }
        if (!MatchesPattern(name, "*.Tx2") || EqualsNoCase(name, kSearchIndexFile))
            continue;
        try {
            const std::string bytes = ReadWholeFile(entry.path());
            const IndexHeader header = ParseIndexHeader(bytes, entry.path());
            const FolderIndex index = ParseIndexRecords(bytes, entry.path());
            FolderState& folder = state.folders[name];
            folder.name = header.folder.name;
            folder.dataFile = header.folder.dataFile;
            folder.rules = header.folder.rules;
            const fs::path dataPath = work / PathOfName(folder.dataFile);
            std::string data;
            if (FileExists(dataPath))
                data = ReadWholeFile(dataPath);
            else if (index.recordCount > 0)
                state.damage.push_back(name + ": its data file " + folder.dataFile + " is missing");
            for (std::int32_t r = 0; r < index.recordCount; ++r) {
                const IndexRecord& record = index.records[static_cast<std::size_t>(r)];
                const long long start = static_cast<long long>(record.position) - 1;
                const long long length = record.length;
                if (start < 0 || length < 3 ||
                    start + length > static_cast<long long>(data.size()) ||
                    data.compare(static_cast<std::size_t>(start + length - 3), 3, "@@@") != 0) {
                    state.damage.push_back(name + ": record " + std::to_string(r) +
                                           " is no whole telex of " + folder.dataFile);
                    continue;
                }
                folder.telexes.emplace(data.substr(static_cast<std::size_t>(start),
                                                   static_cast<std::size_t>(length - 3)),
                                       record.time);
            }
        } catch (const std::exception& error) {
            state.damage.push_back(name + " can't be read: " + error.what());
        }
    }
    return state;
}

// ---- the fixture ----------------------------------------------------------------------

const std::time_t kT0 = 1023456000;  // June 2002
const std::time_t kT1 = kT0 + 7200;  // the newest: the duplicate checker's first pair
const std::time_t kT2 = kT0 + 3600;
const std::time_t kT3 = kT0 + 5400;

double Day(std::time_t t) {
    return DateFromTimeT(t);
}

FolderRecord RuleFolder(const std::string& name, const std::string& contain) {
    FolderRecord folder = store_test::Folder(name);
    folder.rules[0] = contain;
    return folder;
}

void WriteReceived(const fs::path& path, const std::string& text, std::time_t t) {
    WriteFileAtomic(path, text);
    fs::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
}

// A default folder with two telexes of one time, a telex stored twice under
// one time and two more of one time; a rule folder for bunkers and one for
// crew, each sharing a time with the default folder. Received files of the
// stored times: some the archive holds already, some new ones that meet a
// stored telex's time.
void MakeArchive(const fs::path& work, const fs::path& drop, int generated) {
    std::vector<std::string> texts = {"zczc crew change at manila", "position report noon",
                                      "weather routing advice",     "weather routing advice",
                                      "bunkers at fujairah",        "eta rotterdam"};
    std::vector<double> times = {Day(kT0), Day(kT0), Day(kT1), Day(kT1), Day(kT2), Day(kT2)};
    // Generated telexes come in threes of one time.
    const char* topics[] = {"position", "weather", "crew", "cargo", "bunkers"};
    for (int k = 0; k < generated; ++k) {
        texts.push_back("zczc " + std::to_string(k) + " " + topics[k % 5] + " report " +
                        std::string(100 + k % 400, 'x'));
        times.push_back(Day(kT0 - 86400 * 400 + (k / 3) * 60));
    }
    store_test::WriteFolder(work, store_test::DefaultFolder(), texts, times);
    store_test::WriteFolder(work, RuleFolder("Bunkers", "bunkers"),
                            {"bunkers quote singapore", "bunkers delivery note"},
                            {Day(kT2), Day(kT3)});
    store_test::WriteFolder(work, RuleFolder("Crew", "crew"), {"crew list for signing on"},
                            {Day(kT0)});
    WriteReceived(drop / "a.txt", "WEATHER ROUTING ADVICE", kT1);
    WriteReceived(drop / "b.txt", "CREW CHANGE ROTTERDAM", kT0);
    WriteReceived(drop / "c.txt", "CARGO DOCUMENTS", kT0);
    WriteReceived(drop / "d.txt", "CARGO MANIFEST", kT0);
    WriteReceived(drop / "e.txt", "BUNKERS QUOTE SINGAPORE", kT2);
}

// ---- the commands --------------------------------------------------------------------

enum class Again {
    Always,    // the command run again changes nothing more
    IfBefore,  // run again only where it had not happened (a second run is another change)
    Never,     // opening the archive after the cut ran it again already (restore)
};

struct Command {
    std::string name;
    std::vector<std::string> args;  // after --work DIR
    bool testOnly = false;          // a command of marevo-cli-faults alone
    Again again = Again::Always;
    bool partial = false;      // may store part of its telexes (import)
    bool acceptBefore = true;  // the state before it is a sound end
    bool compareIni = false;   // what it changes is Telex.Ini
    bool watch = false;
};

// ---- one command cut at every step --------------------------------------------------

struct Row {
    std::string command, fault;
    long steps = 0, failed = 0, lost = 0, invented = 0, duplicated = 0, mixed = 0, check = 0,
         rerun = 0, hidden = 0;
};

class CrashPoints {
  public:
    explicit CrashPoints(fs::path dir)
        : dir_(std::move(dir)),
          home_(dir_ / "home"),
          work_(dir_ / "work"),
          drop_(dir_ / "drop"),
          empty_(dir_ / "empty"),
          runner_(home_, dir_) {}

    // The archive every command starts from, with Telex.Ini made by a first
    // writing start.
    void MakePristine(int generated) {
        for (const fs::path& folder : {home_, work_, drop_, empty_, dir_ / "stage"})
            fs::create_directories(folder);
        MakeArchive(work_, drop_, generated);
        const Outcome first = Shipped({"import", "--from", empty_.string()});
        ASSERT_EQ(first.status, 0) << first.err;
        pristine_ = dir_ / "pristine";
        fs::create_directories(pristine_);
        for (const char* part : {"home", "work"})
            fs::copy(dir_ / part, pristine_ / part, fs::copy_options::recursive);
        const Outcome check = Shipped({"check"});
        ASSERT_EQ(check.status, 0) << check.out << check.err;
    }

    // Puts the scratch archive back as start (the pristine one, or the one a
    // command's set-up made). The received files stay as they are (a copy
    // would have other times), but for a watch's arrival.
    void Reset(const fs::path& start) const {
        for (const char* part : {"home", "work"}) {
            fs::remove_all(dir_ / part);
            fs::copy(start / part, dir_ / part, fs::copy_options::recursive);
        }
        fs::remove(Arrival());
    }

    // The start of restore: a re-filter of the default folder cut off between
    // its backups and their removal.
    fs::path MakeCutFilter() {
        const fs::path start = dir_ / "cut-filter";
        Reset(pristine_);
        const std::vector<std::string> trace = Trace(Command{"filter", {"filter", "1"}});
        long made = 0, removed = 0;
        for (std::size_t i = 0; i < trace.size(); ++i) {
            if (made == 0 && trace[i].starts_with("link\t") && trace[i].ends_with(".Tx1.Bak"))
                made = static_cast<long>(i) + 1;
            if (made > 0 && removed == 0 && trace[i].starts_with("remove\t") &&
                trace[i].ends_with(".Bak"))
                removed = static_cast<long>(i) + 1;
        }
        EXPECT_GT(removed, made + 1) << "the re-filter makes and removes no backups";
        Reset(pristine_);
        const Outcome cut =
            Faulted(Command{"filter", {"filter", "1"}}, "kill", (made + removed) / 2);
        EXPECT_EQ(cut.signal, SIGKILL) << cut.err;
        fs::create_directories(start);
        for (const char* part : {"home", "work"})
            fs::copy(dir_ / part, start / part, fs::copy_options::recursive);
        return start;
    }

    // Every step of command, cut by a kill and by an error in turn.
    std::vector<Row> Cut(const Command& command, const fs::path& start) {
        Reset(start);
        const State before = Observe(command);
        Reset(start);
        const std::vector<std::string> trace = Trace(command);
        const long steps = static_cast<long>(trace.size());
        const State after = Observe(command);
        EXPECT_TRUE(after.damage.empty()) << command.name << ": " << after.damage.front();

        std::vector<Row> rows;
        for (const char* fault : {"kill", "error"}) {
            Row row{command.name, fault};
            row.steps = steps;
            for (long step = 1; step <= steps; ++step) {
                Reset(start);
                // "rename work/Default.Tx2"
                std::string what = trace[static_cast<std::size_t>(step - 1)];
                what.replace(what.find('\t'), 1, " ");
                if (const auto at = what.find(dir_.string() + "/"); at != std::string::npos)
                    what.erase(at, dir_.string().size() + 1);
                const std::vector<std::string> findings =
                    CutAt(command, fault, step, what, before, after, row);
                if (findings.empty())
                    continue;
                ++row.failed;
                std::string line = command.name + " " + fault + " at step " + std::to_string(step) +
                                   " (" + what + "):";
                for (const std::string& finding : findings) line += "\n    " + finding;
                failures_.push_back(line);
            }
            rows.push_back(row);
        }
        return rows;
    }

    const std::vector<std::string>& Failures() const { return failures_; }

  private:
    std::vector<std::string> OnWork(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"--work", work_.string()};
        for (const std::string& arg : args) all.push_back(arg == "{drop}" ? drop_.string() : arg);
        return all;
    }
    // A command of the shipped program, run in this process.
    Outcome Shipped(const std::vector<std::string>& args) const {
        return runner_.RunHere(OnWork(args));
    }

    // The arrival a watch imports after its first import.
    fs::path Arrival() const { return drop_ / "f.txt"; }
    void PlaceArrival() const {
        const fs::path staged = dir_ / "stage" / "f.txt";
        WriteReceived(staged, "ETA SINGAPORE", kT2);
        fs::rename(staged, Arrival());
    }

    // Runs command with extra environment; a watch is given its arrival once
    // it watches, and stopped once it has imported it (or failed to).
    Outcome RunCommand(const Command& command, const std::vector<std::string>& env) const {
        const std::string program =
            command.testOnly || !env.empty() ? MAREVO_CLI_FAULTS : MAREVO_CLI;
        if (!command.watch)
            return runner_.Run(program, OnWork(command.args), env);
        // Already there (a second run): the first import takes it.
        const bool arrives = !FileExists(Arrival());
        bool placed = false, stopped = false;
        std::uintmax_t errBefore = 0;
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        return runner_.Run(program, OnWork(command.args), env, [&](pid_t pid) {
            if (stopped)
                return;
            const std::string said = ReadWholeFile(out);
            std::error_code ec;
            const std::uintmax_t errNow = fs::file_size(err, ec);
            if (!placed) {
                if (Reports(said) == 0 || !Watching(pid))
                    return;
                if (arrives) {
                    // Read again now that it watches: what it said before it
                    // began to watch (a counter it could not keep) may have
                    // come after errNow was read, and must not count as the
                    // arrival's report.
                    errBefore = fs::file_size(err, ec);
                    PlaceArrival();
                    placed = true;
                    return;
                }
            } else if (Reports(said) < 2 && errNow == errBefore) {
                return;
            }
            ::kill(pid, SIGTERM);
            stopped = true;
        });
    }

    // The steps of a whole run of command, one line each.
    std::vector<std::string> Trace(const Command& command) const {
        const fs::path trace = dir_ / "trace";
        fs::remove(trace);
        const Outcome run = RunCommand(command, {"MAREVO_FAULT_TRACE=" + trace.string()});
        EXPECT_EQ(run.status, 0) << command.name << ": " << run.err;
        std::vector<std::string> steps;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("-"))
                steps.push_back(line.substr(line.find('\t') + 1));
        }
        return steps;
    }

    Outcome Faulted(const Command& command, const std::string& fault, long step) const {
        std::vector<std::string> env{"MAREVO_FAULT=" + fault,
                                     "MAREVO_FAULT_AT=" + std::to_string(step)};
        // A killed run never reaches AddressSanitizer's leak check at its
        // end, and without it a run starts a third quicker. A run that ends
        // by itself (a failure) is checked.
        if (fault == "kill") {
            const char* asan = std::getenv("ASAN_OPTIONS");
            env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                          (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0");
        }
        return RunCommand(command, env);
    }

    // Opens the archive for writing with a command that has nothing to do,
    // and puts back the folders whose re-filter was cut off, as the window
    // offers at its start. Returns what went wrong.
    std::vector<std::string> Reopen() const {
        std::vector<std::string> wrong;
        const Outcome open = Shipped({"import", "--from", empty_.string()});
        if (open.status != 0)
            wrong.push_back("opening for writing: exit " + std::to_string(open.status) + ": " +
                            FirstLine(open.err));
        for (const auto& entry : fs::directory_iterator(work_)) {
            const std::string name = NameOfPath(entry.path().filename());
            if (!MatchesPattern(name, "*.Tx2") || EqualsNoCase(name, kSearchIndexFile))
                continue;
            try {
                const IndexHeader header =
                    ParseIndexHeader(ReadWholeFile(entry.path()), entry.path());
                if (!FileExists(work_ / PathOfName(header.folder.dataFile + ".Bak")) &&
                    !FileExists(work_ / PathOfName(header.folder.indexFile + ".Bak")))
                    continue;
                const Outcome restore = Shipped({"restore", Cp1252ToUtf8(header.folder.name)});
                if (restore.status != 0)
                    wrong.push_back("restore " + header.folder.name + ": exit " +
                                    std::to_string(restore.status) + ": " + FirstLine(restore.err));
            } catch (const std::exception&) {
                // ReadState tells of an index that can't be read.
            }
        }
        return wrong;
    }

    // What the archive holds now, with Telex.Ini where the command changes it.
    State Observe(const Command& command) const {
        State state = ReadState(work_);
        if (command.compareIni)
            state.ini = ReadWholeFile(home_ / "Telex.Ini");
        return state;
    }

    // One cut: the run, the reopening and what the archive then holds.
    std::vector<std::string> CutAt(const Command& command, const std::string& fault, long step,
                                   const std::string& what, const State& before, const State& after,
                                   Row& row) {
        std::vector<std::string> findings;
        const Outcome cut = Faulted(command, fault, step);
        std::string ini;
        if (command.compareIni)
            ini = ReadWholeFile(home_ / "Telex.Ini");
        if (cut.hung)
            findings.push_back("the cut run hung");
        if (fault == "kill" && cut.signal != SIGKILL) {
            findings.push_back("the run ended (exit " + std::to_string(cut.status) +
                               ") before its step was reached");
        }
        if (fault == "error" && cut.signal != 0)
            findings.push_back("the failing run ended by signal " + std::to_string(cut.signal));

        for (const std::string& wrong : Reopen()) findings.push_back(wrong);
        State now = ReadState(work_);
        now.ini = ini;
        for (const std::string& damage : now.damage) findings.push_back(damage);

        Compare(command, before, after, now, row, findings);
        const bool isBefore = now.SameAs(before);
        const bool isAfter = now.SameAs(after);

        // A failed write, sync, rename or resize leaves the change unsure
        // at best: the command must say so. (A failed link is met by a copy,
        // a failed removal leaves a file that does no harm, and an open
        // that fails may be read as a missing file.)
        const bool mustTell = what.starts_with("write ") || what.starts_with("fsync") ||
                              what.starts_with("rename ") || what.starts_with("resize ") ||
                              what.starts_with("copy ");
        if (fault == "error" && cut.status == 0 && !isAfter) {
            ++row.hidden;
            findings.push_back("exit 0 after the failed step, with the command not done");
        } else if (fault == "error" && cut.status == 0 && cut.err.empty() && mustTell) {
            ++row.hidden;
            findings.push_back("exit 0 and nothing said after the failed step");
        }

        const Outcome check = Shipped({"check"});
        if (check.status != 0) {
            ++row.check;
            findings.push_back("check: exit " + std::to_string(check.status) + ": " +
                               FirstLine(Unsound(check.err + check.out)));
        }

        const bool runAgain = command.again == Again::Always ||
                              (command.again == Again::IfBefore && isBefore && !isAfter);
        if (runAgain) {
            if (command.watch && !FileExists(Arrival()))
                PlaceArrival();
            const Outcome again = RunCommand(command, {});
            State end = ReadState(work_);
            if (command.compareIni)
                end.ini = ReadWholeFile(home_ / "Telex.Ini");
            if (again.status != 0) {
                ++row.rerun;
                findings.push_back("run again: exit " + std::to_string(again.status) + ": " +
                                   FirstLine(again.err));
            } else if (!end.SameAs(after)) {
                ++row.rerun;
                findings.push_back("run again: the archive is not as after a whole run" +
                                   Difference(after, end));
            }
        }
        return findings;
    }

    // Lost: telexes the archive held before and after the command that it
    // lacks now. Invented: texts it held neither before nor after.
    // Duplicated: texts it holds more often than before or after.
    void Compare(const Command& command, const State& before, const State& after, const State& now,
                 Row& row, std::vector<std::string>& findings) const {
        const Telexes b = before.All(), a = after.All(), n = now.All();
        std::map<std::string, long> bText, aText, nText;
        for (const Telex& t : b) ++bText[t.first];
        for (const Telex& t : a) ++aText[t.first];
        for (const Telex& t : n) ++nText[t.first];
        // By text: a command may give a telex another time (a re-filter
        // shifts one that meets another's time).
        long lost = 0, invented = 0, duplicated = 0;
        std::string lostTexts, inventedTexts, duplicatedTexts;
        for (const auto& [text, count] : bText) {
            const long kept = std::min(count, aText[text]);
            if (nText[text] < kept) {
                lost += kept - nText[text];
                lostTexts += " \"" + text.substr(0, 40) + "\"";
            }
        }
        for (const auto& [text, count] : nText) {
            const long was = std::max(bText[text], aText[text]);
            if (was == 0) {
                invented += count;
                inventedTexts += " \"" + text.substr(0, 40) + "\"";
            } else if (count > was) {
                duplicated += count - was;
                duplicatedTexts += " \"" + text.substr(0, 40) + "\"";
            }
        }
        row.lost += lost;
        row.invented += invented;
        row.duplicated += duplicated;
        if (lost > 0)
            findings.push_back(std::to_string(lost) + " lost:" + lostTexts);
        if (invented > 0)
            findings.push_back(std::to_string(invented) + " invented:" + inventedTexts);
        if (duplicated > 0)
            findings.push_back(std::to_string(duplicated) + " stored twice:" + duplicatedTexts);

        bool sound = now.SameAs(after) || (command.acceptBefore && now.SameAs(before));
        if (!sound && command.partial && command.acceptBefore) {
            // Part of an import: each folder holds what it held and some of
            // what the import brought, nothing else.
            sound = now.ini == before.ini;
            for (const auto& [file, folder] : now.folders) {
                const auto was = before.folders.find(file);
                const auto will = after.folders.find(file);
                if (was == before.folders.end() || will == after.folders.end()) {
                    sound = false;
                    continue;
                }
                const Telexes& has = folder.telexes;
                sound = sound &&
                        std::includes(has.begin(), has.end(), was->second.telexes.begin(),
                                      was->second.telexes.end()) &&
                        std::includes(will->second.telexes.begin(), will->second.telexes.end(),
                                      has.begin(), has.end());
            }
            sound = sound && now.folders.size() == before.folders.size();
        }
        if (!sound && lost == 0 && invented == 0 && duplicated == 0) {
            ++row.mixed;
            findings.push_back("neither as before nor as after the command" +
                               Difference(after, now));
        }
    }

    // What differs between two states, folder by folder, in a few words.
    static std::string Difference(const State& want, const State& have) {
        std::string text;
        std::set<std::string> files;
        for (const auto& [file, folder] : want.folders) files.insert(file);
        for (const auto& [file, folder] : have.folders) files.insert(file);
        for (const std::string& file : files) {
            const auto w = want.folders.find(file);
            const auto h = have.folders.find(file);
            if (w == want.folders.end()) {
                text += "; " + file + " is there";
            } else if (h == have.folders.end()) {
                text += "; " + file + " is missing";
            } else if (!(w->second == h->second)) {
                text += "; " + file + " differs";
                if (w->second.telexes != h->second.telexes) {
                    text += " (" + std::to_string(h->second.telexes.size()) + " telexes, " +
                            std::to_string(w->second.telexes.size()) + " wanted)";
                }
            }
        }
        if (want.ini != have.ini)
            text += "; Telex.Ini differs";
        return text.empty() ? "" : " (against after" + text + ")";
    }

    fs::path dir_, home_, work_, drop_, empty_, pristine_;
    Runner runner_;
    std::vector<std::string> failures_;
};

// The writing commands; {drop} stands for the folder of received files.
std::vector<Command> WritingCommands() {
    Command import{"import", {"import", "--from", "{drop}"}};
    import.partial = true;
    Command watch{"watch", {"watch", "--from", "{drop}", "--settle", "50"}};
    watch.partial = true;
    watch.watch = true;
    Command restore{"restore", {"restore", "1"}};
    restore.again = Again::Never;
    restore.acceptBefore = false;
    Command setup{"setup-write", {"setup-write", "/media/floppy2", "exe"}, true, Again::IfBefore};
    setup.compareIni = true;
    return {
        import,
        watch,
        {"filter", {"filter", "1"}},
        restore,
        {"new-folder", {"new-folder", "cargo"}, false, Again::IfBefore},
        {"set-rules", {"set-rules", "Crew", "crew", "", "seaman", ""}},
        {"rename-folder", {"rename-folder", "Crew", "Manning"}, false, Again::IfBefore},
        {"delete", {"delete", "1", "1"}, false, Again::IfBefore},
        {"move", {"move", "1", "0", "Bunkers"}, false, Again::IfBefore},
        {"xsearch", {"xsearch", "--all", "weather"}},
        {"dup-delete", {"dup-delete", "1"}, true, Again::IfBefore},
        {"dup-change-time", {"dup-change-time", "1"}, true, Again::IfBefore},
        setup,
    };
}

std::string Table(const std::vector<Row>& rows) {
    std::ostringstream out;
    char line[256];
    std::snprintf(line, sizeof line, "%-16s %5s %-5s %6s %5s %8s %10s %5s %5s %5s %6s\n", "command",
                  "steps", "fault", "failed", "lost", "invented", "duplicated", "mixed", "check",
                  "rerun", "hidden");
    out << line;
    for (const Row& r : rows) {
        std::snprintf(line, sizeof line,
                      "%-16s %5ld %-5s %6ld %5ld %8ld %10ld %5ld %5ld %5ld %6ld\n",
                      r.command.c_str(), r.steps, r.fault.c_str(), r.failed, r.lost, r.invented,
                      r.duplicated, r.mixed, r.check, r.rerun, r.hidden);
        out << line;
    }
    return out.str();
}

// A scratch folder of the test's own, where a folder in memory exists:
// thousands of runs sync their files, which costs nothing there.
class ScratchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                  ? shm
                                  : fs::temp_directory_path();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = base / ("marevo-crash-points-" + std::to_string(CurrentProcessId()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // MAREVO_CRASH_POINTS_KEEP keeps the scratch folder for a look.
        if (!dir_.empty() && std::getenv("MAREVO_CRASH_POINTS_KEEP") == nullptr)
            fs::remove_all(dir_);
    }
    fs::path dir_;
};

void PrintTo(const Command& command, std::ostream* out) {
    *out << command.name;
}

// One command a test; the rows of all that ran make one table at the end.
class CrashPointsTest : public ScratchTest, public ::testing::WithParamInterface<Command> {
  protected:
    static void TearDownTestSuite() {
        std::string report = Table(rows_);
        char time[64];
        std::snprintf(time, sizeof time, "%.0f s\n", seconds_);
        report += time;
        for (const std::string& failure : failures_) report += failure + "\n";
        std::cout << report;
        rows_.clear();
        failures_.clear();
        seconds_ = 0;
    }
    static inline std::vector<Row> rows_;
    static inline std::vector<std::string> failures_;
    static inline double seconds_ = 0;
};

TEST_P(CrashPointsTest, NoTelexLostInventedOrStoredTwice) {
    const auto started = std::chrono::steady_clock::now();
    const Command& command = GetParam();
    const char* generated = std::getenv("MAREVO_CRASH_POINTS_TELEXES");
    CrashPoints points(dir_);
    points.MakePristine(generated == nullptr ? 0 : std::atoi(generated));
    ASSERT_FALSE(HasFatalFailure());
    const fs::path start = command.name == "restore" ? points.MakeCutFilter() : dir_ / "pristine";
    for (const Row& row : points.Cut(command, start)) rows_.push_back(row);
    failures_.insert(failures_.end(), points.Failures().begin(), points.Failures().end());
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(points.Failures().empty())
        << points.Failures().size() << " failing cases, the first:\n"
        << points.Failures().front();
}

INSTANTIATE_TEST_SUITE_P(WritingCommands, CrashPointsTest, ::testing::ValuesIn(WritingCommands()),
                         [](const ::testing::TestParamInfo<Command>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

using FaultBuildTest = ScratchTest;

// The shipped program has no hook: it obeys none of the test build's
// settings, and counts nothing.
TEST_F(FaultBuildTest, ShippedProgramIgnoresTheFaultSettings) {
    const fs::path home = dir_ / "home", work = dir_ / "work", drop = dir_ / "drop";
    for (const fs::path& folder : {home, work, drop}) fs::create_directories(folder);
    WriteReceived(drop / "a.txt", "WEATHER ROUTING ADVICE", kT1);
    const Runner runner(home, dir_);
    for (const char* fault : {"kill", "error"}) {
        const Outcome run =
            runner.Run(MAREVO_CLI, {"--work", work.string(), "import", "--from", drop.string()},
                       {std::string("MAREVO_FAULT=") + fault, "MAREVO_FAULT_AT=1",
                        "MAREVO_FAULT_TRACE=" + (dir_ / "trace").string()});
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "trace"));
    EXPECT_EQ(ReadState(work).All().size(), 1u);
}

}  // namespace
}  // namespace marevo

#endif
