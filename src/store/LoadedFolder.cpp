// Cutting one telex out of the loaded folder's text by its index record. The
// index is outside input: a record that points outside the text yields "".
#include "store/Archive.h"

#include <algorithm>

namespace marevo {
namespace {

// The length bytes from lStart on, or "" when they don't lie inside text.
std::string_view Cut(const LoadedFolder& folder, std::int32_t r, std::int64_t trim) {
    if (r < 0 || r > folder.IndexCount() ||
        static_cast<std::size_t>(r) >= folder.index.IndexRecords.size()) {
        return {};
    }
    const IndexRecord& record = folder.index.IndexRecords[static_cast<std::size_t>(r)];
    const std::int64_t start = static_cast<std::int64_t>(record.lStart) - 1;
    const std::int64_t length = static_cast<std::int64_t>(record.lLength) - trim;
    const auto size = static_cast<std::int64_t>(folder.FolderText.size());
    if (start < 0 || length < 0 || start > size || length > size - start)
        return {};
    return std::string_view(folder.FolderText)
        .substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

}  // namespace

std::string_view LoadedFolder::TelexText(std::int32_t r) const {
    return Cut(*this, r, 3);
}

std::string_view LoadedFolder::StoredTelex(std::int32_t r) const {
    return Cut(*this, r, 0);
}

std::int64_t ListedEnd(const FolderIndex& index, std::int64_t dataSize) {
    std::int64_t end = 0;
    const auto records = static_cast<std::size_t>(std::max<std::int32_t>(index.IndexCount + 1, 0));
    for (std::size_t r = 0; r < records && r < index.IndexRecords.size(); ++r) {
        const IndexRecord& record = index.IndexRecords[r];
        const std::int64_t start = static_cast<std::int64_t>(record.lStart) - 1;
        if (start < 0 || start >= dataSize || record.lLength <= 0)
            continue;
        end = std::max(end, std::min(dataSize, start + record.lLength));
    }
    return end;
}

std::int64_t RecordsBeyondEnd(const FolderIndex& index, std::int64_t dataSize) {
    std::int64_t beyond = 0;
    const auto records = static_cast<std::size_t>(std::max<std::int32_t>(index.IndexCount + 1, 0));
    for (std::size_t r = 0; r < records && r < index.IndexRecords.size(); ++r) {
        const IndexRecord& record = index.IndexRecords[r];
        const std::int64_t start = static_cast<std::int64_t>(record.lStart) - 1;
        if (start >= 0 && start + std::max<std::int64_t>(record.lLength, 0) > dataSize)
            ++beyond;
    }
    return beyond;
}

}  // namespace marevo
