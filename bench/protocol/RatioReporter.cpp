/*
 * Records each benchmark's fastest and median CPU nanoseconds per iteration while passing only one
 * row per benchmark to the console output, then prints own/library ratios for the configured
 * pairs. ReportRuns fills times_ during the benchmark run, so PrintRatios must come after it.
 */
#include "RatioReporter.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define QUARNEL_ISATTY _isatty
#else
#include <unistd.h>
#define QUARNEL_ISATTY isatty
#endif

namespace quarnel::bench {
namespace {

double Nanoseconds(const benchmark::BenchmarkReporter::Run& run)
{
    // The adjusted time is in the run's own unit, so dividing by that unit's multiplier gives
    // seconds; for example, 2.5 in milliseconds gives 2.5 * 1e9 / 1e3 = 2.5e6 ns.
    return run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

} // namespace

RatioReporter::RatioReporter(std::vector<Pair> pairs)
    : ConsoleReporter(QUARNEL_ISATTY(1) ? OO_Defaults : OO_Tabular), pairs_(std::move(pairs))
{}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    std::vector<Run> shown;
    for (const Run& run : runs) {
        const bool repeated = run.repetitions > 1;
        // Failed runs are shown but never timed.
        if (run.error_occurred) {
            shown.push_back(run);
            continue;
        }
        Times& times = times_[run.run_name.str()];
        const double ns = Nanoseconds(run);
        if (run.run_type == Run::RT_Iteration) {
            // Zero marks a best time not yet recorded.
            times.best = times.best == 0 || ns < times.best ? ns : times.best;
            // With repetitions, each repetition only feeds best; the "median" aggregate row is
            // shown instead, and mean and stddev rows are dropped.
            if (!repeated) {
                times.median = ns;
                shown.push_back(run);
            }
        } else if (run.aggregate_name == "median") {
            times.median = ns;
            shown.push_back(run);
        }
    }
    ConsoleReporter::ReportRuns(shown);
}

bool RatioReporter::PrintRatios() const
{
    bool met = true;
    std::printf("\n%-22s %-26s %10s %10s %7s %7s %7s\n", "own", "library", "own ns", "lib ns", "ratio",
                "median", "target");
    for (const Pair& pair : pairs_) {
        const auto own = times_.find(pair.own);
        const auto library = times_.find(pair.library);
        // A zero library time would divide by zero.
        if (own == times_.end() || library == times_.end() || library->second.best <= 0 ||
            library->second.median <= 0) {
            continue; // filtered out of this run
        }
        const double ratio = own->second.best / library->second.best;
        const double medianRatio = own->second.median / library->second.median;
        // Only the fastest-run ratio decides the target; the median ratio is for reading alongside
        // it.
        const bool ok = ratio <= pair.target;
        met = met && ok;
        std::printf("%-22s %-26s %10.1f %10.1f %7.2f %7.2f %6.1fx%s\n", pair.own.c_str(),
                    pair.library.c_str(), own->second.best, library->second.best, ratio, medianRatio,
                    pair.target, ok ? "" : "  MISSED");
    }
    std::fflush(stdout);
    return met;
}

} // namespace quarnel::bench
