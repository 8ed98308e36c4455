// SPDX-License-Identifier: GPL-3.0-or-later
// Times the import of 10,000 and of 20,000 generated received telex files
// into an archive of 30 rule folders, beside `cat` reading the same files in
// the same run, and prints the two ratios the import is held to: import/cat
// for 10,000 files (at most 5) and 20,000/10,000 files (at most 2.2, the cost
// grows linearly). Best of five runs each, every import into a fresh archive.
//
// Usage: import_bench [FOLDER] [--benchmark_... options]   (default
// /tmp/marevo-import-bench; the generated files are kept there for the next run)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Settings.h"
#include "core/View.h"
#include "import/Import.h"
#include "session/FolderList.h"
#include "store/Archive.h"
#include "support/Compare.h"
#include "support/TelexGenerator.h"

namespace fs = std::filesystem;

namespace {

void Import(benchmark::State& state, const fs::path& work, const fs::path& drop) {
    long long stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        marevo::bench::MakeRuleArchive(work);
        state.ResumeTiming();
        marevo::Archive archive(work);
        marevo::Settings settings;
        marevo::QuietView view;
        LoadFolders(archive, view);
        settings.SetUpdatePath(drop.string());
        marevo::ImportLists lists;
        lists.exemptExtensions = {"exe", "com"};
        lists.exemptNames = {"egc"};
        settings.SetLists(lists);
        if (const auto report = marevo::ReadFloppy(archive, settings, view);
            report.failure || !report.skipped.empty()) {
            state.SkipWithError(("import failed: " + (report.failure
                                                          ? marevo::ImportFailureText(archive, report)
                                                          : marevo::SkippedFilesText(report)))
                                    .c_str());
            break;
        }
        stored = archive.totalTelexes();
    }
    state.counters["stored"] = static_cast<double>(stored);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path root = "/tmp/marevo-import-bench";
    if (argc > 1 && !std::string_view(argv[1]).starts_with("--")) {
        root = argv[1];
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    fs::create_directories(root);
    std::printf("Generating received files under %s ...\n", root.c_str());
    std::fflush(stdout);
    const auto drop10k = marevo::bench::GenerateReceivedFiles(root / "drop-10k", 10000, 10);
    const auto drop20k = marevo::bench::GenerateReceivedFiles(root / "drop-20k", 20000, 20);

    std::printf("%8s %9s %7s %7s\n", "files", "MB", "exempt", "shared");
    const fs::path work = root / "work";
    for (const marevo::bench::GeneratedDrop* drop : {&drop10k, &drop20k}) {
        std::printf("%8d %9.1f %7d %7d\n", drop->files, drop->bytes / 1e6, drop->exempt,
                    drop->sharedTime);
        const std::string files = std::to_string(drop->files);
        const std::string cat =
            "find '" + drop->folder.string() + "' -type f -exec cat {} + >/dev/null";
        // The files in the page cache, for both sides alike.
        if (std::system(cat.c_str()) != 0)
            std::fprintf(stderr, "cat failed on %s\n", drop->folder.c_str());
        marevo::bench::BestOf(5, "Cat/" + files, [cat](benchmark::State& state) {
            marevo::bench::TimeCommand(state, cat);
        });
        marevo::bench::BestOf(5, "Import/" + files,
                              [work, folder = drop->folder](benchmark::State& state) {
                                  Import(state, work, folder);
                              });
    }
    marevo::bench::Ratio("import/cat, 10,000 files", "Import/10000", "Cat/10000", "(target <= 5)");
    marevo::bench::Ratio("import 20,000 / 10,000 files", "Import/20000", "Import/10000",
                         "(target <= 2.2)");
    const int status = marevo::bench::RunAndCompare(argc, argv);
    fs::remove_all(work);
    return status;
}
