// A refresh tick of the gateway list at 500, 5000 and 20000 gateways, against two baselines measured
// in the same run: the list as it was (every row made again, model reset) and the best plain
// approach (one QAbstractTableModel reset with std::sort). Runs on the offscreen platform; each
// tick includes the layout and painting it causes. Besides a tick's whole cost, each benchmark
// reports the longest stretch the user-interface thread spent on one piece of it without
// returning to the event loop: a tick that makes many rows hands out the work in slices.
#include "device/GatewayRecordV2.h"
#include "discovery/core/CQuarnelView.h"
#include "support/QuietSeams.h"
#include "discovery/core/GatewayColumns.h"
#include "discovery/ui/GatewayList.h"
#include "discovery/ui/GatewayListModel.h"
#include "discovery/ui/QuarnelForm.h"
#include "discovery/ui/QuarnelIcons.h"
#include "discovery/ui/UrlOpener.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QAbstractTableModel>
#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

using namespace quarnel;

namespace {

using test::SilentPrompter;

// One stretch of work on the user-interface thread: its thread CPU time and its wall-clock time.
struct Block
{
    double cpuMs = 0;
    double wallMs = 0;
};

class BlockClock
{
public:
    BlockClock() : m_cpu(ThreadCpuMs()), m_wall(std::chrono::steady_clock::now()) {}
    Block Elapsed() const
    {
        const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - m_wall;
        return {ThreadCpuMs() - m_cpu, wall.count()};
    }

private:
    static double ThreadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    double m_cpu;
    std::chrono::steady_clock::time_point m_wall;
};

// Times every event it hands out (timers, posted calls, painting): between two such events the
// event loop could take the user's input, so the longest of them is how long the user waited.
class TimingApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0) {
            return QApplication::notify(receiver, event);
        }
        ++m_depth;
        const BlockClock clock;
        const bool handled = QApplication::notify(receiver, event);
        Note(clock.Elapsed());
        --m_depth;
        return handled;
    }
    void Note(Block block)
    {
        m_longest.cpuMs = std::max(m_longest.cpuMs, block.cpuMs);
        m_longest.wallMs = std::max(m_longest.wallMs, block.wallMs);
    }
    // The longest block since the last call.
    Block TakeLongest() { return std::exchange(m_longest, Block{}); }

private:
    int m_depth = 0;
    Block m_longest;
};

TimingApplication& App()
{
    return *static_cast<TimingApplication*>(QCoreApplication::instance());
}

// `work`, called as the event loop would call it, then the event loop until nothing of it is left.
// Returns the longest single block among them.
template <typename Work, typename Pending>
Block RunAsFromTheEventLoop(Work work, Pending pending)
{
    App().TakeLongest();
    const BlockClock clock;
    work();
    App().Note(clock.Elapsed());
    do {
        QCoreApplication::processEvents();
    } while (pending());
    QCoreApplication::processEvents(); // the painting the last slice caused
    return App().TakeLongest();
}

