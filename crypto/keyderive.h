// Derivation of the cipher key from a pass phrase. The construction is this
// format's own and must stay the same bit for bit: keys are never stored, so
// a file can only be opened again if the same pass phrase gives the same key.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnlok {

struct KeyHashContext {
    int32_t poolPosition;  // 0 .. 255
    uint8_t pool[256];
    int32_t intakePosition;  // 0 .. 7
    uint32_t x[4];           // mixing words X0 .. X3
};

struct MixCipherContext {
    int32_t roundCount;       // clamped to 4 .. 16
    uint32_t roundKeys[32];   // 16 pairs
};

void MixWords(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d);
void MixCipherInit(const uint32_t key[4], MixCipherContext& context, int rounds);
void MixCipherEncrypt(const MixCipherContext& context, uint8_t block[16]);

void KeyHashInit(KeyHashContext& context);
void KeyHashUpdate(KeyHashContext& context, const uint8_t* bytes, long count);
void KeyHashFinal(KeyHashContext& context, uint8_t* key, int size);

// Writes min(size, 256) bytes (none for size <= 0). The program asks for 16.
void DeriveKey(uint8_t* key, int size, const uint8_t* passPhrase, size_t length);

}  // namespace tarnlok
