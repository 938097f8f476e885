// The encrypted file container: the signature test, the in-place encryption
// and decryption of one file, and the step that swaps a working file in.
//
// Layout of an encrypted file made from n plain bytes:
//   cipher section  8 * (n div 8) + 16 bytes (see engine/transform.h)
//   marker          16 bytes, "tarnlok10$151274"
//   digest text     32 bytes, MD5 of the plain bytes in upper-case hex
#pragma once

#include "engine/batch.h"
#include "engine/messages.h"

#include <cstdint>
#include <string>

namespace tarnlok {

// pfCancelled: the observer asked the run to stop while the file was worked
// on; the file is as it was and no working file is left.
enum ProcessOutcome { pfDone = 0, pfError = 1, pfWrongPassword = 2, pfCancelled = 3 };

inline constexpr char kMarker[] = "tarnlok10$151274";
inline constexpr size_t kMarkerSize = 16;
inline constexpr size_t kTrailerSize = 48;  // marker and digest text
inline constexpr char kEncryptedExtension[] = ".tlk";

// True when the file is longer than 48 bytes and its 16 bytes starting 48
// before the end are the marker. Throws FileError when it cannot be opened.
bool HasSignature(const std::string& path);

// Encrypts or decrypts the file at `path` in place through working files next
// to it; `workingPath` is the name wanted for the new contents (path + ".tmp").
// Names that already exist are never touched: the first free one of
// path.tmp, path.1.tmp, path.2.tmp, ... is used instead (likewise for the
// ".ttt" copy made when decrypting). Appends the file's result line to `log`.
// Exceptions (FileError, ECipherException) are not caught here.
ProcessOutcome ProcessFile(bool encrypt, const std::string& password, const std::string& path,
                           const std::string& workingPath, ProgressObserver& observer, ResultLog& log,
                           FileDigester& digester, const EngineSettings& settings = {});

// Puts the working file in the place of the file at `path` in one step, so
// that the name always holds either the old or the new contents. False when
// that failed; the working file is then kept under its own name.
bool ReplaceWithTemp(const std::string& path, const std::string& workingPath);

// The first name of `wanted`, then `wanted` with ".1", ".2", ... inserted
// before its last extension, under which nothing exists.
std::string FreeWorkingName(const std::string& wanted);

// The MD5 digest of a file through the crypto layer's DigestStream. A read
// that fails raises "Stream read error"; the digest then keeps its old value.
class Md5FileDigester : public FileDigester {
public:
    void DigestFile(const std::string& path) override;
    void GetDigest(uint8_t digest[16]) const override;

private:
    uint8_t buffer_[1024] = {};
    uint8_t digest_[16] = {};
};

}  // namespace tarnlok
