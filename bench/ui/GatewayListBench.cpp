// Rebuilding and sorting the gateway list at fleet sizes, against a naive rebuild of a
// QTableWidget (one item per cell, rows inserted at the top, every cell measured, the widget's
// own sort) measured in the same run. Runs on the offscreen platform; nothing is painted.
#include "device/ComServerVer2.h"
#include "discovery/core/CQuarnelView.h"
#include "support/QuietSeams.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/QuarnelForm.h"
#include "discovery/ui/QuarnelIcons.h"
#include "discovery/ui/UrlOpener.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <string>
#include <vector>

using namespace quarnel;

namespace {

class SilentPrompter final : public Prompter
{
public:
    PromptAnswer Show(const PromptMessage&) override { return PromptAnswer::Ok; }
};

class NoBrowser final : public UrlOpener
{
public:
    void Open(const QUrl&) override {}
};

std::unique_ptr<ComServerVer1> MakeRecord(int n)
{
    std::unique_ptr<ComServerVer1> record;
    if (n % 3 == 0) {
        auto v2 = std::make_unique<ComServerVer2>();
        v2->m_type = 3;
        v2->m_variant = n % 9 == 0 ? 2 : 0;
        v2->m_idNumber = static_cast<uint16_t>(1000 + n);
        record = std::move(v2);
    } else {
        record = std::make_unique<ComServerVer1>();
        record->m_type = 2;
    }
    // Windows-1252 descriptions with Danish letters, of varied length.
    record->m_description = "Indgang " + std::to_string(n) + (n % 2 ? " \xE6\xF8\xE5 lager" : " kontor") +
                            std::string(static_cast<size_t>(n % 7), 'x');
    record->m_mac = {0x00,
                     0x20,
                     0x4A,
                     static_cast<uint8_t>(n >> 16),
                     static_cast<uint8_t>(n >> 8),
                     static_cast<uint8_t>(n)};
    record->m_ip = 0x0A000000u + static_cast<uint32_t>(n);
    record->m_netmask = 0xFFFF0000;
    record->m_gateway = 0x0A0000FE;
    record->m_port = static_cast<uint16_t>(n % 5 == 0 ? 10001 : 7272);
    record->m_uptime = static_cast<uint32_t>(n * 7919 % 400000);
    record->m_swMajor = 2;
    record->m_swMinor = static_cast<uint8_t>(n % 10);
    record->m_revYear = 0x2019;
    record->m_revMonth = 9;
    record->m_revDay = 3;
    record->m_encryption = n % 4 == 0;
    return record;
}

// The real list: view, form and table as the application builds them.
struct RealList
{
    explicit RealList(int rows) : form(view, prompter, browser)
    {
        view.SetGatewayList(&form.List());
        form.List().SortByColumn(COLUMN_UPTIME);
        for (int n = 1; n <= rows; ++n) {
            view.AddOrReplaceDevice(MakeRecord(n));
        }
    }
    // Every gateway answered again, a few seconds older: new uptime texts, as between ticks.
    void Age()
    {
        for (const auto& [key, record] : view.Devices()) {
            record->m_uptime += 1;
        }
    }

    quarnel::test::QuietSeams seams;
    CQuarnelView view{seams.Seams()};
    SilentPrompter prompter;
    NoBrowser browser;
    QuarnelForm form;
};

void RebuildAndSort(benchmark::State& state)
{
    RealList list(static_cast<int>(state.range(0)));
    list.form.List().RebuildList(); // the texts of a first rebuild, as after the first replies
    for (auto _ : state) {
        state.PauseTiming();
        list.Age();
        state.ResumeTiming();
        list.form.List().RebuildList();
    }
    state.counters["rows"] = static_cast<double>(list.form.List().Model().rowCount());
}

void HeaderClickSort(benchmark::State& state)
{
    RealList list(static_cast<int>(state.range(0)));
    list.form.List().RebuildList();
    int column = 0;
    for (auto _ : state) {
        // Description (text), IP address and uptime in turn.
        constexpr int columns[] = {COLUMN_DESCRIPTION, COLUMN_IP, COLUMN_UPTIME};
        list.form.List().SortByColumn(columns[column++ % 3]);
    }
}

// The naive way: a QTableWidget rebuilt item by item from the same table.
void NaiveWidgetRebuild(benchmark::State& state)
{
    RealList source(static_cast<int>(state.range(0)));
    QTableWidget table(0, GATEWAY_COLUMN_COUNT);
    QStringList headers;
    for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
        headers.append(GatewayColumnHeader(column));
    }
    table.setHorizontalHeaderLabels(headers);
    const QIcon globe = GlobeIcon();
    for (auto _ : state) {
        state.PauseTiming();
        source.Age();
        state.ResumeTiming();
        table.setSortingEnabled(false);
        table.setRowCount(0);
        const QFontMetrics metrics(table.font());
        for (const auto& [key, record] : source.view.Devices()) {
            table.insertRow(0);
            for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
                auto* item = new QTableWidgetItem(GatewayColumnText(*record, column));
                if (column == COLUMN_IP) {
                    item->setIcon(globe);
                }
                if (column == 0) {
                    item->setData(Qt::UserRole, key);
                }
                table.setItem(0, column, item);
                const int wanted = metrics.horizontalAdvance(item->text()) + GatewayList::EXTRA_WIDTH[column];
                if (wanted > table.columnWidth(column)) {
                    table.setColumnWidth(column, wanted);
                }
            }
        }
        table.sortItems(COLUMN_UPTIME);
    }
}

BENCHMARK(RebuildAndSort)->Arg(250)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NaiveWidgetRebuild)->Arg(250)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HeaderClickSort)->Arg(250)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output as usual, then each size's ratio naive/own.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const std::string name = run.run_name.str();
                Keep(m_ms, name, run.GetAdjustedRealTime());
                Keep(m_cpuMs, name, run.GetAdjustedCPUTime());
            }
        }
    }

    // Wall-clock and CPU time: on a shared machine the CPU time is the steadier figure.
    void PrintRatios() const
    {
        std::printf("\n%6s %12s %12s %9s %12s %12s %9s\n", "rows", "own ms", "naive ms", "naive/own",
                    "own cpu", "naive cpu", "naive/own");
        for (const char* rows : {"250", "2000", "5000"}) {
            const std::string own = std::string("RebuildAndSort/") + rows + "/real_time";
            const std::string naive = std::string("NaiveWidgetRebuild/") + rows + "/real_time";
            if (m_ms.count(own) == 0 || m_ms.count(naive) == 0) {
                continue;
            }
            const double ownMs = m_ms.at(own);
            const double naiveMs = m_ms.at(naive);
            const double ownCpu = m_cpuMs.at(own);
            const double naiveCpu = m_cpuMs.at(naive);
            std::printf("%6s %12.2f %12.2f %8.1fx %12.2f %12.2f %8.1fx\n", rows, ownMs, naiveMs,
                        naiveMs / ownMs, ownCpu, naiveCpu, naiveCpu / ownCpu);
        }
    }

private:
    static void Keep(std::map<std::string, double>& best, const std::string& name, double ms)
    {
        auto [it, inserted] = best.emplace(name, ms);
        if (!inserted && ms < it->second) {
            it->second = ms;
        }
    }

    std::map<std::string, double> m_ms;
    std::map<std::string, double> m_cpuMs;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