// Per benchmark: the longest block of each tick, reported as their median and their maximum.
class LongestBlocks
{
public:
    void Add(Block block) { m_blocks.push_back(block); }
    void Report(benchmark::State& state)
    {
        if (m_blocks.empty()) {
            return;
        }
        const auto median = [this](double Block::*part) {
            std::vector<double> values;
            for (const Block& block : m_blocks) {
                values.push_back(block.*part);
            }
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        state.counters["block_cpu_ms"] = median(&Block::cpuMs);
        state.counters["block_wall_ms"] = median(&Block::wallMs);
        double most = 0;
        for (const Block& block : m_blocks) {
            most = std::max(most, block.cpuMs);
        }
        state.counters["block_cpu_max"] = most;
    }

private:
    std::vector<Block> m_blocks;
};

class NoBrowser final : public UrlOpener
{
public:
    void Open(const QUrl&) override {}
};

std::unique_ptr<GatewayRecord> MakeRecord(int n)
{
    std::unique_ptr<GatewayRecord> record;
    if (n % 3 == 0) {
        auto v2 = std::make_unique<GatewayRecordV2>();
        v2->m_type = 3;
        v2->m_variant = n % 9 == 0 ? 2 : 0;
        v2->m_idNumber = static_cast<uint16_t>(1000 + n);
        record = std::move(v2);
    } else {
        record = std::make_unique<GatewayRecord>();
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

// Gateways on an adapter other than the chosen one are numbered from here on.
constexpr int OTHER_ADAPTER_GATEWAYS = 1 << 20;

// The real list: view, form and table as the application builds them, on screen (offscreen).
// With several adapters, the chosen one's `rows` gateways are listed, every other adapter has as
// many of its own, and every tenth listed gateway answers on the second adapter too (bridged).
struct RealList
{
    explicit RealList(int rows, int adapters = 1)
        : form(view, prompter, browser), m_rows(rows), m_adapters(adapters)
    {
        for (int a = 0; a < adapters; ++a) {
            NetworkAdapter adapter = test::FakeNetworkInformation::Adapter(
                "eth" + std::to_string(a), "10." + std::to_string(a) + ".0.1");
            adapter.info.interfaceIndex = static_cast<uint32_t>(a + 1);
            seams.network.adapters.adapters.push_back(adapter);
        }
        view.SetGatewayList(&form.List());
        view.SetPause([](int) {});
        if (adapters > 1) {
            view.ReadPcInformation();
            view.StartSearch();
        }
        form.resize(1400, 700);
        form.show();
        form.List().SortByColumn(COLUMN_UPTIME);
        Fill(1, rows);
        Tick();
        // The user has picked a gateway, as in daily use.
        form.Table()->selectRow(form.List().Model().rowCount() / 2);
        Tick();
    }
    void Fill(int first, int last)
    {
        for (int n = first; n <= last; ++n) {
            if (m_adapters == 1) {
                view.AddOrReplaceDevice(MakeRecord(n));
                continue;
            }
            view.AddOrReplaceDevice(MakeRecord(n), 0);
            if (n % 10 == 0) {
                view.AddOrReplaceDevice(MakeRecord(n), 1);
            }
            for (int other = 1; other < m_adapters; ++other) {
                view.AddOrReplaceDevice(MakeRecord(other * OTHER_ADAPTER_GATEWAYS + n), other);
            }
        }
    }
    // `count` gateways, spread over the list, answer again some seconds older.
    void Answer(int count)
    {
        for (int i = 0; i < count; ++i) {
            // In 64 bits: a fast tick runs for many iterations, and the product outgrows an int.
            const int n = 1 + static_cast<int>((static_cast<int64_t>(m_next++) * 7919) % m_rows);
            auto record = MakeRecord(n);
            record->m_uptime += static_cast<uint32_t>(m_next);
            view.AddOrReplaceDevice(std::move(record), m_adapters > 1 ? std::optional<int>(0) : std::nullopt);
            // The other adapters' gateways answer again as often.
            for (int other = 1; other < m_adapters; ++other) {
                view.AddOrReplaceDevice(MakeRecord(other * OTHER_ADAPTER_GATEWAYS + n), other);
            }
        }
    }
    // What a refresh tick does, and the layout and painting it causes; the longest block of it.
    Block Tick()
    {
        return RunAsFromTheEventLoop([this] { form.List().RebuildList(); },
                                     [this] { return form.List().SlicePending(); });
    }

    quarnel::test::QuietSeams seams;
    CQuarnelView view{seams.Seams()};
    SilentPrompter prompter;
    NoBrowser browser;
    QuarnelForm form;
    int m_rows = 0;
    int m_adapters = 1;
    int m_next = 0;
};

// A plain table model that is reset with a complete new set of rows.
class PlainModel final : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : GATEWAY_COLUMN_COUNT; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole) {
            return {};
        }
        return rows[static_cast<size_t>(index.row())].texts[static_cast<size_t>(index.column())];
    }
    void Reset(std::vector<GatewayRow> fresh)
    {
        beginResetModel();
        rows = std::move(fresh);
        endResetModel();
    }
    std::vector<GatewayRow> rows;
};

