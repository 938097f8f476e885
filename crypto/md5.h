// MD5 (RFC 1321) and the digest of a whole stream read in 1024-byte chunks.
#pragma once

#include "crypto/variant.h"

#include <cstddef>
#include <cstdint>

namespace tarnlok {

struct Md5Context {
    uint32_t count[2];  // message length in bits, low word first
    uint32_t state[4];  // A, B, C, D
    uint8_t buffer[64];
};

// Incremental MD5 over a context that the caller owns: Md5Init, any number
// of Md5Update calls (any split of the input gives the same digest), then
// Md5Final, which writes the digest and wipes the context. The compression
// function runs in the variant of Md5ChosenVariant.
void Md5Init(Md5Context& context);
void Md5Update(Md5Context& context, const uint8_t* data, size_t length);
void Md5Final(Md5Context& context, uint8_t digest[16]);

// The variant that Md5Update runs: of those that run here, the one that
// computes MD5 faster on this processor, found by timing them at the first
// call; the portable one when ChosenCryptoVariant is.
CryptoVariant Md5ChosenVariant();

// Md5Update in a given variant, which must be one that runs here. Only the
// portable and the AVX-512 variants differ; AVX2 runs the portable code.
void Md5Update(Md5Context& context, const uint8_t* data, size_t length, CryptoVariant variant);

// Where a digest reads its input from. Read returns how many bytes it
// delivered, 0 at the end; a failed read throws.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t Read(uint8_t* buffer, size_t count) = 0;
};

constexpr size_t kDigestReadSize = 1024;

// Digests the source from its current position to its end, reading it in
// chunks of kDigestReadSize bytes into `buffer`. The digest is written only
// when the whole input was read.
void DigestStream(ByteSource& source, uint8_t buffer[kDigestReadSize], uint8_t digest[16]);

}  // namespace tarnlok
