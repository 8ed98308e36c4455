// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportSource.h"

#include <cmath>

#include "core/Dates.h"

namespace marevo {
namespace {

bool InScope(double time, const ExportScope& scope) {
    // A month of 0 takes every month, and the year is not looked at then.
    if (scope.month != 0) {
        const DateParts parts = SplitDate(time);
        if (parts.year != scope.year || parts.month != scope.month)
            return false;
    }
    // The whole day number counts. A time of 45000.75 is day 45000, so it is taken when fromDay
    // and toDay are both 45000.
    const double day = std::floor(time);
    // An unset bound leaves that side of the range open.
    return (!scope.fromDay || day >= *scope.fromDay) && (!scope.toDay || day <= *scope.toDay);
}

// The folder a search result names in its heading, and the telex after it;
// a text without the heading stays as it is.
void SplitResultHeading(std::string_view& folder, std::string_view& text) {
    constexpr std::string_view kOpen = "*** ";
    constexpr std::string_view kClose = " ***\r\n\r\n";
    if (text.substr(0, kOpen.size()) != kOpen)
        return;
    // The close is searched for after the opening. "*** X ***\r\n\r\nBODY" gives folder "X" and
    // text "BODY".
    const std::size_t close = text.find(kClose, kOpen.size());
    if (close == std::string_view::npos)
        return;
    folder = text.substr(kOpen.size(), close - kOpen.size());
    text.remove_prefix(close + kClose.size());
}

}  // namespace

std::vector<std::int32_t> RecordsInScope(const FolderIndex& index, const ExportScope& scope) {
    std::vector<std::int32_t> records;
    // Positions are walked in date order, but record numbers are kept, so the result follows the
    // telex list.
    for (std::int32_t position = 0; position < index.recordCount; ++position) {
        const std::int32_t r = index.dateOrder[static_cast<std::size_t>(position)];
        if (InScope(index.records[static_cast<std::size_t>(r)].time, scope))
            records.push_back(r);
    }
    return records;
}

TelexesToExport TelexesOf(const LoadedFolder& loaded, std::string_view folderName,
                          bool searchResults, const std::vector<std::int32_t>& records) {
    TelexesToExport result;
    result.telexes.reserve(records.size());
    for (const std::int32_t r : records) {
        // at throws for a record number beyond the index.
        const IndexRecord& record = loaded.index.records.at(static_cast<std::size_t>(r));
        ExportedTelex telex;
        telex.folder = folderName;
        telex.record = r;
        telex.time = record.time;
        telex.caption = record.Label();
        // The marker after the text counts: an empty telex lies in the file too.
        if (record.length < 3 || loaded.StoredTelex(r).empty()) {
            // Such a record is listed in outside and skipped, so telexes can hold fewer entries
            // than records.
            result.outside.push_back(r);
            continue;
        }
        telex.text = loaded.TelexText(r);
        // Only the folder and text change. The record stays r, its number among the results.
        if (searchResults)
            SplitResultHeading(telex.folder, telex.text);
        result.telexes.push_back(telex);
    }
    return result;
}

TelexesToExport LoadTelexesToExport(Archive& archive, int folder, const ExportScope& scope) {
    // The folder is loaded first, because the returned views point into the loaded text and the
    // folder table. Folder 0 is treated as the search results.
    archive.LoadFolder(folder);
    return TelexesOf(archive.loadedFolder(), archive.folder(folder).name, folder == 0,
                     RecordsInScope(archive.loadedFolder().index, scope));
}

}  // namespace marevo
