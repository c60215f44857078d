// Decode of the 310-byte v2 status reply against a bare copy of the same bytes, measured in the same
// run; prints how many copies one decode costs.
#include "device/ComProtocolVer2.h"
#include "device/ParameterElements.h"
#include "device/V1Messages.h"
#include "support/RatioReport.h"
#include "support/WorkedExamples.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

using quarnel::test::V1_STATUS_FRAME;
using quarnel::test::V2_STATUS_FRAME;

void BM_CopyStatusReply(benchmark::State& state)
{
    uint8_t target[V2_STATUS_FRAME.size()];
    for (auto _ : state) {
        benchmark::DoNotOptimize(V2_STATUS_FRAME.data());
        std::memcpy(target, V2_STATUS_FRAME.data(), V2_STATUS_FRAME.size());
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * V2_STATUS_FRAME.size()));
}
BENCHMARK(BM_CopyStatusReply);

// The whole receive path of one reply: header, identity block, elements, a new record handed over.
void BM_DecodeStatusReply(benchmark::State& state)
{
    quarnel::ComProtocolVer2 protocol;
    for (auto _ : state) {
        quarnel::V2ParsedFrame parsed = protocol.ParseFrame(V2_STATUS_FRAME.data(), V2_STATUS_FRAME.size());
        benchmark::DoNotOptimize(parsed.consumed);
        benchmark::DoNotOptimize(parsed.record.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * V2_STATUS_FRAME.size()));
}
BENCHMARK(BM_DecodeStatusReply);

// The element list alone, into a record that is reused.
void BM_DecodeElements(benchmark::State& state)
{
    constexpr size_t ELEMENTS = 12 + quarnel::V2_IDENTITY_LENGTH;
    quarnel::GatewayRecordV2 record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(quarnel::DecodeElements(record, V2_STATUS_FRAME.data() + ELEMENTS,
                                                         V2_STATUS_FRAME.size() - ELEMENTS));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodeElements);

void BM_DecodeV1Status(benchmark::State& state)
{
    for (auto _ : state) {
        auto record = quarnel::DecodeV1Status(V1_STATUS_FRAME.data() + quarnel::V1_HEADER_LENGTH,
                                              V1_STATUS_FRAME.size() - quarnel::V1_HEADER_LENGTH);
        benchmark::DoNotOptimize(record.get());
    }
}
BENCHMARK(BM_DecodeV1Status);

} // namespace

int main(int argc, char** argv)
{
    return quarnel::bench::RunAndPrintRatios(
        argc, argv, "CPU time against a bare copy of the same 310 bytes:",
        {{"BM_DecodeStatusReply", "BM_CopyStatusReply"}, {"BM_DecodeElements", "BM_CopyStatusReply"}});
}
