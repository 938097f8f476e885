// Round keys as bit masks for the bitsliced triple-DES decryption, and the
// entry points of its builds for each instruction set. Internal to crypto/.
#pragma once

#include "crypto/tripledes.h"

#include <cstddef>
#include <cstdint>

namespace tarnlok {

constexpr int kBitslicedKeyBits = 48;

// mask[r][6 * (n - 1) + (i - 1)] is all ones when round key r has a one in
// input i of S-box n, else zero. Rounds 0 .. 15 are schedule 1's pairs in
// storage order, 16 .. 31 schedule 2's.
struct BitslicedKeys {
    uint64_t mask[32][kBitslicedKeyBits];
};

void ExpandBitslicedKeys(const TripleDesContext& context, BitslicedKeys& keys);

// Each deciphers `batches` batches of consecutive blocks in place in CBC
// mode, moving `chain` on; a batch is 64 blocks for the portable build, 256
// for AVX2 and 512 for AVX-512.
void BitslicedDecryptPortable(const BitslicedKeys& keys, uint8_t chain[8], uint8_t* data, size_t batches);
void BitslicedDecryptAvx2(const BitslicedKeys& keys, uint8_t chain[8], uint8_t* data, size_t batches);
void BitslicedDecryptAvx512(const BitslicedKeys& keys, uint8_t chain[8], uint8_t* data, size_t batches);

}  // namespace tarnlok
