// SPDX-License-Identifier: GPL-3.0-or-later
// The duplicate checker's walk over the loaded folder and its three actions.
#include "duplicates/DuplicateCheck.h"

#include <stdexcept>

namespace marevo {

DuplicateCheck::DuplicateCheck(Archive& archive) : archive_(archive) {
    const LoadedFolder& loaded = archive_.loadedFolder();
    // The pairs are read from the loaded folder, but Save writes the files of the shown folder. So
    // the loaded index and the loaded text must both belong to the shown folder, or the checker
    // refuses before it starts.
    if (loaded.indexFolder != archive_.shownFolder() ||
        loaded.textFolder != archive_.shownFolder()) {
        throw std::logic_error("the loaded folder is not the shown folder");
    }
    // Next compares times for exact equality and ChangeTime adds to a time, so a record whose time
    // is no date is refused here and not met during the walk.
    archive_.RefuseTimesNotDates(archive_.shownFolder(), loaded.index);
}

bool DuplicateCheck::Next() {
    const FolderIndex& index = archive_.loadedFolder().index;
    for (;;) {
        // From -1, after construction, Restart or DeleteUpper, the first step compares positions 0
        // and 1.
        ++pairPos_;
        // With 5 records, pairs start at positions 0 to 3. At position 4 the walk ends, and
        // pairPos_ stays at 4. Calling Next again moves to 5 and is set back to 4, so it keeps
        // returning false. With no records, pairPos_ ends at -1.
        if (pairPos_ + 1 >= index.recordCount) {
            // Stays on the last position: the walk is over until a restart.
            pairPos_ = index.recordCount - 1;
            return false;
        }
        const auto a = index.dateOrder[static_cast<std::size_t>(pairPos_)];
        const auto b = index.dateOrder[static_cast<std::size_t>(pairPos_) + 1];
        // Doubles are compared exactly, so only identical stored times make a pair.
        if (index.records[static_cast<std::size_t>(a)].time ==
            index.records[static_cast<std::size_t>(b)].time) {
            return true;
        }
    }
}

void DuplicateCheck::CheckPair() const {
    // The check fails before the first Next, once the walk is over, and after DeleteUpper until
    // Next finds a pair again.
    if (pairPos_ < 0 || pairPos_ + 1 >= archive_.loadedFolder().recordCount())
        throw std::logic_error("no pair on display");
}

std::int32_t DuplicateCheck::Upper() const {
    CheckPair();
    return archive_.loadedFolder().index.dateOrder[static_cast<std::size_t>(pairPos_)];
}

std::int32_t DuplicateCheck::Lower() const {
    CheckPair();
    return archive_.loadedFolder().index.dateOrder[static_cast<std::size_t>(pairPos_) + 1];
}

double DuplicateCheck::Time() const {
    // This is the upper record's time, which ChangeTime may have moved past the lower one's.
    return archive_.loadedFolder().index.records[static_cast<std::size_t>(Upper())].time;
}

std::string_view DuplicateCheck::UpperText() const {
    return archive_.loadedFolder().TelexText(Upper());
}

std::string_view DuplicateCheck::LowerText() const {
    return archive_.loadedFolder().TelexText(Lower());
}

void DuplicateCheck::DeleteUpper() {
    archive_.DeleteTelex(Upper());
    dataChanged_ = true;
    // Positions shift after a deletion, so the next Next starts from the newest telex again.
    pairPos_ = -1;
}

void DuplicateCheck::ChangeTime() {
    archive_.CheckWritable();
    // pairPos_ stays where it is and the order is not sorted again, so Next carries on past this
    // pair.
    archive_.ShiftTime(Upper(), kTimeStep);
    dataChanged_ = true;
}

void DuplicateCheck::Save() {
    if (!dataChanged_)
        return;
    archive_.WriteIndex(archive_.shownFolder());
    archive_.SaveFolderText(archive_.shownFolder());
    // The flag is cleared only after both writes return. If either throws, it stays true and Save
    // can be called again.
    dataChanged_ = false;
}

}  // namespace marevo
