// The stream transform: a whole file to the cipher section of the encrypted
// container (initialisation block, body blocks, final block) and back, with
// two-key triple-DES in CBC mode over 8-byte blocks.
#pragma once

#include "engine/digester.h"
#include "engine/messages.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tarnlok {

// Malformed cipher input; raised with "Invalid file format".
class ECipherException : public std::runtime_error {
public:
    explicit ECipherException(const std::string& message) : std::runtime_error(message) {}
};

// Reads the whole source from its start and writes the result to the
// destination from its start. Progress: ReportProgress(0), then
// ReportProgressMax(step * 100) with step = body blocks / 100, then a
// ReportProgress(position) / PumpEvents pair before body block i whenever i
// passes the running threshold (1, 1 + step, 1 + 2 * step, ...).
// Throws ECipherException for a cipher section that ends too early, and
// FileError for failed reads and writes.
//
// Returns false when decrypting found a count byte above 7 in the final
// block, which this format never writes: the final block then gives no
// plain bytes, and the caller tells a wrong key (the digest differs) from
// a damaged file (it matches). Encrypting always returns true.
//
// With a `plainDigest`, the digest of the plain bytes is made in the same
// pass, from the very bytes the transform reads (encrypt) or writes
// (decrypt); it is complete when the call returns. So the digest always
// belongs to the cipher text, even when the source changes meanwhile.
//
// The cipher context and chaining state are wiped however the call ends.
bool TransformStream(Stream& source, Stream& destination, const uint8_t key[16], bool encrypt,
                     ProgressObserver& observer, FileDigester* plainDigest = nullptr);

// Enciphers the plain bytes written to it into the cipher section of a new
// container and hands that on to `destination`: the enciphered
// initialisation block as it is made, the body blocks as whole blocks
// come, and at Finish the final block with the bytes left over and their
// count. So the plain output of one transform (deciphering under an old
// key) becomes a cipher section under a new key on its way, and never
// reaches the destination as it is. The bytes written to it are read, not
// changed (a digest thread may read them at the same time). The cipher's
// state and the plain bytes it holds back are wiped however it ends.
class EncipheringStream : public Stream {
public:
    EncipheringStream(Stream& destination, const uint8_t key[16]);
    ~EncipheringStream() override;
    EncipheringStream(const EncipheringStream&) = delete;
    EncipheringStream& operator=(const EncipheringStream&) = delete;

    size_t Read(void* buffer, size_t count) override;  // always "Stream read error"
    void Write(const void* buffer, size_t count) override;
    uint64_t Size() override { return taken_; }  // the plain bytes taken so far
    // Only to where it stands (a transform seeks to 0 before it begins);
    // anything else is "Stream write error".
    void Seek(uint64_t position) override;
    // Writes the final block; nothing may be written after it.
    void Finish();

private:
    struct State;
    Stream& destination_;
    std::unique_ptr<State> state_;
    uint64_t taken_ = 0;
    bool finished_ = false;
};

// Whether the final block of a cipher section deciphers under `key` to a
// count byte this format writes (0 to 7): always under the right key of an
// undamaged file, and under 8 keys in 256 otherwise. `lastBlocks` are the
// last 16 bytes of the cipher section (the block before the final one, and
// the final one). A quick test before a whole file is deciphered.
bool FinalCountValid(const uint8_t lastBlocks[16], const uint8_t key[16]);

// Opens the source (others may read it), creates the destination as a new
// file readable by its owner alone (others may not open it), and runs
// TransformStream over them. The destination must not exist yet.
void TransformFile(const std::string& sourcePath, const std::string& destinationPath, const uint8_t key[16],
                   bool encrypt, ProgressObserver& observer);

}  // namespace tarnlok
