// SPDX-License-Identifier: GPL-3.0-or-later
// The extended search's text scan. It finds exactly what FindInFolder finds
// in a loaded folder's text, but never holds more of the data file than one
// buffer: the search reads every ticked folder, and holding each whole
// (hundreds of megabytes) would cost more than the search itself.
#include "search/DataFileScan.h"

#include <algorithm>
#include <string_view>

namespace marevo {
namespace {

struct TermScan {
    std::string_view term;
    std::uint64_t start = 0;  // 0-based offset where the next find begins
    std::size_t entry = 0;    // into the text map; only moves forward
    bool done = false;
    std::vector<std::int32_t> hits;
};

// An occurrence of scan's term begins at offset: the telex whose stored text
// holds that offset is a hit, and the scan goes on at the start of the next
// stored telex, so that each telex is reported once.
void Hit(TermScan& scan, const std::vector<TextMapEntry>& map, std::uint64_t offset) {
    const auto position = static_cast<std::int64_t>(offset) + 1;
    while (scan.entry < map.size() && map[scan.entry].end <= position) ++scan.entry;
    if (scan.entry == map.size()) {
        scan.done = true;  // past every telex: the tail of an interrupted run
        return;
    }
    scan.hits.push_back(map[scan.entry].record);
    // end > position >= 1, so the scan moves forward.
    scan.start = static_cast<std::uint64_t>(map[scan.entry].end) - 1;
    ++scan.entry;
}

// An empty term occurs at every offset up to the end of the text.
void ScanEmptyTerm(TermScan& scan, const std::vector<TextMapEntry>& map, std::uint64_t size) {
    while (!scan.done && scan.start <= size) Hit(scan, map, scan.start);
}

// Finds scan's hits that begin inside the chunk at chunkStart; afterwards the
// scan starts where an occurrence may still begin that the chunk doesn't hold
// whole.
void ScanChunk(TermScan& scan, const std::vector<TextMapEntry>& map, std::string_view chunk,
               std::uint64_t chunkStart, bool last) {
    const std::uint64_t chunkEnd = chunkStart + chunk.size();
    while (!scan.done && scan.start < chunkEnd) {
        const std::size_t from =
            static_cast<std::size_t>(std::max(scan.start, chunkStart) - chunkStart);
        const std::size_t hit = FindBytes(chunk.substr(from), scan.term);
        if (hit == std::string_view::npos) {
            if (!last)
                scan.start = std::max(scan.start, chunkEnd - scan.term.size() + 1);
            break;
        }
        Hit(scan, map, chunkStart + from + hit);
    }
    if (last)
        scan.done = true;
}

}  // namespace

DataFileScanner::DataFileScanner(std::size_t chunkBytes)
    : chunkBytes_(std::max<std::size_t>(chunkBytes, 16)) {}

std::vector<std::vector<std::int32_t>> DataFileScanner::Scan(
    File& data, const std::vector<TextMapEntry>& map, const std::vector<std::string>& terms) {
    std::uint64_t size = data.Size();
    std::vector<TermScan> scans(terms.size());
    std::size_t longest = 0;
    for (std::size_t t = 0; t < terms.size(); ++t) {
        scans[t].term = terms[t];
        longest = std::max(longest, terms[t].size());
        if (terms[t].empty())
            ScanEmptyTerm(scans[t], map, size);
    }
    // Room for two of the longest term: every chunk but the last then moves
    // the scan forward.
    const std::size_t room = std::max(chunkBytes_, 2 * longest);
    if (bufferSize_ < room) {
        // Filled by every read before it is looked at: nothing to zero, and
        // backed at once rather than a page fault at a time.
        buffer_ = std::make_unique_for_overwrite<char[]>(room);
        bufferSize_ = room;
        PrepareToFill(buffer_.get(), room);
    }

    auto active = [&scans] {
        return std::any_of(scans.begin(), scans.end(), [](const TermScan& s) { return !s.done; });
    };
    while (active()) {
        std::uint64_t chunkStart = size;
        for (const TermScan& s : scans) {
            if (!s.done)
                chunkStart = std::min(chunkStart, s.start);
        }
        const std::size_t want =
            chunkStart >= size
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(room, size - chunkStart));
        const std::size_t got = want == 0 ? 0 : data.ReadAt(chunkStart, buffer_.get(), want);
        // A file that got shorter since its size was taken ends here.
        if (got < want)
            size = chunkStart + got;
        const bool last = chunkStart + got >= size;
        const std::string_view chunk(buffer_.get(), got);
        for (TermScan& s : scans) {
            if (!s.done)
                ScanChunk(s, map, chunk, chunkStart, last);
        }
    }
    std::vector<std::vector<std::int32_t>> hits;
    hits.reserve(scans.size());
    for (TermScan& s : scans) hits.push_back(std::move(s.hits));
    return hits;
}

}  // namespace marevo
