// SPDX-License-Identifier: GPL-3.0-or-later
// Classifying a whole loaded folder, for the re-filter and its preview.
#include "rules/RulePreview.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "append/ClassifyTelex.h"

namespace marevo {

std::vector<int> ClassifyEach(const std::vector<FolderRecord>& folders, int folderCount,
                              const std::vector<std::string_view>& texts) {
    const auto count = static_cast<std::ptrdiff_t>(texts.size());
    std::vector<int> targets(texts.size(), 1);
    const auto classify = [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
        for (std::ptrdiff_t i = begin; i < end; ++i)
            targets[static_cast<std::size_t>(i)] =
                ClassifyTelex(folders, folderCount, texts[static_cast<std::size_t>(i)]);
    };
    // Each text is classified on its own, so many are shared out between the
    // processors; a few aren't worth starting a thread for.
    constexpr std::ptrdiff_t kShareAtLeast = 256;
    const auto processors = static_cast<std::ptrdiff_t>(std::thread::hardware_concurrency());
    const std::ptrdiff_t shares = std::clamp<std::ptrdiff_t>(
        count / kShareAtLeast, 1, std::clamp<std::ptrdiff_t>(processors, 1, 8));
    const std::ptrdiff_t share = (count + shares - 1) / shares;
    std::vector<std::jthread> helpers;
    std::ptrdiff_t begin = share;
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

std::vector<int> TargetsOf(const std::vector<FolderRecord>& folders, int folderCount,
                           const LoadedFolder& source) {
    const std::int32_t count = std::max<std::int32_t>(source.recordCount(), 0);
    std::vector<std::string_view> texts(static_cast<std::size_t>(count));
    std::vector<bool> whole(static_cast<std::size_t>(count), false);
    for (std::int32_t r = 0; r < count; ++r) {
        const IndexRecord& record = source.index.records[static_cast<std::size_t>(r)];
        // A record's stored telex is its text and the 3-byte marker; one
        // that doesn't lie whole in the text has no telex to classify.
        whole[static_cast<std::size_t>(r)] =
            record.length >= 3 &&
            source.StoredTelex(r).size() == static_cast<std::size_t>(record.length);
        texts[static_cast<std::size_t>(r)] = source.TelexText(r);
    }
    std::vector<int> targets = ClassifyEach(folders, folderCount, texts);
    for (std::size_t r = 0; r < targets.size(); ++r) {
        if (!whole[r])
            targets[r] = -1;
    }
    return targets;
}

int CountTakenBy(const std::vector<FolderRecord>& folders, int folderCount,
                 const LoadedFolder& source, int target) {
    const std::vector<int> targets = TargetsOf(folders, folderCount, source);
    return static_cast<int>(std::count(targets.begin(), targets.end(), target));
}

}  // namespace marevo
