// Cost of dispatching one received datagram against a bare read-and-copy of the same bytes into a
// cleared datagram buffer, measured in the same run; prints how many copies one dispatch costs.
#include "device/DatagramSource.h"
#include "discovery/core/Clock.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/GatewayListPort.h"
#include "protocol/FrameCodec.h"
#include "support/Frames.h"
#include "support/QuietSeams.h"
#include "support/RatioReport.h"
#include "support/WorkedExamples.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <QCoreApplication>
#include <string>
#include <vector>

namespace {

using quarnel::test::V1_STATUS_FRAME;
using quarnel::test::V2_STATUS_FRAME;

std::vector<uint8_t> V2Datagram()
{
    std::vector<uint8_t> datagram(2 + V2_STATUS_FRAME.size());
    datagram[0] = quarnel::FRAME_MAGIC;
    datagram[1] = quarnel::FRAME_MAGIC_V2;
    std::copy(V2_STATUS_FRAME.begin(), V2_STATUS_FRAME.end(), datagram.begin() + 2);
    return datagram;
}

// The gateway of the v2 worked example.
const quarnel::MacAddress V2_EXAMPLE_MAC{0x00, 0x1E, 0xC0, 0x11, 0x33, 0x6E};

std::vector<uint8_t> V1Datagram()
{
    return {V1_STATUS_FRAME.begin(), V1_STATUS_FRAME.end()};
}

class SilentList final : public quarnel::GatewayListPort
{
public:
    void ClearRows() override {}
    void RebuildList() override {}
    std::optional<quarnel::GatewayKey> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString& title) override { benchmark::DoNotOptimize(title.size()); }
};

void ReadAndCopy(benchmark::State& state, const std::vector<uint8_t>& datagram)
{
    std::array<uint8_t, quarnel::DATAGRAM_BUFFER_SIZE> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(datagram.data());
        std::memset(buffer.data(), 0, buffer.size());
        std::memcpy(buffer.data(), datagram.data(), datagram.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

void Dispatch(benchmark::State& state, const std::vector<uint8_t>& datagram, bool toDialog)
{
    SilentList list;
    size_t frames = 0;
    quarnel::test::QuietSeams seams;
    quarnel::CQuarnelView view(seams.Seams());
    view.SetGatewayList(&list);
    // An open dialog subscribes to the gateway the datagram comes from.
    quarnel::FrameSubscription subscription;
    if (toDialog) {
        subscription = view.SubscribeGateway(V2_EXAMPLE_MAC, [&](const uint8_t* data, size_t count) {
            benchmark::DoNotOptimize(data);
            frames += count;
        });
    }
    for (auto _ : state) {
        view.OnSocketData(datagram.data(), datagram.size());
    }
    benchmark::DoNotOptimize(view.Devices().size());
    benchmark::DoNotOptimize(frames);
}

void BM_ReadAndCopyV2(benchmark::State& state)
{
    ReadAndCopy(state, V2Datagram());
}
void BM_ReadAndCopyV1(benchmark::State& state)
{
    ReadAndCopy(state, V1Datagram());
}
void BM_OnSocketDataV2(benchmark::State& state)
{
    Dispatch(state, V2Datagram(), false);
}
void BM_OnSocketDataV1(benchmark::State& state)
{
    Dispatch(state, V1Datagram(), false);
}
void BM_OnSocketDataV2ToDialog(benchmark::State& state)
{
    Dispatch(state, V2Datagram(), true);
}

// A burst as a search meets it: every reply from a gateway not yet in the table, in no particular
// order of keys, half v1 and half v2. Per reply: decode, the record, and the table's insert. With
// `adapters` adapters on the PC, the replies arrive spread over them, and every tenth gateway
// answers on a second adapter too (a bridged network): that reply is one more to take in.
void NewGateways(benchmark::State& state, int adapters)
{
    constexpr int gateways = 5000;
    std::vector<quarnel::test::Bytes> replies;
    for (int n = 0; n < gateways; ++n) {
        const int scrambled = (n * 2654435761U) % 65536; // distinct keys in a mixed-up order
        const quarnel::MacAddress mac{
            0x00, 0x20, 0x4A, 0x00, static_cast<uint8_t>(scrambled >> 8), static_cast<uint8_t>(scrambled)};
        const std::string name = "Gateway " + std::to_string(n);
        replies.push_back(n % 2 == 0 ? quarnel::test::V1StatusReply(mac, name)
                                     : quarnel::test::V2StatusReply(mac, name));
    }
    // (reply, adapter it arrives on): interface numbers 1, 2, 3.
    std::vector<std::pair<size_t, uint32_t>> arrivals;
    for (size_t n = 0; n < replies.size(); ++n) {
        const auto adapter = static_cast<uint32_t>(1 + n % static_cast<size_t>(adapters));
        arrivals.emplace_back(n, adapter);
        if (adapters > 1 && n % 10 == 0) {
            arrivals.emplace_back(n, 1 + adapter % static_cast<uint32_t>(adapters));
        }
    }
    SilentList list;
    // The real clock: the fixed one works out its seconds from a local date, dear enough to
    // distort a reply's cost.
    quarnel::SystemClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        quarnel::test::QuietSeams seams;
        for (int a = 1; a <= adapters; ++a) {
            quarnel::NetworkAdapter adapter = quarnel::test::FakeNetworkInformation::Adapter(
                "eth" + std::to_string(a), "10." + std::to_string(a) + ".0.1");
            adapter.info.interfaceIndex = static_cast<uint32_t>(a);
            seams.network.adapters.adapters.push_back(adapter);
        }
        auto view = std::make_unique<quarnel::CQuarnelView>(
            quarnel::ViewSeams{seams.sender, seams.receiveSource, clock, seams.network, seams.prompter});
        view->SetGatewayList(&list);
        view->ReadPcInformation();
        state.ResumeTiming();
        for (const auto& [reply, adapter] : arrivals) {
            view->OnSocketData(replies[reply].data(), replies[reply].size(), adapter);
        }
        benchmark::DoNotOptimize(view->Devices().size());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(arrivals.size()));
}

void BM_OnSocketDataNewGateways(benchmark::State& state)
{
    NewGateways(state, 1);
}
void BM_OnSocketDataNewGateways3Adapters(benchmark::State& state)
{
    NewGateways(state, 3);
}

BENCHMARK(BM_ReadAndCopyV2);
BENCHMARK(BM_ReadAndCopyV1);
BENCHMARK(BM_OnSocketDataV2);
BENCHMARK(BM_OnSocketDataV1);
BENCHMARK(BM_OnSocketDataV2ToDialog);
BENCHMARK(BM_OnSocketDataNewGateways)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnSocketDataNewGateways3Adapters)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return quarnel::bench::RunAndPrintRatios(
        argc, argv, "CPU time per datagram against a bare read-and-copy of the same bytes:",
        {{"BM_OnSocketDataV2", "BM_ReadAndCopyV2"},
         {"BM_OnSocketDataV1", "BM_ReadAndCopyV1"},
         {"BM_OnSocketDataV2ToDialog", "BM_ReadAndCopyV2"}});
}
