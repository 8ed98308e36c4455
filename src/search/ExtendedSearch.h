// SPDX-License-Identifier: GPL-3.0-or-later
// The extended search: a query of one or two words and a date range over
// chosen folders, whose results go into the search-result folder (element 0).
// The window's dialog and marevo-cli xsearch both run it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/IniFile.h"

#include "core/Settings.h"
#include "core/View.h"
#include "search/Query.h"
#include "search/ResultFiles.h"
#include "store/Archive.h"

namespace marevo {

struct SearchRequest {
    std::vector<int> folders;  // folder numbers, in the order of the dialog's list
    std::string typed;         // the query as typed, Windows-1252
    bool dateRange = false;
    std::int32_t fromDay = 0;  // first and last day of the range, both included
    std::int32_t toDay = 0;
    std::string fromText;  // the range as the date boxes show it, for the note
    std::string toText;    // of a search by dates alone
};

// The day of the date range remembered under key ("SearchFrom",
// "SearchTo") of section SetUp: its leading number, rounded; today when that
// is not above 0.
std::int32_t RememberedDay(const IniFile& ini, std::string_view key, std::int32_t today);

// The folders 1 to folderCount() - 1 in the order of the dialog's list, which is the
// order of the main window's folder list: by name without regard to letter
// case, equal names in table order.
std::vector<int> FoldersInListOrder(const Archive& archive);

// The candidates of one folder from the hits of the two terms (each newest
// first, as FindInFolder gives them): for And and Not the first term's hits,
// in their order, that are (not) among the second's; for Or both lists
// sorted together by date, a record given once where its two hits end up
// next to each other. Any other mode gives first.
std::vector<std::int32_t> CombineHits(SearchMode mode, const std::vector<std::int32_t>& first,
                                      const std::vector<std::int32_t>& second,
                                      const FolderIndex& index);

// Runs a search: parses the query (QuerySyntaxError before any file is
// touched), empties the search-result folder and writes into it, folder
// after folder in the request's order, every telex the query finds within
// the range, told to written as it is listed. Sets settings.lastQuery(), says
// through view when nothing was found and raises the counter "ExSearch".
// Returns how many results it listed, 0 when nothing was found. Neither the
// loaded folder nor any folder but the search results is written or
// changed. A failure (std::system_error, DamagedFile, a query with no
// second term) leaves the results listed so far; the counter is not raised.
// Throws std::invalid_argument for no folder, or for an empty query without
// a date range.
std::int32_t RunSearch(Archive& archive, Settings& settings, OperationView& view,
                       const SearchRequest& request, const ResultFiles::Written& written = {});

}  // namespace marevo
