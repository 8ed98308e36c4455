// SPDX-License-Identifier: GPL-3.0-or-later
// Rule matching: which folder a telex goes to. Runs once per imported or
// re-filtered telex, so it copies nothing and searches only as far as the
// outcome can still change.
#include "append/ClassifyTelex.h"

#include <algorithm>

#include "core/Platform.h"

namespace marevo {
namespace {

// FindBytes rather than string_view::find: telex text is full of the first
// letters of the rule texts, and the first-letter scan of find stops at each
// of them; memmem scanned about three times as fast over generated telexes,
// and FindBytes's test of first and last letter sixteen places at a time
// more than twice as fast again.
bool Contains(std::string_view text, std::string_view part) {
    return FindBytes(text, part) != std::string_view::npos;
}

}  // namespace

bool MatchesRules(const FolderRecord& folder, std::string_view text) {
    const std::string_view contain = folder.rules[0];
    const std::string_view andContain = folder.rules[1];
    const std::string_view orContain = folder.rules[2];
    const std::string_view notContain = folder.rules[3];

    // The four steps in their order. A step that could only turn an
    // unmatched folder into an unmatched one is not searched for.
    bool matched = false;
    if (!contain.empty() && Contains(text, contain))
        matched = true;
    if (matched && !andContain.empty() && !Contains(text, andContain))
        matched = false;
    if (!matched && !orContain.empty() && Contains(text, orContain))
        matched = true;
    if (matched && !notContain.empty() && Contains(text, notContain))
        matched = false;
    return matched;
}

int ClassifyTelex(const std::vector<FolderRecord>& folders, int folderCount,
                  std::string_view text) {
    // The walk goes downwards and the first match wins, so a folder later in
    // the table takes the telex over an earlier one. Element 0, the search
    // results, is never a target.
    const int last = std::min<int>(folderCount, static_cast<int>(folders.size())) - 1;
    for (int folder = last; folder >= 1; --folder) {
        if (MatchesRules(folders[folder], text))
            return folder;
    }
    return 1;
}

}  // namespace marevo
