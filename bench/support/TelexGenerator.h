// SPDX-License-Identifier: GPL-3.0-or-later
// Received telex files as a ship's terminal writes them, and an archive with
// rule folders to import them into, for the import benchmark.
#pragma once

#include <cstdint>
#include <filesystem>

namespace marevo::bench {

struct GeneratedDrop {
    std::filesystem::path folder;
    int files = 0;
    int exempt = 0;       // files the default import lists set aside
    int sharedTime = 0;   // files whose time an earlier file has too
    long long bytes = 0;  // all files together
};

// Writes `files` received telex files into folder, from the seed alone: upper-
// case telexes with ZCZC/TO:/FM:/SUBJ:/NNNN headers, vessel and port names,
// from a few hundred bytes to the 29000-byte cap and a few beyond; some named
// or typed so that the default lists set them aside (EGC broadcasts, .EXE and
// .COM files); some sharing the time of the file before. The folder is made
// anew unless it already holds exactly this set. Throws std::system_error.
GeneratedDrop GenerateReceivedFiles(const std::filesystem::path& folder, int files,
                                    std::uint64_t seed);

// Number of rule folders that MakeRuleArchive creates besides the default.
inline constexpr int kRuleFolders = 30;

// Makes workFolder (emptied first) an archive with an empty default folder
// and kRuleFolders empty folders whose rules pick the generated telexes by
// vessel, port and subject, with AND, OR and NOT rules among them.
void MakeRuleArchive(const std::filesystem::path& workFolder);

}  // namespace marevo::bench
