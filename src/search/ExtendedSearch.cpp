// SPDX-License-Identifier: GPL-3.0-or-later
// The extended search over the ticked folders: each folder's index is read,
// its data file scanned for the terms, the candidates combined as the query
// says and kept to the date range, and each result written into the
// search-result folder with its folder's heading.
#include "search/ExtendedSearch.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "search/DataFileScan.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"

namespace marevo {
namespace {

bool NameBefore(const std::string& a, const std::string& b) {
    const std::string left = LowerCase(a);
    const std::string right = LowerCase(b);
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

std::vector<std::int32_t> SortedByDate(std::vector<std::int32_t> hits, const FolderIndex& index) {
    if (!hits.empty())
        SortByDate(hits, 0, static_cast<std::int32_t>(hits.size()), index.records);
    return hits;
}

// Where one search stands while it goes through the folders.
struct SearchRun {
    const Archive& archive;
    const Query& query;
    const SearchRequest& request;
    ResultFiles& results;
    DataFileScanner scanner;
    std::string stored;                // the telex being written, reused
    std::vector<std::string> outside;  // records found outside their data file, per folder
};

// The candidates of a folder, in the order the query gives them.
std::vector<std::int32_t> Candidates(SearchRun& run, const FolderIndex& index, File& data) {
    if (run.query.mode == SearchMode::DateOnly) {
        std::vector<std::int32_t> all(static_cast<std::size_t>(index.recordCount));
        for (std::size_t r = 0; r < all.size(); ++r) all[r] = static_cast<std::int32_t>(r);
        return all;
    }
    std::vector<std::string> terms{run.query.first};
    if (run.query.mode != SearchMode::Single)
        terms.push_back(run.query.second);
    std::vector<std::vector<std::int32_t>> hits = run.scanner.Scan(data, TextMapOf(index), terms);
    if (run.query.mode == SearchMode::Single)
        return SortedByDate(std::move(hits[0]), index);
    return CombineHits(run.query.mode, SortedByDate(std::move(hits[0]), index),
                       SortedByDate(std::move(hits[1]), index), index);
}

bool InRange(const SearchRequest& request, double time) {
    const double day = std::floor(time);
    return !request.dateRange || (request.fromDay <= day && day <= request.toDay);
}

// Reads record's stored telex (text and marker) into run.stored; "" when the
// record points outside the data file of size bytes.
bool ReadStored(SearchRun& run, File& data, std::uint64_t size, const IndexRecord& record) {
    run.stored.clear();
    const std::int64_t start = static_cast<std::int64_t>(record.position) - 1;
    const std::int64_t length = record.length;
    if (start < 0 || length < 0 || static_cast<std::uint64_t>(start + length) > size)
        return false;
    run.stored.resize(static_cast<std::size_t>(length));
    run.stored.resize(
        data.ReadAt(static_cast<std::uint64_t>(start), run.stored.data(), run.stored.size()));
    return run.stored.size() == static_cast<std::size_t>(length);
}

void SearchFolder(SearchRun& run, int folder) {
    const Archive& archive = run.archive;
    if (folder < 1 || folder >= archive.folderCount())
        throw std::out_of_range("no folder " + std::to_string(folder));
    const FolderRecord& record = archive.folder(folder);
    const std::filesystem::path indexPath = archive.PathOf(record.indexFile);
    const FolderIndex index = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
    if (run.query.secondMissing)
        throw MissingTermError(run.query);
    if (index.Empty())
        return;
    const std::filesystem::path dataPath = archive.PathOf(record.dataFile);
    // A link in the data file's place (the default folder stays listed) is
    // read no more than it is written.
    if (const std::error_code kind = NotPlainFileAt(dataPath);
        kind && kind != std::errc::is_a_directory)
        throw FileError(kind, dataPath, "Can't read");
    File data(dataPath, File::Mode::Read);
    const std::uint64_t size = data.Size();
    int outside = 0;
    for (const std::int32_t r : Candidates(run, index, data)) {
        const IndexRecord& found = index.records[static_cast<std::size_t>(r)];
        if (!InRange(run.request, found.time))
            continue;
        if (!ReadStored(run, data, size, found)) {
            run.stored.clear();
            ++outside;
        }
        run.results.Add(folder, record.name, r, found, run.stored);
    }
    if (outside > 0) {
        run.outside.push_back(std::to_string(outside) + (outside == 1 ? " telex" : " telexes") +
                              " found in " + NameOfPath(indexPath) + " lie outside " +
                              NameOfPath(dataPath) + "; their results hold the heading only.");
    }
}

std::string NoteOf(std::int32_t listed, const Query& query, const SearchRequest& request) {
    if (listed == 0)
        return "Search query did not give any result";
    if (query.mode == SearchMode::DateOnly)
        return "Search date range: from " + request.fromText + " to " + request.toText;
    return "Search result for: " + QueryText(request.typed);
}

}  // namespace

std::int32_t RememberedDay(const IniFile& ini, std::string_view key, std::int32_t today) {
    int day = 0;
    if (!RoundToInt32(LeadingNumber(ReadIni(ini, "SetUp", key, "0", 30)), &day) || day <= 0)
        return today;
    return day;
}

std::vector<int> FoldersInListOrder(const Archive& archive) {
    std::vector<int> folders;
    for (int f = 1; f < archive.folderCount(); ++f) folders.push_back(f);
    std::stable_sort(folders.begin(), folders.end(), [&archive](int a, int b) {
        return NameBefore(archive.folder(a).name, archive.folder(b).name);
    });
    return folders;
}

std::vector<std::int32_t> CombineHits(SearchMode mode, const std::vector<std::int32_t>& first,
                                      const std::vector<std::int32_t>& second,
                                      const FolderIndex& index) {
    if (mode == SearchMode::Or) {
        std::vector<std::int32_t> both = first;
        both.insert(both.end(), second.begin(), second.end());
        both = SortedByDate(std::move(both), index);
        // A record found by both terms is written once where the sort put its
        // two hits next to each other; a third telex of the very same time
        // between them gets it written twice.
        both.erase(std::unique(both.begin(), both.end()), both.end());
        return both;
    }
    if (mode != SearchMode::And && mode != SearchMode::Not)
        return first;
    // A bitmap over the record numbers: a scan of the second list for each
    // hit of the first would take minutes on two common words.
    std::vector<bool> inSecond(static_cast<std::size_t>(std::max(index.recordCount, 1)));
    for (const std::int32_t r : second) inSecond[static_cast<std::size_t>(r)] = true;
    const bool keep = mode == SearchMode::And;
    std::vector<std::int32_t> kept;
    for (const std::int32_t r : first) {
        if (inSecond[static_cast<std::size_t>(r)] == keep)
            kept.push_back(r);
    }
    return kept;
}

std::int32_t RunSearch(Archive& archive, Settings& settings, OperationView& view,
                       const SearchRequest& request, const ResultFiles::Written& written) {
    if (request.folders.empty())
        throw std::invalid_argument("no folder to search");
    if (QueryText(request.typed).empty() && !request.dateRange)
        throw std::invalid_argument("no query and no date range");
    const Query query = ParseQuery(request.typed);

    ResultFiles results(archive, written);
    SearchRun run{archive, query, request, results, DataFileScanner(), {}, {}};
    for (const int folder : request.folders) SearchFolder(run, folder);
    results.Flush();

    const std::int32_t listed = results.Listed();
    if (!run.outside.empty()) {
        std::string text = "Some telexes found lie outside their data file:";
        for (const std::string& line : run.outside) text += "\n\n" + line;
        view.ShowMessage(text, MessageIcon::Warning);
    }
    if (listed == 0) {
        view.ShowMessage("Requested search action did not give any result!",
                         MessageIcon::Information);
    }
    settings.SetLastQuery(NoteOf(listed, query, request));
    CountUse(settings.ini(), "ExSearch", view);
    return listed;
}

}  // namespace marevo
