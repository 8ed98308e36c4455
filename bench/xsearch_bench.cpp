// SPDX-License-Identifier: GPL-3.0-or-later
// Times the extended search over four folders of 100,000 generated telexes
// (about 200 MB of text each), best of three:
// - AND of two words that each occur in most telexes, beside the two single-
//   word searches run one after the other (target: AND at most 1.3 times
//   those two); every search writes all its results, as the window's does.
// - a rare word (a few hundred telexes) over the four folders, the whole
//   process of marevo-cli xsearch, beside grep -F -c over the four data files
//   (target: at most 1.0 times grep).
//
// Usage: xsearch_bench [--benchmark_... options]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/IniFile.h"
#include "core/Settings.h"
#include "core/View.h"
#include "search/ExtendedSearch.h"
#include "session/FolderList.h"
#include "store/Archive.h"
#include "support/Compare.h"
#include "support/FolderGenerator.h"

namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {"Default", "North", "South", "West"};
constexpr const char* kOtherCommonWord = "vessel";

struct Bench {
    fs::path work;
    std::vector<fs::path> dataFiles;
    marevo::Archive archive;
    marevo::Settings settings;
    marevo::QuietView view;
    std::int32_t lastListed = 0;

    std::int32_t Search(const std::string& query) {
        marevo::SearchRequest request;
        request.folders = marevo::FoldersInListOrder(archive);
        request.typed = query;
        lastListed = marevo::RunSearch(archive, settings, view, request);
        return lastListed;
    }
};

std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

int main(int argc, char** argv) {
    using marevo::bench::BestOf;
    using marevo::bench::Ratio;
    Bench bench;
    bench.work = "/tmp/marevo-xsearch-bench-4x100k";
    std::uint32_t seed = 20240501;
    long long bytes = 0;
    for (const char* name : kNames) {
        const auto folder =
            marevo::bench::EnsureGeneratedFolder(bench.work, name, 100000, 2000, seed++);
        bench.dataFiles.push_back(folder.dataFile);
        bytes += folder.dataBytes;
    }
    const fs::path home = bench.work / "home";
    fs::create_directories(home);
    bench.settings.SetIniFile(marevo::IniFile(home / "Telex.Ini"));
    bench.archive = marevo::Archive(bench.work);
    LoadFolders(bench.archive, bench.view);
    std::printf("%d folders, %.1f MB of telexes in %s\n", bench.archive.folderCount() - 1,
                bytes / 1e6, bench.work.c_str());

    const std::string common = marevo::bench::kCommonWord;
    const std::string both = common + " AND " + kOtherCommonWord;
    BestOf(3, "And", [&bench, both](benchmark::State& state) {
        for (auto _ : state) bench.Search(both);
        state.counters["results"] = bench.lastListed;
    });
    BestOf(3, "TwoSingles", [&bench, common](benchmark::State& state) {
        std::int32_t results = 0;
        for (auto _ : state) {
            results = bench.Search(common);
            results += bench.Search(kOtherCommonWord);
        }
        state.counters["results"] = results;
    });
    Ratio("AND / the two single words", "And", "TwoSingles", "target: at most 1.3");

    // The command line's program is built beside this one.
    const fs::path cli = fs::absolute(fs::path(argv[0])).parent_path() / "marevo-cli";
    const std::string rare = marevo::bench::kRareWord;
    const std::string xsearch = "MAREVO_HOME=" + Quote(home) + " " + Quote(cli) + " --work " +
                                Quote(bench.work) + " xsearch " + rare + " --all > " +
                                Quote(bench.work / "xsearch.out");
    BestOf(3, "CliRare",
           [xsearch](benchmark::State& state) { marevo::bench::TimeCommand(state, xsearch); });
    std::string grep = "grep -F -c " + rare;
    for (const fs::path& data : bench.dataFiles) grep += " " + Quote(data);
    // Not to /dev/null: grep notices that and stops at the first match.
    grep += " > " + Quote(bench.work / "grep.out");
    BestOf(3, "GrepRare",
           [grep](benchmark::State& state) { marevo::bench::TimeCommand(state, grep); });
    Ratio("xsearch rare word / grep -F -c", "CliRare", "GrepRare", "target: at most 1.0");
    return marevo::bench::RunAndCompare(argc, argv);
}
