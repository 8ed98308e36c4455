// SPDX-License-Identifier: GPL-3.0-or-later
// Marking the lines of one telex that the other lacks. A line counts as the
// same wherever it stands: duplicates differ in a word or a line, rarely in
// the order of their lines, and this needs no limit on the telex's length.
#include "duplicates/LineMarks.h"

#include <unordered_map>

namespace marevo {
namespace {

std::vector<MarkedLine> Marked(const std::vector<std::string_view>& mine,
                               const std::vector<std::string_view>& other) {
    std::unordered_map<std::string_view, long> left;
    for (const std::string_view line : other) ++left[line];
    std::vector<MarkedLine> lines;
    lines.reserve(mine.size());
    for (const std::string_view line : mine) {
        auto found = left.find(line);
        const bool present = found != left.end() && found->second > 0;
        if (present)
            --found->second;
        lines.push_back({line, !present});
    }
    return lines;
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

LineMarks MarkDifferences(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> linesA = SplitLines(a);
    const std::vector<std::string_view> linesB = SplitLines(b);
    return {Marked(linesA, linesB), Marked(linesB, linesA)};
}

}  // namespace marevo
