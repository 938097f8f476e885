// The stream transform: a whole file to the cipher section of the encrypted
// container (initialisation block, body blocks, final block) and back, with
// two-key triple-DES in CBC mode over 8-byte blocks.
#pragma once

#include "engine/digester.h"
#include "engine/messages.h"
#include "platform/file.h"

#include <cstdint>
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

// Opens the source (others may read it), creates the destination as a new
// file readable by its owner alone (others may not open it), and runs
// TransformStream over them. The destination must not exist yet.
void TransformFile(const std::string& sourcePath, const std::string& destinationPath, const uint8_t key[16],
                   bool encrypt, ProgressObserver& observer);

}  // namespace tarnlok
