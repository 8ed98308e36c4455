// SPDX-License-Identifier: GPL-3.0-or-later
// Generated received telexes and a rule archive for the import benchmark.
#include "support/TelexGenerator.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/Files.h"
#include "store/Archive.h"
#include "store/IndexFile.h"

namespace fs = std::filesystem;

namespace marevo::bench {
namespace {

// The first 20 names also become rule folders in MakeRuleArchive.
constexpr std::array kVessels = {
    "OCEAN STAR",    "NORDIC BREEZE",  "PACIFIC DAWN",   "ATLANTIC SPIRIT", "EVER GRACE",
    "CAPE HORN",     "STAR OF LIMA",   "BALTIC TRADER",  "SEA HARMONY",     "GOLDEN GATE",
    "IRON DUKE",     "SILVER FERN",    "CORAL PRINCESS", "NORTHERN LIGHT",  "AEGEAN GLORY",
    "RED SEA PEARL", "ARCTIC FOX",     "INDIAN VENTURE", "BLUE MARLIN",     "STELLA MARIS",
    "KOTA WIJAYA",   "MAERSK KENDAL",  "HANSA BREMEN",   "SANTA ROSA",      "MSC ALBA",
    "CMA LYON",      "NAVIOS AMARYLL", "GENCO PICARDY",  "DIAMOND HEAD",    "TORM LOUISE",
    "OLYMPIC FLAME", "SEAMAID",        "PROBO BEAR",     "KING DARIUS",     "ALPINE EAGLE",
    "GULF VOYAGER",  "CELTIC SEA",     "NIPPON MARU",    "VIKING SKY",      "POLAR BEAR"};

constexpr std::array kPorts = {
    "ROTTERDAM",    "SINGAPORE",  "HAMBURG",   "ANTWERP",   "SANTOS",
    "DURBAN",       "PORT SAID",  "HOUSTON",   "YOKOHAMA",  "BUSAN",
    "JEDDAH",       "FUJAIRAH",   "PIRAEUS",   "GENOA",     "VALPARAISO",
    "NOVOROSSIYSK", "RAS TANURA", "PARANAGUA", "TUBARAO",   "NEWCASTLE NSW",
    "RICHARDS BAY", "QINGDAO",    "KANDLA",    "ALGECIRAS", "GIBRALTAR"};

constexpr std::array kSenders = {"ACME SHIPPING ROTTERDAM", "OCEANIC CHARTERING LONDON",
                                 "GULF AGENCY FUJAIRAH",    "WILHELMSEN SINGAPORE",
                                 "INCHCAPE PIRAEUS",        "NORDIC TANKERS COPENHAGEN",
                                 "BUNKER DESK HOUSTON",     "CREWING MANILA",
                                 "TECHNICAL DEPT HAMBURG"};

constexpr std::array kSubjects = {"ETA",
                                  "BUNKER ENQUIRY",
                                  "CREW CHANGE",
                                  "CARGO DOCUMENTS",
                                  "NOON REPORT",
                                  "PORT CLEARANCE",
                                  "WEATHER ROUTING",
                                  "OFFHIRE SURVEY",
                                  "PROVISIONS",
                                  "DRY DOCK",
                                  "VOYAGE ORDERS",
                                  "NOTICE OF READINESS",
                                  "PIRACY WARNING",
                                  "ARMED ROBBERY REPORT",
                                  "SPARE PARTS",
                                  "MEDICAL ADVICE"};

constexpr std::array kWords = {
    "PLEASE",     "ADVISE",       "VESSEL",    "CARGO",    "LOADING",  "DISCHARGE", "BERTH",
    "PILOT",      "AGENT",        "BUNKERS",   "MT",       "IFO",      "MGO",       "ROB",
    "ETA",        "ETD",          "UTC",       "LT",       "POSITION", "LAT",       "LON",
    "SPEED",      "KNOTS",        "COURSE",    "WIND",     "SEA",      "SWELL",     "MASTER",
    "CHARTERERS", "OWNERS",       "NOR",       "TENDERED", "ARRIVED",  "ANCHORAGE", "DRAFT",
    "FWD",        "AFT",          "CONFIRM",   "RECEIPT",  "STOP",     "THE",       "AND",
    "OF",         "TO",           "FOR",       "WITH",     "AS",       "PER",       "YOUR",
    "OUR",        "REF",          "TLX",       "DTD",      "BELOW",    "ABOVE",     "KINDLY",
    "ARRANGE",    "SURVEYOR",     "HOLDS",     "CLEAN",    "DRY",      "READY",     "TONNES",
    "QUANTITY",   "INSTRUCTIONS", "FOLLOWING", "REQUIRED", "ASAP",     "NOTED",     "THANKS"};

const char* const kCrLf = "\r\n";

// Every random choice comes from one generator seeded once, so a seed yields the same sizes, names
// and texts as long as calls come in the same order.
class Writer {
  public:
    explicit Writer(std::uint64_t seed) : random_(seed) {}

