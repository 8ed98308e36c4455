// SPDX-License-Identifier: GPL-3.0-or-later
// The date order of a folder's index: its record numbers newest first, the
// sort that puts them so and the lookup of a time in them.
#pragma once

#include <cstdint>
#include <vector>

#include "store/Records.h"

namespace marevo {

// Sorts the positions of order from first up to end (not included) by the
// time of the records they name, newest first, by the archive's own
// quicksort (equal times end up in the order its steps decide); a time that
// is no number sorts as the oldest. An empty
// range (end <= first) does nothing; one outside order throws
// std::out_of_range.
void SortByDate(std::vector<std::int32_t>& order, std::int32_t first, std::int32_t end,
                const std::vector<IndexRecord>& records);

// Gives index.dateOrder each of the index's record numbers once, newest first
// (nothing for an empty folder): the order a freshly read index gets.
void RebuildDateOrder(FolderIndex& index);

// Looks a time up in index.dateOrder: a position >= 0 when a record has
// exactly that time, else minus the position where it belongs; 0 also for an
// empty index and for a time newer than all.
std::int32_t FindDate(const FolderIndex& index, double date);

}  // namespace marevo
