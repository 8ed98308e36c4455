// SPDX-License-Identifier: GPL-3.0-or-later
// A work folder whose default folder holds many generated telexes, built once
// and kept for later runs, for the benchmarks of searching and opening.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace marevo::bench {

// A word in a handful of telexes, and one in most of them.
inline constexpr const char* kRareWord = "piracy";
inline constexpr const char* kCommonWord = "position";

struct GeneratedFolder {
    std::filesystem::path workFolder;
    std::filesystem::path dataFile;   // Default.Tx1
    std::filesystem::path indexFile;  // Default.Tx2
    std::int64_t dataBytes = 0;
    int telexes = 0;
};

// The default folder of workFolder with `telexes` lower-case telexes of about
// averageBytes each, dated a little apart over several years, stored as the
// import stores them. Made anew only when the folder holds no copy made with
// the same figures; throws std::system_error when it can't be written.
GeneratedFolder EnsureGeneratedFolder(const std::filesystem::path& workFolder, int telexes,
                                      int averageBytes);

// The same for a folder of its own name (files name.Tx1 and name.Tx2) beside
// others in workFolder, its telexes made from seed.
GeneratedFolder EnsureGeneratedFolder(const std::filesystem::path& workFolder,
                                      const std::string& name, int telexes, int averageBytes,
                                      std::uint32_t seed);

// The benchmarks' folder: 100,000 telexes, about 200 MB, under
// /tmp/marevo-bench-100k.
GeneratedFolder BenchFolder100k();

}  // namespace marevo::bench
