#include "engine/container.h"

#include "crypto/hex.h"
#include "crypto/keyderive.h"
#include "crypto/md5.h"
#include "engine/transform.h"
#include "platform/file.h"

#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tarnlok {

namespace {

constexpr size_t kDigestTextSize = 32;

std::string FileName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DigestText(FileDigester& digester, const std::string& path) {
    digester.DigestFile(path);
    uint8_t digest[16];
    digester.GetDigest(digest);
    return BytesToHex(digest, sizeof digest);
}

// Serves DigestStream's 1024-byte reads from large reads of the file.
class BufferedFileSource : public ByteSource {
public:
    explicit BufferedFileSource(File& file) : file_(file), buffer_(new uint8_t[kBufferSize]) {}

    size_t Read(uint8_t* out, size_t count) override {
        if (position_ == filled_) {
            filled_ = file_.Read(buffer_.get(), kBufferSize);
            position_ = 0;
        }
        const size_t n = std::min(count, filled_ - position_);
        std::memcpy(out, buffer_.get() + position_, n);
        position_ += n;
        return n;
    }

private:
    static constexpr size_t kBufferSize = 256 * 1024;
    File& file_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t filled_ = 0;
    size_t position_ = 0;
};

// The derived key, wiped from memory however the call ends.
struct Key {
    uint8_t bytes[16];
    ~Key() { explicit_bzero(bytes, sizeof bytes); }
};

// Gives the working file the original's owner and permission bits, then
// flushes it, so that it is complete on disk before it replaces anything.
void FinishWorkingFile(File& working, const struct stat& original) {
    working.SetOwnerAndMode(original.st_uid, original.st_gid, original.st_mode);
    working.Sync();
}

// Removes the working files named to it when the call ends early.
class WorkingFiles {
public:
    ~WorkingFiles() {
        for (const auto& path : paths_) DeleteFile(path);
    }
    std::string Add(std::string path) {
        paths_.push_back(path);
        return path;
    }
    void Keep(const std::string& path) { std::erase(paths_, path); }

private:
    std::vector<std::string> paths_;
};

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

bool ReplaceWithTemp(const std::string& path, const std::string& workingPath) {
    if (!RenameReplacing(workingPath, path)) return false;
    SyncParentDirectory(path);
    return true;
}

std::string FreeWorkingName(const std::string& wanted) {
    if (!FileExists(wanted)) return wanted;
    const auto slash = wanted.find_last_of('/');
    auto dot = wanted.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = wanted.size();
    const std::string stem = wanted.substr(0, dot);
    const std::string ending = wanted.substr(dot);
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = stem + "." + std::to_string(n) + ending;
        if (!FileExists(candidate)) return candidate;
    }
    throw FileError(FileErrorText("Cannot create file", wanted, EEXIST));
}

namespace {

ProcessOutcome ProcessFileWith(WorkingFiles& workingFiles, bool encrypt, const std::string& password,
                               const std::string& path, const std::string& workingPath,
                               ProgressObserver& observer, ResultLog& log, FileDigester& digester,
                               const EngineSettings& settings) {
    struct stat original{};
    if (lstat(path.c_str(), &original) != 0) return pfDone;  // gone since it was picked
    // A link is never followed: replacing it would leave the contents where
    // they were under the link's target. FilterSelection tells the user.
    if (!S_ISREG(original.st_mode)) return pfError;

    const std::string& passPhrase = password.empty() ? settings.emptyPasswordPassPhrase : password;
    Key key;
    DeriveKey(key.bytes, sizeof key.bytes, reinterpret_cast<const uint8_t*>(passPhrase.data()), passPhrase.size());

    if (encrypt) {
        const std::string working = workingFiles.Add(FreeWorkingName(workingPath));
        TransformFile(path, working, key.bytes, true, observer);
        const std::string digest = DigestText(digester, path);
        {
            File file = File::Open(working, File::Access::ReadWrite, FileShare::Read);
            file.SeekToEnd();
            file.Write(kMarker, kMarkerSize);
            file.Write(digest.data(), digest.size());
            FinishWorkingFile(file, original);
        }
        SyncParentDirectory(working);
        if (!ReplaceWithTemp(path, working)) {
            workingFiles.Keep(working);
            return pfError;
        }
        workingFiles.Keep(working);
        // With a taken .tlk name the encrypted contents stay under the old name.
        if (RenameNoReplace(path, path + kEncryptedExtension)) SyncParentDirectory(path);
        log.Append(FileName(path) + " encrypted.");
        return pfDone;
    }

    const std::string copy = workingFiles.Add(FreeWorkingName(path + ".ttt"));
    CopyFileToNew(path, copy, 0600);
    {
        File file = File::Open(copy, File::Access::ReadWrite, FileShare::Read);
        const uint64_t size = file.Size();
        file.SetSize(size > kTrailerSize ? size - kTrailerSize : 0);
    }
    const std::string working = workingFiles.Add(FreeWorkingName(workingPath));
    TransformFile(copy, working, key.bytes, false, observer);
    const std::string digest = DigestText(digester, working);

    char stored[kDigestTextSize];
    {
        File file = File::Open(path, File::Access::Read, FileShare::Read);
        const uint64_t size = file.Size();
        if (size < kDigestTextSize) throw FileError("Stream read error");
        file.Seek(size - kDigestTextSize);
        file.ReadExact(stored, sizeof stored);
    }
    if (digest.size() != kDigestTextSize || std::memcmp(digest.data(), stored, kDigestTextSize) != 0) {
        DeleteFile(working);
        DeleteFile(copy);
        return pfWrongPassword;
    }

    {
        File file = File::Open(working, File::Access::Read, FileShare::Read);
        FinishWorkingFile(file, original);
    }
    SyncParentDirectory(working);
    const bool replaced = ReplaceWithTemp(path, working);
    workingFiles.Keep(working);
    DeleteFile(copy);
    if (!replaced) return pfError;

    const std::string name = FileName(path);
    const size_t extension = sizeof kEncryptedExtension - 1;
    if (name.size() >= extension && name.compare(name.size() - extension, extension, kEncryptedExtension) == 0) {
        // With the plain name taken, the contents stay under the .tlk name.
        if (RenameNoReplace(path, path.substr(0, path.size() - extension))) SyncParentDirectory(path);
    }
    log.Append(name + " decrypted.");
    return pfDone;
}

}  // namespace

ProcessOutcome ProcessFile(bool encrypt, const std::string& password, const std::string& path,
                           const std::string& workingPath, ProgressObserver& observer, ResultLog& log,
                           FileDigester& digester, const EngineSettings& settings) {
    try {
        WorkingFiles workingFiles;
        return ProcessFileWith(workingFiles, encrypt, password, path, workingPath, observer, log, digester,
                               settings);
    } catch (const ERunCancelled&) {
        return pfCancelled;
    }
}

void Md5FileDigester::DigestFile(const std::string& path) {
    File file = File::Open(path, File::Access::Read, FileShare::ReadWrite);
    BufferedFileSource source(file);
    DigestStream(source, buffer_, digest_);
}

void Md5FileDigester::GetDigest(uint8_t digest[16]) const { std::memcpy(digest, digest_, sizeof digest_); }

}  // namespace tarnlok
