// The MD5 digest of a whole string, as the container's digest field holds
// it, for tests that check what a run wrote.
#pragma once

#include "crypto/hex.h"
#include "crypto/md5.h"

#include <cstdint>
#include <string>

namespace tarnlok::test {

// The digest of `bytes` as upper-case hexadecimal text.
inline std::string Md5Text(const std::string& bytes) {
    Md5Context context;
    Md5Init(context);
    Md5Update(context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    uint8_t digest[16];
    Md5Final(context, digest);
    return BytesToHex(digest, 16);
}

}  // namespace tarnlok::test
