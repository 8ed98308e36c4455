// SPDX-License-Identifier: GPL-3.0-or-later
// What every benchmark program shares: each measured thing is a Google
// Benchmark timed by the wall clock, best of a few runs, and after the run
// each one's best time is printed as a ratio of its reference's, measured in
// the same program and run.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace marevo::bench {

// Sets bench up as BestOf describes.
benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* bench, int runs);

// Registers fn(benchmark::State&) as a benchmark of one call per run, timed
// by the wall clock in milliseconds, whose best of `runs` runs is kept (the
// figure the ratios use). Wall clock because the references are whole child
// processes, and a user waits for wall time too.
template <class Fn>
benchmark::internal::Benchmark* BestOf(int runs, const std::string& name, Fn&& fn) {
    return Configure(benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn)), runs);
}

// Runs command through the shell once per iteration of state; a failure
// marks the benchmark as failed instead of timing it.
void TimeCommand(benchmark::State& state, const std::string& command);

// After the run, prints label, both best times and measured / reference.
// A note follows the ratio (the target it is held to, say).
void Ratio(const std::string& label, const std::string& measured, const std::string& reference,
           const std::string& note = "");

// Runs the benchmarks that argv selects, then prints the ratios asked for.
// Returns the exit status for main.
int RunAndCompare(int argc, char** argv);

}  // namespace marevo::bench
