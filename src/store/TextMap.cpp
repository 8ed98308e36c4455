// SPDX-License-Identifier: GPL-3.0-or-later
// The text map of the loaded folder: which telex holds a position of the
// folder text, so that a search needs one forward pass over the text.
#include "store/Archive.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace marevo {

std::vector<TextMapEntry> TextMapOf(const FolderIndex& index) {
    // An empty folder maps to the single entry (0, 0), as a freshly shown
    // empty folder does.
    if (index.Empty())
        return std::vector<TextMapEntry>(1);
    std::vector<TextMapEntry> map(static_cast<std::size_t>(index.recordCount));
    for (std::int32_t i = 0; i < index.recordCount; ++i) {
        const IndexRecord& record = index.records[static_cast<std::size_t>(i)];
        // A damaged record may hold any numbers; their sum must not overflow.
        const std::int64_t end = static_cast<std::int64_t>(record.position) + record.length;
        map[static_cast<std::size_t>(i)] = {i, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                                   end, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()))};
    }
    SortTextMap(map, 0, index.recordCount);
    return map;
}

void Archive::BuildTextMap() {
    // A map left from before would name records that are gone.
    loaded_.textMap = TextMapOf(loaded_.index);
}

void SortTextMap(std::vector<TextMapEntry>& map, std::int32_t first, std::int32_t end) {
    if (static_cast<std::int64_t>(end) - first <= 1)
        return;
    if (first < 0 || static_cast<std::size_t>(end) > map.size()) {
        throw std::out_of_range("text map range outside the array");
    }
    // The ends of one folder's telexes all differ, so any sort gives the same
    // map. Only a damaged index can repeat an end; the record number then
    // decides, so the map doesn't depend on the library's sort.
    const auto byEnd = [](const TextMapEntry& a, const TextMapEntry& b) {
        return a.end != b.end ? a.end < b.end : a.record < b.record;
    };
    const auto from = map.begin() + first;
    const auto to = map.begin() + end;
    // Telexes go to the index and to the data file in the same order, so the
    // map is nearly always in order already: a look costs less than a sort.
    if (!std::is_sorted(from, to, byEnd))
        std::sort(from, to, byEnd);
}

}  // namespace marevo
