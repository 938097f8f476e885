/*
 * Picks once which build of the bulk crypto routines runs. DetectVariant honours the portable
 * override, then prefers AVX-512 over AVX2 over portable as CryptoVariantRuns reports, and
 * ChosenCryptoVariant caches that answer. Without TARNLOK_X86_VARIANTS, only portable runs.
 */
#include "crypto/variant.h"

#include <cstdlib>
#include <cstring>

namespace tarnlok {
namespace {

CryptoVariant DetectVariant() {
    const char* portable = std::getenv("TARNLOK_CRYPTO_PORTABLE");
    // An unset, empty or "0" value leaves detection on; "1" forces portable.
    if (portable != nullptr && *portable != '\0' && std::strcmp(portable, "0") != 0) return CryptoVariant::kPortable;
    if (CryptoVariantRuns(CryptoVariant::kAvx512)) return CryptoVariant::kAvx512;
    if (CryptoVariantRuns(CryptoVariant::kAvx2)) return CryptoVariant::kAvx2;
    return CryptoVariant::kPortable;
}

}  // namespace

CryptoVariant ChosenCryptoVariant() {
    // Initialised on the first call only, so later changes to the environment have no effect.
    static const CryptoVariant chosen = DetectVariant();
    return chosen;
}

bool CryptoVariantRuns(CryptoVariant variant) {
    switch (variant) {
        case CryptoVariant::kPortable: return true;
#ifdef TARNLOK_X86_VARIANTS
        case CryptoVariant::kAvx2: return __builtin_cpu_supports("avx2");
        // Needs both the base set and the vector-length extension.
        case CryptoVariant::kAvx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#endif
        default: return false;
    }
}

const char* CryptoVariantName(CryptoVariant variant) {
    switch (variant) {
        case CryptoVariant::kAvx2: return "AVX2";
        case CryptoVariant::kAvx512: return "AVX-512";
        default: return "portable";
    }
}

}  // namespace tarnlok
