// SPDX-License-Identifier: GPL-3.0-or-later
// Times the duplicate checker's walk over a folder of 100,000 telexes beside
// loading that folder (what the command does first, and what a user waits
// for anyway), and the line marks of a pair of the longest telexes the
// import stores, beside comparing the two texts byte for byte.
//
// Usage: duplicates_bench [--benchmark_... options]
#include <cstdio>
#include <string>

#include "core/View.h"
#include "duplicates/DuplicateCheck.h"
#include "duplicates/LineMarks.h"
#include "session/FolderList.h"
#include "store/Archive.h"
#include "support/Compare.h"
#include "support/FolderGenerator.h"

namespace {

// A telex of about 29,000 bytes in lines of about 70, and the same with one
// line changed near its end.
std::pair<std::string, std::string> LongPair() {
    std::string a;
    for (int line = 0; a.size() < 29000; ++line)
        a += "line " + std::to_string(line) + " of the voyage report: position, course, speed\r\n";
    std::string b = a;
    b[b.size() - 100] = '#';
    return {a, b};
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
    std::printf("folder: %d telexes in %s\n", generated.telexes, generated.dataFile.c_str());

    BestOf(3, "LoadFolder", [&archive](benchmark::State& state) {
        for (auto _ : state) {
            archive.LoadIndex(1);
            archive.LoadFolderText(1);
        }
    });
    BestOf(3, "DuplicateWalk", [&archive](benchmark::State& state) {
        archive.LoadIndex(1);
        archive.LoadFolderText(1);
        int pairs = 0;
        for (auto _ : state) {
            marevo::DuplicateCheck check(archive);
            pairs = 0;
            while (check.Next()) pairs += check.Identical() ? 1 : 2;
        }
        state.counters["pairs"] = pairs;
    });
    const auto [a, b] = LongPair();
    BestOf(5, "MarkDifferences/29000", [&a, &b](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(marevo::MarkDifferences(a, b));
    });
    BestOf(5, "CompareBytes/29000", [&a, &b](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(a == b);
    });
    Ratio("duplicate walk / loading the folder", "DuplicateWalk", "LoadFolder");
    Ratio("line marks / byte comparison, 29000 bytes", "MarkDifferences/29000",
          "CompareBytes/29000");
    return marevo::bench::RunAndCompare(argc, argv);
}
