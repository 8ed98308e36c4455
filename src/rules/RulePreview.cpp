// Classifying a whole loaded folder, for the re-filter and its preview.
#include "rules/RulePreview.h"

#include <algorithm>

#include "rules/ClassifyTelex.h"

namespace marevo {

std::vector<int> TargetsOf(const std::vector<FolderRecord>& folders, int folderCount,
                           const LoadedFolder& source) {
    const std::int32_t count = std::max<std::int32_t>(source.IndexCount() + 1, 0);
    std::vector<int> targets(static_cast<std::size_t>(count), -1);
    for (std::int32_t r = 0; r < count; ++r) {
        const IndexRecord& record = source.index.IndexRecords[static_cast<std::size_t>(r)];
        // A record's stored telex is its text and the 3-byte marker; one
        // that doesn't lie whole in the text has no telex to classify.
        if (record.lLength < 3 ||
            source.StoredTelex(r).size() != static_cast<std::size_t>(record.lLength))
            continue;
        targets[static_cast<std::size_t>(r)] =
            ClassifyTelex(folders, folderCount, source.TelexText(r));
    }
    return targets;
}

int CountTakenBy(const std::vector<FolderRecord>& folders, int folderCount,
                 const LoadedFolder& source, int target) {
    const std::vector<int> targets = TargetsOf(folders, folderCount, source);
    return static_cast<int>(std::count(targets.begin(), targets.end(), target));
}

}  // namespace marevo