    template <typename List>
    const char* Pick(const List& list) {
        return list[Below(list.size())];
    }
    // Returns 0 to n − 1 inclusive; Below(900) + 100 gives 100 to 999.
    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    // True with probability p; each call consumes a draw, which matters for the order of draws.
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

    // Mostly a few hundred bytes to a few thousand, up to the 29000 cap, and
    // now and then a longer one whose end the import drops.
    std::size_t TelexSize() {
        // One telex in a hundred gets 29001 to 69000 bytes, past the cap.
        if (Chance(0.01))
            return 29001 + Below(40000);
        // Size grows exponentially with u², skewed toward small telexes: u = 0 gives 300, u = 0.5
        // gives 300 × 96.7^0.25 ≈ 940, u = 1 gives 29000.
        const double u = std::uniform_real_distribution<double>(0, 1)(random_);
        return static_cast<std::size_t>(300 * std::pow(29000.0 / 300, u * u));
    }

    std::string Telex(std::size_t size, const char* vessel, const char* subject) {
        std::string text = "ZCZC " + Letters(3) + std::to_string(100 + Below(900)) + kCrLf;
        text += Number(2) + Number(4) + " UTC" + kCrLf;
        text += std::string("TO: MV ") + vessel + " / MASTER" + kCrLf;
        text += std::string("FM: ") + Pick(kSenders) + kCrLf;
        text += std::string("SUBJ: ") + subject + " " + Pick(kPorts) + kCrLf + kCrLf;
        // The trailer's size is counted in the loop test so the body stops near the target; the
        // last word can carry the total a little past it.
        const std::string trailer = std::string(kCrLf) + "BRGDS" + kCrLf + "NNNN" + kCrLf;
        std::size_t line = 0;
        while (text.size() + trailer.size() < size) {
            // Chance(0.1) is drawn only when the port chance fails: about 8% of words are ports,
            // 9.2% numbers of 1 to 5 digits, the rest vocabulary.
            std::string word = Chance(0.08)  ? Pick(kPorts)
                               : Chance(0.1) ? Number(1 + Below(5))
                                             : Pick(kWords);
            // A word that would take the line past 68 characters starts a new line; the first word
            // on a line gets no leading space.
            if (line + word.size() > 68) {
                text += kCrLf;
                line = 0;
            } else if (line > 0) {
                text += ' ';
                ++line;
            }
            text += word;
            line += word.size();
        }
        text += trailer;
        return text;
    }

    // Random bytes after an "MZ" start, the mark of a DOS and Windows executable; callers ask for
    // at least 1000 bytes, so the two-byte copy stays inside.
    std::string Binary(std::size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(Below(256));
        std::memcpy(bytes.data(), "MZ", 2);
        return bytes;
    }

  private:
    std::string Letters(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('A' + Below(26));
        return s;
    }
    std::string Number(int digits) {
        std::string s;
        for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + Below(10));
        return s;
    }

    std::mt19937_64 random_;
};

// Binary mode keeps the CR LF line ends as generated; after writing, the modification time is set
// to time, giving each file its generated receive time.
void WriteReceived(const fs::path& path, const std::string& content, std::time_t time) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw FileError(errno, path, "Can't create");
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (std::fclose(file) != 0 || !written)
        throw FileError(EIO, path, "Can't write");
    fs::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(time)));
}

// The reuse check compares this as a whole first line, so a wanted seed of 5 does not match a
// stamp for seed 55.
std::string Stamp(int files, std::uint64_t seed) {
    return "received telexes v1 " + std::to_string(files) + " " + std::to_string(seed);
}

FolderRecord RuleFolder(const std::string& name, std::array<std::string, 4> rules) {
    FolderRecord folder;
    folder.name = name;
    folder.indexFile = name + ".Tx2";
    folder.dataFile = name + ".Tx1";
    for (int i = 0; i < 4; ++i) folder.rules[i] = rules[i];
    return folder;
}

// An empty folder: an index serialized with a count of zero and one default IndexRecord, and an
// empty data file.
void WriteEmptyFolder(const fs::path& workFolder, const FolderRecord& folder) {
    WriteFileAtomic(workFolder / folder.indexFile, SerializeIndex(folder, 0, {IndexRecord{}}));
    WriteFileAtomic(workFolder / folder.dataFile, "");
}

}  // namespace

