// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the settings file reader and writer: any bytes as
// Telex.Ini are read, a key is written and a section deleted, and what is read
// back afterwards must agree with what was written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/IniFile.h"
#include "core/Routines.h"

namespace {

namespace fs = std::filesystem;

// One settings file per process, written anew for each input. Every write
// syncs the file, so memory-backed /dev/shm keeps the runs fast.
const fs::path& FuzzPath() {
    static const fs::path path = [] {
        std::error_code ec;
        const fs::path folder =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        return folder / ("marevo-ini-fuzz-" + std::to_string(getpid()) + ".ini");
    }();
    // Removed when the run ends normally.
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } cleanup;
    return path;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(FuzzPath(), std::ios::binary | std::ios::trunc) << bytes;

    marevo::IniFile ini(FuzzPath());
    for (const char* section : {"SetUp", "Counts", "Search", "ExemptNames"}) {
        for (const char* key : {"Installed", "Run", "S0", "File0"}) {
            const std::string value = ini.Read(section, key, "dflt", 30);
            Check(value.size() <= 29);
        }
    }
    std::vector<std::string> list{""};
    const int highest = marevo::ReadIniList(ini, list, "File", "ExemptNames");
    Check(highest >= -1 && list.size() >= static_cast<std::size_t>(highest) + 1);

    // The file is a scratch copy: write, then delete, and read both back.
    ini.Write("Search", "S0", "pump");
    Check(ini.Read("search", "s0", "-", 255) == "pump");
    const std::string other = ini.Read("SetUp", "Installed", "-", 255);
    ini.Write("Counts", "Run", "7");
    Check(ini.Read("Counts", "Run", "-", 255) == "7");
    Check(ini.Read("Search", "S0", "-", 255) == "pump");
    ini.DeleteSection("search");
    Check(ini.Read("Search", "S0", "-", 255) == "-");
    Check(ini.Read("SetUp", "Installed", "-", 255) == other);
    Check(ini.Read("Counts", "Run", "-", 255) == "7");
    return 0;
}
