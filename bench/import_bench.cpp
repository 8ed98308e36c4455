// Times the import of 10,000 and of 20,000 generated received telex files
// into an archive of 30 rule folders, beside `cat` reading the same files in
// the same run, and prints the two ratios the import is held to: import/cat
// for 10,000 files (at most 5) and 20,000/10,000 files (at most 2.2, the cost
// grows linearly). Best of five runs each, every import into a fresh archive.
//
// Usage: import_bench [FOLDER]   (default /tmp/marevo-import-bench; the
// generated files are kept there for the next run)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/Settings.h"
#include "core/View.h"
#include "import/Import.h"
#include "store/Archive.h"
#include "support/TelexGenerator.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double BestOf5(const std::function<void()>& prepare, const std::function<void()>& run) {
    double best = 1e99;
    for (int i = 0; i < 5; ++i) {
        prepare();
        const auto start = Clock::now();
        run();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

void Cat(const fs::path& folder) {
    const std::string command = "find '" + folder.string() + "' -type f -exec cat {} + >/dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cat failed on %s\n", folder.c_str());
        std::exit(1);
    }
}

struct Figures {
    double catMs = 0;
    double importMs = 0;
    long long stored = 0;
};

Figures Measure(const fs::path& root, const marevo::bench::GeneratedDrop& drop) {
    const fs::path work = root / "work";
    Figures figures;
    Cat(drop.folder);  // the files in the page cache, for both sides alike
    figures.catMs = BestOf5([] {}, [&] { Cat(drop.folder); });
    figures.importMs =
        BestOf5([&] { marevo::bench::MakeRuleArchive(work); },
                [&] {
                    marevo::Archive archive(work);
                    marevo::Settings settings;
                    marevo::QuietView view;
                    archive.LoadFolders(view);
                    settings.updatePath = drop.folder.string();
                    settings.lists.exemptExtensions = {"exe", "com"};
                    settings.lists.exemptNames = {"egc"};
                    if (!marevo::ReadFloppy(archive, settings, view)) {
                        std::fprintf(stderr, "import failed: %s\n", view.messages.back().c_str());
                        std::exit(1);
                    }
                    figures.stored = archive.TotalTelexes;
                });
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/marevo-import-bench");
    fs::create_directories(root);
    std::printf("Generating received files under %s ...\n", root.c_str());
    std::fflush(stdout);
    const auto drop10k = marevo::bench::GenerateReceivedFiles(root / "drop-10k", 10000, 10);
    const auto drop20k = marevo::bench::GenerateReceivedFiles(root / "drop-20k", 20000, 20);

    std::printf("%8s %9s %7s %7s %9s %10s %9s\n", "files", "MB", "exempt", "shared", "stored",
                "import ms", "cat ms");
    Figures results[2];
    const marevo::bench::GeneratedDrop* drops[2] = {&drop10k, &drop20k};
    for (int i = 0; i < 2; ++i) {
        const auto& drop = *drops[i];
        results[i] = Measure(root, drop);
        std::printf("%8d %9.1f %7d %7d %9lld %10.1f %9.1f\n", drop.files, drop.bytes / 1e6,
                    drop.exempt, drop.sharedTime, results[i].stored, results[i].importMs,
                    results[i].catMs);
    }
    fs::remove_all(root / "work");
    const double perCat = results[0].importMs / results[0].catMs;
    const double growth = results[1].importMs / results[0].importMs;
    std::printf("import/cat, 10,000 files:      %.2f (target <= 5)\n", perCat);
    std::printf("import 20,000 / 10,000 files:  %.2f (target <= 2.2)\n", growth);
    return 0;
}
