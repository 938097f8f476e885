// The MD5 compression function on AVX-512 (with its 128-bit forms): the four
// state words each in the lowest lane of a vector register. A step is then
// the auxiliary function in one three-input logic instruction, an addition, a
// rotation and an addition: four instructions after b where two-input code
// needs five for F and I. This file is compiled for AVX-512; it runs only
// where the processor has it.
#include "crypto/md5_transform.h"

#include <immintrin.h>

namespace tarnlok {
namespace {

// The auxiliary functions as truth tables of (b, c, d), b the most
// significant index bit.
constexpr int kF = 0xCA;  // b ? c : d
constexpr int kG = 0xE4;  // d ? b : c
constexpr int kH = 0x96;  // b ^ c ^ d
constexpr int kI = 0x39;  // c ^ (b | ~d)

inline uint32_t Word(const uint8_t* p, int i) {
    uint32_t v;
    __builtin_memcpy(&v, p + 4 * i, 4);
    return v;
}

// Keeps a value where it is, so that the message word and constant are added
// to a before the auxiliary function, off the path through b.
inline __m128i Settled(__m128i v) {
    asm("" : "+v"(v));
    return v;
}

}  // namespace

#define MD5_STEP(f, a, b, c, d, g, s, t)                                                      \
    a = Settled(_mm_add_epi32(a, _mm_cvtsi32_si128(static_cast<int>(Word(data, g) + (t))))); \
    a = _mm_add_epi32(a, _mm_ternarylogic_epi32(b, c, d, k##f));                             \
    a = _mm_add_epi32(_mm_rol_epi32(a, s), b);

void Md5TransformAvx512(uint32_t state[4], const uint8_t* data, size_t blocks) {
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(state[0]));
    __m128i b = _mm_cvtsi32_si128(static_cast<int>(state[1]));
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(state[2]));
    __m128i d = _mm_cvtsi32_si128(static_cast<int>(state[3]));
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i aa = a, bb = b, cc = c, dd = d;
#include "crypto/md5_steps.inc"
        a = _mm_add_epi32(a, aa);
        b = _mm_add_epi32(b, bb);
        c = _mm_add_epi32(c, cc);
        d = _mm_add_epi32(d, dd);
    }
    state[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(a));
    state[1] = static_cast<uint32_t>(_mm_cvtsi128_si32(b));
    state[2] = static_cast<uint32_t>(_mm_cvtsi128_si32(c));
    state[3] = static_cast<uint32_t>(_mm_cvtsi128_si32(d));
}

#undef MD5_STEP

}  // namespace tarnlok
