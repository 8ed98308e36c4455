// SPDX-License-Identifier: GPL-3.0-or-later
// Times marevo-cli export, the whole process, best of three:
// - a folder of 100,000 generated telexes (about 200 MB) to mbox, plain
//   text and CSV, beside a plain copy of its data file to the same disk
//   (cat DATA > FILE); target: each at most 3 times the copy;
// - folders of 1,000 and 2,000 telexes to PDF; target: linear, the larger at
//   most 2.2 times the smaller. The start of the process weighs much in
//   those; folders of 10,000 and 20,000 show the same where it doesn't.
// Every export replaces the file of the run before (--force), as the copy
// replaces its own. On a machine shared with other work the wall clock
// mostly measures the wait for a processor; the processor time of each
// command (user and system, of the child processes) is printed after the
// ratios, with the same ratios of the best of each.
//
// Usage: export_bench [--benchmark_... options]   (the generated folders are
// kept under /tmp/marevo-bench-100k and /tmp/marevo-export-bench for later
// runs; the exported files go to /tmp/marevo-export-bench/out)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "support/Compare.h"
#include "support/FolderGenerator.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The best processor time of each benchmark, in milliseconds.
std::map<std::string, double>& BestCpuMs() {
    static std::map<std::string, double> best;
    return best;
}

double ChildrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// TimeCommand, noting the processor time the command took as well.
void TimeCommandAndCpu(benchmark::State& state, const std::string& name,
                       const std::string& command) {
    for (auto _ : state) {
        const double before = ChildrenCpuMs();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
        const double cpu = ChildrenCpuMs() - before;
        state.counters["cpu_ms"] = cpu;
        auto [best, added] = BestCpuMs().emplace(name, cpu);
        if (!added)
            best->second = std::min(best->second, cpu);
    }
}

void CpuRatio(const std::string& label, const std::string& measured, const std::string& reference) {
    const double m = BestCpuMs()[measured];
    const double r = BestCpuMs()[reference];
    std::printf("  %-44s %8.1f ms / %8.1f ms = %6.2f\n", label.c_str(), m, r, r > 0 ? m / r : 0);
}

}  // namespace

int main(int argc, char** argv) {
    using marevo::bench::BestOf;
    using marevo::bench::Ratio;
    const marevo::bench::GeneratedFolder large = marevo::bench::BenchFolder100k();
    const fs::path pdfWork = "/tmp/marevo-export-bench";
    marevo::bench::EnsureGeneratedFolder(pdfWork, "Pdf1000", 1000, 2000, 7);
    marevo::bench::EnsureGeneratedFolder(pdfWork, "Pdf2000", 2000, 2000, 7);
    marevo::bench::EnsureGeneratedFolder(pdfWork, "Pdf10000", 10000, 2000, 7);
    marevo::bench::EnsureGeneratedFolder(pdfWork, "Pdf20000", 20000, 2000, 7);
    const fs::path out = pdfWork / "out";
    const fs::path home = pdfWork / "home";
    fs::create_directories(out);
    fs::create_directories(home);
    std::printf("%d telexes, %.1f MB in %s\n", large.telexes, large.dataBytes / 1e6,
                large.dataFile.c_str());

    // The command line's program is built beside this one.
    const fs::path cli = fs::absolute(fs::path(argv[0])).parent_path() / "marevo-cli";
    auto exportCommand = [&](const fs::path& work, const std::string& folder,
                             const std::string& format, const std::string& file) {
        return "MAREVO_HOME=" + Quote(home) + " " + Quote(cli) + " --work " + Quote(work) +
               " export " + folder + " --" + format + " --force " + Quote(out / file) +
               " >/dev/null";
    };
    auto timed = [](const std::string& name, const std::string& command) {
        BestOf(3, name, [name, command](benchmark::State& state) {
            TimeCommandAndCpu(state, name, command);
        });
    };
    timed("Copy", "cat " + Quote(large.dataFile) + " > " + Quote(out / "copy"));
    const char* const formats[] = {"mbox", "text", "csv"};
    for (const std::string format : formats) {
        timed("Export100k/" + format,
              exportCommand(large.workFolder, "1", format, "100k." + format));
        Ratio(format + " of 100,000 telexes / cat of their data file", "Export100k/" + format,
              "Copy", "target: at most 3");
    }
    for (const std::string count : {"1000", "2000", "10000", "20000"})
        timed("Pdf/" + count, exportCommand(pdfWork, "Pdf" + count, "pdf", count + ".pdf"));
    Ratio("PDF of 2,000 telexes / of 1,000", "Pdf/2000", "Pdf/1000", "target: at most 2.2");
    Ratio("PDF of 20,000 telexes / of 10,000", "Pdf/20000", "Pdf/10000", "target: at most 2.2");
    const int status = marevo::bench::RunAndCompare(argc, argv);

    std::printf("\nProcessor time (user and system), best runs:\n");
    for (const std::string format : formats) {
        CpuRatio(format + " of 100,000 telexes / cat", "Export100k/" + format, "Copy");
    }
    CpuRatio("PDF of 2,000 telexes / of 1,000", "Pdf/2000", "Pdf/1000");
    CpuRatio("PDF of 20,000 telexes / of 10,000", "Pdf/20000", "Pdf/10000");
    return status;
}
