// SPDX-License-Identifier: GPL-3.0-or-later
// Which folder each telex of a loaded folder goes to by a set of rules: the
// classification a re-filter makes, and the rules window's preview of rules
// not yet saved. Reads only what is in memory.
#pragma once

#include <string_view>
#include <vector>

#include "store/Archive.h"

namespace marevo {

// The folder each of the lower-case texts goes to by the rules of folders
// (elements folderCount - 1 down to 1), as ClassifyTelex picks it; many texts
// are shared out between the processors.
std::vector<int> ClassifyEach(const std::vector<FolderRecord>& folders, int folderCount,
                              const std::vector<std::string_view>& texts);

// The folder each telex of source goes to by the rules of folders (elements
// folderCount - 1 down to 1), in record order; -1 for a record whose text lies
// outside source's text (a damaged index).
std::vector<int> TargetsOf(const std::vector<FolderRecord>& folders, int folderCount,
                           const LoadedFolder& source);

// How many telexes of source the rules of folders send to folder target.
int CountTakenBy(const std::vector<FolderRecord>& folders, int folderCount,
                 const LoadedFolder& source, int target);

}  // namespace marevo
