// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of a folder for a telex by the folders' rule texts.
#pragma once

#include <string_view>
#include <vector>

#include "store/Records.h"

namespace marevo {

// Whether a lower-case telex text meets the rules of one folder: its
// "Do NOT Contain" text is absent, and either its "OR Contain" text is present
// or its "Contain" text is present and its "AND Contain" text present or unset.
bool MatchesRules(const FolderRecord& folder, std::string_view text);

// The folder a lower-case telex text goes to: the last folder of the table
// (elements folderCount - 1 down to 1) whose rules it meets, else 1, the default.
int ClassifyTelex(const std::vector<FolderRecord>& folders, int folderCount, std::string_view text);

}  // namespace marevo
