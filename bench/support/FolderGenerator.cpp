// SPDX-License-Identifier: GPL-3.0-or-later
// Generates the benchmark folder: telexes of a ship's terminal in lower case,
// a header, lines of words from a small vocabulary, and one rare word in one
// telex of every five thousand. A stamp file names the figures it was made
// with, so that later runs reuse it.
#include "support/FolderGenerator.h"

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "append/AddTelex.h"
#include "core/Dates.h"
#include "core/Files.h"
#include "store/Archive.h"
#include "store/IndexFile.h"

namespace marevo::bench {
namespace {

namespace fs = std::filesystem;

// Neither kCommonWord nor kRareWord is in this vocabulary, so they appear only where AppendTelex
// inserts them.
constexpr std::array<std::string_view, 64> kWords = {
    "the",      "vessel",  "master", "cargo",   "port",      "arrival",     "eta",    "etd",
    "berth",    "pilot",   "anchor", "draft",   "bunkers",   "fuel",        "oil",    "water",
    "crew",     "agent",   "owners", "charter", "voyage",    "weather",     "wind",   "sea",
    "swell",    "course",  "speed",  "knots",   "noon",      "report",      "please", "advise",
    "confirm",  "regards", "stop",   "and",     "for",       "with",        "from",   "to",
    "at",       "on",      "in",     "by",      "loading",   "discharging", "tons",   "metric",
    "hold",     "hatch",   "survey", "customs", "clearance", "documents",   "mail",   "spares",
    "delivery", "repairs", "engine", "main",    "auxiliary", "lat",         "long",   "utc"};

// k % 5000 == 2500 holds for telexes 2500, 7500, and so on: 20 of every 100,000.
constexpr int kRareEvery = 5000;

// The caller appends the seed for non-default folders and the data file's size, so a stamp matches
// only files made with the same figures and written in full.
std::string Stamp(int telexes, int averageBytes) {
    return "marevo bench folder v1 telexes=" + std::to_string(telexes) +
           " average=" + std::to_string(averageBytes);
}

// One telex of about `length` characters: header lines, then word lines.
void AppendTelex(std::string& out, int k, std::size_t length, std::mt19937& random) {
    const std::size_t begin = out.size();
    out += "zczc " + std::to_string(100000 + k) + "\r\nles 102 inmarsat-c\r\nto: master mv ";
    out += kWords[random() % kWords.size()];
    out += "\r\n\r\n";
    std::uniform_int_distribution<std::size_t> word(0, kWords.size() - 1);
    std::size_t line = 0;
    bool common = random() % 10 < 9;  // most telexes give a position
    while (out.size() - begin < length) {
        // The common word goes in once, at the first word after the body passes half of length, so
        // for a length of 2000 it lands past byte 1000.
        if (common && out.size() - begin > length / 2) {
            out += "position ";
            common = false;
        }
        std::string_view next = kWords[word(random)];
        if (random() % 17 == 0) {
            out += std::to_string(random() % 10000);
            out += ' ';
        }
        out += next;
        line += next.size() + 1;
        // line counts words and their spaces but not the numbers inserted above.
        if (line > 60) {
            out += "\r\n";
            line = 0;
        } else {
            out += ' ';
        }
    }
    if (k % kRareEvery == kRareEvery / 2)
        out += " piracy warning";
    out += "\r\nnnnn";
}

}  // namespace

GeneratedFolder EnsureGeneratedFolder(const fs::path& workFolder, int telexes, int averageBytes) {
    // The default folder always uses this seed, and its stamp leaves the seed out.
    return EnsureGeneratedFolder(workFolder, "Default", telexes, averageBytes, 20240501);
}

GeneratedFolder EnsureGeneratedFolder(const fs::path& workFolder, const std::string& name,
                                      int telexes, int averageBytes, std::uint32_t seed) {
    const bool isDefault = name == "Default";
    FolderRecord definition;
    definition.name = isDefault ? kDefaultName : name;
    definition.indexFile = name + ".Tx2";
    definition.dataFile = name + ".Tx1";
    GeneratedFolder folder;
    folder.workFolder = workFolder;
    folder.dataFile = workFolder / definition.dataFile;
    folder.indexFile = workFolder / definition.indexFile;
    folder.telexes = telexes;
    const fs::path stampFile = workFolder / (isDefault ? "generated.stamp" : name + ".stamp");
    const std::string stamp =
        Stamp(telexes, averageBytes) + (isDefault ? "" : " seed=" + std::to_string(seed));

    std::error_code ec;
    // Reuse needs the stamp, the index file and a data file of the size the stamp records; a
    // mismatch or an error reading the size falls through to building it anew.
    if (fs::exists(stampFile, ec) && fs::exists(folder.indexFile, ec)) {
        const std::string stored = ReadWholeFile(stampFile);
        const auto size = fs::file_size(folder.dataFile, ec);
        if (!ec && stored == stamp + " bytes=" + std::to_string(size)) {
            folder.dataBytes = static_cast<std::int64_t>(size);
            return folder;
        }
    }

    fs::create_directories(workFolder);
    // The old stamp goes before any file is rewritten and the new one is written last, so a run
    // cut short in between leaves no stamp and the next run rebuilds.
    fs::remove(stampFile, ec);
    std::mt19937 random(seed);
    // For averageBytes 2000 the lengths run uniformly from 500 to 3500, averaging 2000.
    std::uniform_int_distribution<int> length(averageBytes / 4, averageBytes * 7 / 4);
    std::string data;
    // Each telex's average size plus 64 bytes for header and separator, so the string seldom
    // regrows.
    data.reserve(static_cast<std::size_t>(telexes) * static_cast<std::size_t>(averageBytes + 64));
    std::vector<IndexRecord> records;
    records.reserve(static_cast<std::size_t>(telexes));
    const double first = MakeDate(2019, 1, 1, 0, 5);
    for (int k = 0; k < telexes; ++k) {
        IndexRecord record;
        // Positions count from 1: the first telex starts at 1; if it and its "@@@" take 2003
        // bytes, its length is 2003 + 1 − 1 = 2003 and the next starts at 2004.
        record.position = static_cast<std::int32_t>(data.size() + 1);
        AppendTelex(data, k, static_cast<std::size_t>(length(random)), random);
        data += "@@@";
        record.length = static_cast<std::int32_t>(data.size() + 1 - record.position);
        // 26 minutes apart (26 / 1440 of a day) plus up to 599 seconds, so 100,000 telexes span
        // about 1806 days from the start of 2019.
        record.time = first + k * (26.0 / (24 * 60)) + (random() % 600) / 86400.0;
        SetRecordTexts(record, LocaleNames::English());
        records.push_back(record);
    }
    WriteFileAtomic(folder.indexFile, SerializeIndex(definition, telexes, records));
    WriteFileAtomic(folder.dataFile, data);
    WriteFileAtomic(stampFile, stamp + " bytes=" + std::to_string(data.size()));
    folder.dataBytes = static_cast<std::int64_t>(data.size());
    return folder;
}

// 100,000 telexes of about 2000 bytes each make the 200 MB the header names.
GeneratedFolder BenchFolder100k() {
    return EnsureGeneratedFolder("/tmp/marevo-bench-100k", 100000, 2000);
}

}  // namespace marevo::bench
