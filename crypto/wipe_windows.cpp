/*
 * Zeroes memory through SecureZeroMemory, which the compiler keeps.
 */
#include "crypto/wipe.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tarnlok {

void WipeBytes(void* bytes, size_t count) { SecureZeroMemory(bytes, count); }

}  // namespace tarnlok
