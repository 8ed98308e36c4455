// SPDX-License-Identifier: GPL-3.0-or-later
// Where two telexes differ, line by line, for the duplicate checker's panes:
// each line of one text is marked when the other text lacks it.
#pragma once

#include <string_view>
#include <vector>

namespace marevo {

struct MarkedLine {
    std::string_view text;  // without its line end
    bool marked = false;    // the other text has no such line (left)
};

// The lines of a text, split at CR LF, LF and a lone CR alike (as a text box
// breaks them), without their line ends. A text ending in a line break has
// an empty last line; "" is one empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// The lines of a and of b, each marked when it is not in the other text.
// Repeated lines count: of three equal lines in a, the third is marked when
// b holds only two of them.
struct LineMarks {
    std::vector<MarkedLine> a;
    std::vector<MarkedLine> b;
};
LineMarks MarkDifferences(std::string_view a, std::string_view b);

}  // namespace marevo
