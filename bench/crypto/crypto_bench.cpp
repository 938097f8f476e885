// Throughput of the bulk primitives over a large buffer: triple-DES CBC in
// both directions and MD5. tools/bench-crypto.sh sets the figures against
// OpenSSL's measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "crypto/md5.h"
#include "crypto/tripledes.h"

namespace {

constexpr size_t kBufferSize = 16 << 20;

std::vector<uint8_t> Buffer() {
    std::vector<uint8_t> buffer(kBufferSize);
    uint32_t x = 12345;
    for (auto& b : buffer) {
        x = x * 1103515245 + 12345;
        b = static_cast<uint8_t>(x >> 24);
    }
    return buffer;
}

void TripleDesCbc(benchmark::State& state, bool encrypt) {
    const uint8_t key[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                             0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    tarnlok::TripleDesContext context;
    tarnlok::TripleDesInit(key, context, encrypt);
    auto buffer = Buffer();
    uint8_t chain[8] = {};
    for (auto _ : state) {
        tarnlok::TripleDesCbcRun(context, chain, buffer.data(), buffer.size() / 8);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

void BM_TripleDesCbcEncrypt(benchmark::State& state) { TripleDesCbc(state, true); }
void BM_TripleDesCbcDecrypt(benchmark::State& state) { TripleDesCbc(state, false); }

void BM_Md5(benchmark::State& state) {
    const auto buffer = Buffer();
    uint8_t digest[16];
    for (auto _ : state) {
        tarnlok::Md5Context context;
        tarnlok::Md5Init(context);
        tarnlok::Md5Update(context, buffer.data(), buffer.size());
        tarnlok::Md5Final(context, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

BENCHMARK(BM_TripleDesCbcEncrypt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TripleDesCbcDecrypt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
