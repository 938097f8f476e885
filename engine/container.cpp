#include "engine/container.h"

#include "crypto/hex.h"
#include "crypto/keyderive.h"
#include "crypto/wipe.h"
#include "engine/transform.h"
#include "platform/file.h"

#include <errno.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>

namespace tarnlok {

namespace {

constexpr size_t kDigestTextSize = 32;
constexpr size_t kExtensionSize = sizeof kEncryptedExtension - 1;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// "File "<path>" was not encrypted, because <reason>."
EFileRefused Refusal(bool encrypt, const std::string& path, const std::string& reason) {
    return EFileRefused("File " + Quoted(path) + (encrypt ? " was not encrypted" : " was not decrypted") +
                            ", because " + reason,
                        reason);
}

EFileRefused NameTaken(bool encrypt, const std::string& path, const std::string& taken) {
    return Refusal(encrypt, path, Quoted(taken) + " already exists. Rename or move one of the two and try again.");
}

EFileRefused Changed(bool encrypt, const std::string& path) {
    return Refusal(encrypt, path,
                   std::string("it changed while it was being ") + (encrypt ? "encrypted" : "decrypted") +
                       ". It was left as it was; try again once nothing writes to it.");
}

// The derived key, wiped from memory however the call ends.
struct Key {
    uint8_t bytes[16];
    ~Key() { WipeBytes(bytes, sizeof bytes); }
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// True when the open file still has the size and times it had at the start,
// and its name still leads to it.
bool Unchanged(File& source, const struct stat& before, const std::string& path) {
    const struct stat now = source.Status();
    struct stat named{};
    return now.st_size == before.st_size && SameTime(now.st_mtim, before.st_mtim) &&
           SameTime(now.st_ctim, before.st_ctim) && lstat(path.c_str(), &named) == 0 &&
           named.st_dev == now.st_dev && named.st_ino == now.st_ino;
}

std::string DigestText(const FileDigester& digester) {
    uint8_t digest[16];
    digester.GetDigest(digest);
    return BytesToHex(digest, sizeof digest);
}

// The name the file gets: path + ".tlk" when encrypting; when decrypting the
// path without a ".tlk" extension (with case), else the path itself.
std::string FinalPath(bool encrypt, const std::string& path) {
    if (encrypt) return path + kEncryptedExtension;
    const std::string name = BaseName(path);
    if (name.size() > kExtensionSize &&
        name.compare(name.size() - kExtensionSize, kExtensionSize, kEncryptedExtension) == 0) {
        return path.substr(0, path.size() - kExtensionSize);
    }
    return path;
}

// Opens the file without following a link and locks it against other runs
// for the whole call. Empty when there is nothing to do (the file is gone).
std::optional<File> OpenSource(bool encrypt, const std::string& path) {
    std::optional<File> source;
    try {
        source.emplace(File::Open(path, File::Access::Read, FileShare::ReadWrite, File::Links::NoFollow));
    } catch (const FileError& e) {
        if (e.Error() == ENOENT) return std::nullopt;  // gone since it was picked
        throw;
    }
    if (!source->TryLock(FileShare::None)) {
        if (errno != EWOULDBLOCK) throw FileError(FileErrorText("Cannot open file", path, errno), errno);
        throw Refusal(encrypt, path, "another run of Tarnlok is working on it.");
    }
    return source;
}

// The transform of the file's section into the working file. A section that
// ends early because the file was cut meanwhile is a changed file, not a
// malformed one.
void TransformSource(bool encrypt, File& source, const struct stat& original, const std::string& path,
                     uint64_t length, WorkingFile& working, const uint8_t key[16], ProgressObserver& observer,
                     FileDigester& digester) {
    FileSection section(source, length);
    try {
        TransformStream(section, working, key, encrypt, observer, &digester);
    } catch (const ECipherException&) {
        if (!Unchanged(source, original, path)) throw Changed(encrypt, path);
        throw;
    }
}

// Puts the complete working file under `finalPath` and then removes the old
// name; both names show whole contents in between.
ProcessOutcome PutInPlace(WorkingFile& working, bool encrypt, const std::string& path,
                          const std::string& finalPath) {
    if (finalPath == path) return working.Replace(path) ? pfDone : pfError;
    switch (working.PlaceAs(finalPath)) {
        case WorkingFile::Placed::Done: break;
        case WorkingFile::Placed::NameTaken: throw NameTaken(encrypt, path, finalPath);
        case WorkingFile::Placed::Failed: return pfError;
    }
    if (!DeleteFile(path)) {
        // The old name cannot go (a write-protected file or folder): take the
        // new one back, so that the file stays as it was.
        DeleteFile(finalPath);
        SyncParentDirectory(finalPath);
        return pfError;
    }
    SyncParentDirectory(path);
    return pfDone;
}

ProcessOutcome Encrypt(File& source, const struct stat& original, const std::string& path,
                       const std::string& workingPath, const uint8_t key[16], ProgressObserver& observer,
                       FileDigester& digester, const EngineSettings& settings) {
    const std::string finalPath = FinalPath(true, path);
    if (original.st_nlink > 1) {
        throw Refusal(true, path, "it has other names (hard links), which would still show its plain contents.");
    }
    if (BaseName(finalPath).size() > NAME_MAX) {
        throw Refusal(true, path, "its name would be too long with \".tlk\" appended.");
    }
    if (FileExists(finalPath)) throw NameTaken(true, path, finalPath);

    WorkingFile working(path, workingPath, "Cannot encrypt file", settings.unnamedWorkingFiles);
    TransformSource(true, source, original, path, static_cast<uint64_t>(original.st_size), working, key, observer,
                    digester);
    const std::string digest = DigestText(digester);
    working.SeekToEnd();
    working.Write(kMarker, kMarkerSize);
    working.Write(digest.data(), digest.size());
    working.Finish(original);
    if (!Unchanged(source, original, path)) throw Changed(true, path);
    return PutInPlace(working, true, path, finalPath);
}

ProcessOutcome Decrypt(File& source, const struct stat& original, const std::string& path,
                       const std::string& workingPath, const uint8_t key[16], ProgressObserver& observer,
                       FileDigester& digester, const EngineSettings& settings) {
    const std::string finalPath = FinalPath(false, path);
    if (finalPath != path && FileExists(finalPath)) throw NameTaken(false, path, finalPath);

    const uint64_t size = static_cast<uint64_t>(original.st_size);
    const uint64_t cipherSize = size > kTrailerSize ? size - kTrailerSize : 0;
    // The plain contents are at most the cipher section less its
    // initialisation block; their exact size is told by the count byte of
    // the last block, which only the key can read. Whole blocks of the disk
    // are counted.
    const uint64_t plainAtMost = cipherSize > 8 ? cipherSize - 8 : 0;
    const uint64_t needed = (plainAtMost + 4095) / 4096 * 4096;
    if (FreeSpace(ParentDirectory(path)) < needed) {
        throw Refusal(false, path,
                      "there is not enough free space in its folder: the decrypted contents need up to " +
                          std::to_string(plainAtMost) + " bytes.");
    }

    WorkingFile working(path, workingPath, "Cannot decrypt file", settings.unnamedWorkingFiles);
    TransformSource(false, source, original, path, cipherSize, working, key, observer, digester);

    // A file this short has failed in the transform already.
    char stored[kDigestTextSize];
    if (size < kDigestTextSize) throw FileError("Stream read error");
    FileSection whole(source, size);
    whole.Seek(size - kDigestTextSize);
    if (whole.Read(stored, sizeof stored) != sizeof stored) throw FileError("Stream read error");
    const std::string digest = DigestText(digester);
    if (digest.size() != kDigestTextSize || std::memcmp(digest.data(), stored, kDigestTextSize) != 0) {
        if (!Unchanged(source, original, path)) throw Changed(false, path);
        return pfWrongPassword;
    }

    working.Finish(original);
    if (!Unchanged(source, original, path)) throw Changed(false, path);
    return PutInPlace(working, false, path, finalPath);
}

ProcessOutcome ProcessOpenFile(bool encrypt, const std::string& password, const std::string& path,
                               const std::string& workingPath, ProgressObserver& observer, ResultLog& log,
                               FileDigester& digester, const EngineSettings& settings) {
    std::optional<File> source;
    try {
        source = OpenSource(encrypt, path);
    } catch (const FileError& e) {
        // A link is never followed: replacing it would leave the contents
        // where they were under the link's target. FilterSelection tells the
        // user.
        if (e.Error() == ELOOP) return pfError;
        throw;
    }
    if (!source) return pfGone;
    const struct stat original = source->Status();
    if (!S_ISREG(original.st_mode)) return pfError;
    // Another run may have put new contents under the name between the open
    // and the lock.
    if (!Unchanged(*source, original, path)) {
        if (!FileExists(path)) return pfGone;
        throw Changed(encrypt, path);
    }

    const std::string& passPhrase = password.empty() ? settings.emptyPasswordPassPhrase : password;
    Key key;
    DeriveKey(key.bytes, sizeof key.bytes, reinterpret_cast<const uint8_t*>(passPhrase.data()), passPhrase.size());

    const ProcessOutcome outcome =
        encrypt ? Encrypt(*source, original, path, workingPath, key.bytes, observer, digester, settings)
                : Decrypt(*source, original, path, workingPath, key.bytes, observer, digester, settings);
    if (outcome == pfDone) log.Append(BaseName(path) + (encrypt ? " encrypted." : " decrypted."));
    return outcome;
}

}  // namespace

bool HasSignature(const std::string& path) {
    File file = File::Open(path, File::Access::Read, FileShare::None);
    const uint64_t size = file.Size();
    if (size <= kTrailerSize) return false;
    file.Seek(size - kTrailerSize);
    char marker[kMarkerSize];
    file.ReadExact(marker, sizeof marker);
    return std::memcmp(marker, kMarker, kMarkerSize) == 0;
}

ProcessOutcome ProcessFile(bool encrypt, const std::string& password, const std::string& path,
                           const std::string& workingPath, ProgressObserver& observer, ResultLog& log,
                           FileDigester& digester, const EngineSettings& settings) {
    try {
        return ProcessOpenFile(encrypt, password, path, workingPath, observer, log, digester, settings);
    } catch (const ERunCancelled&) {
        return pfCancelled;
    }
}

}  // namespace tarnlok
