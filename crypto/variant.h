// The ways the bulk crypto routines can run on this processor: plain 64-bit
// code everywhere, AVX2 and AVX-512 where the processor has them (and the
// program was built with them). The choice is made once, when first asked
// for, and never changes.
#pragma once

#include <cstdint>

namespace tarnlok {

enum class CryptoVariant : uint8_t { kPortable, kAvx2, kAvx512 };

// The widest variant this processor runs; the environment variable
// TARNLOK_CRYPTO_PORTABLE set to anything but "" or "0" forces the portable
// one.
CryptoVariant ChosenCryptoVariant();

bool CryptoVariantRuns(CryptoVariant variant);
const char* CryptoVariantName(CryptoVariant variant);

}  // namespace tarnlok
