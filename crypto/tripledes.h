// Two-key triple-DES (encrypt-decrypt-encrypt, K1 = K3) over 8-byte blocks,
// with the single cipher-block-chaining step and a bulk CBC routine.
// Plain functions over contexts that the caller owns: no heap, no globals
// that change, nothing that can fail.
#pragma once

#include "crypto/variant.h"

#include <cstddef>
#include <cstdint>

namespace tarnlok {

// One DES key expanded for one direction. A pair of round-key words per
// round, stored in the order the rounds use them.
struct DesKeySchedule {
    uint32_t roundKeys[32];
    uint8_t direction;  // 1 = encrypt, 0 = decrypt
};

// Schedule 1 is K1 in the context's direction, schedule 2 is K2 in the
// opposite one.
struct TripleDesContext {
    DesKeySchedule schedule1;
    DesKeySchedule schedule2;
};

void DesInitSchedule(const uint8_t key[8], DesKeySchedule& schedule, bool encrypt);
void DesBlock(const DesKeySchedule& schedule, uint8_t block[8]);

void TripleDesInit(const uint8_t key[16], TripleDesContext& context, bool encrypt);
void TripleDesBlock(const TripleDesContext& context, uint8_t block[8]);

// Encrypt context: block ^= chain, then encipher. Decrypt context: decipher,
// then block ^= chain. The chain is only read; moving it on is the caller's.
void TripleDesCbcStep(const TripleDesContext& context, const uint8_t chain[8], uint8_t block[8]);

// dest[i] ^= src[i] for i < count; the buffers do not overlap.
void XorBytes(uint8_t* dest, const uint8_t* src, size_t count);

// Runs `blocks` CBC steps over data (8 * blocks bytes, in place), starting
// from `chain` and leaving in it the chain value for the next call. Gives
// exactly the bytes of repeated TripleDesCbcStep calls with the chain moved
// on as the caller of those steps does.
//
// Encryption goes one block at a time, as the chain demands. Decryption
// deciphers many blocks at once, bitsliced, in the way chosen for this
// processor when the program starts (ChosenCryptoVariant): in batches of 64,
// 256 or 512 blocks (portable, AVX2, AVX-512), a shorter rest padded out to a
// batch, and runs or rests under 48 blocks on the scalar path. Long runs are
// therefore the quickest; a run costs a key expansion of its own (about as
// much as a few blocks).
void TripleDesCbcRun(const TripleDesContext& context, uint8_t chain[8], uint8_t* data, size_t blocks);

// TripleDesCbcRun with a given variant, which must be one that runs here.
void TripleDesCbcRun(const TripleDesContext& context, uint8_t chain[8], uint8_t* data, size_t blocks,
                     CryptoVariant variant);

}  // namespace tarnlok
