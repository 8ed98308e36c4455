// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace marevo::bench {
namespace {

// Statistic registered as the "min" aggregate; the reporter finds a repeated benchmark's best run
// by that aggregate name.
double Min(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

struct RatioLine {
    std::string label, measured, reference, note;
};

// Function-local static, so Ratio can add lines before RunAndCompare reads them; they print in the
// order added.
std::vector<RatioLine>& Ratios() {
    static std::vector<RatioLine> ratios;
    return ratios;
}

// The console table, without colour (it ends up in files and reports) and
// with the best and the median run of each repeated benchmark only, and the
// best time of each benchmark kept by name: the "min" of a repeated one, the
// only run of one that ran once.
class KeepingReporter : public benchmark::ConsoleReporter {
  public:
    KeepingReporter() : ConsoleReporter(OO_Tabular) {}

    // Keyed by the name the benchmark was registered with, which is what Ratio's measured and
    // reference strings are looked up by; a failed run gets no entry.
    std::map<std::string, double> bestMs;

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const bool best = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "min"
                                                                : run.repetitions == 1;
            if (best && !run.error_occurred) {
                // Converts from the run's unit to milliseconds: 250 ms reported in kMillisecond is
                // 250 × 1e3 / 1e3 = 250; the same run in microseconds is 250000 × 1e3 / 1e6 = 250.
                bestMs[run.run_name.function_name] =
                    run.GetAdjustedRealTime() * 1e3 /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
            // Other aggregate rows, such as mean and stddev, are left out of the table.
            if (best || run.aggregate_name == "median" || run.error_occurred)
                shown.push_back(run);
        }
        ConsoleReporter::ReportRuns(shown);
    }
};

}  // namespace

benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* bench, int runs) {
    bench->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    if (runs > 1) {
        bench->Repetitions(runs)->ComputeStatistics("min", Min)->DisplayAggregatesOnly(true);
    }
    return bench;
}

void TimeCommand(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
}

void Ratio(const std::string& label, const std::string& measured, const std::string& reference,
           const std::string& note) {
    Ratios().push_back({label, measured, reference, note});
}

int RunAndCompare(int argc, char** argv) {
    // Initialize removes the options it knows from argv, so anything left is unrecognized and
    // exits with status 1 before any benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!Ratios().empty())
        std::printf("\nBest times and ratios:\n");
    for (const RatioLine& r : Ratios()) {
        const auto m = reporter.bestMs.find(r.measured);
        const auto ref = reporter.bestMs.find(r.reference);
        // A name with no best time (failed, filtered out by argv, or never registered) prints "not
        // measured" instead of dividing.
        if (m == reporter.bestMs.end() || ref == reporter.bestMs.end()) {
            std::printf("  %-36s not measured\n", r.label.c_str());
            continue;
        }
        // 130.0 ms over 100.0 ms prints 1.30; a note follows after two spaces.
        std::printf("  %-36s %9.1f ms / %9.1f ms = %6.2f%s%s\n", r.label.c_str(), m->second,
                    ref->second, m->second / ref->second, r.note.empty() ? "" : "  ",
                    r.note.c_str());
    }
    return 0;
}

}  // namespace marevo::bench
