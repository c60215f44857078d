#include "RatioReporter.h"

#include <cstdio>
#include <set>

namespace quarnel::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        const std::string name = run.run_name.str();
        const double ns = run.GetAdjustedCPUTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") {
                nanoseconds_[name] = ns;
                fromMedian_[name] = true;
            }
        } else if (!fromMedian_[name]) {
            const auto it = nanoseconds_.find(name);
            if (it == nanoseconds_.end() || ns < it->second) {
                nanoseconds_[name] = ns;
            }
        }
    }
}

bool RatioReporter::PrintRatios() const
{
    bool met = true;
    std::printf("\n%-26s %-26s %12s %12s %8s %8s\n", "own", "library", "own ns", "library ns", "ratio",
                "target");
    for (const Pair& pair : pairs_) {
        const auto own = nanoseconds_.find(pair.own);
        const auto library = nanoseconds_.find(pair.library);
        if (own == nanoseconds_.end() || library == nanoseconds_.end() || library->second <= 0) {
            continue; // filtered out of this run
        }
        const double ratio = own->second / library->second;
        const bool ok = ratio <= pair.target;
        met = met && ok;
        std::printf("%-26s %-26s %12.1f %12.1f %8.2f %7.1fx%s\n", pair.own.c_str(), pair.library.c_str(),
                    own->second, library->second, ratio, pair.target, ok ? "" : "  MISSED");
    }
    return met;
}

} // namespace quarnel::bench
