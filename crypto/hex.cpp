/*
 * Turns a byte buffer into upper-case hex text, high nibble first, two characters per byte.
 */
#include "crypto/hex.h"

namespace tarnlok {

std::string BytesToHex(const uint8_t* buffer, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(2 * count, '0');
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[buffer[i] >> 4];
        text[2 * i + 1] = kDigits[buffer[i] & 15];
    }
    return text;
}

}  // namespace tarnlok
