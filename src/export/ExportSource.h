// SPDX-License-Identifier: GPL-3.0-or-later
// Which telexes an export takes and where it reads them: the records of a
// folder in the order of the window's telex list, narrowed to a month or a
// range of days, and their texts and names. The archive is read in one
// place only, LoadTelexesToExport.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "export/Export.h"
#include "store/Archive.h"

namespace marevo {

struct ExportScope {
    // The telexes of one month (by their time), else of every month.
    int year = 0;
    int month = 0;  // 1..12; 0: every month
    // The first and last day taken (day numbers, both included).
    std::optional<std::int32_t> fromDay, toDay;
};

// The records of index in scope, in the order the telex list shows a folder:
// the date order, newest first.
std::vector<std::int32_t> RecordsInScope(const FolderIndex& index, const ExportScope& scope);

struct TelexesToExport {
    std::vector<ExportedTelex> telexes;
    // Records whose text lies outside the data file (a damaged index): left
    // out, for the caller to tell.
    std::vector<std::int32_t> outside;
};

// The telexes of records of the loaded folder, whose name is folderName. The
// search results (searchResults) carry each telex under a heading that names
// its own folder ("*** name ***" and an empty line): the telex is named by
// that folder and its text is what follows the heading; its record is its
// number among the results, as the results don't keep the one it has in its
// folder.
TelexesToExport TelexesOf(const LoadedFolder& loaded, std::string_view folderName,
                          bool searchResults, const std::vector<std::int32_t>& records);

// Loads folder of archive (its index, date order and text) and lists the
// telexes of scope. The views point into archive's loaded folder and folder
// table, and stay valid until either changes. Throws what loading throws.
TelexesToExport LoadTelexesToExport(Archive& archive, int folder, const ExportScope& scope);

}  // namespace marevo
