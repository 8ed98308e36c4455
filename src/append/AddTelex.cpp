// SPDX-License-Identifier: GPL-3.0-or-later
// Storing one telex: the duplicate test against the stored telexes around
// its time, the append to the data file (or to a folder's text in memory) and
// the entry in the index in date order.
#include "append/AddTelex.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/Files.h"
#include "core/Text.h"
#include "store/DateOrder.h"

namespace marevo {
namespace {

constexpr std::string_view kMarker = "@@@";
// A telex that shares its time with a stored one of another text is moved
// this much later, so both stay apart in date order (0.864 seconds).
constexpr double kTimeShift = 1e-5;

template <std::size_t N>
void SetFixed(std::array<char, N>& field, const std::string& text) {
    field.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

// Where a new telex of this time goes in the newest-first date order, and
// which stored record has exactly its time (-1: none).
struct Place {
    std::int32_t position = 0;
    std::int32_t equalRecord = -1;
};

Place FindPlace(const FolderIndex& index, double time) {
    const std::int32_t found = FindDate(index, time);
    if (found > 0)
        return {found, index.dateOrder[found]};
    if (found < 0)
        return {-found, -1};
    // 0 means an empty index, the newest telex's time, or newer than all.
    if (index.Empty())
        return {0, -1};
    const std::int32_t newest = index.dateOrder[0];
    if (index.records[newest].time == time)
        return {0, newest};
    return {0, -1};
}

template <class Data>
bool SameText(const IndexRecord& record, Data& data, std::string_view lower) {
    const long long storedLength = static_cast<long long>(record.length) - 3;
    return storedLength == static_cast<long long>(lower.size()) &&
           data.ReadAt(record.position, storedLength) == lower;
}

// Times this close count as one: a shift added to a stored time and taken
// off again may differ from it in the last bits, never by this much.
constexpr double kSameTime = 1e-9;

// Whether one of the records whose time lies within kSameTime of `at` has
// the text. `found` gets the time of one of them, and stays empty when there
// is none.
template <class Data>
bool TextAt(const FolderIndex& index, Data& data, std::string_view lower, double at,
            std::optional<double>& found) {
    found.reset();
    const auto& order = index.dateOrder;
    const auto& records = index.records;
    // Newest first: the first position at or below the window's top.
    auto i = std::partition_point(order.begin(), order.end(), [&](std::int32_t r) {
        return records[static_cast<std::size_t>(r)].time > at + kSameTime;
    });
    for (; i != order.end(); ++i) {
        const IndexRecord& record = records[static_cast<std::size_t>(*i)];
        // A time that is no number sorts last and is in no window.
        if (!(record.time >= at - kSameTime))
            break;
        found = record.time;
        if (SameText(record, data, lower))
            return true;
    }
    return false;
}

// Whether the telex is stored already: a telex of the same text sits among
// the times one shift apart, without a gap, that hold its time. Telexes of
// one time are shifted apart when they are stored, and again by each
// re-filter and restore, in the order each meets them: the same telex may
// sit a few shifts above or below the time it comes with. A telex of the
// same text beyond a gap arrived at another moment: it is another telex.
template <class Data>
bool StoredAlready(const FolderIndex& index, Data& data, std::string_view lower, double time) {
    if (index.Empty())
        return false;
    std::optional<double> found;
    if (TextAt(index, data, lower, time, found))
        return true;
    for (const double step : {kTimeShift, -kTimeShift}) {
        // From each time found to the next, so that no rounding adds up.
        for (double at = time;;) {
            if (TextAt(index, data, lower, at + step, found))
                return true;
            // Each time found must lead on: where the shift is lost in a
            // time far from any date (or in one that is no number) the walk
            // would stand still for good.
            if (!found || !(step > 0 ? *found > at : *found < at))
                break;
            at = *found;
        }
    }
    return false;
}

// A telex is stored only under a time the archive can show: one that isn't
// would be damage in its index.
void RefuseTimeNotDate(double time, const std::filesystem::path& dataFile) {
    if (!IsShownDate(time)) {
        throw std::range_error("a telex for " + NameOfPath(dataFile.filename()) + " has the time " +
                               DayNumberText(time) +
                               ", which is no date from 1 Jan 100 to 31 Dec 9999; it was not stored");
    }
}

// The data file of a folder held whole in memory.
class TextInMemory {
  public:
    TextInMemory(std::string& text, const std::filesystem::path& path) : text_(text), path_(path) {}
    const std::filesystem::path& Path() const { return path_; }
    long long Size() const { return static_cast<long long>(text_.size()); }
    std::string_view ReadAt(long long start, long long length) const {
        if (start < 1 || length <= 0 || start > Size())
            return {};
        return std::string_view(text_).substr(static_cast<std::size_t>(start - 1),
                                              static_cast<std::size_t>(length));
    }
    long long Append(std::string_view bytes, std::string_view more) {
        const long long start = Size() + 1;
        text_.append(bytes).append(more);
        return start;
    }

  private:
    std::string& text_;
    const std::filesystem::path& path_;
};

// The same, read only.
class ConstTextInMemory {
  public:
    explicit ConstTextInMemory(const std::string& text) : text_(text) {}
    std::string_view ReadAt(long long start, long long length) const {
        const auto size = static_cast<long long>(text_.size());
        if (start < 1 || length <= 0 || start > size)
            return {};
        return std::string_view(text_).substr(static_cast<std::size_t>(start - 1),
                                              static_cast<std::size_t>(length));
    }

  private:
    const std::string& text_;
};

template <class Data>
bool Store(FolderIndex& index, Data& data, std::string_view lower, double time,
           const LocaleNames& names) {
    RefuseTimeNotDate(time, data.Path());
    if (index.dateOrder.size() < static_cast<std::size_t>(index.recordCount)) {
        // An index handed over without its date order gets one first.
        RebuildDateOrder(index);
    }
    if (StoredAlready(index, data, lower, time))
        return false;
    Place place = FindPlace(index, time);
    if (place.equalRecord >= 0) {
        // Another text of the same time: it goes before the stored one, once
        // shifted; there is no second lookup. Its place is before every
        // older time: directly before the stored one when that is the first
        // of its time and nothing holds the shifted one, and in any case
        // where the date order stays newest first, which the lookups of the
        // next telexes need.
        time += kTimeShift;
        place.position = static_cast<std::int32_t>(
            std::partition_point(index.dateOrder.begin(), index.dateOrder.end(),
                                 [&](std::int32_t r) {
                                     return index.records[static_cast<std::size_t>(r)].time >= time;
                                 }) -
            index.dateOrder.begin());
    }

    IndexRecord record;
    RefuseTimeNotDate(time, data.Path());  // shifted past the last date
    record.time = time;
    const long long length = static_cast<long long>(lower.size() + kMarker.size());
    // Positions and lengths are stored as signed 32-bit numbers: a telex
    // that would end beyond them could never be read back.
    if (data.Size() + length >= std::numeric_limits<std::int32_t>::max()) {
        throw FileError(EFBIG, data.Path(), "Can't append to");
    }
    record.length = static_cast<std::int32_t>(length);
    SetRecordTexts(record, names);

    // The text goes to the data file before the index lists it, so a failed
    // write leaves no record pointing at text that isn't there.
    record.position = static_cast<std::int32_t>(data.Append(lower, kMarker));

    const std::int32_t number = std::max<std::int32_t>(index.recordCount, 0);
    // An empty index's one blank record makes way for the first telex.
    index.records.resize(static_cast<std::size_t>(number));
    index.records.push_back(record);
    index.dateOrder.resize(static_cast<std::size_t>(number));
    index.dateOrder.insert(index.dateOrder.begin() + place.position, number);
    index.recordCount = number + 1;
    return true;
}

}  // namespace

bool HoldsLowerTelex(const FolderIndex& index, const std::string& text, std::string_view lower,
                     double time) {
    const ConstTextInMemory data(text);
    return StoredAlready(index, data, lower, time);
}

void SetRecordTexts(IndexRecord& record, const LocaleNames& names) {
    SetFixed(record.month, FormatDate(record.time, "yyyy mmm", names));
    SetFixed(record.label, FormatDate(record.time, "dd mmm yyyy hh:mm", names));
}

bool AddTelex(FolderIndex& index, DataFile& data, std::string_view text, double time,
              const LocaleNames& names) {
    return AddLowerTelex(index, data, LowerCase(text), time, names);
}

bool AddLowerTelex(FolderIndex& index, DataFile& data, std::string_view lower, double time,
                   const LocaleNames& names) {
    return Store(index, data, lower, time, names);
}

bool AddLowerTelex(FolderIndex& index, std::string& text, const std::filesystem::path& dataFile,
                   std::string_view lower, double time, const LocaleNames& names) {
    TextInMemory data(text, dataFile);
    return Store(index, data, lower, time, names);
}

}  // namespace marevo
