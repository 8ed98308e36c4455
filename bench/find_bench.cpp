// Times the quick search's text scan (FindInFolder) on a folder of 100,000
// telexes beside grep -F -c on the same data file, best of three each, and
// beside the bare scan of the text and the map (no hit list, no date sort),
// to show what the substring search itself costs.
//
// Usage: find_bench [--benchmark_... options]
#include <string.h>

#include <cstdio>
#include <string>

#include "core/View.h"
#include "search/FindInFolder.h"
#include "store/Archive.h"
#include "support/Compare.h"
#include "support/FolderGenerator.h"

namespace {

// The scan of FindInFolder alone: the hits in file order, counted.
std::size_t CountWithMemmem(const marevo::LoadedFolder& folder, std::string_view query) {
    const std::string& text = folder.FolderText;
    const auto& map = folder.TextMap;
    std::size_t hits = 0, j = 0, start = 0;
    while (start <= text.size()) {
        const void* found =
            memmem(text.data() + start, text.size() - start, query.data(), query.size());
        if (found == nullptr)
            break;
        const auto position =
            static_cast<std::int64_t>(static_cast<const char*>(found) - text.data()) + 1;
        while (j < map.size() && map[j].lEnd <= position) ++j;
        if (j == map.size())
            break;
        ++hits;
        start = static_cast<std::size_t>(map[j].lEnd) - 1;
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
    archive.LoadFolders(view);
    archive.CurrentFolder = 1;
    archive.LoadIndex(1);
    archive.LoadFolderText(1);
    archive.BuildTextMap();
    std::printf("folder: %d telexes, %.1f MB in %s\n", archive.loaded.IndexCount() + 1,
                archive.loaded.FolderText.size() / 1e6, generated.dataFile.c_str());

    for (const std::string word : {marevo::bench::kRareWord, marevo::bench::kCommonWord}) {
        BestOf(3, "FindInFolder/" + word, [&archive, word](benchmark::State& state) {
            std::size_t hits = 0;
            for (auto _ : state) hits = marevo::FindInFolder(archive.loaded, word).size();
            state.counters["hits"] = static_cast<double>(hits);
        });
        BestOf(3, "MemmemScan/" + word, [&archive, word](benchmark::State& state) {
            std::size_t hits = 0;
            for (auto _ : state) hits = CountWithMemmem(archive.loaded, word);
            state.counters["hits"] = static_cast<double>(hits);
        });
        // Not to /dev/null: grep notices that and stops at the first match.
        const std::string command = "grep -F -c '" + word + "' '" + generated.dataFile.string() +
                                    "' > '" + (generated.workFolder / "grep.out").string() + "'";
        BestOf(3, "GrepCount/" + word,
               [command](benchmark::State& state) { marevo::bench::TimeCommand(state, command); });
        Ratio("FindInFolder / grep -F -c, " + word, "FindInFolder/" + word, "GrepCount/" + word);
        Ratio("memmem scan / grep -F -c, " + word, "MemmemScan/" + word, "GrepCount/" + word);
    }
    return marevo::bench::RunAndCompare(argc, argv);
}
