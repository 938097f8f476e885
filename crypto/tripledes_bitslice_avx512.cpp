// The bitsliced decryption on AVX-512 registers, 512 blocks at a time, with
// the S-boxes as circuits of three-input gates (the ternary logic
// instruction). This file is compiled for AVX-512; it runs only where the
// processor has it.
#include "crypto/tripledes_bitslice.h"

#include <immintrin.h>

namespace tarnlok {
namespace {

struct Avx512Lanes {
    using V = __m512i;
    using Words = unsigned long long __attribute__((vector_size(64)));
    static constexpr int kWords = 8;
    static constexpr bool kTernary = true;

    static V Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint8_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V Broadcast(uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
    static V AndNot(V a, V b) { return _mm512_andnot_si512(b, a); }
    static V Not(V a) { return _mm512_ternarylogic_epi64(a, a, a, 0x55); }
    // ~(a ^ b), whatever the third operand.
    static V XorNot(V a, V b) { return _mm512_ternarylogic_epi64(a, b, b, 0xC3); }
    template <int kImm>
    static V Ternary(V a, V b, V c) {
        return _mm512_ternarylogic_epi64(a, b, c, kImm);
    }
    static V KeyXor(V a, uint64_t key) { return Xor(a, Broadcast(key)); }
    // Shifts of each 64-bit word, written with the compiler's vector types:
    // its shift intrinsics set off a false warning about uninitialised data.
    static V ShiftLeft(V a, int s) { return reinterpret_cast<V>(reinterpret_cast<Words>(a) << s); }
    static V ShiftRight(V a, int s) { return reinterpret_cast<V>(reinterpret_cast<Words>(a) >> s); }
};

}  // namespace

void BitslicedDecryptAvx512(const BitslicedKeys& keys, uint8_t chain[8], uint8_t* data, size_t batches) {
    BitslicedDes<Avx512Lanes>::Batches(keys, chain, data, batches);
}

}  // namespace tarnlok
