// SPDX-License-Identifier: GPL-3.0-or-later
// Times the re-filter of a default folder of 100,000 generated telexes (about
// 200 MB) into 8 rule folders, beside `cat` of its data file in the same
// run, and prints the ratio it is held to: refilter/cat at most 4. Best of
// three runs, each on a fresh copy of the folder.
//
// The same re-filter is timed as the whole marevo-cli filter process, what a
// user of the command waits for, beside the same cat.
//
// A second reference is what any re-filter that keeps its telexes safe
// can't go below: the data file copied to the disk (dd conv=fsync: read,
// written, synced) and the copy removed, as the run removes its backup.
// dd writes everything before it syncs; the streaming copy is the fastest
// durable copy found on Linux: 2 MB pieces written while a second thread
// syncs what is written so far, a last sync, the source removed. It classifies
// nothing, so no durable re-filter can beat it.
//
// Usage: refilter_bench [--benchmark_... options]   (the generated folder is
// kept under /tmp/marevo-bench-100k for later runs; the copy is made under
// /tmp/marevo-refilter-bench)
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/Files.h"
#include "core/View.h"
#include "rules/FilterFolder.h"
#include "store/Archive.h"
#include "store/IndexFile.h"
#include "support/Compare.h"
#include "support/FolderGenerator.h"

namespace fs = std::filesystem;

namespace {

class QuietDisplay : public marevo::FilterDisplay {
  public:
    bool Confirm(const std::string&) override { return true; }
    void ShowProgress(const std::string&) override {}
    void ClearFileSize() override {}
    void ShowFilterTime(const std::string&) override {}
};

// The generated default folder and eight empty rule folders whose rules
// pick pairs of the generator's words.
void MakeWork(const marevo::bench::GeneratedFolder& generated, const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy_file(generated.dataFile, work / "Default.Tx1");
    fs::copy_file(generated.indexFile, work / "Default.Tx2");
    const char* rules[][4] = {{"piracy", "", "", ""},
                              {"berth pilot", "", "", ""},
                              {"crew agent", "", "owners crew", ""},
                              {"cargo survey", "", "", "customs"},
                              {"noon report", "", "", ""},
                              {"customs clearance", "", "", ""},
                              {"engine repairs", "main", "", ""},
                              {"spares delivery", "", "", ""}};
    int n = 0;
    for (const auto& rule : rules) {
        marevo::FolderRecord folder;
        folder.name = "Rules " + std::to_string(++n);
        folder.indexFile = folder.name + ".Tx2";
        folder.dataFile = folder.name + ".Tx1";
        for (int i = 0; i < 4; ++i) folder.rules[i] = rule[i];
        marevo::WriteFileAtomic(work / folder.indexFile,
                                marevo::SerializeIndex(folder, 0, {marevo::IndexRecord{}}));
        marevo::WriteFileAtomic(work / folder.dataFile, "");
    }
    // The copies go to the disk before the clock starts: a user's archive
    // isn't 200 MB of unwritten pages, and their write-back would be timed
    // as the re-filter's own.
    marevo::SyncFile(work / "Default.Tx1");
    marevo::SyncFile(work / "Default.Tx2");
}

void Refilter(benchmark::State& state, const marevo::bench::GeneratedFolder& generated,
              const fs::path& work) {
    int moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MakeWork(generated, work);
        state.ResumeTiming();
        marevo::Archive archive(work);
        archive.ReadFolderTable();
        marevo::QuietView view;
        QuietDisplay display;
        const std::vector<int> counts =
            marevo::FilterFolder(archive, 1, marevo::LocaleNames::English(), view, display);
        moved = 0;
        for (std::size_t i = 2; i < counts.size(); ++i) moved += counts[i];
    }
    state.counters["moved"] = moved;
}

