#include "crypto/tripledes.h"

#include "crypto/des_tables.h"
#include "crypto/tripledes_bitslice_keys.h"
#include "crypto/wipe.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace tarnlok {
namespace {

// Permuted choice 1: the key bit (0-based, bit 0 = most significant bit of
// key byte 0) that lands in each of the 56 bits of the C and D registers.
constexpr uint8_t kPc1[56] = {
    56, 48, 40, 32, 24, 16, 8,  0,  57, 49, 41, 33, 25, 17,
    9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43, 35,
    62, 54, 46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21,
    13, 5,  60, 52, 44, 36, 28, 20, 12, 4,  27, 19, 11, 3,
};

// Permuted choice 2: the position in C||D (0-based) of each round-key bit.
constexpr uint8_t kPc2[48] = {
    13, 16, 10, 23, 0,  4,  2,  27, 14, 5,  20, 9,
    22, 18, 11, 3,  25, 7,  15, 6,  26, 19, 12, 1,
    40, 51, 30, 36, 46, 54, 29, 39, 50, 44, 32, 47,
    43, 48, 38, 55, 33, 52, 45, 41, 49, 35, 28, 31,
};

// Cumulative left rotations of C and D before each of the 16 rounds.
constexpr uint8_t kRotationTotals[16] = {1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 28};

constexpr uint8_t kByteBit[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

using SpTables = std::array<std::array<uint32_t, 64>, 8>;

// SP table n, index x = b1..b6: S-box n at row b1b6 and column b2b3b4b5,
// placed in bits 4n-3 .. 4n of a word, permuted by P and rotated left by one
// bit, so that each round needs one look-up per S-box and no permutation.
constexpr SpTables BuildSpTables() {
    SpTables tables{};
    for (int n = 0; n < 8; ++n) {
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t row = ((x >> 4) & 2) | (x & 1);
            const uint32_t column = (x >> 1) & 15;
            const uint32_t s = kDesSBoxes[n][row * 16 + column];
            const uint32_t placed = s << (28 - 4 * n);
            uint32_t permuted = 0;
            for (int i = 0; i < 32; ++i) {
                const uint32_t bit = (placed >> (32 - kDesP[i])) & 1;
                permuted |= bit << (31 - i);
            }
            tables[n][x] = (permuted << 1) | (permuted >> 31);
        }
    }
    return tables;
}

constexpr SpTables kSp = BuildSpTables();

// Each table fills its own four bits of the word, so a round may combine the
// eight look-ups with XOR in any order.
constexpr bool SpTablesAreDisjoint() {
    uint32_t seen = 0;
    for (const auto& table : kSp) {
        uint32_t bits = 0;
        for (uint32_t entry : table) bits |= entry;
        if ((bits & seen) != 0 || std::popcount(bits) != 4) return false;
        seen |= bits;
    }
    return true;
}
static_assert(SpTablesAreDisjoint());

constexpr uint32_t RotateLeft(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }
constexpr uint32_t RotateRight(uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

inline uint32_t LoadBigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void StoreBigEndian(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

#define TARNLOK_ALWAYS_INLINE inline __attribute__((always_inline))

// Hides a value from the optimiser so that it keeps a tree of XORs as
// written instead of turning it into one long chain. Emits no instruction
// of its own.
TARNLOK_ALWAYS_INLINE uint32_t Opaque(uint32_t v) {
    asm("" : "+r"(v));
    return v;
}

// t = ((a >> s) ^ b) & m; b ^= t; a ^= t << s.
TARNLOK_ALWAYS_INLINE void MaskedSwap(uint32_t& a, uint32_t& b, int s, uint32_t m) {
    const uint32_t t = ((a >> s) ^ b) & m;
    b ^= t;
    a ^= t << s;
}

// The initial permutation; leaves both halves rotated left by one bit.
TARNLOK_ALWAYS_INLINE void InitialPermutation(uint32_t& l, uint32_t& r) {
    MaskedSwap(l, r, 4, 0x0F0F0F0F);
    MaskedSwap(l, r, 16, 0x0000FFFF);
    MaskedSwap(r, l, 2, 0x33333333);
    MaskedSwap(r, l, 8, 0x00FF00FF);
    r = RotateLeft(r, 1);
    const uint32_t t = (l ^ r) & 0xAAAAAAAA;
    l ^= t;
    r ^= t;
    l = RotateLeft(l, 1);
}

// The inverse of InitialPermutation with the halves' roles exchanged: takes
// the state after the rounds and gives the pre-output R16 (r) and L16 (l).
TARNLOK_ALWAYS_INLINE void FinalPermutation(uint32_t& l, uint32_t& r) {
    r = RotateRight(r, 1);
    const uint32_t t = (l ^ r) & 0xAAAAAAAA;
    l ^= t;
    r ^= t;
    l = RotateRight(l, 1);
    MaskedSwap(l, r, 8, 0x00FF00FF);
    MaskedSwap(l, r, 2, 0x33333333);
    MaskedSwap(r, l, 16, 0x0000FFFF);
    MaskedSwap(r, l, 4, 0x0F0F0F0F);
}

// The S-P tables spread over whole bytes: entry x of table n is SP n at x's
// low six bits, so an index is a byte of the word taken as it stands.
using WideSpTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr WideSpTables BuildWideSpTables() {
    WideSpTables tables{};
    for (int n = 0; n < 8; ++n) {
        for (uint32_t x = 0; x < 256; ++x) tables[n][x] = kSp[n][x & 63];
    }
    return tables;
}

alignas(64) constexpr WideSpTables kWideSp = BuildWideSpTables();

TARNLOK_ALWAYS_INLINE uint32_t Byte(uint32_t w, int n) { return static_cast<uint8_t>(w >> (8 * n)); }

// One round: the Feistel function of `in` under the pair (k0, k1), XORed
// into `out`. The eight look-ups are combined as a tree rather than a chain:
// the rounds of one block depend on each other, so the depth of this
// expression is what an encryption costs.
TARNLOK_ALWAYS_INLINE void Round(uint32_t& out, uint32_t in, uint32_t k0, uint32_t k1) {
    const uint32_t w0 = RotateRight(in, 4) ^ k0;
    const uint32_t w1 = in ^ k1;
    // The index of the low byte of w1 is ready first, so its look-up joins
    // `out` while the rest are still loading.
    const uint32_t early = Opaque(out ^ kWideSp[7][Byte(w1, 0)]);
    const uint32_t a = Opaque(kWideSp[6][Byte(w0, 0)] ^ kWideSp[4][Byte(w0, 1)]);
    const uint32_t b = Opaque(kWideSp[2][Byte(w0, 2)] ^ kWideSp[0][Byte(w0, 3)]);
    const uint32_t c = Opaque(kWideSp[5][Byte(w1, 1)] ^ early);
    const uint32_t d = Opaque(kWideSp[3][Byte(w1, 2)] ^ kWideSp[1][Byte(w1, 3)]);
    out = Opaque(a ^ b) ^ Opaque(c ^ d);
}

// The 16 rounds of one DES operation on the permuted halves, the pairs taken
// in storage order. No swap after the last round.
TARNLOK_ALWAYS_INLINE void Rounds(const uint32_t* k, uint32_t& l, uint32_t& r) {
    for (int i = 0; i < 32; i += 4) {
        Round(l, r, k[i], k[i + 1]);
        Round(r, l, k[i + 2], k[i + 3]);
    }
}

// Triple-DES on the permuted halves. The final permutation of one DES
// operation and the initial permutation of the next cancel out, leaving only
// the exchange of the halves.
TARNLOK_ALWAYS_INLINE void TripleRounds(const TripleDesContext& context, uint32_t& l, uint32_t& r) {
    Rounds(context.schedule1.roundKeys, l, r);
    Rounds(context.schedule2.roundKeys, r, l);
    Rounds(context.schedule1.roundKeys, l, r);
}

// ---- One block on its own, where the latency of a round is all that counts.
//
// The eight look-ups of a round cannot all start at once, so fewer of them
// make a shorter round. Two pairs of neighbouring S-boxes, S8 with S7 and S4
// with S3, share one look-up each: the two windows of a pair cover ten
// consecutive bits of the (rotated) half, S8 bits 0-5 and S7 bits 4-9, S4
// bits 16-21 and S3 bits 20-25. The key is XORed into those ten bits as
// S8's (S4's) key in the low six and S7's (S3's) in the high four; the two
// bits they share get S8's key, so S7 sees them off by the XOR of the two
// keys there, and the table of the pair is chosen among four by that
// difference.
using PairTables = std::array<std::array<uint32_t, 1024>, 4>;

constexpr PairTables BuildPairTables(int low, int high) {
    PairTables tables{};
    for (uint32_t d = 0; d < 4; ++d) {
        for (uint32_t u = 0; u < 1024; ++u) tables[d][u] = kSp[low][u & 63] ^ kSp[high][((u >> 4) & 63) ^ d];
    }
    return tables;
}

alignas(64) constexpr PairTables kPairS8S7 = BuildPairTables(7, 6);
alignas(64) constexpr PairTables kPairS4S3 = BuildPairTables(3, 2);

// One round's key as the block path uses it: three keyed words (the half is
// XORed with each) and the tables of the two pairs.
struct BlockRoundKey {
    uint32_t pairs;   // S8+S7 in bits 0-9, S4+S3 in bits 16-25
    uint32_t even;    // k1: S6 in bits 8-13, S2 in bits 24-29
    uint32_t odd;     // rol(k0, 4): S5 in bits 12-17, S1 in bits 28-1
    const uint32_t* pairS8S7;
    const uint32_t* pairS4S3;
};

// The round keys of one triple-DES operation in the order its 48 rounds use
// them.
struct KeySequence {
    BlockRoundKey round[48];
};

void MakeKeySequence(const TripleDesContext& context, KeySequence& sequence) {
    const uint32_t* schedules[3] = {context.schedule1.roundKeys, context.schedule2.roundKeys,
                                    context.schedule1.roundKeys};
    for (int i = 0; i < 48; ++i) {
        const uint32_t* pair = schedules[i / 16] + 2 * (i % 16);
        const uint32_t even = pair[1];
        const uint32_t odd = RotateLeft(pair[0], 4);
        BlockRoundKey& key = sequence.round[i];
        key.pairs = (even & 0x003F003F) | (odd & 0x03C003C0);
        key.even = even;
        key.odd = odd;
        key.pairS8S7 = kPairS8S7[((even ^ odd) >> 4) & 3].data();
        key.pairS4S3 = kPairS4S3[((even ^ odd) >> 20) & 3].data();
    }
}

// A half XORed with each keyed word of a round key.
struct KeyedHalf {
    uint32_t pairs;
    uint32_t even;
    uint32_t odd;
};

TARNLOK_ALWAYS_INLINE KeyedHalf Keyed(uint32_t half, const BlockRoundKey& key) {
    return {half ^ key.pairs, half ^ key.even, half ^ key.odd};
}

// out ^= F(in) with the keyed input `w` of this round's key `key`; leaves in
// `w` the new out keyed for `next` (when there is one). The key is XORed
// into the early part of the sum, so the next round's indices are one XOR
// closer to the look-ups.
TARNLOK_ALWAYS_INLINE void KeyedRound(uint32_t& out, KeyedHalf& w, const BlockRoundKey& key,
                                      const BlockRoundKey* next) {
    // Indices one instruction away from the keyed words ...
    const uint32_t s87 = key.pairS8S7[w.pairs & 0x3FF];
    const uint32_t s6 = kWideSp[5][Byte(w.even, 1)];
    const uint32_t s2 = kWideSp[1][Byte(w.even, 3)];
    // ... and two.
    const uint32_t s43 = key.pairS4S3[(w.pairs >> 16) & 0x3FF];
    const uint32_t s5 = kWideSp[4][Byte(w.odd >> 12, 0)];
    const uint32_t s1 = kWideSp[0][Byte(RotateLeft(w.odd, 4), 0)];
    const uint32_t early = Opaque(s6 ^ s2);
    const uint32_t late = Opaque(s43 ^ s5);
    auto sum = [&](uint32_t start) { return late ^ Opaque(Opaque(Opaque(start ^ s87) ^ early) ^ s1); };
    if (next != nullptr) {
        w.pairs = sum(out ^ next->pairs);
        w.even = sum(out ^ next->even);
        w.odd = sum(out ^ next->odd);
    }
    out = sum(out);
}

// The 16 rounds of one DES operation on a single block, the first one
// XORed into a, with the keys in sequence order.
TARNLOK_ALWAYS_INLINE void ChainedRounds(const BlockRoundKey* keys, uint32_t& a, uint32_t& b) {
    KeyedHalf w = Keyed(b, keys[0]);
    for (int i = 0; i < 14; i += 2) {
        KeyedRound(a, w, keys[i], &keys[i + 1]);
        KeyedRound(b, w, keys[i + 1], &keys[i + 2]);
    }
    KeyedRound(a, w, keys[14], &keys[15]);
    KeyedRound(b, w, keys[15], nullptr);
}

TARNLOK_ALWAYS_INLINE void TripleChainedRounds(const KeySequence& keys, uint32_t& l, uint32_t& r) {
    ChainedRounds(keys.round, l, r);
    ChainedRounds(keys.round + 16, r, l);
    ChainedRounds(keys.round + 32, l, r);
}

// Triple-DES of N independent blocks at once, round by round, so that the
// table look-ups of different blocks overlap.
template <int N>
TARNLOK_ALWAYS_INLINE void TripleRoundsInterleaved(const TripleDesContext& context, uint32_t (&l)[N], uint32_t (&r)[N]) {
    const uint32_t* k1 = context.schedule1.roundKeys;
    const uint32_t* k2 = context.schedule2.roundKeys;
    for (int i = 0; i < 32; i += 4) {
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) Round(l[j], r[j], k1[i], k1[i + 1]);
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) Round(r[j], l[j], k1[i + 2], k1[i + 3]);
    }
    for (int i = 0; i < 32; i += 4) {
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) Round(r[j], l[j], k2[i], k2[i + 1]);
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) Round(l[j], r[j], k2[i + 2], k2[i + 3]);
    }
    for (int i = 0; i < 32; i += 4) {
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) Round(l[j], r[j], k1[i], k1[i + 1]);
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) Round(r[j], l[j], k1[i + 2], k1[i + 3]);
    }
}

