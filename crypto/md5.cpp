#include "crypto/md5.h"

#include "crypto/bytes.h"
#include "crypto/md5_transform.h"
#include "crypto/wipe.h"

#include <chrono>
#include <cstring>

namespace tarnlok {
namespace {

constexpr uint32_t RotateLeft(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// The auxiliary functions F, H and I (G is split up in its step); F in a
// form with one operation fewer.
constexpr uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
constexpr uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
constexpr uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// One step with F, H or I; G is split up in its own step.
#define MD5_STEP_FHI(f, a, b, c, d, x, s, t) \
    a += f(b, c, d) + (x) + (t);             \
    a = RotateLeft(a, s) + b

// G's two halves share no bits, so they can be added one at a time; the half
// without b, the value computed last, is added while b is still coming.
#define MD5_STEP_G(a, b, c, d, x, s, t) \
    a += (c & ~d) + (x) + (t);          \
    a += b & d;                         \
    a = RotateLeft(a, s) + b

#define MD5_STEP_F(a, b, c, d, x, s, t) MD5_STEP_FHI(F, a, b, c, d, x, s, t)
#define MD5_STEP_H(a, b, c, d, x, s, t) MD5_STEP_FHI(H, a, b, c, d, x, s, t)
#define MD5_STEP_I(a, b, c, d, x, s, t) MD5_STEP_FHI(I, a, b, c, d, x, s, t)
#define MD5_STEP(f, a, b, c, d, g, s, t) MD5_STEP_##f(a, b, c, d, x[g], s, t);

// Runs the compression function over `blocks` consecutive 64-byte blocks.
void Transform(uint32_t state[4], const uint8_t* data, size_t blocks) {
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];
    uint32_t x[16];  // the message block: plain text, wiped once all are done
    for (; blocks > 0; --blocks, data += 64) {
        for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(data + 4 * i);
        const uint32_t aa = a, bb = b, cc = c, dd = d;
#include "crypto/md5_steps.inc"
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    WipeBytes(x, sizeof x);
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_STEP
#undef MD5_STEP_F
#undef MD5_STEP_G
#undef MD5_STEP_H
#undef MD5_STEP_I
#undef MD5_STEP_FHI

using TransformFunction = void (*)(uint32_t*, const uint8_t*, size_t);

TransformFunction TransformOf(CryptoVariant variant) {
#ifdef TARNLOK_X86_VARIANTS
    if (variant == CryptoVariant::kAvx512) return Md5TransformAvx512;
#endif
    (void)variant;
    return Transform;
}

void Update(Md5Context& context, const uint8_t* data, size_t length, TransformFunction transform) {
    if (length == 0) return;
    size_t used = (context.count[0] >> 3) & 63;
    const uint64_t bits = (uint64_t{context.count[1]} << 32 | context.count[0]) + (uint64_t{length} << 3);
    context.count[0] = static_cast<uint32_t>(bits);
    context.count[1] = static_cast<uint32_t>(bits >> 32);

    if (used != 0) {
        const size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(context.buffer + used, data, take);
        used += take;
        data += take;
        length -= take;
        if (used < 64) return;
        transform(context.state, context.buffer, 1);
    }
    const size_t blocks = length / 64;
    if (blocks > 0) {
        transform(context.state, data, blocks);
        data += 64 * blocks;
        length -= 64 * blocks;
    }
    if (length > 0) std::memcpy(context.buffer, data, length);
}

// Where the AVX-512 compression function runs, it is timed against the
// portable one over the same data, each a few times in turn, and the one with
// the better best time is taken (well under a millisecond in all). Which one
// is faster differs between machines that both have AVX-512, so no rule
// fixed in advance holds.
CryptoVariant FasterVariant() {
    if (ChosenCryptoVariant() != CryptoVariant::kAvx512) return CryptoVariant::kPortable;  // AVX2 has no MD5 of its own
    constexpr size_t kBlocks = 128;  // 8 KiB
    uint8_t data[64 * kBlocks];
    for (size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
    const CryptoVariant candidates[2] = {CryptoVariant::kPortable, CryptoVariant::kAvx512};
    std::chrono::steady_clock::duration best[2] = {std::chrono::steady_clock::duration::max(),
                                                   std::chrono::steady_clock::duration::max()};
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    for (int round = 0; round < 16; ++round) {
        for (int k = 0; k < 2; ++k) {
            const TransformFunction transform = TransformOf(candidates[k]);
            const auto start = std::chrono::steady_clock::now();
            transform(state, data, kBlocks);
            const auto time = std::chrono::steady_clock::now() - start;
            if (round > 0 && time < best[k]) best[k] = time;  // the first round only warms up
        }
    }
    return best[1] < best[0] ? CryptoVariant::kAvx512 : CryptoVariant::kPortable;
}

}  // namespace

CryptoVariant Md5ChosenVariant() {
    static const CryptoVariant chosen = FasterVariant();
    return chosen;
}

void Md5Init(Md5Context& context) {
    context.count[0] = 0;
    context.count[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
}

void Md5Update(Md5Context& context, const uint8_t* data, size_t length) {
    static const TransformFunction chosen = TransformOf(Md5ChosenVariant());
    Update(context, data, length, chosen);
}

void Md5Update(Md5Context& context, const uint8_t* data, size_t length, CryptoVariant variant) {
    Update(context, data, length, TransformOf(variant));
}

void Md5Final(Md5Context& context, uint8_t digest[16]) {
    uint8_t length[8];
    StoreLittleEndian(length, context.count[0]);
    StoreLittleEndian(length + 4, context.count[1]);
    // A one bit, zeros up to 56 bytes mod 64, then the bit count.
    static constexpr uint8_t kPadding[64] = {0x80};
    const size_t used = (context.count[0] >> 3) & 63;
    Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5Update(context, length, 8);
    for (int i = 0; i < 4; ++i) StoreLittleEndian(digest + 4 * i, context.state[i]);
    Wipe(context);
}

void DigestStream(ByteSource& source, uint8_t buffer[kDigestReadSize], uint8_t digest[16]) {
    Wiped<Md5Context> context;  // also when a read fails
    Md5Init(*context);
    for (;;) {
        const size_t got = source.Read(buffer, kDigestReadSize);
        if (got == 0) break;
        Md5Update(*context, buffer, got);
    }
    Md5Final(*context, digest);
}

}  // namespace tarnlok
