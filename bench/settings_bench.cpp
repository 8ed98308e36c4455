// SPDX-License-Identifier: GPL-3.0-or-later
// Times `marevo-cli folders`, the whole process, on one small archive with
// three settings files: one with the default lists, and ones whose
// [InclFiles] list holds 50,000 and 100,000 entries (the larger about
// 2.2 MB). Every command reads its settings at start, so a long list must
// cost what reading the file once costs, never more. Best of ten runs each;
// prints the ratios it is held to: 100,000 entries / no list (at most 3) and
// 100,000 / 50,000 entries (at most 2.2, the cost grows linearly).
//
// Usage: settings_bench [FOLDER] [--benchmark_... options]   (default
// /tmp/marevo-settings-bench; the generated files are kept there)
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Files.h"
#include "core/Settings.h"
#include "support/Compare.h"
#include "support/FolderGenerator.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A program folder whose Telex.Ini is the default one with `entries` texts
// in its [InclFiles] list, each line as the set-up window writes it.
fs::path ProgramFolderWithList(const fs::path& root, int entries) {
    const fs::path home = root / ("home-" + std::to_string(entries));
    fs::create_directories(home);
    std::string ini = marevo::kDefaultIni;
    ini.reserve(ini.size() + static_cast<std::size_t>(entries) * 22);
    char line[64];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(line, sizeof line, "File%d=imb %06d\r\n", i, i);
        ini += line;
    }
    marevo::WriteFileAtomic(home / "Telex.Ini", ini);
    std::printf("%s: %d list entries, %.2f MB\n", (home / "Telex.Ini").c_str(), entries,
                static_cast<double>(ini.size()) / 1e6);
    return home;
}

}  // namespace

int main(int argc, char** argv) {
    using marevo::bench::BestOf;
    using marevo::bench::Ratio;
    fs::path root = "/tmp/marevo-settings-bench";
    if (argc > 1 && !std::string_view(argv[1]).starts_with("--")) {
        root = argv[1];
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    const fs::path work = root / "work";
    marevo::bench::EnsureGeneratedFolder(work, 1000, 500);

    // The command line's program is built beside this one.
    const fs::path cli = fs::absolute(fs::path(argv[0])).parent_path() / "marevo-cli";
    for (const int entries : {0, 50000, 100000}) {
        const std::string command = "MAREVO_HOME=" + Quote(ProgramFolderWithList(root, entries)) +
                                    " " + Quote(cli) + " --work " + Quote(work) + " folders > " +
                                    Quote(root / "folders.out");
        BestOf(10, "Folders" + std::to_string(entries),
               [command](benchmark::State& state) { marevo::bench::TimeCommand(state, command); });
    }
    Ratio("100,000 list entries / none", "Folders100000", "Folders0", "target: at most 3");
    Ratio("100,000 / 50,000 list entries", "Folders100000", "Folders50000", "target: at most 2.2");
    return marevo::bench::RunAndCompare(argc, argv);
}
