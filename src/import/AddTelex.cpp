// Storing one telex: the duplicate test against the stored telexes of the
// same time, the append to the data file and the entry in the index in date order.
#include "import/AddTelex.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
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
        return {found, index.DateOrder[found]};
    if (found < 0)
        return {-found, -1};
    // 0 means an empty index, the newest telex's time, or newer than all.
    if (index.Empty())
        return {0, -1};
    const std::int32_t newest = index.DateOrder[0];
    if (index.IndexRecords[newest].dTime == time)
        return {0, newest};
    return {0, -1};
}

bool SameText(const IndexRecord& record, DataFile& data, std::string_view lower) {
    const long long storedLength = static_cast<long long>(record.lLength) - 3;
    return storedLength == static_cast<long long>(lower.size()) &&
           data.ReadAt(record.lStart, storedLength) == lower;
}

// How far after its own time a telex may be stored: a shift at every store
// into a folder where another text has its time, and a re-filter stores
// again. A hundred shifts, 86.4 seconds.
constexpr double kShiftedAtMost = 100 * kTimeShift;

// Whether the text is stored already with this time or a later one it may
// have been shifted to. Files of one time are shifted apart when they are
// stored, so a second read of the same files meets some of its texts only
// under a shifted time; comparing with the one telex the lookup hits stored
// those again at every read. `position` is where the lookup put the time.
bool StoredAlready(const FolderIndex& index, DataFile& data, std::string_view lower, double time,
                   std::int32_t position) {
    if (index.Empty())
        return false;
    const double latest = time + kShiftedAtMost;
    const auto& order = index.DateOrder;
    // Newest first: the later times lie before the position, equal ones
    // around it.
    for (std::int32_t i = position - 1; i >= 0; --i) {
        const IndexRecord& record = index.IndexRecords[order[i]];
        if (record.dTime > latest)
            break;
        if (SameText(record, data, lower))
            return true;
    }
    for (std::size_t i = static_cast<std::size_t>(position); i < order.size(); ++i) {
        const IndexRecord& record = index.IndexRecords[order[i]];
        if (record.dTime < time)
            break;
        if (SameText(record, data, lower))
            return true;
    }
    return false;
}

}  // namespace

void SetRecordTexts(IndexRecord& record, const LocaleNames& names) {
    SetFixed(record.sMonth, FormatDate(record.dTime, "yyyy mmm", names));
    SetFixed(record.sLabel, FormatDate(record.dTime, "dd mmm yyyy hh:mm", names));
}

bool AddTelex(FolderIndex& index, DataFile& data, std::string_view text, double time,
              const LocaleNames& names) {
    return AddLowerTelex(index, data, LowerCase(text), time, names);
}

bool AddLowerTelex(FolderIndex& index, DataFile& data, std::string_view lower, double time,
                   const LocaleNames& names) {
    if (index.DateOrder.size() < static_cast<std::size_t>(index.IndexCount + 1)) {
        // An index handed over without its date order gets one first.
        RebuildDateOrder(index);
    }
    const Place place = FindPlace(index, time);
    if (StoredAlready(index, data, lower, time, place.position))
        return false;
    if (place.equalRecord >= 0) {
        // Another text of the same time: it goes directly before the stored
        // one, once shifted; there is no second lookup.
        time += kTimeShift;
    }

    IndexRecord record;
    record.dTime = time;
    const long long length = static_cast<long long>(lower.size() + kMarker.size());
    // Positions and lengths are stored as signed 32-bit numbers: a telex
    // that would end beyond them could never be read back.
    if (data.Size() + length >= std::numeric_limits<std::int32_t>::max()) {
        throw FileError(EFBIG, data.Path(), "Can't append to");
    }
    record.lLength = static_cast<std::int32_t>(length);
    SetRecordTexts(record, names);

    // The text goes to the data file before the index lists it, so a failed
    // write leaves no record pointing at text that isn't there.
    record.lStart = static_cast<std::int32_t>(data.Append(lower, kMarker));

    const std::int32_t oldCount = std::max<std::int32_t>(index.IndexCount, -1);
    const std::int32_t number = oldCount + 1;
    // An empty index's one blank record makes way for the first telex.
    index.IndexRecords.resize(static_cast<std::size_t>(number));
    index.IndexRecords.push_back(record);
    index.DateOrder.resize(static_cast<std::size_t>(number));
    index.DateOrder.insert(index.DateOrder.begin() + place.position, number);
    index.IndexCount = number;
    return true;
}

}  // namespace marevo
