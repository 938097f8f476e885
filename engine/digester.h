// The digest of a file's plain contents, as the container stores it.
#pragma once

#include "crypto/md5.h"
#include "crypto/wipe.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnlok {

// Computes file digests; the window's MD5 component implements it, and
// Md5FileDigester is a ready one.
//
// Two forms: DigestFile reads a whole file; the streaming form takes the
// bytes as someone else reads or writes them (BeginDigest, AddToDigest as
// often as needed, EndDigest). Either way GetDigest then gives the digest of
// the last completed operation; one that did not complete leaves it as it
// was.
//
// Threads: the engine calls AddToDigest for a long file on a second thread
// of its own, while the caller's thread goes on with the cipher and its
// progress reports (see engine/digestthread.h). The calls of one digest
// never overlap and come between BeginDigest and EndDigest, which run on the
// caller's thread, as do DigestFile and GetDigest. So AddToDigest must touch
// nothing but the digester's own state: no window, no event loop, nothing
// that the caller's thread uses meanwhile.
class FileDigester {
public:
    virtual ~FileDigester() = default;
    virtual void DigestFile(const std::string& path) = 0;  // throws on open / read errors
    virtual void BeginDigest() = 0;
    virtual void AddToDigest(const uint8_t* bytes, size_t count) = 0;
    virtual void EndDigest() = 0;
    virtual void GetDigest(uint8_t digest[16]) const = 0;
};

// MD5 through the crypto layer. DigestFile reads with DigestStream; a read
// that fails raises "Stream read error".
class Md5FileDigester : public FileDigester {
public:
    void DigestFile(const std::string& path) override;
    void BeginDigest() override;
    void AddToDigest(const uint8_t* bytes, size_t count) override;
    void EndDigest() override;
    void GetDigest(uint8_t digest[16]) const override;

private:
    // Plain bytes pass through both: wiped when the digester goes.
    Wiped<uint8_t[kDigestReadSize]> buffer_;
    Wiped<Md5Context> running_;
    uint8_t digest_[16] = {};
};

}  // namespace tarnlok
