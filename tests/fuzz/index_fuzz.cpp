// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the index file's readers as if they were a stored
// index: they must report damage, never read or allocate past the file, and
// what they accept must survive being written and read again. The records
// then go through everything a loaded folder does with them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <stdexcept>
#include <string_view>

#include "append/AddTelex.h"
#include "core/Dates.h"
#include "search/FindInFolder.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool SameRecord(const marevo::IndexRecord& a, const marevo::IndexRecord& b) {
    std::string x, y;
    marevo::AppendRecordBytes(x, a);
    marevo::AppendRecordBytes(y, b);
    return x == y;
}

void ExerciseHeader(std::string_view bytes) {
    try {
        const marevo::IndexHeader header = marevo::ParseIndexHeader(bytes, "fuzz.Tx2");
        Check(header.recordCount >= 0);
        const std::string again = marevo::SerializeIndex(header.folder, 0, {{}});
        const marevo::IndexHeader back = marevo::ParseIndexHeader(again, "again.Tx2");
        Check(back.folder.reserved == header.folder.reserved);
        Check(back.folder.indexFile == header.folder.indexFile);
        Check(back.folder.name == header.folder.name);
        Check(back.folder.dataFile == header.folder.dataFile);
        Check(back.folder.rules == header.folder.rules);
    } catch (const marevo::DamagedFile&) {
    }
}

void ExerciseRecords(std::string_view bytes) {
    marevo::FolderIndex index;
    try {
        index = marevo::ParseIndexRecords(bytes, "fuzz.Tx2");
    } catch (const marevo::DamagedFile&) {
        return;
    }
    Check(index.recordCount >= 0);
    Check(index.records.size() == static_cast<std::size_t>(index.recordCount) ||
          (index.recordCount == 0 && index.records.size() == 1));
    Check(index.records.size() <= bytes.size() / marevo::kIndexRecordSize + 1);

    const std::string again =
        marevo::SerializeIndex(marevo::FolderRecord{}, index.recordCount, index.records);
    const marevo::FolderIndex back = marevo::ParseIndexRecords(again, "again.Tx2");
    Check(back.recordCount == index.recordCount);
    for (std::int32_t r = 0; r < index.recordCount; ++r) {
        Check(SameRecord(back.records[r], index.records[r]));
    }

    // What a loaded folder does with the records, against a small text.
    marevo::LoadedFolder built;
    built.index = std::move(index);
    built.text = "abc@@@de@@@";
    marevo::RebuildDateOrder(built.index);
    marevo::Archive archive;
    archive.SetLoaded(std::move(built));
    const marevo::FolderIndex& loaded = archive.loadedFolder().index;
    for (std::int32_t r = -1; r <= loaded.recordCount; ++r) {
        const std::string_view text = archive.loadedFolder().TelexText(r);
        const std::string_view stored = archive.loadedFolder().StoredTelex(r);
        Check(text.empty() ||
              (text.data() >= archive.loadedFolder().text.data() &&
               text.data() + text.size() <=
                   archive.loadedFolder().text.data() + archive.loadedFolder().text.size()));
        Check(stored.size() <= archive.loadedFolder().text.size());
    }
    if (loaded.recordCount > 0) {
        marevo::FindDate(loaded, loaded.records[0].time);
    }
    // Looking a telex up at a record's time and storing one there, as an
    // import and a re-filter do, must end (run with -timeout, a hang is a
    // finding): a time that is no date is refused, never stored.
    marevo::TimesNotDates(loaded);
    for (std::int32_t r = 0; r < loaded.recordCount && r < 16; ++r) {
        const double time = loaded.records[r].time;
        marevo::HoldsLowerTelex(loaded, archive.loadedFolder().text, "zz", time);
        marevo::FolderIndex grown = loaded;
        std::string text = archive.loadedFolder().text;
        try {
            marevo::AddLowerTelex(grown, text, "fuzz.Tx1", "zz", time,
                                  marevo::LocaleNames::English());
            Check(marevo::IsShownDate(time));
        } catch (const std::range_error&) {
            // Refused: no date, or shifted past the last one.
            Check(!marevo::IsShownDate(time) || !marevo::IsShownDate(time + 1e-5));
        }
    }
    archive.BuildTextMap();
    for (std::size_t k = 1; k < archive.loadedFolder().textMap.size(); ++k) {
        Check(archive.loadedFolder().textMap[k - 1].end <= archive.loadedFolder().textMap[k].end);
    }
    for (std::int32_t hit : marevo::FindInFolder(archive.loadedFolder(), "@@")) {
        Check(hit >= 0 && hit < loaded.recordCount);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ExerciseHeader(bytes);
    ExerciseRecords(bytes);
    return 0;
}
