// Cost of dispatching one received datagram against a bare read-and-copy of the same bytes into a
// cleared datagram buffer, measured in the same run; prints how many copies one dispatch costs.
#include "device/net/CQNSocket.h"
#include "discovery/core/CQuarnelView.h"
#include "discovery/core/DialogFrameSink.h"
#include "discovery/core/GatewayListPort.h"
#include "support/QuietSeams.h"
#include "support/RatioReport.h"
#include "support/WorkedExamples.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <QCoreApplication>
#include <vector>

namespace {

using quarnel::test::V1_STATUS_FRAME;
using quarnel::test::V2_STATUS_FRAME;

std::vector<uint8_t> V2Datagram()
{
    std::vector<uint8_t> datagram(2 + V2_STATUS_FRAME.size());
    datagram[0] = 0xF3;
    datagram[1] = 0xF5;
    std::copy(V2_STATUS_FRAME.begin(), V2_STATUS_FRAME.end(), datagram.begin() + 2);
    return datagram;
}

std::vector<uint8_t> V1Datagram()
{
    return {V1_STATUS_FRAME.begin(), V1_STATUS_FRAME.end()};
}

class SilentList final : public quarnel::GatewayListPort
{
public:
    void ClearRows() override {}
    void RebuildList() override {}
    std::optional<uint32_t> SelectedKey() const override { return std::nullopt; }
    void SetGroupTitle(const QString& title) override { benchmark::DoNotOptimize(title.size()); }
};

class CountingDialog final : public QObject, public quarnel::DialogFrameSink
{
public:
    void OnV2Frame(const uint8_t* data, size_t count) override
    {
        benchmark::DoNotOptimize(data);
        frames += count;
    }
    void OnV1Frame(const QByteArray& frame) override { frames += static_cast<size_t>(frame.size()); }
    QObject* FrameSinkContext() override { return this; }
    size_t frames = 0;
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
    CountingDialog dialog;
    quarnel::test::QuietSeams seams;
    quarnel::CQuarnelView view(seams.Seams());
    view.SetGatewayList(&list);
    if (toDialog) {
        view.SetActiveDialogWindow(&dialog);
    }
    for (auto _ : state) {
        view.OnSocketData(datagram.data(), datagram.size());
    }
    benchmark::DoNotOptimize(view.Devices().size());
    benchmark::DoNotOptimize(dialog.frames);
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

BENCHMARK(BM_ReadAndCopyV2);
BENCHMARK(BM_ReadAndCopyV1);
BENCHMARK(BM_OnSocketDataV2);
BENCHMARK(BM_OnSocketDataV1);
BENCHMARK(BM_OnSocketDataV2ToDialog);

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
