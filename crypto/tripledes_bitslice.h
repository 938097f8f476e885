// Bitsliced triple-DES decryption, shared by the portable and the vector
// builds of it (tripledes_bitslice_*.cpp, each compiled for its own
// instruction set). Only those files include this header; everything in it
// has internal linkage, so no copy built for one instruction set can stand
// in for another's.
//
// A batch holds 64 * kWords blocks. After the transposition, plane k holds
// bit k (of the block read as a little-endian 64-bit word) of every block of
// the batch: word q of plane k, bit i, belongs to block kWords * i + q. The
// initial and final permutations, the expansion and the permutation P are
// only a choice of planes; a round is the 48 key bits XORed into the
// expanded half, the eight S-box circuits and 32 XORs into the other half.
#pragma once

#include "crypto/des_tables.h"
#include "crypto/tripledes_bitslice_keys.h"
#include "crypto/wipe.h"

#include <cstddef>
#include <cstdint>

#define TARNLOK_SBOX_INLINE inline __attribute__((always_inline))

namespace tarnlok {
namespace {

#include "crypto/des_sbox_circuits.h"

// Bit position, in the little-endian word of a block, of DES bit n (1 .. 64;
// bit 1 is the most significant bit of byte 0).
constexpr int WordBit(int n) { return 8 * ((n - 1) / 8) + 7 - (n - 1) % 8; }

// The initial permutation: output bit i (1 .. 64) is input bit Ip(i).
constexpr int Ip(int i) {
    const int row = (i - 1) / 8;
    const int column = (i - 1) % 8;
    return row < 4 ? 58 + 2 * row - 8 * column : 57 + 2 * (row - 4) - 8 * column;
}

// The half's plane (0-based bit) that feeds input i (1 .. 6) of S-box n (1 .. 8).
constexpr int ExpandedPlane(int n, int i) { return (4 * (n - 1) + i - 2 + 32) % 32; }

// The half's plane that output k (1 .. 4) of S-box n (1 .. 8) is XORed into.
constexpr int OutputPlane(int n, int k) {
    for (int i = 0; i < 32; ++i) {
        if (kDesP[i] == 4 * (n - 1) + k) return i;
    }
    return -1;
}

// The word bit that holds bit i (0-based) of the permuted input.
constexpr int PermutedPlane(int i) { return WordBit(Ip(i + 1)); }

static_assert(Ip(1) == 58 && Ip(32) == 8 && Ip(33) == 57 && Ip(64) == 7);
static_assert(OutputPlane(1, 1) == 8 && OutputPlane(8, 4) == 20);

// Lane types provide V (a plane of 64 * kWords bits) and the operations on it.
template <class L>
struct BitslicedDes {
    using V = typename L::V;
    static constexpr int kWords = L::kWords;
    static constexpr size_t kBatchBytes = 64 * 8 * kWords;

    // Exchanges the bits of each 64 x 64 bit matrix (one per word q) across
    // its diagonal: afterwards word q of x[k], bit j, is what word q of x[j],
    // bit k, was.
    static TARNLOK_SBOX_INLINE void Transpose(V* x) {
        constexpr uint64_t kMasks[6] = {0x00000000FFFFFFFF, 0x0000FFFF0000FFFF, 0x00FF00FF00FF00FF,
                                        0x0F0F0F0F0F0F0F0F, 0x3333333333333333, 0x5555555555555555};
        for (int stage = 0; stage < 6; ++stage) {
            const int s = 32 >> stage;
            const V m = L::Broadcast(kMasks[stage]);
            for (int j = 0; j < 64; ++j) {
                if ((j & s) != 0) continue;
                const V t = L::And(L::Xor(L::ShiftRight(x[j], s), x[j + s]), m);
                x[j + s] = L::Xor(x[j + s], t);
                x[j] = L::Xor(x[j], L::ShiftLeft(t, s));
            }
        }
    }