// The same records shown through a plain model, rebuilt whole at every tick.
struct ResetList
{
    explicit ResetList(int rows) : source(rows)
    {
        table.setModel(&model);
        table.resize(1400, 600);
        table.show();
        const QFontMetricsF metrics(table.font());
        for (size_t ch = 0; ch < advances.size(); ++ch) {
            advances[ch] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(ch)));
        }
    }

    // The list as it was before it refreshed in place: every row made again, inserted at the top
    // in key order, every text measured for the column widths, a stable sort, a model reset and
    // the selection put back (which scrolls to it).
    Block FullResetTick()
    {
        return RunAsFromTheEventLoop([this] { FullReset(); }, [] { return false; });
    }
    void FullReset()
    {
        const DeviceTable& devices = source.view.Devices();
        std::vector<GatewayRow> rows;
        rows.reserve(devices.size());
        for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
            rows.push_back(GatewayRow::FromRecord(it->first, *it->second));
        }
        QHeaderView* header = table.horizontalHeader();
        for (int column = 0; column < GATEWAY_COLUMN_COUNT; ++column) {
            qreal widest = 0;
            for (const GatewayRow& row : rows) {
                qreal width = 0;
                for (const QChar ch : row.texts[static_cast<size_t>(column)]) {
                    width += advances[ch.unicode() & 0xFF];
                }
                widest = std::max(widest, width);
            }
            const int wanted = static_cast<int>(widest) + GatewayList::EXTRA_WIDTH[static_cast<size_t>(column)];
            if (wanted > header->sectionSize(column)) {
                header->resizeSection(column, wanted);
            }
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const GatewayRow& a, const GatewayRow& b) { return CompareRows(a, b, COLUMN_UPTIME) < 0; });
        const QString selected = selectedMac;
        model.Reset(std::move(rows));
        for (size_t i = 0; i < model.rows.size(); ++i) {
            if (model.rows[i].texts[COLUMN_MAC] == selected) {
                table.selectionModel()->setCurrentIndex(model.index(static_cast<int>(i), 0),
                                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                break;
            }
        }
    }

    // The best plain approach: one model reset with the rows made again and std::sort.
    Block PlainResetTick()
    {
        return RunAsFromTheEventLoop([this] { PlainReset(); }, [] { return false; });
    }
    void PlainReset()
    {
        std::vector<GatewayRow> rows;
        rows.reserve(source.view.Devices().size());
        for (const auto& [key, record] : source.view.Devices()) {
            rows.push_back(GatewayRow::FromRecord(key, *record));
        }
        std::sort(rows.begin(), rows.end(),
                  [](const GatewayRow& a, const GatewayRow& b) { return CompareRows(a, b, COLUMN_UPTIME) < 0; });
        model.Reset(std::move(rows));
    }

    RealList source;
    PlainModel model;
    QTableView table;
    std::array<qreal, 256> advances{};
    QString selectedMac = QStringLiteral("00-20-4A-00-00-07");
};

// Between two ticks one gateway in a hundred answered again.
constexpr int ANSWERING_SHARE = 100;

void TickWith(benchmark::State& state, int adapters)
{
    RealList list(static_cast<int>(state.range(0)), adapters);
    LongestBlocks blocks;
    for (auto _ : state) {
        state.PauseTiming();
        list.Answer(static_cast<int>(state.range(0)) / ANSWERING_SHARE);
        state.ResumeTiming();
        blocks.Add(list.Tick());
    }
    state.counters["rows"] = static_cast<double>(list.form.List().Model().rowCount());
    blocks.Report(state);
}

void Tick(benchmark::State& state)
{
    TickWith(state, 1);
}

// The same tick on a PC with three adapters, each with as many gateways as the list shows.
void Tick3Adapters(benchmark::State& state)
{
    TickWith(state, 3);
}

// A baseline tick: the same answers as in Tick, shown by one of the reset approaches.
void ResetTickWith(benchmark::State& state, Block (ResetList::*resetTick)())
{
    ResetList list(static_cast<int>(state.range(0)));
    LongestBlocks blocks;
    for (auto _ : state) {
        state.PauseTiming();
        list.source.Answer(static_cast<int>(state.range(0)) / ANSWERING_SHARE);
        state.ResumeTiming();
        blocks.Add((list.*resetTick)());
    }
    blocks.Report(state);
}

void FullResetTick(benchmark::State& state)
{
    ResetTickWith(state, &ResetList::FullResetTick);
}

void PlainResetTick(benchmark::State& state)
{
    ResetTickWith(state, &ResetList::PlainResetTick);
}

// The last tick of a burst: a tenth of the fleet arrives into a list that holds the rest.
void BurstTick(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    RealList list(rows);
    LongestBlocks blocks;
    for (auto _ : state) {
        state.PauseTiming();
        list.view.StartSearch();
        list.Fill(1, rows - rows / 10);
        list.Tick();
        list.Fill(rows - rows / 10 + 1, rows);
        state.ResumeTiming();
        blocks.Add(list.Tick());
    }
    blocks.Report(state);
}

// A whole burst before one tick (a fast network, or a user-interface thread held up): every row
// of the list is new at once.
void WholeBurstTick(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    RealList list(rows);
    LongestBlocks blocks;
    for (auto _ : state) {
        state.PauseTiming();
        list.view.StartSearch();
        QCoreApplication::processEvents();
        list.Fill(1, rows);
        state.ResumeTiming();
        blocks.Add(list.Tick());
    }
    blocks.Report(state);
}

