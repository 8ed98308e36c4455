// The text map of the loaded folder: which telex holds a position of the
// folder text, so that a search needs one forward pass over the text.
#include "store/Archive.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <utility>

namespace marevo {

void Archive::BuildTextMap() {
    const FolderIndex& index = loaded.index;
    // An empty folder maps to the single entry (0, 0), as a freshly shown
    // empty folder does; a map left from before would name records that are
    // gone.
    if (index.IndexCount < 0) {
        loaded.TextMap.assign(1, TextMapEntry{});
        return;
    }
    loaded.TextMap.resize(static_cast<std::size_t>(index.IndexCount) + 1);
    for (std::int32_t i = 0; i <= index.IndexCount; ++i) {
        const IndexRecord& record = index.IndexRecords[static_cast<std::size_t>(i)];
        // A damaged record may hold any numbers; their sum must not overflow.
        const std::int64_t end = static_cast<std::int64_t>(record.lStart) + record.lLength;
        loaded.TextMap[static_cast<std::size_t>(i)] = {
            i, static_cast<std::int32_t>(
                   std::clamp<std::int64_t>(end, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()))};
    }
    SortTextMap(loaded.TextMap, 0, index.IndexCount);
}

void SortTextMap(std::vector<TextMapEntry>& map, std::int32_t lo, std::int32_t hi) {
    if (hi <= lo)
        return;
    if (lo < 0 || static_cast<std::size_t>(hi) >= map.size()) {
        throw std::out_of_range("text map range outside the array");
    }
    // The shorter part is always sorted next, so 33 waiting ranges suffice.
    std::array<std::int32_t, 33> lows;
    std::array<std::int32_t, 33> highs;
    std::size_t pending = 0;
    lows[pending] = lo;
    highs[pending++] = hi;
    while (pending > 0) {
        --pending;
        std::int32_t c = lows[pending];
        std::int32_t d = highs[pending];
        while (c < d) {
            std::swap(map[c], map[c + (d - c) / 2]);
            const std::int32_t p = map[c].lEnd;
            std::int32_t j = c + 1;
            std::int32_t i = d;
            for (;;) {
                while (j < i && map[j].lEnd < p) ++j;
                while (i >= j && map[i].lEnd > p) --i;
                if (j >= i)
                    break;
                std::swap(map[j], map[i]);
                ++j;
                --i;
            }
            std::swap(map[c], map[i]);
            if (d - i < i - c) {
                if (i - 1 > c) {
                    lows[pending] = c;
                    highs[pending++] = i - 1;
                }
                c = i + 1;
            } else {
                if (d > i + 1) {
                    lows[pending] = i + 1;
                    highs[pending++] = d;
                }
                d = i - 1;
            }
        }
    }
}

}  // namespace marevo
