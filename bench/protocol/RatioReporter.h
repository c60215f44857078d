#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quarnel::bench {

// Console output as usual, and afterwards a table of own/library time ratios for benchmarks
// named "<family>/<implementation>/<size>" that were measured in the same run.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    struct Pair
    {
        std::string family;
        std::string own;
        std::string library;
        double target; // the ratio own/library should stay below
    };

    explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override;

    // Prints the table; returns false when a measured ratio misses its target.
    bool PrintRatios() const;

private:
    std::vector<Pair> pairs_;
    std::map<std::string, double> nanoseconds_; // per benchmark: median or best repetition
    std::map<std::string, bool> fromMedian_;
};

} // namespace quarnel::bench