// Every gateway answered again since the last tick: the worst a tick can meet.
void EveryRowChangedTick(benchmark::State& state)
{
    RealList list(static_cast<int>(state.range(0)));
    LongestBlocks blocks;
    for (auto _ : state) {
        state.PauseTiming();
        list.Answer(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        blocks.Add(list.Tick());
    }
    blocks.Report(state);
}

void HeaderClickSort(benchmark::State& state)
{
    RealList list(static_cast<int>(state.range(0)));
    int column = 0;
    for (auto _ : state) {
        // Description (text), IP address and uptime in turn.
        constexpr int columns[] = {COLUMN_DESCRIPTION, COLUMN_IP, COLUMN_UPTIME};
        list.form.List().SortByColumn(columns[column++ % 3]);
        QCoreApplication::processEvents();
    }
}

#define SIZES Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(Tick)->SIZES;
BENCHMARK(Tick3Adapters)->SIZES;
BENCHMARK(FullResetTick)->SIZES;
BENCHMARK(PlainResetTick)->SIZES;
BENCHMARK(BurstTick)->SIZES->Iterations(8);
BENCHMARK(WholeBurstTick)->SIZES->Iterations(8);
BENCHMARK(EveryRowChangedTick)->SIZES;
BENCHMARK(HeaderClickSort)->SIZES;

// Console output as usual, then each size's tick against the two baselines.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                std::string name = run.run_name.str();
                name = name.substr(0, name.find("/real_time"));
                name = name.substr(0, name.find("/iterations"));
                Keep(m_ms, name, run.GetAdjustedRealTime());
                Keep(m_cpuMs, name, run.GetAdjustedCPUTime());
                if (const auto block = run.counters.find("block_cpu_ms"); block != run.counters.end()) {
                    Keep(m_blockCpuMs, name, block->second.value);
                    Keep(m_blockWallMs, name, run.counters.at("block_wall_ms").value);
                }
            }
        }
    }

    // Wall-clock and CPU time: on a shared machine the CPU time is the steadier figure.
    void PrintRatios() const
    {
        std::printf("\nms per tick (wall / CPU), one gateway in %d answering again between ticks\n", ANSWERING_SHARE);
        std::printf("%6s %16s %16s %16s %14s %14s %16s %16s\n", "rows", "in place", "full reset", "plain reset",
                    "full/in place", "plain/in place", "burst tick", "all changed");
        for (const char* rows : {"500", "5000", "20000"}) {
            const auto figure = [&](const char* name) -> std::pair<double, double> {
                const std::string key = std::string(name) + "/" + rows;
                if (m_ms.count(key) == 0) {
                    return {0, 0};
                }
                return {m_ms.at(key), m_cpuMs.at(key)};
            };
            const auto own = figure("Tick");
            const auto full = figure("FullResetTick");
            const auto plain = figure("PlainResetTick");
            const auto burst = figure("BurstTick");
            const auto all = figure("EveryRowChangedTick");
            if (own.second <= 0) {
                continue;
            }
            std::printf("%6s %7.2f / %6.2f %7.2f / %6.2f %7.2f / %6.2f %13.1fx %13.1fx %7.2f / %6.2f %7.2f / %6.2f\n",
                        rows, own.first, own.second, full.first, full.second, plain.first, plain.second,
                        full.second / own.second, plain.second / own.second, burst.first, burst.second, all.first,
                        all.second);
        }
    }

    // The longest single block of a tick: what the user waits for when typing or scrolling during it.
    void PrintBlocks() const
    {
        std::printf("\nlongest single block of the user-interface thread in one tick, median over the ticks "
                    "(CPU / wall ms)\n");
        std::printf("%6s %16s %16s %16s %16s %16s %16s\n", "rows", "in place", "burst tick", "whole burst",
                    "all changed", "full reset", "plain reset");
        for (const char* rows : {"500", "5000", "20000"}) {
            std::printf("%6s", rows);
            for (const char* name :
                 {"Tick", "BurstTick", "WholeBurstTick", "EveryRowChangedTick", "FullResetTick", "PlainResetTick"}) {
                const std::string key = std::string(name) + "/" + rows;
                if (m_blockCpuMs.count(key) == 0) {
                    std::printf(" %16s", "-");
                } else {
                    std::printf(" %7.2f / %6.2f", m_blockCpuMs.at(key), m_blockWallMs.at(key));
                }
            }
            std::printf("\n");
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
    std::map<std::string, double> m_blockCpuMs;
    std::map<std::string, double> m_blockWallMs;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    reporter.PrintBlocks();
    benchmark::Shutdown();
    return 0;
}