    template <int N>
    static TARNLOK_SBOX_INLINE void Sbox(V* __restrict l, const V* __restrict r, const uint64_t* key) {
        constexpr int kBase = 6 * (N - 1);
        const V x1 = L::KeyXor(r[ExpandedPlane(N, 1)], key[kBase + 0]);
        const V x2 = L::KeyXor(r[ExpandedPlane(N, 2)], key[kBase + 1]);
        const V x3 = L::KeyXor(r[ExpandedPlane(N, 3)], key[kBase + 2]);
        const V x4 = L::KeyXor(r[ExpandedPlane(N, 4)], key[kBase + 3]);
        const V x5 = L::KeyXor(r[ExpandedPlane(N, 5)], key[kBase + 4]);
        const V x6 = L::KeyXor(r[ExpandedPlane(N, 6)], key[kBase + 5]);
        V& y1 = l[OutputPlane(N, 1)];
        V& y2 = l[OutputPlane(N, 2)];
        V& y3 = l[OutputPlane(N, 3)];
        V& y4 = l[OutputPlane(N, 4)];
#define TARNLOK_CALL_SBOX(number)                                                \
    if constexpr (N == number) {                                                 \
        if constexpr (L::kTernary) {                                             \
            TernarySbox##number<L, V>(x1, x2, x3, x4, x5, x6, y1, y2, y3, y4);   \
        } else {                                                                 \
            Sbox##number<L, V>(x1, x2, x3, x4, x5, x6, y1, y2, y3, y4);          \
        }                                                                        \
    }
        TARNLOK_CALL_SBOX(1)
        TARNLOK_CALL_SBOX(2)
        TARNLOK_CALL_SBOX(3)
        TARNLOK_CALL_SBOX(4)
        TARNLOK_CALL_SBOX(5)
        TARNLOK_CALL_SBOX(6)
        TARNLOK_CALL_SBOX(7)
        TARNLOK_CALL_SBOX(8)
#undef TARNLOK_CALL_SBOX
    }

    // l ^= f(r, round key).
    static TARNLOK_SBOX_INLINE void Round(V* __restrict l, const V* __restrict r, const uint64_t* key) {
        Sbox<1>(l, r, key);
        Sbox<2>(l, r, key);
        Sbox<3>(l, r, key);
        Sbox<4>(l, r, key);
        Sbox<5>(l, r, key);
        Sbox<6>(l, r, key);
        Sbox<7>(l, r, key);
        Sbox<8>(l, r, key);
    }

    // The 16 rounds of one DES operation; no exchange of the halves after
    // the last.
    static __attribute__((noinline)) void Rounds(V* __restrict a, V* __restrict b,
                                                 const uint64_t (*keys)[kBitslicedKeyBits]) {
        for (int round = 0; round < 16; round += 2) {
            Round(a, b, keys[round]);
            Round(b, a, keys[round + 1]);
        }
    }

    // Deciphers `batches` consecutive batches in place in CBC mode, moving
    // `chain` on; the scratch planes, which hold deciphered bits, are wiped
    // afterwards.
    static void Batches(const BitslicedKeys& keys, uint8_t chain[8], uint8_t* data, size_t batches) {
        V x[64];
        V state[64];
        for (size_t b = 0; b < batches; ++b) Batch(keys, chain, data + b * kBatchBytes, x, state);
        WipeBytes(x, sizeof x);
        WipeBytes(state, sizeof state);
    }

    // Deciphers one batch in place in CBC mode: `chain` is the cipher block
    // before the batch and becomes the batch's last cipher block. `x` and
    // `state` are 64 planes each of scratch.
    static void Batch(const BitslicedKeys& keys, uint8_t chain[8], uint8_t* data, V* x, V* state) {
        for (int i = 0; i < 64; ++i) x[i] = L::Load(data + 8 * kWords * i);
        Transpose(x);
        for (int i = 0; i < 64; ++i) state[i] = x[PermutedPlane(i)];
        // With K1 = K3 the third operation reuses the first one's round keys;
        // the final permutation of one operation and the initial one of the
        // next cancel out, leaving only the exchange of the halves.
        Rounds(state, state + 32, keys.mask);
        Rounds(state + 32, state, keys.mask + 16);
        Rounds(state, state + 32, keys.mask);
        // The pre-output block is the right half, then the left one; the
        // final permutation is the inverse of the initial one.
        for (int i = 0; i < 64; ++i) x[PermutedPlane(i)] = state[(i + 32) % 64];
        Transpose(x);

        // Each plain block is the deciphered block XOR the cipher block before
        // it; going backwards, those are still in place when they are read.
        uint8_t nextChain[8];
        __builtin_memcpy(nextChain, data + kBatchBytes - 8, 8);
        for (int i = 63; i >= 1; --i) {
            uint8_t* p = data + 8 * kWords * i;
            L::Store(p, L::Xor(x[i], L::Load(p - 8)));
        }
        uint8_t previous[8 * kWords];
        __builtin_memcpy(previous, chain, 8);
        __builtin_memcpy(previous + 8, data, 8 * (kWords - 1));
        L::Store(data, L::Xor(x[0], L::Load(previous)));
        __builtin_memcpy(chain, nextChain, 8);
    }
};

}  // namespace
}  // namespace tarnlok
