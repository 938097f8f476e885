// Throughput of the bulk primitives over a large buffer: triple-DES CBC in
// both directions and MD5, decryption and MD5 in the variant that the program
// uses on this processor and then in the others that run here. tools/bench-crypto.sh sets the
// figures against OpenSSL's measured in the same run.
#include "crypto/md5.h"
#include "crypto/tripledes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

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

void TripleDesCbc(benchmark::State& state, bool encrypt, tarnlok::CryptoVariant variant) {
    const uint8_t key[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                             0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    tarnlok::TripleDesContext context;
    tarnlok::TripleDesInit(key, context, encrypt);
    auto buffer = Buffer();
    uint8_t chain[8] = {};
    for (auto _ : state) {
        tarnlok::TripleDesCbcRun(context, chain, buffer.data(), buffer.size() / 8, variant);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
    if (!encrypt) state.SetLabel(tarnlok::CryptoVariantName(variant));
}

void BM_TripleDesCbcEncrypt(benchmark::State& state) { TripleDesCbc(state, true, tarnlok::ChosenCryptoVariant()); }
void BM_TripleDesCbcDecrypt(benchmark::State& state) { TripleDesCbc(state, false, tarnlok::ChosenCryptoVariant()); }
void BM_TripleDesCbcDecryptPortable(benchmark::State& state) {
    TripleDesCbc(state, false, tarnlok::CryptoVariant::kPortable);
}
void BM_TripleDesCbcDecryptAvx2(benchmark::State& state) { TripleDesCbc(state, false, tarnlok::CryptoVariant::kAvx2); }

void Md5(benchmark::State& state, tarnlok::CryptoVariant variant) {
    const auto buffer = Buffer();
    uint8_t digest[16];
    for (auto _ : state) {
        tarnlok::Md5Context context;
        tarnlok::Md5Init(context);
        tarnlok::Md5Update(context, buffer.data(), buffer.size(), variant);
        tarnlok::Md5Final(context, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
    state.SetLabel(tarnlok::CryptoVariantName(variant));
}

void BM_Md5(benchmark::State& state) { Md5(state, tarnlok::Md5ChosenVariant()); }
void BM_Md5Portable(benchmark::State& state) { Md5(state, tarnlok::CryptoVariant::kPortable); }
void BM_Md5Avx512(benchmark::State& state) { Md5(state, tarnlok::CryptoVariant::kAvx512); }

}  // namespace

int main(int argc, char** argv) {
    auto add = [](const char* name, void (*function)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    };
    add("BM_TripleDesCbcEncrypt", BM_TripleDesCbcEncrypt);
    add("BM_TripleDesCbcDecrypt", BM_TripleDesCbcDecrypt);
    // The other variants beside the chosen one: AVX2 where AVX-512 is chosen,
    // and the portable one.
    if (tarnlok::ChosenCryptoVariant() == tarnlok::CryptoVariant::kAvx512 &&
        tarnlok::CryptoVariantRuns(tarnlok::CryptoVariant::kAvx2)) {
        add("BM_TripleDesCbcDecryptAvx2", BM_TripleDesCbcDecryptAvx2);
    }
    if (tarnlok::ChosenCryptoVariant() != tarnlok::CryptoVariant::kPortable) {
        add("BM_TripleDesCbcDecryptPortable", BM_TripleDesCbcDecryptPortable);
    }
    // MD5 in the variant that the program found faster here, then the other.
    add("BM_Md5", BM_Md5);
    if (tarnlok::Md5ChosenVariant() != tarnlok::CryptoVariant::kAvx512 &&
        tarnlok::CryptoVariantRuns(tarnlok::CryptoVariant::kAvx512)) {
        add("BM_Md5Avx512", BM_Md5Avx512);
    }
    if (tarnlok::Md5ChosenVariant() != tarnlok::CryptoVariant::kPortable) add("BM_Md5Portable", BM_Md5Portable);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
