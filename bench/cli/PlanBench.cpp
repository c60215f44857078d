// quarnel-cli apply --dry-run on a plan of N rows, from the file's bytes to the text summary
// written to /dev/null: the plan read, the rows run against the search's gateways, a line per
// row. "Repeated" names one gateway on every row (every row refused as a repeat); "Distinct"
// names N gateways that all answered, each row asking for a new description. The cost per row
// should not grow with N in either.
#include "device/GatewayRecord.h"
#include "plan/ApplyCommand.h"
#include "support/RatioReport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QString>
#include <vector>

using namespace quarnel;

namespace {

MacAddress MacOf(int n)
{
    const auto byte = [n](int shift) { return static_cast<uint8_t>(n >> shift); };
    return {0x00, 0x11, 0x22, byte(16), byte(8), byte(0)};
}

QByteArray PlanText(int rows, bool repeated)
{
    QByteArray text = "MAC adresse;Beskrivelse\n";
    for (int n = 0; n < rows; ++n) {
        const MacAddress mac = MacOf(repeated ? 0 : n);
        text += QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X;Lager %d\n", mac[0], mac[1], mac[2], mac[3],
                                  mac[4], mac[5], n)
                    .toUtf8();
    }
    return text;
}

void Apply(benchmark::State& state, bool repeated)
{
    const int rows = static_cast<int>(state.range(0));
    const QByteArray text = PlanText(rows, repeated);
    std::vector<std::unique_ptr<GatewayRecord>> gateways;
    std::vector<const GatewayRecord*> found;
    for (int n = 0; n < (repeated ? 1 : rows); ++n) {
        gateways.push_back(std::make_unique<GatewayRecord>());
        gateways.back()->m_type = 2;
        gateways.back()->m_mac = MacOf(n);
        gateways.back()->m_port = 7211;
        found.push_back(gateways.back().get());
    }
    PlanSeams seams;
    seams.validate = [](const GatewayRecord&, const GatewayChange&) { return QStringList{}; };
    std::FILE* out = std::fopen("/dev/null", "wb");
    size_t bytes = 0;
    for (auto _ : state) {
        const Plan plan = ReadPlan(text);
        RunApplyCommand(plan, found, seams, OutputFormat::Table, true, [&](const QString& piece) {
            const QByteArray utf8 = piece.toUtf8();
            bytes += std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), out);
        });
    }
    std::fclose(out);
    state.counters["planBytes"] = static_cast<double>(text.size());
    state.counters["outBytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void Repeated(benchmark::State& state)
{
    Apply(state, true);
}
void Distinct(benchmark::State& state)
{
    Apply(state, false);
}

BENCHMARK(Repeated)->Arg(1000)->Arg(4000)->Arg(12000);
BENCHMARK(Distinct)->Arg(1000)->Arg(4000)->Arg(12000);

} // namespace

int main(int argc, char** argv)
{
    return quarnel::bench::RunAndPrintRatios(argc, argv, "CPU time of a plan against one of 1000 rows:",
                                             {{"Repeated/4000", "Repeated/1000"},
                                              {"Repeated/12000", "Repeated/1000"},
                                              {"Distinct/4000", "Distinct/1000"},
                                              {"Distinct/12000", "Distinct/1000"}});
}
