// SPDX-License-Identifier: GPL-3.0-or-later
// Times the quick search's text scan (FindInFolder, memmem on Linux) on a
// folder of 100,000 telexes beside grep -F -c on the same data file, best of
// three each, and beside the same scan made with the search that systems
// without memmem (Windows) use, to show what that one costs.
//
// Usage: find_bench [--benchmark_... options]
#include <cstdio>
#include <string>

#include "core/Platform.h"
#include "core/View.h"
#include "search/FindInFolder.h"
#include "session/FolderList.h"
#include "store/Archive.h"
#include "support/Compare.h"
#include "support/FolderGenerator.h"

namespace {

// The scan of FindInFolder with the portable search in place of memmem: the
// hits in file order, before the date sort.
std::size_t CountWithPortableSearch(const marevo::LoadedFolder& folder, std::string_view query) {
    const std::string& text = folder.text;
    const auto& map = folder.textMap;
    std::size_t hits = 0, j = 0, start = 0;
    while (start <= text.size()) {
        const std::size_t found =
            marevo::FindBytesPortable(std::string_view(text).substr(start), query);
        if (found == std::string_view::npos)
            break;
        const auto position = static_cast<std::int64_t>(start + found) + 1;
        while (j < map.size() && map[j].end <= position) ++j;
        if (j == map.size())
            break;
        ++hits;
        start = static_cast<std::size_t>(map[j].end) - 1;
        ++j;
    }
    return hits;
}

}  // namespace

int main(int argc, char** argv) {
    using marevo::bench::BestOf;
    using marevo::bench::Ratio;
    const marevo::bench::GeneratedFolder generated = marevo::bench::BenchFolder100k();
    marevo::Archive archive(generated.workFolder);
    marevo::QuietView view;
    LoadFolders(archive, view);
    archive.SetShownFolder(1);
    archive.LoadIndex(1);
    archive.LoadFolderText(1);
    archive.BuildTextMap();
    std::printf("folder: %d telexes, %.1f MB in %s\n", archive.loadedFolder().recordCount(),
                archive.loadedFolder().text.size() / 1e6, generated.dataFile.c_str());

    for (const std::string word : {marevo::bench::kRareWord, marevo::bench::kCommonWord}) {
        BestOf(3, "FindInFolder/" + word, [&archive, word](benchmark::State& state) {
            std::size_t hits = 0;
            for (auto _ : state) hits = marevo::FindInFolder(archive.loadedFolder(), word).size();
            state.counters["hits"] = static_cast<double>(hits);
        });
        BestOf(3, "PortableScan/" + word, [&archive, word](benchmark::State& state) {
            std::size_t hits = 0;
            for (auto _ : state) hits = CountWithPortableSearch(archive.loadedFolder(), word);
            state.counters["hits"] = static_cast<double>(hits);
        });
        // Not to /dev/null: grep notices that and stops at the first match.
        const std::string command = "grep -F -c '" + word + "' '" + generated.dataFile.string() +
                                    "' > '" + (generated.workFolder / "grep.out").string() + "'";
        BestOf(3, "GrepCount/" + word,
               [command](benchmark::State& state) { marevo::bench::TimeCommand(state, command); });
        Ratio("FindInFolder / grep -F -c, " + word, "FindInFolder/" + word, "GrepCount/" + word);
        Ratio("portable scan / grep -F -c, " + word, "PortableScan/" + word, "GrepCount/" + word);
    }
    return marevo::bench::RunAndCompare(argc, argv);
}
