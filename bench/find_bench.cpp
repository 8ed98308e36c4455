// Times the quick search's text scan (FindInFolder, memmem on Linux) on a
// folder of 100,000 telexes beside grep -F -c on the same data file, best of
// three each, and beside the same scan made with the search that systems
// without memmem (Windows) use, to show what that one costs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Platform.h"
#include "core/View.h"
#include "store/Archive.h"
#include "support/FolderGenerator.h"
#include "support/Timing.h"

namespace {


using marevo::bench::BestOf3;

// The scan of FindInFolder with the portable search in place of memmem: the
// hits in file order, before the date sort.
std::size_t CountWithPortableSearch(const marevo::LoadedFolder& folder, std::string_view query) {
    const std::string& text = folder.FolderText;
    const auto& map = folder.TextMap;
    std::size_t hits = 0, j = 0, start = 0;
    while (start <= text.size()) {
        const std::size_t found =
            marevo::FindBytesPortable(std::string_view(text).substr(start), query);
        if (found == std::string_view::npos)
            break;
        const auto position = static_cast<std::int64_t>(start + found) + 1;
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

int main() {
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

    for (const char* word : {marevo::bench::kRareWord, marevo::bench::kCommonWord}) {
        std::size_t hits = 0;
        const double find = BestOf3([&] { hits = archive.FindInFolder(word).size(); });
        std::size_t portableHits = 0;
        const double portable =
            BestOf3([&] { portableHits = CountWithPortableSearch(archive.loaded, word); });
        // Not to /dev/null: grep notices that and stops at the first match.
        const std::string command = std::string("grep -F -c '") + word + "' '" +
                                    generated.dataFile.string() + "' > '" +
                                    (generated.workFolder / "grep.out").string() + "'";
        int status = 0;
        const double grep = BestOf3([&] { status = std::system(command.c_str()); });
        std::printf(
            "%-10s hits %6zu  FindInFolder %8.1f ms  grep -F -c %8.1f ms  ratio %.2f  "
            "(portable scan %8.1f ms, %zu hits, ratio %.2f)%s\n",
            word, hits, find, grep, find / grep, portable, portableHits, portable / grep,
            status == 0 ? "" : "  [grep failed]");
    }
    return 0;
}
