// SPDX-License-Identifier: GPL-3.0-or-later
// The date order of a folder: the quicksort that puts record numbers newest
// first (and with it the whole order made anew from an index) and the
// bisection that looks a time up in that order. Both follow the
// archive's long-standing steps exactly, because the import and the duplicate
// check depend on where equal times end up and on what the lookup returns.
#include "store/DateOrder.h"

#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace marevo {

void SortByDate(std::vector<std::int32_t>& order, std::int32_t first, std::int32_t end,
                const std::vector<IndexRecord>& records) {
    if (end <= first)
        return;
    if (first < 0 || static_cast<std::size_t>(end) > order.size()) {
        throw std::out_of_range("date order range outside the array");
    }
    // A time that is no number (a damaged index) compares with nothing; it
    // sorts as the oldest of all, so the order stays one order and the
    // lookups in it, which take such a time for older than any, agree.
    auto key = [&](std::int32_t k) {
        const double time = records.at(static_cast<std::size_t>(order[k])).time;
        return std::isnan(time) ? -std::numeric_limits<double>::infinity() : time;
    };

    // The smaller part is always sorted next, so at most about log2(count)
    // ranges wait here: 33 places hold any 32-bit count.
    std::array<std::pair<std::int32_t, std::int32_t>, 33> stack;
    std::size_t pending = 0;
    stack[pending++] = {first, end - 1};  // the steps below take both ends
    while (pending > 0) {
        auto [c, d] = stack[--pending];
        while (c < d) {
            const std::int32_t m = c + (d - c) / 2;
            std::swap(order[c], order[m]);
            const double pivot = key(c);
            std::int32_t j = c + 1;
            std::int32_t i = d;
            for (;;) {
                while (j < i && key(j) > pivot) ++j;
                while (i >= j && key(i) < pivot) --i;
                if (j >= i)
                    break;
                std::swap(order[j], order[i]);
                ++j;
                --i;
            }
            std::swap(order[c], order[i]);
            if (i - c <= d - i) {
                if (i + 1 < d)
                    stack[pending++] = {i + 1, d};
                d = i - 1;
            } else {
                if (c < i - 1)
                    stack[pending++] = {c, i - 1};
                c = i + 1;
            }
        }
    }
}

void RebuildDateOrder(FolderIndex& index) {
    // Sorted in one block of memory, then handed over.
    std::vector<std::int32_t> order(static_cast<std::size_t>(index.recordCount));
    std::iota(order.begin(), order.end(), 0);
    SortByDate(order, 0, index.recordCount, index.records);
    index.dateOrder.assign(order.begin(), order.end());
}

std::int32_t FindDate(const FolderIndex& index, double date) {
    if (index.Empty())
        return 0;
    std::int64_t lo = 0;
    std::int64_t hi = index.recordCount - 1;
    while (hi >= lo) {
        const std::int64_t mid = (lo + hi) / 2;
        const double k = index.records.at(index.dateOrder.at(mid)).time;
        if (date == k)
            return static_cast<std::int32_t>(mid);
        if (date < k) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return static_cast<std::int32_t>(-lo);
}

}  // namespace marevo
