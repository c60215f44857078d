#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quarnel::bench {

// Prints as usual and keeps each benchmark's CPU time per iteration.
class CpuTimeReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                nanoseconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> nanoseconds;
};

// A benchmark and the baseline it is measured against.
struct Ratio
{
    const char* name;
    const char* baseline;
};

// Runs the benchmarks the command line selects, then prints each one's CPU time against its
// baseline's from the same run. Pairs filtered out of the run are left out. Returns the exit code.
inline int RunAndPrintRatios(int argc, char** argv, const char* heading, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& t = reporter.nanoseconds;
    std::printf("\n%s\n", heading);
    for (const auto& [name, baseline] : ratios) {
        const auto it = t.find(name);
        const auto base = t.find(baseline);
        if (it != t.end() && base != t.end() && base->second > 0) {
            std::printf("  %-26s %8.1f ns  %6.1fx  (%s %.1f ns)\n", name, it->second,
                        it->second / base->second, baseline, base->second);
        }
    }
    return 0;
}

} // namespace quarnel::bench
