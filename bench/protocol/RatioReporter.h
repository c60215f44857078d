#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quarnel::bench {

// Shows the median of each benchmark's repetitions and afterwards a table of own/library time
// ratios for pairs measured in the same run. On a shared machine other work only ever adds
// time, so the table compares the fastest repetitions and shows the medians' ratio beside them.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    struct Pair
    {
        std::string own;
        std::string library;
        double target; // the ratio own/library should stay below
    };

    // Colours only on a terminal.
    explicit RatioReporter(std::vector<Pair> pairs);

    void ReportRuns(const std::vector<Run>& runs) override;

    // Prints the table; returns false when a measured ratio misses its target.
    bool PrintRatios() const;

private:
    struct Times
    {
        double best = 0; // CPU nanoseconds per iteration
        double median = 0;
    };

    std::vector<Pair> pairs_;
    std::map<std::string, Times> times_;
};

} // namespace quarnel::bench