// The streaming durable copy described at the top: source to target, then the
// source removed. The source is a fresh copy of the data file, written to the
// disk and read once before the clock starts, as the run's backup is.
void StreamingDurableCopy(benchmark::State& state, const fs::path& dataFile) {
    const fs::path source = "/tmp/marevo-refilter-bench-source.Tx1";
    const fs::path target = "/tmp/marevo-refilter-bench-target.Tx1";
    std::vector<char> piece(2 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        fs::copy_file(dataFile, source, fs::copy_options::overwrite_existing);
        marevo::SyncFile(source);
        state.ResumeTiming();
        const int in = ::open(source.c_str(), O_RDONLY);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) {
            if (in >= 0)
                ::close(in);
            if (out >= 0)
                ::close(out);
            fs::remove(source);
            state.SkipWithError("can't open the copy's files");
            break;
        }
        std::atomic<bool> written{false};
        std::thread syncer([&] {
            while (!written) {
                ::fdatasync(out);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        bool failed = false;
        for (ssize_t n; (n = ::read(in, piece.data(), piece.size())) != 0;) {
            if (n < 0 || ::write(out, piece.data(), static_cast<std::size_t>(n)) != n) {
                failed = true;
                break;
            }
        }
        written = true;
        syncer.join();
        failed = ::fdatasync(out) != 0 || failed;
        ::close(out);
        ::close(in);
        fs::remove(source);
        if (failed) {
            state.SkipWithError("the streaming copy failed");
            break;
        }
    }
    fs::remove(target);
}

// The whole marevo-cli process re-filtering the default folder of a fresh copy.
void CliFilter(benchmark::State& state, const marevo::bench::GeneratedFolder& generated,
               const fs::path& work, const std::string& command) {
    for (auto _ : state) {
        state.PauseTiming();
        MakeWork(generated, work);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
}

std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("Generating the 100,000-telex folder (kept for later runs) ...\n");
    std::fflush(stdout);
    const auto generated = marevo::bench::BenchFolder100k();
    std::printf("%d telexes, %.1f MB\n", generated.telexes, generated.dataBytes / 1e6);
    const fs::path work = "/tmp/marevo-refilter-bench";
    const std::string cat = "cat '" + generated.dataFile.string() + "' >/dev/null";
    marevo::bench::BestOf(
        3, "Cat", [cat](benchmark::State& state) { marevo::bench::TimeCommand(state, cat); });
    const std::string copy = "/tmp/marevo-refilter-bench-copy.Tx1";
    const std::string durableCopy = "dd if='" + generated.dataFile.string() + "' of='" + copy +
                                    "' bs=1M conv=fsync status=none && rm '" + copy + "'";
    marevo::bench::BestOf(3, "DurableCopy", [durableCopy](benchmark::State& state) {
        marevo::bench::TimeCommand(state, durableCopy);
    });
    marevo::bench::BestOf(3, "StreamingDurableCopy", [&](benchmark::State& state) {
        StreamingDurableCopy(state, generated.dataFile);
    });
    marevo::bench::BestOf(3, "Refilter",
                          [&](benchmark::State& state) { Refilter(state, generated, work); });
    // The command line's program is built beside this one.
    const fs::path cli = fs::absolute(fs::path(argv[0])).parent_path() / "marevo-cli";
    const fs::path home = "/tmp/marevo-refilter-bench-home";
    fs::create_directories(home);
    const std::string filter = "MAREVO_HOME=" + Quote(home) + " " + Quote(cli) + " --work " +
                               Quote(work) + " filter 1 >/dev/null";
    marevo::bench::BestOf(3, "CliFilter", [&](benchmark::State& state) {
        CliFilter(state, generated, work, filter);
    });
    marevo::bench::Ratio("refilter/cat, 100,000 telexes", "Refilter", "Cat", "(target <= 4)");
    marevo::bench::Ratio("marevo-cli filter/cat, whole process", "CliFilter", "Cat",
                         "(target <= 4)");
    marevo::bench::Ratio("durable copy/cat", "DurableCopy", "Cat");
    marevo::bench::Ratio("refilter/durable copy", "Refilter", "DurableCopy");
    marevo::bench::Ratio("streaming durable copy/cat", "StreamingDurableCopy", "Cat");
    marevo::bench::Ratio("refilter/streaming durable copy", "Refilter", "StreamingDurableCopy");
    const int status = marevo::bench::RunAndCompare(argc, argv);
    fs::remove_all(work);
    fs::remove_all(home);
    return status;
}
