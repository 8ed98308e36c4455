// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting one telex out of the loaded folder's text by its index record. The
// index is outside input: a record that is not a whole telex of the text
// yields "".
#include "store/Archive.h"

#include <algorithm>

#include "core/Dates.h"

namespace marevo {
namespace {

// The stored telex the record lists, or "" when it isn't a whole one.
std::string_view Whole(const IndexRecord& record, std::string_view data) {
    // The position is 1-based, so position 1 is byte 0. The 64-bit sums keep damaged values from
    // overflowing.
    const std::int64_t start = static_cast<std::int64_t>(record.position) - 1;
    const std::int64_t length = record.length;
    const auto size = static_cast<std::int64_t>(data.size());
    // The test is length > size - start and not start + length > size, so no sum can overflow;
    // start ≤ size has been checked first. Example: with 100 bytes of data, position 91 and length
    // 10 give start 90, and 10 ≤ 10 passes, so the slice ends at byte 99.
    if (start < 0 || length < static_cast<std::int64_t>(kTelexMarker.size()) || start > size ||
        length > size - start)
        return {};
    const std::string_view stored =
        data.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    return stored.ends_with(kTelexMarker) ? stored : std::string_view{};
}

// The stored telex of record r without its last trim bytes, or "".
std::string_view Cut(const LoadedFolder& folder, std::int32_t r, std::size_t trim) {
    // Both bounds are checked, because the vector's size and recordCount may differ.
    if (r < 0 || r >= folder.recordCount() ||
        static_cast<std::size_t>(r) >= folder.index.records.size()) {
        return {};
    }
    const std::string_view stored =
        Whole(folder.index.records[static_cast<std::size_t>(r)], folder.text);
    // Whole returns either "" or a slice at least as long as the marker, so trimming the marker's
    // length can't underflow.
    return stored.empty() ? stored : stored.substr(0, stored.size() - trim);
}

}  // namespace

// "" means the time is a date that can be shown; otherwise the text names the record and its day
// number.
std::string TimeNotDate(const IndexRecord& record, std::int32_t r) {
    if (IsShownDate(record.time))
        return {};
    return "record " + std::to_string(r) + " has the time " + DayNumberText(record.time) +
           ", which is no date from 1 Jan 100 to 31 Dec 9999";
}

std::string TimesNotDates(const FolderIndex& index) {
    // A negative count counts as none, and the loop also stops at the vector's end.
    const auto records = static_cast<std::size_t>(std::max<std::int32_t>(index.recordCount, 0));
    long long bad = 0;
    std::string first;
    for (std::size_t r = 0; r < records && r < index.records.size(); ++r) {
        std::string why = TimeNotDate(index.records[r], static_cast<std::int32_t>(r));
        // The post-increment keeps only the first failing record's text. Example: with records 3
        // and 7 bad, the result is "2 records …; the first: record 3 …". With a single bad record,
        // its text is returned alone.
        if (!why.empty() && bad++ == 0)
            first = std::move(why);
    }
    if (bad <= 1)
        return first;
    return std::to_string(bad) + " records have times that are no dates; the first: " + first;
}

std::string NotWholeTelex(const IndexRecord& record, std::int32_t r, std::string_view data) {
    // For a whole telex the time is checked instead, so each record yields at most one message.
    if (!Whole(record, data).empty())
        return TimeNotDate(record, r);
    const std::string which = "record " + std::to_string(r);
    const std::int64_t start = static_cast<std::int64_t>(record.position) - 1;
    // This repeats Whole's range test, so that a slice in range but lacking the marker gets the
    // second message.
    if (record.length < static_cast<std::int32_t>(kTelexMarker.size()) || start < 0 ||
        start + record.length > static_cast<std::int64_t>(data.size())) {
        return which + " lies outside the data file (starts at " + std::to_string(record.position) +
               ", " + std::to_string(record.length) + " bytes; the file has " +
               std::to_string(data.size()) + ")";
    }
    return which + " doesn't end in \"@@@\"";
}

std::string RecordsNotWhole(const FolderIndex& index, std::string_view data) {
    // Unlike bad in TimesNotDates, a single broken record still gets the count prefix.
    const auto records = static_cast<std::size_t>(std::max<std::int32_t>(index.recordCount, 0));
    long long broken = 0;
    std::string first;
    for (std::size_t r = 0; r < records && r < index.records.size(); ++r) {
        std::string why = NotWholeTelex(index.records[r], static_cast<std::int32_t>(r), data);
        if (!why.empty() && broken++ == 0)
            first = std::move(why);
    }
    if (broken == 0)
        return {};
    return std::to_string(broken) + " of the " + std::to_string(records) +
           " records are no whole telexes of the data file; the first: " + first;
}

std::string_view LoadedFolder::TelexText(std::int32_t r) const {
    // The telex without its marker.
    return Cut(*this, r, kTelexMarker.size());
}

// The telex with its marker, a view into the folder text.
std::string_view LoadedFolder::StoredTelex(std::int32_t r) const {
    return Cut(*this, r, 0);
}

// This is the furthest byte any record reaches, clipped to dataSize. Example: with dataSize 100,
// records (1, 40) and (81, 30) end at 40 and at min(100, 110) = 100, so the result is 100.
std::int64_t ListedEnd(const FolderIndex& index, std::int64_t dataSize) {
    std::int64_t end = 0;
    const auto records = static_cast<std::size_t>(std::max<std::int32_t>(index.recordCount, 0));
    for (std::size_t r = 0; r < records && r < index.records.size(); ++r) {
        const IndexRecord& record = index.records[r];
        const std::int64_t start = static_cast<std::int64_t>(record.position) - 1;
        // Records starting before the data or at or past its end, or with no length, add nothing.
        if (start < 0 || start >= dataSize || record.length <= 0)
            continue;
        end = std::max(end, std::min(dataSize, start + record.length));
    }
    return end;
}

std::int64_t RecordsBeyondEnd(const FolderIndex& index, std::int64_t dataSize) {
    std::int64_t beyond = 0;
    const auto records = static_cast<std::size_t>(std::max<std::int32_t>(index.recordCount, 0));
    for (std::size_t r = 0; r < records && r < index.records.size(); ++r) {
        const IndexRecord& record = index.records[r];
        const std::int64_t start = static_cast<std::int64_t>(record.position) - 1;
        // A negative length counts as 0. Example: with dataSize 100, position 81 and length 30
        // give 80 + 30 = 110 > 100, so that record is counted.
        if (start >= 0 && start + std::max<std::int64_t>(record.length, 0) > dataSize)
            ++beyond;
    }
    return beyond;
}

}  // namespace marevo
