/*
 * Hashes the whole string with one MD5 init, update and final pass, then turns the 16 digest bytes
 * into text with BytesToHex.
 */
#include "tests/support/digest.h"

#include "crypto/hex.h"
#include "crypto/md5.h"

#include <cstdint>

namespace tarnlok::test {

std::string Md5Text(const std::string& bytes) {
    Md5Context context;
    Md5Init(context);
    Md5Update(context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    uint8_t digest[16];
    Md5Final(context, digest);
    return BytesToHex(digest, 16);
}

}  // namespace tarnlok::test
