// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of the duplicate checker over the shown folder: neighbours in date
// order with exactly the same time, newest first, and what the user can do
// with a pair: delete its upper telex, move that one's time on, or go on.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/Archive.h"

namespace marevo {

// A time moved on by "Change Time": 1e-5 of a day, 0.864 seconds.
inline constexpr double kTimeStep = 1e-5;

class DuplicateCheck {
  public:
    // Works on the loaded folder, which must be the shown one. A folder that
    // lists a telex whose time is no date is refused (DamagedFile naming
    // it): the walk and "Change Time" go by the times.
    explicit DuplicateCheck(Archive& archive);

    // Starts again from the newest telex.
    void Restart() { pairPos_ = -1; }
    // Moves on to the next pair of neighbours in date order whose times are
    // equal; false when no pair is left (the walk is over).
    bool Next();

    // The pair on display: its position in the date order and its records,
    // upper (newer in the order) and lower.
    std::int32_t PairPos() const { return pairPos_; }
    std::int32_t Upper() const;
    std::int32_t Lower() const;
    double Time() const;
    std::string_view UpperText() const;
    std::string_view LowerText() const;
    // Whether the two texts are the same byte for byte.
    bool Identical() const { return UpperText() == LowerText(); }
    // Telexes in the folder.
    std::int32_t Count() const { return archive_.loadedFolder().recordCount(); }

    // Deletes the upper telex (the folder's files are written at once) and
    // starts again from the newest telex, as positions have shifted.
    void DeleteUpper();
    // Moves the upper telex's time on by kTimeStep in memory; its month and
    // caption stay, and the date order is not sorted again.
    void ChangeTime();
    // Whether a telex was deleted or re-timed.
    bool DataChanged() const { return dataChanged_; }
    // Writes the loaded folder's index and text when anything changed.
    void Save();

  private:
    void CheckPair() const;

    Archive& archive_;
    std::int32_t pairPos_ = -1;
    bool dataChanged_ = false;
};

}  // namespace marevo