constexpr int kInterleave = 4;

}  // namespace

void DesInitSchedule(const uint8_t key[8], DesKeySchedule& schedule, bool encrypt) {
    uint8_t cd[56];
    for (int j = 0; j < 56; ++j) {
        cd[j] = (key[kPc1[j] / 8] & kByteBit[kPc1[j] % 8]) != 0 ? 1 : 0;
    }
    for (int i = 0; i < 16; ++i) {
        const int t = kRotationTotals[i];
        uint8_t rotated[56];
        for (int j = 0; j < 28; ++j) {
            rotated[j] = cd[(j + t) % 28];
            rotated[j + 28] = cd[28 + (j + t) % 28];
        }
        uint32_t groups[8] = {};
        for (int j = 0; j < 48; ++j) {
            if (rotated[kPc2[j]] != 0) groups[j / 6] |= kByteBit[j % 6] >> 2;
        }
        const int position = encrypt ? i : 15 - i;
        schedule.roundKeys[2 * position] = (groups[0] << 24) | (groups[2] << 16) | (groups[4] << 8) | groups[6];
        schedule.roundKeys[2 * position + 1] = (groups[1] << 24) | (groups[3] << 16) | (groups[5] << 8) | groups[7];
    }
    schedule.direction = encrypt ? 1 : 0;
}

