// The bitsliced decryption on AVX2 registers: 256 blocks at a time. This file
// is compiled for AVX2; it runs only where the processor has it.
#include "crypto/tripledes_bitslice.h"

#include <immintrin.h>

namespace tarnlok {
namespace {

struct Avx2Lanes {
    using V = __m256i;
    static constexpr int kWords = 4;
    static constexpr bool kTernary = false;

    static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V Broadcast(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(b, a); }
    static V Not(V a) { return _mm256_xor_si256(a, _mm256_set1_epi64x(-1)); }
    static V KeyXor(V a, uint64_t key) { return Xor(a, Broadcast(key)); }
    static V ShiftLeft(V a, int s) { return _mm256_slli_epi64(a, s); }
    static V ShiftRight(V a, int s) { return _mm256_srli_epi64(a, s); }
};

}  // namespace

void BitslicedDecryptAvx2(const BitslicedKeys& keys, uint8_t chain[8], uint8_t* data, size_t batches) {
    BitslicedDes<Avx2Lanes>::Batches(keys, chain, data, batches);
}

}  // namespace tarnlok
