// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting telexes: the plain text byte for byte, marevo-cli export as a
// script uses it, what a cancel, a kill, a hang-up or a full disk leaves on
// disk, the targets an export never writes over, and the cells of a CSV
// that a spreadsheet would take for formulas. The formats are read back by
// real readers in tests/export/.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "append/AddTelex.h"
#include "cli_support.h"
#include "core/Dates.h"
#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "export/Export.h"
#include "export/ExportFile.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "store/WorkFolderLock.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

struct TimedTelex {
    std::string text;
    double time;
};

// The fixture's folder: line ends of every kind, a letter beyond ASCII, an
// empty telex; stored in another order than the dates'.
const std::vector<TimedTelex> kFourTelexes = {
    {"zczc one\r\nline two\r\n", MakeDate(2026, 11, 28, 9, 43)},
    {"lf only\nsecond\n\xe9t\xe9", MakeDate(2026, 11, 27, 8, 0)},
    {"cr\ronly", MakeDate(2026, 11, 29, 10, 15)},
    {"", MakeDate(2026, 11, 1)},
};

std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadWholeFile(entry.path());
    return files;
}

class ExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("marevo-export-" + std::to_string(CurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        home_ = dir_ / "home";
        work_ = dir_ / "work";
        out_ = dir_ / "out";
        for (const auto& folder : {home_, work_, out_}) fs::create_directories(folder);
        WriteDefault(work_, kFourTelexes);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The default folder of work holding telexes, record k telex k, with the
    // month keys and captions the import gives them.
    static void WriteDefault(const fs::path& work, const std::vector<TimedTelex>& telexes) {
        std::string data;
        std::vector<IndexRecord> records;
        for (const TimedTelex& telex : telexes) {
            IndexRecord record;
            record.position = static_cast<std::int32_t>(data.size() + 1);
            record.length = static_cast<std::int32_t>(telex.text.size() + 3);
            record.time = telex.time;
            SetRecordTexts(record, LocaleNames::English());
            records.push_back(record);
            data += telex.text + "@@@";
        }
        FolderRecord folder;
        folder.name = kDefaultName;
        folder.indexFile = kDefaultIndexFile;
        folder.dataFile = kDefaultDataFile;
        WriteFileAtomic(work / kDefaultIndexFile,
                        SerializeIndex(folder, static_cast<std::int32_t>(records.size()), records));
        WriteFileAtomic(work / kDefaultDataFile, data);
    }

    cli_test::Result Run(const std::string& arguments, const fs::path& work) const {
        return cli_test::RunCli(home_, "--work " + cli_test::Quote(work.string()) + " " + arguments,
                                dir_);
    }
    cli_test::Result Run(const std::string& arguments) const { return Run(arguments, work_); }
    std::string Out(const std::string& name) const {
        return cli_test::Quote((out_ / name).string());
    }

    fs::path dir_, home_, work_, out_;
};

std::string Fixture() {
    return ReadWholeFile(fs::path(MAREVO_TEST_DATA) / "export" / "four-telexes.txt");
}

TEST_F(ExportTest, PlainTextIsEachTelexUnderItsHeadingNewestFirst) {
#ifdef _WIN32
    GTEST_SKIP() << "runs marevo-cli through a POSIX shell";
#endif
    const cli_test::Result result = Run("export 1 --text " + Out("telexes.txt"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "4 telexes exported to " + (out_ / "telexes.txt").string() + "\n");
    EXPECT_EQ(ReadWholeFile(out_ / "telexes.txt"), Fixture());
}

// Wrong use is exit status 2, a refusal or a failure 1; neither writes a
// file, and an old file stays as it was.
TEST_F(ExportTest, RefusalsAndWrongUseWriteNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "runs marevo-cli through a POSIX shell";
#endif
    WriteFileAtomic(out_ / "old.txt", "old");
    struct Case {
        std::string arguments;
        int status;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"export 1 " + Out("new"), 2, "exactly one of --pdf, --text, --mbox and --csv"},
        {"export 1 --pdf --csv " + Out("new"), 2, "exactly one of"},
        {"export 1 --csv", 2, "FILE is required"},
        {"export 9 --csv " + Out("new"), 2, "no folder 9"},
        {"export 1 --month 2026-13 --csv " + Out("new"), 2, "--month: 2026-13 is no month"},
        {"export 1 --from 28.11.2026 --csv " + Out("new"), 2, "--from: 28.11.2026 is no date"},
        {"export 1 --text " + Out("old.txt"), 1, "old.txt exists; --force replaces it"},
        {"export 1 --month 2025-11 --csv " + Out("new"), 1, "nothing to export"},
        {"export 1 --csv " + Out("no-such-folder/new"), 1,
         "export failed: Can't create " + (out_ / "no-such-folder/new").string() +
             ": No such file or directory"},
    };
    for (const Case& c : cases) {
        const cli_test::Result result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.err.find(c.told), std::string::npos) << c.arguments << "\n" << result.err;
        EXPECT_EQ(Files(out_), (std::map<std::string, std::string>{{"old.txt", "old"}}))
            << c.arguments;
    }
    const cli_test::Result forced = Run("export 1 --text --force " + Out("old.txt"));
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(Files(out_), (std::map<std::string, std::string>{{"old.txt", Fixture()}}));

    // No time was chosen: the folder is empty.
    const fs::path empty = dir_ / "empty";
    fs::create_directory(empty);
    WriteDefault(empty, {});
    const cli_test::Result none = Run("export 1 --csv " + Out("new"), empty);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "marevo-cli: nothing to export: folder 1 is empty\n");
}