void DesBlock(const DesKeySchedule& schedule, uint8_t block[8]) {
    uint32_t l = LoadBigEndian(block);
    uint32_t r = LoadBigEndian(block + 4);
    InitialPermutation(l, r);
    Rounds(schedule.roundKeys, l, r);
    FinalPermutation(l, r);
    StoreBigEndian(block, r);
    StoreBigEndian(block + 4, l);
}

void TripleDesInit(const uint8_t key[16], TripleDesContext& context, bool encrypt) {
    DesInitSchedule(key, context.schedule1, encrypt);
    DesInitSchedule(key + 8, context.schedule2, !encrypt);
}

void TripleDesBlock(const TripleDesContext& context, uint8_t block[8]) {
    uint32_t l = LoadBigEndian(block);
    uint32_t r = LoadBigEndian(block + 4);
    InitialPermutation(l, r);
    TripleRounds(context, l, r);
    FinalPermutation(l, r);
    StoreBigEndian(block, r);
    StoreBigEndian(block + 4, l);
}

void TripleDesCbcStep(const TripleDesContext& context, const uint8_t chain[8], uint8_t block[8]) {
    if (context.schedule1.direction != 0) {
        XorBytes(block, chain, 8);
        TripleDesBlock(context, block);
    } else {
        TripleDesBlock(context, block);
        XorBytes(block, chain, 8);
    }
}

