// Wall-clock timing for the benchmarks: the best of a few runs, in ms.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace marevo::bench {

inline double BestOf3(const std::function<void()>& run) {
    using Clock = std::chrono::steady_clock;
    double best = 1e99;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        run();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace marevo::bench
