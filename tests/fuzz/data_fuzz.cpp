// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds a data file with an index whose records point anywhere: into it, past
// its end, over each other, with lengths of any sign. Cutting telexes out,
// the text map, the search and the end of the listed text must stay inside
// the text and never crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "search/FindInFolder.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::int32_t Int32At(const std::uint8_t* p) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | p[i];
    return static_cast<std::int32_t>(value);
}

bool Inside(std::string_view part, const std::string& text) {
    return part.empty() ||
           (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

}  // namespace

// Input: one byte n (records, up to 32), n records of 9 bytes (position,
// length, a time byte), then the data file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t records = std::min<std::size_t>(data[0] % 33, (size - 1) / 9);
    marevo::LoadedFolder built;
    built.index.recordCount = static_cast<std::int32_t>(records);
    built.index.records.assign(std::max<std::size_t>(records, 1), marevo::IndexRecord{});
    for (std::size_t r = 0; r < records; ++r) {
        const std::uint8_t* p = data + 1 + 9 * r;
        built.index.records[r].position = Int32At(p);
        built.index.records[r].length = Int32At(p + 4);
        built.index.records[r].time = p[8] / 7.0;
    }
    const std::size_t textAt = 1 + 9 * records;
    built.text.assign(reinterpret_cast<const char*>(data) + textAt, size - textAt);
    marevo::RebuildDateOrder(built.index);
    marevo::Archive archive;
    archive.SetLoaded(std::move(built));
    const marevo::FolderIndex& index = archive.loadedFolder().index;
    const std::string& text = archive.loadedFolder().text;

    for (std::int32_t r = -1; r <= index.recordCount; ++r) {
        Check(Inside(archive.loadedFolder().TelexText(r), text));
        Check(Inside(archive.loadedFolder().StoredTelex(r), text));
    }
    const std::int64_t size64 = static_cast<std::int64_t>(text.size());
    const std::int64_t end = marevo::ListedEnd(index, size64);
    Check(end >= 0 && end <= size64);
    for (std::int32_t r = 0; r < index.recordCount; ++r) {
        // A whole telex is never behind the listed end.
        const std::string_view stored = archive.loadedFolder().StoredTelex(r);
        if (!stored.empty())
            Check(stored.data() + stored.size() <= text.data() + end);
    }

    archive.BuildTextMap();
    for (std::size_t k = 1; k < archive.loadedFolder().textMap.size(); ++k)
        Check(archive.loadedFolder().textMap[k - 1].end <= archive.loadedFolder().textMap[k].end);
    for (const std::string_view query :
         {std::string_view("@@@"), std::string_view("a"), std::string_view(text).substr(0, 3)}) {
        if (query.empty())
            continue;
        for (const std::int32_t hit : marevo::FindInFolder(archive.loadedFolder(), query))
            Check(hit >= 0 && hit < index.recordCount);
    }

    // The records survive being written and read again.
    const std::string bytes =
        marevo::SerializeIndex(marevo::FolderRecord{}, index.recordCount, index.records);
    const marevo::FolderIndex back = marevo::ParseIndexRecords(bytes, "again.Tx2");
    Check(back.recordCount == index.recordCount);
    return 0;
}