void XorBytes(uint8_t* dest, const uint8_t* src, size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t d;
        uint32_t s;
        std::memcpy(&d, dest + i, 4);
        std::memcpy(&s, src + i, 4);
        d ^= s;
        std::memcpy(dest + i, &d, 4);
    }
    for (; i < count; ++i) dest[i] ^= src[i];
}

namespace {

// Deciphers blocks in CBC mode on the scalar path, four blocks interleaved.
void DecryptScalar(const TripleDesContext& context, uint32_t& chainHigh, uint32_t& chainLow, uint8_t* data,
                   size_t blocks) {
    // Deciphering one block does not depend on the others, only the XOR
    // afterwards needs the cipher text before it.
    size_t b = 0;
    for (; b + kInterleave <= blocks; b += kInterleave) {
        uint8_t* p = data + 8 * b;
        uint32_t l[kInterleave];
        uint32_t r[kInterleave];
        uint32_t cipherHigh[kInterleave];
        uint32_t cipherLow[kInterleave];
        for (int j = 0; j < kInterleave; ++j) {
            cipherHigh[j] = l[j] = LoadBigEndian(p + 8 * j);
            cipherLow[j] = r[j] = LoadBigEndian(p + 8 * j + 4);
            InitialPermutation(l[j], r[j]);
        }
        TripleRoundsInterleaved<kInterleave>(context, l, r);
        for (int j = 0; j < kInterleave; ++j) {
            FinalPermutation(l[j], r[j]);
            StoreBigEndian(p + 8 * j, r[j] ^ chainHigh);
            StoreBigEndian(p + 8 * j + 4, l[j] ^ chainLow);
            chainHigh = cipherHigh[j];
            chainLow = cipherLow[j];
        }
    }
    for (; b < blocks; ++b) {
        uint8_t* p = data + 8 * b;
        const uint32_t cipherHigh = LoadBigEndian(p);
        const uint32_t cipherLow = LoadBigEndian(p + 4);
        uint32_t l = cipherHigh;
        uint32_t r = cipherLow;
        InitialPermutation(l, r);
        TripleRounds(context, l, r);
        FinalPermutation(l, r);
        StoreBigEndian(p, r ^ chainHigh);
        StoreBigEndian(p + 4, l ^ chainLow);
        chainHigh = cipherHigh;
        chainLow = cipherLow;
    }
}

struct BitslicedBuild {
    void (*decrypt)(const BitslicedKeys&, uint8_t*, uint8_t*, size_t);
    size_t batchBlocks;
    // Below this many blocks the scalar path is quicker than one batch
    // filled up with padding (measured: a batch of any of the builds costs
    // about as much as 48 blocks on the scalar path).
    size_t fewestBlocks;
};

BitslicedBuild BuildOf(CryptoVariant variant) {
    switch (variant) {
#ifdef TARNLOK_X86_VARIANTS
        case CryptoVariant::kAvx512: return {BitslicedDecryptAvx512, 512, 48};
        case CryptoVariant::kAvx2: return {BitslicedDecryptAvx2, 256, 48};
#endif
        default: return {BitslicedDecryptPortable, 64, 48};
    }
}

constexpr size_t kLargestBatchBytes = 512 * 8;

void Decrypt(const TripleDesContext& context, uint8_t chain[8], uint8_t* data, size_t blocks, CryptoVariant variant) {
    const BitslicedBuild build = BuildOf(variant);
    if (blocks >= build.fewestBlocks) {
        BitslicedKeys keys;
        ExpandBitslicedKeys(context, keys);
        const size_t batches = blocks / build.batchBlocks;
        build.decrypt(keys, chain, data, batches);
        data += 8 * build.batchBlocks * batches;
        blocks -= build.batchBlocks * batches;
        if (blocks >= build.fewestBlocks) {
            // The rest as one batch padded out in a buffer of our own.
            uint8_t buffer[kLargestBatchBytes];
            uint8_t nextChain[8];
            std::memcpy(nextChain, data + 8 * (blocks - 1), 8);
            std::memcpy(buffer, data, 8 * blocks);
            std::memset(buffer + 8 * blocks, 0, 8 * (build.batchBlocks - blocks));
            build.decrypt(keys, chain, buffer, 1);
            std::memcpy(data, buffer, 8 * blocks);
            std::memcpy(chain, nextChain, 8);
            WipeBytes(buffer, sizeof buffer);
            blocks = 0;
        }
        Wipe(keys);
    }
    if (blocks > 0) {
        uint32_t chainHigh = LoadBigEndian(chain);
        uint32_t chainLow = LoadBigEndian(chain + 4);
        DecryptScalar(context, chainHigh, chainLow, data, blocks);
        StoreBigEndian(chain, chainHigh);
        StoreBigEndian(chain + 4, chainLow);
    }
}

}  // namespace

