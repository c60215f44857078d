// The frame layer's crypto against the libraries it is tested with, in one run, printed as
// ratios own/library. Run: bench_protocol [--benchmark_filter=...] [other Google Benchmark flags];
// by default each benchmark is repeated 9 times, the repetitions randomly interleaved.
#include "protocol/FrameCodec.h"
#include "protocol/Rabbit.h"
#include "protocol/SecureFrame.h"
#include "protocol/Sha1.h"
#include "protocol/SipHash.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <cryptopp/rabbit.h>
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sodium.h>
#include <string>
#include <vector>

namespace {

using namespace quarnel;

// Gives reproducible input bytes, i*31 + seed truncated to a byte; seed 3 gives 3, 34, 65… Each
// family uses its own seed.
std::vector<uint8_t> Pattern(size_t length, uint8_t seed)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 31 + seed);
    }
    return bytes;
}

// This 16-byte key serves Rabbit, SipHash24 and the session key slot alike, and the 8-byte IV
// serves both Rabbit benchmarks.
const std::vector<uint8_t> kKey = Pattern(16, 1);
const std::vector<uint8_t> kIv = Pattern(8, 2);

// One message as a frame does it: IV setup from the keyed state, then the cipher.
void RabbitOwn(benchmark::State& state, size_t length)
{
    const std::vector<uint8_t> in = Pattern(length, 3);
    std::vector<uint8_t> out(length);
    // Key setup runs once outside the loop. Each iteration derives a fresh work state from the
    // keyed one, so only IV setup and the cipher are timed.
    RabbitState keyed;
    RabbitKeySetup(keyed, kKey.data());
    for (auto _ : state) {
        RabbitState work;
        RabbitIvSetup(work, keyed, kIv.data());
        RabbitProcess(work, in.data(), out.data(), length);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void RabbitCryptopp(benchmark::State& state, size_t length)
{
    const std::vector<uint8_t> in = Pattern(length, 3);
    std::vector<uint8_t> out(length);
    // Keyed once. Resynchronize with the same IV restarts the keystream each iteration, which
    // matches the IV setup timed on the own side.
    CryptoPP::RabbitWithIV::Encryption cipher;
    cipher.SetKeyWithIV(kKey.data(), kKey.size(), kIv.data(), kIv.size());
    for (auto _ : state) {
        cipher.Resynchronize(kIv.data(), static_cast<int>(kIv.size()));
        cipher.ProcessData(out.data(), in.data(), length);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void SipHashOwn(benchmark::State& state, size_t length)
{
    const std::vector<uint8_t> in = Pattern(length, 4);
    for (auto _ : state) {
        // Passing the hash to DoNotOptimize keeps the call from being dropped as unused.
        benchmark::DoNotOptimize(SipHash24(kKey.data(), in.data(), length));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void SipHashSodium(benchmark::State& state, size_t length)
{
    const std::vector<uint8_t> in = Pattern(length, 4);
    uint8_t out[crypto_shorthash_siphash24_BYTES];
    for (auto _ : state) {
        crypto_shorthash_siphash24(out, in.data(), length, kKey.data());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void Sha1Own(benchmark::State& state, size_t length)
{
    const std::vector<uint8_t> in = Pattern(length, 5);
    uint8_t digest[SHA1_SIZE];
    for (auto _ : state) {
        Sha1(in.data(), length, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

// The EVP interface with the digest fetched once, as a program that hashes often would.
void Sha1Openssl(benchmark::State& state, size_t length)
{
    const std::vector<uint8_t> in = Pattern(length, 5);
    // The digest and the context are fetched once and freed only after the loop, so per-iteration
    // cost excludes the lookup.
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    for (auto _ : state) {
        // Init_ex resets the reused context for each message.
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, in.data(), length);
        EVP_DigestFinal_ex(context, digest, &digestLength);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

// A 300-byte parameter set sent and checked: build in a 1500-byte buffer, then verify in place.
void SecureFrameRoundTrip(benchmark::State& state)
{
    const std::vector<uint8_t> parameters = Pattern(300, 6);
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA};
    const FrameAddress address = FrameMacAddress(mac);
    FrameContext context;
    // The session slot is loaded once before the loop, so the round trip does not time key
    // loading; KeySlotLoadOnly times that separately.
    KeySlotLoad(context, SLOT_SESSION, kKey.data());
    const uint8_t clear = SLOT_SESSION;
    uint8_t buffer[1500];
    for (auto _ : state) {
        // Build and verify are given the same slot and the same 1000, so the frame built is one
        // verification is expected to accept.
        const int length = FrameBuildSecure(context, buffer, sizeof buffer, address, 0x2300, &clear, 1,
                                            parameters.data(), parameters.size(), 1000, SLOT_SESSION);
        SecureFrameCheck check;
        FrameVerifySecure(context, check, buffer, static_cast<size_t>(length), 1, SLOT_SESSION, 1000);
        // A rejected frame stops the benchmark with an error rather than timing a failure path.
        if (check.state != SECURE_OK) {
            state.SkipWithError("frame not accepted");
            break;
        }
        benchmark::DoNotOptimize(check.data);
    }
}

void KeySlotLoadOnly(benchmark::State& state)
{
    FrameContext context;
    for (auto _ : state) {
        KeySlotLoad(context, SLOT_SESSION, kKey.data());
        // ClobberMemory keeps the repeated load of the same key from being folded away.
        benchmark::ClobberMemory();
    }
}

std::string Name(const char* family, const char* implementation, size_t length)
{
    // Gives names such as "Rabbit/own/64", which the ratio pairs below must match exactly.
    return std::string(family) + "/" + implementation + "/" + std::to_string(length);
}

} // namespace

int main(int argc, char** argv)
{
    // libsodium must initialise before its first call; a negative result means it could not.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "libsodium failed to initialise\n");
        return 1;
    }
    std::vector<bench::RatioReporter::Pair> pairs;
    // Registers the own and the library benchmark under matching names and records the pair with
    // its target ratio. For Rabbit at 64 bytes, "Rabbit/own/64" is set against
    // "Rabbit/cryptopp/64" with target 1.3.
    const auto pair = [&](const char* family, const char* own, const char* library, size_t length,
                          void (*ownFn)(benchmark::State&, size_t), void (*libFn)(benchmark::State&, size_t),
                          double target) {
        benchmark::RegisterBenchmark(Name(family, own, length).c_str(), ownFn, length);
        benchmark::RegisterBenchmark(Name(family, library, length).c_str(), libFn, length);
        pairs.push_back({Name(family, own, length), Name(family, library, length), target});
    };
    // Seven pairs in all (Rabbit 2, SipHash24 3, Sha1 2). The two SecureFrame benchmarks below are
    // in no pair.
    for (size_t length : {64, 1500}) {
        pair("Rabbit", "own", "cryptopp", length, RabbitOwn, RabbitCryptopp, 1.3);
    }
    for (size_t length : {8, 64, 1500}) {
        pair("SipHash24", "own", "libsodium", length, SipHashOwn, SipHashSodium, 1.3);
    }
    for (size_t length : {40, 1024}) {
        pair("Sha1", "own", "openssl", length, Sha1Own, Sha1Openssl, 2.0);
    }
    benchmark::RegisterBenchmark("SecureFrame/BuildAndVerify/300", SecureFrameRoundTrip);
    benchmark::RegisterBenchmark("SecureFrame/KeySlotLoad", KeySlotLoadOnly);

    // Defaults first, so that flags given on the command line override them.
    std::vector<char*> args = {argv[0]};
    // These strings must outlive Initialize, since args holds pointers into their buffers.
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions.data());
    args.push_back(interleaving.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    // Initialize removes the flags it recognises and lowers count; anything left is reported, and
    // the program exits with 1.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    bench::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The result of the target check is only printed; the exit status is 0 either way.
    const bool met = reporter.PrintRatios();
    benchmark::Shutdown();
    std::printf("%s\n", met ? "all ratios within target" : "some ratio missed its target");
    return 0;
}