GeneratedDrop GenerateReceivedFiles(const fs::path& folder, int files, std::uint64_t seed) {
    GeneratedDrop drop;
    drop.folder = folder;
    // The stamp sits beside folder, not inside it, so remove_all on the folder leaves the stamp to
    // be removed separately.
    const fs::path stamp = folder.string() + ".stamp";
    const std::string wanted = Stamp(files, seed);
    Writer writer(seed);
    std::error_code ec;
    const bool reuse = fs::is_directory(folder, ec) && fs::exists(stamp, ec) &&
                       ReadWholeFile(stamp).rfind(wanted + "\n", 0) == 0;
    if (!reuse) {
        // Stamp and folder go before any file is written and the stamp is written last, so a run
        // cut short leaves no stamp and is redone.
        fs::remove(stamp, ec);
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    std::time_t time = 1009843200;  // 1 January 2002
    // The loop runs on reuse too, drawing the same values in the same order, so drop's counts and
    // bytes come out the same; only WriteReceived is skipped.
    for (int i = 0; i < files; ++i) {
        // Now and then two files get one time (the terminal's clock keeps
        // whole seconds, or two telexes come in one batch).
        if (i == 0 || !writer.Chance(0.03)) {
            // 30 seconds to just under 4 hours after the previous file; for i == 0 Chance is not
            // drawn, so the first file always advances.
            time += static_cast<std::time_t>(30 + writer.Below(4 * 3600));
        } else {
            ++drop.sharedTime;
        }
        char number[16];
        // Zero-padded to six digits: file 42 is numbered 000042, so names sort in creation order.
        std::snprintf(number, sizeof number, "%06d", i);
        std::string name;
        std::string content;
        // 4% EGC broadcasts, then 1% of the rest executables (.EXE or .com), the others ordinary
        // messages.
        if (writer.Chance(0.04)) {
            name = std::string("EGC") + number + ".TXT";  // exempt by its name
            content = writer.Telex(writer.TelexSize(), "ALL SHIPS", "NAVAREA WARNING");
            ++drop.exempt;
        } else if (writer.Chance(0.01)) {
            name = std::string("UPD") + number + (writer.Chance(0.5) ? ".EXE" : ".com");
            content = writer.Binary(1000 + writer.Below(100000));
            if (content.size() <= 64000)
                ++drop.exempt;  // larger ones are taken unread
        } else {
            // About 80% .TXT, 10% .tlx and 10% with no extension.
            const char* extension = writer.Chance(0.8) ? ".TXT" : writer.Chance(0.5) ? ".tlx" : "";
            name = std::string("MSG") + number + extension;
            const char* vessel = writer.Chance(0.85) ? writer.Pick(kVessels) : "ALL STATIONS";
            content = writer.Telex(writer.TelexSize(), vessel, writer.Pick(kSubjects));
        }
        drop.bytes += static_cast<long long>(content.size());
        if (!reuse)
            WriteReceived(folder / name, content, time);
    }
    drop.files = files;
    if (!reuse)
        WriteFileAtomic(stamp, wanted + "\n");
    return drop;
}

void MakeRuleArchive(const fs::path& workFolder) {
    fs::remove_all(workFolder);
    fs::create_directories(workFolder);
    FolderRecord byDefault;
    byDefault.name = kDefaultName;
    byDefault.indexFile = kDefaultIndexFile;
    byDefault.dataFile = kDefaultDataFile;
    WriteEmptyFolder(workFolder, byDefault);

    std::vector<FolderRecord> folders;
    // One folder for each of the first 20 vessels, the last two with an AND
    // and a NOT rule.
    for (int i = 0; i < 20; ++i) {
        std::string vessel = kVessels[i];
        // Lowered to match the other rule texts, which are all written in lower case.
        for (char& c : vessel) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::array<std::string, 4> rules{vessel, "", "", ""};
        if (i == 18)
            rules[1] = "bunker";
        if (i == 19)
            rules[3] = "noon report";
        folders.push_back(RuleFolder("Vessel " + std::to_string(i + 1), rules));
    }
    // Ten more folders, making kRuleFolders = 30 with the twenty vessel folders.
    folders.push_back(RuleFolder("Bunkers Fujairah", {"bunker", "fujairah", "", ""}));
    folders.push_back(RuleFolder("Crew", {"crew change", "", "crewing manila", ""}));
    folders.push_back(RuleFolder("Security", {"piracy", "", "armed robbery", ""}));
    folders.push_back(RuleFolder("Navarea", {"", "", "navarea", ""}));
    folders.push_back(RuleFolder("Noon reports", {"noon report", "", "", "cancel"}));
    folders.push_back(RuleFolder("Dry dock", {"dry dock", "", "offhire survey", ""}));
    folders.push_back(RuleFolder("Orders", {"voyage orders", "charterers", "", ""}));
    folders.push_back(RuleFolder("Medical", {"medical advice", "", "", ""}));
    folders.push_back(RuleFolder("Port Said", {"port said", "", "", "clearance"}));
    folders.push_back(RuleFolder("Spares", {"spare parts", "", "", ""}));
    for (const FolderRecord& folder : folders) WriteEmptyFolder(workFolder, folder);
}

}  // namespace marevo::bench