void ExpandBitslicedKeys(const TripleDesContext& context, BitslicedKeys& keys) {
    const DesKeySchedule* schedules[2] = {&context.schedule1, &context.schedule2};
    for (int round = 0; round < 32; ++round) {
        const uint32_t* pair = schedules[round / 16]->roundKeys + 2 * (round % 16);
        for (int box = 0; box < 8; ++box) {
            // Groups 1, 3, 5, 7 sit in the first word of the pair, 2, 4, 6, 8
            // in the second, the first of them in the top byte.
            const uint32_t group = (pair[box % 2] >> (24 - 8 * (box / 2))) & 63;
            for (int i = 0; i < 6; ++i) {
                keys.mask[round][6 * box + i] = ((group >> (5 - i)) & 1) != 0 ? ~uint64_t{0} : 0;
            }
        }
    }
}

void TripleDesCbcRun(const TripleDesContext& context, uint8_t chain[8], uint8_t* data, size_t blocks) {
    TripleDesCbcRun(context, chain, data, blocks, ChosenCryptoVariant());
}

void TripleDesCbcRun(const TripleDesContext& context, uint8_t chain[8], uint8_t* data, size_t blocks,
                     CryptoVariant variant) {
    if (context.schedule1.direction == 0) {
        Decrypt(context, chain, data, blocks, variant);
        return;
    }
    // Each block needs the cipher text of the one before: one at a time. The
    // permutations are bit permutations, so the initial one of (plain XOR
    // chain) is the XOR of the two permuted; and the chain, permuted, is the
    // state the rounds left for the block before. So the rounds of one block
    // start from the last ones' state without the final and initial
    // permutations in between, and those run beside the rounds instead.
    KeySequence keys;
    MakeKeySequence(context, keys);
    uint32_t chainLeft = LoadBigEndian(chain);
    uint32_t chainRight = LoadBigEndian(chain + 4);
    InitialPermutation(chainLeft, chainRight);
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t* p = data + 8 * b;
        uint32_t plainLeft = LoadBigEndian(p);
        uint32_t plainRight = LoadBigEndian(p + 4);
        InitialPermutation(plainLeft, plainRight);
        uint32_t l = plainLeft ^ chainLeft;
        uint32_t r = plainRight ^ chainRight;
        TripleChainedRounds(keys, l, r);
        chainLeft = r;
        chainRight = l;
        FinalPermutation(l, r);
        StoreBigEndian(p, r);
        StoreBigEndian(p + 4, l);
    }
    FinalPermutation(chainRight, chainLeft);
    StoreBigEndian(chain, chainLeft);
    StoreBigEndian(chain + 4, chainRight);
    Wipe(keys);
}

}  // namespace tarnlok