// "-" for FILE: the export on standard output, and nothing else there; no
// file is written.
TEST_F(ExportTest, DashWritesTheExportToStandardOutput) {
#ifdef _WIN32
    GTEST_SKIP() << "runs marevo-cli through a POSIX shell";
#endif
    // Run in out_, where a file "-" would land.
    const cli_test::Result result =
        cli_test::RunCli(home_, "--work " + cli_test::Quote(work_.string()) + " export 1 --text -",
                         dir_, "cd " + cli_test::Quote(out_.string()) + " &&");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Fixture());
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(Files(out_).empty());
}

// Exporting only reads: beside a window that holds the archive's lock, and
// on a read-only mount of the work folder, which it leaves byte for byte.
TEST_F(ExportTest, ReadsTheArchiveOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "runs marevo-cli through a POSIX shell";
#else
    {
        const WorkFolderLock window = WorkFolderLock::Take(work_, "the Marevo window");
        const std::map<std::string, std::string> before = Files(work_);
        const cli_test::Result result = Run("export 1 --csv " + Out("list.csv"));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Files(work_), before);
    }
    const fs::path mounted = dir_ / "readonly";
    fs::create_directories(mounted);
    const std::string mount = "mount --bind " + work_.string() + " " + mounted.string() +
                              " && mount -o remount,ro,bind " + mounted.string();
    if (std::system(("unshare -m sh -c '" + mount + "' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "a read-only bind mount needs root and unshare";
    const std::map<std::string, std::string> before = Files(work_);
    const std::string script = "unshare -m sh -c '" + mount + " && MAREVO_HOME=" + home_.string() +
                               " " + MAREVO_CLI + " --work " + mounted.string() +
                               " export 1 --text " + (out_ / "ro.txt").string() + "'";
    EXPECT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(out_ / "ro.txt"), Fixture());
    EXPECT_EQ(Files(work_), before);
#endif
}

TEST_F(ExportTest, RecordOutsideTheDataFileIsLeftOutAndTold) {
#ifdef _WIN32
    GTEST_SKIP() << "runs marevo-cli through a POSIX shell";
#endif
    // The data file cut short inside record 2's text ("zczc one...", then
    // "lf only...", then "cr\ronly"): records 2 and 3 lie past its end.
    const std::string data = ReadWholeFile(work_ / kDefaultDataFile);
    WriteFileAtomic(work_ / kDefaultDataFile, data.substr(0, data.find("cr\ronly") + 2));
    const cli_test::Result result = Run("export 1 --csv " + Out("list.csv"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("warning: record 2 lies outside the data file " +
                              (work_ / kDefaultDataFile).string()),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("warning: record 3 lies outside"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "2 telexes exported to " + (out_ / "list.csv").string() + "\n");
}

// Cancels once half the telexes are done, and notes what it was told and
// what was written by then.
class CancelHalfway : public ExportProgress {
  public:
    explicit CancelHalfway(fs::path folder) : folder_(std::move(folder)) {}
    void Progress(std::size_t done, std::size_t total) override {
        EXPECT_EQ(done, this->done + 1);
        this->done = done;
        this->total = total;
    }
    bool Cancelled() override {
        if (done * 2 < total)
            return false;
        for (const auto& entry : fs::directory_iterator(folder_))
            writtenThen += fs::file_size(entry.path());
        return true;
    }

    std::size_t done = 0, total = 0;
    std::uintmax_t writtenThen = 0;

  private:
    fs::path folder_;
};

// Telexes large enough that the first half is written to the file before
// the cancel (a file is written in pieces of a megabyte), each with a long
// first line, for a long row of the list.
std::vector<TimedTelex> LargeTelexes(std::size_t count, std::size_t size) {
    std::vector<TimedTelex> telexes;
    for (std::size_t k = 0; k < count; ++k) {
        std::string text = std::string(2000, 'x') + "\r\n";
        while (text.size() < size) text += "line " + std::to_string(k) + " of a long telex\r\n";
        telexes.push_back({text, MakeDate(2026, 1, 1) + static_cast<double>(k)});
    }
    return telexes;
}

std::vector<ExportedTelex> ToExport(const std::vector<TimedTelex>& telexes) {
    std::vector<ExportedTelex> exported;
    for (std::size_t k = 0; k < telexes.size(); ++k) {
        ExportedTelex telex;
        telex.folder = "Ships";
        telex.record = static_cast<std::int32_t>(k);
        telex.time = telexes[k].time;
        telex.caption = "01 Jan 2026 00:00";
        telex.text = telexes[k].text;
        exported.push_back(telex);
    }
    return exported;
}

const std::vector<ExportFormat> kFormats = {ExportFormat::Pdf, ExportFormat::Text,
                                            ExportFormat::Mbox, ExportFormat::Csv};

TEST_F(ExportTest, CancelHalfwayLeavesNoFileAndAnOldOneIntact) {
    const std::vector<TimedTelex> telexes = LargeTelexes(40, 100000);
    const std::vector<ExportedTelex> exported = ToExport(telexes);
    for (const ExportFormat format : kFormats) {
        CancelHalfway progress(out_);
        EXPECT_EQ(ExportTelexes(exported, format, out_ / "new", false, progress),
                  ExportOutcome::Cancelled);
        EXPECT_EQ(progress.done, 20u);
        EXPECT_EQ(progress.total, 40u);
        // The list is short: all of it may still wait in memory.
        if (format != ExportFormat::Csv) {
            EXPECT_GT(progress.writtenThen, 1000000u);
        }
        EXPECT_TRUE(Files(out_).empty());

        WriteFileAtomic(out_ / "old", "old");
        CancelHalfway again(out_);
        EXPECT_EQ(ExportTelexes(exported, format, out_ / "old", true, again),
                  ExportOutcome::Cancelled);
        EXPECT_EQ(Files(out_), (std::map<std::string, std::string>{{"old", "old"}}));
        fs::remove(out_ / "old");

        NoExportProgress whole;
        EXPECT_EQ(ExportTelexes(exported, format, out_ / "new", false, whole),
                  ExportOutcome::Written);
        EXPECT_TRUE(fs::is_regular_file(out_ / "new"));
        // Without leave to replace it, a file made meanwhile stays.
        EXPECT_THROW(ExportTelexes(exported, format, out_ / "new", false, whole), FileFailure);
        fs::remove(out_ / "new");
    }
}

#ifndef _WIN32
TEST_F(ExportTest, FullDiskLeavesNoFileAndAnOldOneIntact) {
    const fs::path small = dir_ / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    struct Unmount {
        fs::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    WriteFileAtomic(small / "old.txt", "old");
    // Room for 8 KB: less than any of the files below.
    {
        File filler(small / "filler", File::Mode::Append);
        try {
            for (;;) filler.Write(std::string(4096, 'f'));
        } catch (const std::system_error&) {
        }
        filler.Truncate(filler.Size() - 8192);
    }
    const std::map<std::string, std::string> before = Files(small);
    const std::vector<TimedTelex> telexes = LargeTelexes(10, 100000);
    const std::vector<ExportedTelex> exported = ToExport(telexes);
    for (const ExportFormat format : kFormats) {
        for (const bool replace : {false, true}) {
            const fs::path target = small / (replace ? "old.txt" : "new.txt");
            NoExportProgress progress;
            try {
                ExportTelexes(exported, format, target, replace, progress);
                ADD_FAILURE() << "no failure";
            } catch (const FileFailure& failure) {
                EXPECT_EQ(failure.code().value(), ENOSPC);
                EXPECT_EQ(
                    FailureText("Export", failure, ": "),
                    "Export failed: Can't write " + target.string() + ": No space left on device");
            }
            EXPECT_EQ(Files(small), before);
        }
    }
}
#endif

// A spreadsheet takes a cell that begins with '=', '+', '-' or '@' (or a tab
// or a CR) for a formula: such a cell of a telex's words or a folder's name
// is written after an apostrophe, and every other cell as it was.
TEST_F(ExportTest, CsvCellsThatWouldBeFormulasBeginWithAnApostrophe) {
    struct Case {
        std::string folder, text;
        std::string folderCell, lineCell;
    };
    const std::vector<Case> cases = {
        {"Ships", "=1+1\r\nregards", "Ships", "'=1+1"},
        {"Ships", "=HYPERLINK(\"HTTP://EXAMPLE.INVALID/X\",\"OPEN ME\")", "Ships",
         "\"'=HYPERLINK(\"\"HTTP://EXAMPLE.INVALID/X\"\",\"\"OPEN ME\"\")\""},
        {"Ships", "\r\n  +44 20 7946 0000", "Ships", "'+44 20 7946 0000"},
        {"Ships", "-5", "Ships", "'-5"},
        {"Ships", "@sum(a1:a9)", "Ships", "'@sum(a1:a9)"},
        {"=cmd|' /c calc'!a0", "zczc =1+1, -2", "'=cmd|' /c calc'!a0", "\"zczc =1+1, -2\""},
        {"\tTabbed", "noon\treport", "'\tTabbed", "noon report"},
        {"\rReturn", "ok", "\"'\rReturn\"", "ok"},
        {" 'Default", "'quoted", "\" 'Default\"", "'quoted"},
    };
    std::vector<ExportedTelex> telexes;
    std::string expected = "Folder,Record,Time,Size,First line\r\n";
    for (std::size_t k = 0; k < cases.size(); ++k) {
        ExportedTelex telex;
        telex.folder = cases[k].folder;
        telex.record = static_cast<std::int32_t>(k);
        telex.time = MakeDate(2026, 1, 1);
        telex.caption = "01 Jan 2026 00:00";
        telex.text = cases[k].text;
        telexes.push_back(telex);
        expected += cases[k].folderCell + "," + std::to_string(k) + ",2026-01-01T00:00:00," +
                    std::to_string(cases[k].text.size()) + "," + cases[k].lineCell + "\r\n";
    }
    NoExportProgress progress;
    ExportTelexes(telexes, ExportFormat::Csv, out_ / "list.csv", false, progress);
    EXPECT_EQ(ReadWholeFile(out_ / "list.csv"), expected);
}

#ifndef _WIN32
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A process id that no process has now: a child's, once it has ended.
long EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// An export writes plain files only: a FIFO, a socket, a link (to a file or
// to nothing), a folder or a device of the target's name is refused with its
// kind named, with --force or without, and stays as it was. None is ever
// opened, so a FIFO blocks nothing.
TEST_F(ExportTest, OnlyPlainFilesAreWrittenOver) {
    WriteFileAtomic(out_ / "plain.txt", "plain");
    struct Kind {
        std::string name, told;
        fs::file_type type;
    };
    std::vector<Kind> kinds = {
        {"fifo", "a pipe, not a plain file", fs::file_type::fifo},
        {"socket", "a socket, not a plain file", fs::file_type::socket},
        {"link", "a symbolic link, not a plain file", fs::file_type::symlink},
        {"dangling", "a symbolic link, not a plain file", fs::file_type::symlink},
        {"folder", "Is a directory", fs::file_type::directory},
        {"device", "a device, not a plain file", fs::file_type::character},
    };
    ASSERT_EQ(::mkfifo((out_ / "fifo").c_str(), 0666), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (out_ / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(out_ / "plain.txt", out_ / "link");
    fs::create_symlink(out_ / "nothing", out_ / "dangling");
    fs::create_directory(out_ / "folder");
    // The null device's numbers, made in the scratch folder: only root may.
    if (::mknod((out_ / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        kinds.pop_back();
    const std::set<std::string> before = Names(out_);

    const std::vector<TimedTelex> telexes = {{"zczc", MakeDate(2026, 1, 1)}};
    const std::vector<ExportedTelex> exported = ToExport(telexes);
    for (const Kind& kind : kinds) {
        const fs::path target = out_ / kind.name;
        for (const std::string force : {"", "--force "}) {
            const cli_test::Result result = Run("export 1 --text " + force + Out(kind.name));
            EXPECT_EQ(result.status, 1) << kind.name << " " << force;
            EXPECT_EQ(result.err, "marevo-cli: export failed: Won't replace " + target.string() +
                                      ": " + kind.told + "\n");
            EXPECT_EQ(result.out, "");
        }
        // The window's way: the file chosen, replacing it allowed.
        NoExportProgress progress;
        try {
            ExportTelexes(exported, ExportFormat::Text, target, true, progress);
            ADD_FAILURE() << kind.name << " written";
        } catch (const FileFailure& failure) {
            EXPECT_EQ(FailureText("Export", failure, ": "),
                      "Export failed: Won't replace " + target.string() + ": " + kind.told);
        }
        EXPECT_EQ(fs::symlink_status(target).type(), kind.type) << kind.name;
        EXPECT_EQ(Names(out_), before) << kind.name;
    }
    EXPECT_EQ(fs::read_symlink(out_ / "link"), out_ / "plain.txt");
    EXPECT_EQ(ReadWholeFile(out_ / "plain.txt"), "plain");
    ::close(listener);
}

// What an export killed on its way leaves beside its target goes with the
// next export to that target, and nothing else: not a file of that name
// whose words are another program's, nor one of another target, nor one
// whose writer still runs or holds its lock (another export, maybe from
// another machine sharing the folder), nor a link or a FIFO.
TEST_F(ExportTest, LeftoversOfEndedExportsGoAndNothingElse) {
    const long ended = EndedProcessId();
    const auto temp = [](const std::string& target, long pid, const std::string& number) {
        return target + ".marevo-export-" + std::to_string(pid) + "." + number + ".tmp";
    };
    // Each format's first bytes, as a kill after the first write leaves them.
    std::map<std::string, std::string> leftovers = {{temp("list.csv", ended, "1"), ""}};
    for (const ExportFormat format : kFormats) {
        NoExportProgress progress;
        ExportTelexes(ToExport({{"zczc", MakeDate(2026, 1, 1)}}), format, out_ / "sample", true,
                      progress);
        const std::string name = temp("list.csv", ended, std::to_string(2 + leftovers.size()));
        leftovers[name] = ReadWholeFile(out_ / "sample").substr(0, 100);
        fs::remove(out_ / "sample");
    }
    const std::map<std::string, std::string> kept = {
        {temp("list.csv", ended, "11"), "my own notes"},
        {temp("other.csv", ended, "1"), ""},
        {temp("list.csv", CurrentProcessId(), "12"), ""},
        {temp("list.csv", ended, "13x"), ""},
        {"list.csv." + std::to_string(ended) + ".tmp", ""},
        {temp("list.csv", ended, "14"), ""},
        {"precious", "%PDF-1.4\n"},
    };
    for (const auto& [name, bytes] : leftovers) WriteFileAtomic(out_ / name, bytes);
    for (const auto& [name, bytes] : kept) WriteFileAtomic(out_ / name, bytes);
    const std::optional<FileLock> writing = FileLock::TryLock(out_ / temp("list.csv", ended, "14"));
    ASSERT_TRUE(writing);
    const std::string link = temp("list.csv", ended, "15"), fifo = temp("list.csv", ended, "16");
    fs::create_symlink(out_ / "precious", out_ / link);
    ASSERT_EQ(::mkfifo((out_ / fifo).c_str(), 0666), 0);

    std::vector<fs::path> expected;
    for (const auto& leftover : leftovers) expected.push_back(out_ / leftover.first);
    std::vector<fs::path> found = LeftoverExportFiles(out_ / "list.csv");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);

    NoExportProgress progress;
    ExportTelexes(ToExport({{"zczc", MakeDate(2026, 1, 1)}}), ExportFormat::Csv, out_ / "list.csv",
                  false, progress);
    std::set<std::string> left = {"list.csv", link, fifo};
    for (const auto& name : kept) left.insert(name.first);
    EXPECT_EQ(Names(out_), left);
    for (const auto& [name, bytes] : kept) EXPECT_EQ(ReadWholeFile(out_ / name), bytes) << name;
}
#endif

#if defined(MAREVO_CLI_FAULTS) && !defined(_WIN32)
// marevo-cli export killed at its first write leaves its temporary file,
// and the next export to that target removes it; a hang-up there (the
// terminal closed) cancels the export as Ctrl+C does, leaving nothing.
TEST_F(ExportTest, AKilledExportsFileGoesWithTheNextAndAHangUpLeavesNone) {
    WriteDefault(work_, LargeTelexes(40, 100000));
    WriteFileAtomic(out_ / "old.txt", "old");
    const std::string command =
        "--work " + cli_test::Quote(work_.string()) + " export 1 --text --force " + Out("old.txt");
    const fs::path trace = dir_ / "trace";
    const auto faulty = [&](const std::string& env) {
        return cli_test::RunCli(home_, command, dir_, env, MAREVO_CLI_FAULTS);
    };
    ASSERT_EQ(faulty("MAREVO_FAULT_TRACE=" + cli_test::Quote(trace.string())).status, 0);
    std::string firstWrite;
    std::istringstream lines(ReadWholeFile(trace));
    for (std::string line; firstWrite.empty() && std::getline(lines, line);) {
        if (line.find("\twrite\t") != std::string::npos)
            firstWrite = line.substr(0, line.find('\t'));
    }
    ASSERT_FALSE(firstWrite.empty());
    const std::string written = ReadWholeFile(out_ / "old.txt");
    WriteFileAtomic(out_ / "old.txt", "old");

    const cli_test::Result killed = faulty("MAREVO_FAULT=kill MAREVO_FAULT_AT=" + firstWrite);
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    const std::set<std::string> names = Names(out_);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names.rbegin()->substr(0, 22), "old.txt.marevo-export-");
    EXPECT_EQ(ReadWholeFile(out_ / "old.txt"), "old");

    const cli_test::Result next = Run("export 1 --text --force " + Out("old.txt"));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(Names(out_), (std::set<std::string>{"old.txt"}));
    EXPECT_EQ(ReadWholeFile(out_ / "old.txt"), written);

    WriteFileAtomic(out_ / "old.txt", "old");
    const cli_test::Result hungUp = faulty("MAREVO_FAULT=hup MAREVO_FAULT_AT=" + firstWrite);
    EXPECT_EQ(hungUp.status, 1);
    EXPECT_EQ(hungUp.err, "marevo-cli: export cancelled; " + (out_ / "old.txt").string() +
                              " was not written\n");
    EXPECT_EQ(Files(out_), (std::map<std::string, std::string>{{"old.txt", "old"}}));
}
#endif

}  // namespace
}  // namespace marevo
