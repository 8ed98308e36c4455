// SPDX-License-Identifier: GPL-3.0-or-later
// The report of an import or a re-filter, in the telex display's words.
#include "append/AddedReport.h"

#include "store/Archive.h"

namespace marevo {
namespace {

const char* const kCrLf = "\r\n";

}  // namespace

std::string ReportText(const Archive& archive, const std::vector<int>& counts) {
    long long total = 0;
    for (const int count : counts) total += count;
    std::string text = "Total " + std::to_string(total) + "  message(s) added to :" + kCrLf;
    for (int folder = 0; folder < archive.folderCount(); ++folder) {
        const int count = folder < static_cast<int>(counts.size()) ? counts[folder] : 0;
        const std::string& name =
            folder < static_cast<int>(archive.folders().size()) ? archive.folder(folder).name : "";
        text += kCrLf + std::to_string(count) + "\t" + name;
    }
    return text;
}

}  // namespace marevo
