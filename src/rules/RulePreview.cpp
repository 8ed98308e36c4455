// Classifying a whole loaded folder, for the re-filter and its preview.
#include "rules/RulePreview.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "rules/ClassifyTelex.h"

namespace marevo {

std::vector<int> TargetsOf(const std::vector<FolderRecord>& folders, int folderCount,
                           const LoadedFolder& source) {
    const std::int32_t count = std::max<std::int32_t>(source.IndexCount() + 1, 0);
    std::vector<int> targets(static_cast<std::size_t>(count), -1);
    const auto classify = [&](std::int32_t begin, std::int32_t end) {
        for (std::int32_t r = begin; r < end; ++r) {
            const IndexRecord& record = source.index.IndexRecords[static_cast<std::size_t>(r)];
            // A record's stored telex is its text and the 3-byte marker; one
            // that doesn't lie whole in the text has no telex to classify.
            if (record.lLength < 3 ||
                source.StoredTelex(r).size() != static_cast<std::size_t>(record.lLength))
                continue;
            targets[static_cast<std::size_t>(r)] =
                ClassifyTelex(folders, folderCount, source.TelexText(r));
        }
    };
    // Each telex is classified on its own, so a large folder is shared out
    // between the processors; a small one isn't worth starting a thread for.
    constexpr std::int32_t kShareAtLeast = 4096;
    const auto processors = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    const std::int32_t shares = std::clamp(count / kShareAtLeast, 1, std::clamp(processors, 1, 8));
    const std::int32_t share = (count + shares - 1) / shares;
    std::vector<std::jthread> helpers;
    std::int32_t begin = share;
    try {
        for (; begin < count; begin += share)
            helpers.emplace_back(classify, begin, std::min(begin + share, count));
    } catch (const std::system_error&) {
        // No thread to be had: this one does the rest as well.
        classify(begin, count);
    }
    classify(0, std::min(share, count));
    for (std::jthread& helper : helpers) helper.join();
    return targets;
}

int CountTakenBy(const std::vector<FolderRecord>& folders, int folderCount,
                 const LoadedFolder& source, int target) {
    const std::vector<int> targets = TargetsOf(folders, folderCount, source);
    return static_cast<int>(std::count(targets.begin(), targets.end(), target));
}

}  // namespace marevo
