// quarnel-cli's report of 5000 gateways (half v1, half v2) in each format, written to /dev/null as
// the program writes to its standard output. JSON carries every field of every record besides the
// column texts; its cost is printed against CSV's from the same run.
#include "device/GatewayRecordV2.h"
#include "report/ScanReport.h"
#include "support/RatioReport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace quarnel;

namespace {

// Builds `size` records that alternate by index: even n gives a GatewayRecordV2 with hostname,
// domain, module code and counters filled in, and odd n gives a plain GatewayRecord. Both kinds
// then get the same common fields, so 5000 yields 2500 of each.
std::vector<std::unique_ptr<GatewayRecord>> Fleet(int size)
{
    std::vector<std::unique_ptr<GatewayRecord>> fleet;
    for (int n = 0; n < size; ++n) {
        std::unique_ptr<GatewayRecord> record;
        if (n % 2 == 0) {
            auto v2 = std::make_unique<GatewayRecordV2>();
            v2->m_type = 3;
            v2->m_hostname = "RQ58-" + std::to_string(100000 + n);
            v2->m_domain = "lager.example";
            v2->m_moduleCode = "PIC";
            v2->m_counters = {1, 2, 3, static_cast<uint64_t>(n), 5, 6, 7, 8};
            record = std::move(v2);
        } else {
            record = std::make_unique<GatewayRecord>();
            record->m_type = 2;
        }
        // Each n not divisible by 3 gets a suffix with three bytes above 0x7F, and n = 0, 3, 6…
        // get the plain ", kontor". Two descriptions in three therefore carry non-ASCII bytes.
        record->m_description = "Indgang " + std::to_string(n) + (n % 3 ? " \xE6\xF8\xE5 lager" : ", kontor");
        // The low three MAC bytes come from n, so n = 300 gives 00:20:4A:00:01:2C, and every
        // record's MAC differs while n stays below 2^24.
        record->m_mac = {0x00, 0x20, 0x4A, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                         static_cast<uint8_t>(n)};
        // The address is 0x0A000000 plus n, so n = 300 gives 0x0A00012C.
        record->m_ip = 0x0A000000u + static_cast<uint32_t>(n);
        record->m_netmask = 0xFFFF0000;
        record->m_gateway = 0x0A0000FE;
        record->m_port = 7272;
        // Spreads uptimes over 0..399999; for n = 100, 791900 % 400000 = 391900.
        record->m_uptime = static_cast<uint32_t>(n * 7919 % 400000);
        record->m_revYear = 0x2019;
        fleet.push_back(std::move(record));
    }
    return fleet;
}

// The fleet is built once, outside the timing. Each iteration makes a new writer, adds every
// record and finishes, so each iteration measures one whole report.
void Write(benchmark::State& state, OutputFormat format)
{
    const auto fleet = Fleet(static_cast<int>(state.range(0)));
    std::FILE* out = std::fopen("/dev/null", "wb");
    size_t bytes = 0;
    for (auto _ : state) {
        GatewayReportWriter writer(format, [&](std::string_view piece) {
            bytes += std::fwrite(piece.data(), 1, piece.size(), out);
        });
        for (const auto& record : fleet) {
            writer.Add(*record);
        }
        // Finish runs once per report, after the last Add, with a default-constructed
        // ReceiveHealth.
        writer.Finish(ReceiveHealth{});
    }
    std::fclose(out);
    // kAvgIterations divides the summed bytes by the iteration count, so this counter reads as
    // bytes per report.
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void WriteCsv(benchmark::State& state)
{
    Write(state, OutputFormat::Csv);
}
void WriteJson(benchmark::State& state)
{
    Write(state, OutputFormat::Json);
}
void WriteTable(benchmark::State& state)
{
    Write(state, OutputFormat::Table);
}

BENCHMARK(WriteCsv)->Arg(5000);
BENCHMARK(WriteJson)->Arg(5000);
BENCHMARK(WriteTable)->Arg(5000);

} // namespace

int main(int argc, char** argv)
{
    return quarnel::bench::RunAndPrintRatios(argc, argv, "CPU time of the report against CSV's:",
                                             {{"WriteJson/5000", "WriteCsv/5000"}, {"WriteTable/5000", "WriteCsv/5000"}});
}
