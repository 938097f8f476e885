#include "engine/container.h"

#include "crypto/hex.h"
#include "crypto/keyderive.h"
#include "crypto/wipe.h"
#include "engine/transform.h"
#include "platform/file.h"
#include "platform/folder.h"

#include <cstring>
#include <functional>
#include <memory>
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

const char* Doing(bool encrypt) { return encrypt ? "encrypted" : "decrypted"; }

// `name` is taken in `folder`: named as the folder holds it, which says so
// when that differs from `name` in case alone.
EFileRefused NameTaken(bool encrypt, const std::string& path, const Folder& folder, const std::string& name) {
    const std::string held = folder.NameAsStored(name);
    const char* sameName = held == name ? "" : "; names that differ only in case are the same name there";
    return Refusal(
        encrypt, path,
        Quoted(folder.PathOf(held)) + " already exists" + sameName + ". Rename or move one of the two and try again.");
}

// A name that cannot be given or kept here (see NameProblem): the file's
// own, or the one it would get.
void CheckNames(bool encrypt, const std::string& path, const std::string& name, const std::string& finalName) {
    if (const std::string problem = NameProblem(name); !problem.empty()) {
        throw Refusal(encrypt, path, "its name cannot be used here: " + problem + ". Rename it and try again.");
    }
    if (const std::string problem = NameProblem(finalName); !problem.empty()) {
        throw Refusal(encrypt, path,
                      "the name it would get, " + Quoted(finalName) + ", cannot be used here: " + problem +
                          ". Rename it and try again.");
    }
}

EFileRefused Changed(bool encrypt, const std::string& path) {
    return Refusal(encrypt, path,
                   std::string("it changed while it was being ") + Doing(encrypt) +
                       ". It was left as it was; try again once nothing writes to it.");
}

EFileRefused WrongSize(bool encrypt, const std::string& path, uint64_t size) {
    return Refusal(encrypt, path,
                   "its contents are not as long as its file system says (" + std::to_string(size) +
                       " bytes). It was left as it was; copy it to a local disk and try again there.");
}

EFileRefused OtherWriter(bool encrypt, const std::string& path) {
    return Refusal(encrypt, path,
                   "another program has it open for writing. It was left as it was; try again once that "
                   "program has closed it.");
}

EFileRefused OtherHolder(bool encrypt, const std::string& path) {
    return Refusal(encrypt, path,
                   "another program has it open and keeps it from being renamed or removed. It was left as it "
                   "was; try again once that program has closed it.");
}

// Refuses the file while another program writes it (or holds it so that
// its name cannot be taken away).
void CheckOtherWriters(bool encrypt, const std::string& path, File& source) {
    switch (source.OtherWriters()) {
    case File::Writers::Present: throw OtherWriter(encrypt, path);
    case File::Writers::Holder: throw OtherHolder(encrypt, path);
    case File::Writers::None:
    case File::Writers::Unknown: break;
    }
}

EFileRefused FolderMoved(bool encrypt, const std::string& path) {
    return Refusal(encrypt, path,
                   std::string("its folder was moved or replaced while it was being ") + Doing(encrypt) +
                       ". It was left as it was.");
}

EFileRefused AnotherRun(bool encrypt, const std::string& path) {
    return Refusal(encrypt, path, "another run of Tarnlok is working on it.");
}

EFileRefused Damaged(const std::string& path) { return Refusal(false, path, "it is damaged: Invalid file format."); }

// The new contents could not take the file's place; it is as it was.
struct EReplaceFailed {
    std::string reason;
};

EReplaceFailed ReplaceFailed(const FileError& e) {
    return EReplaceFailed{"its new contents could not take its place: " + (e.Error() != 0 ? e.Cause() : e.what()) +
                          "."};
}

// The derived key, wiped from memory however the call ends.
struct Key {
    uint8_t bytes[16];
    ~Key() { WipeBytes(bytes, sizeof bytes); }
};

// Takes what it is given and keeps nothing.
class NullStream : public Stream {
public:
    size_t Read(void*, size_t) override { return 0; }
    void Write(const void*, size_t) override {}
    uint64_t Size() override { return 0; }
    void Seek(uint64_t) override {}
};

std::string DigestText(const FileDigester& digester) {
    uint8_t digest[16];
    digester.GetDigest(digest);
    return BytesToHex(digest, sizeof digest);
}

// The digest text of bytes [0, size) of an open file.
std::string DigestTextOf(File& file, uint64_t size, FileDigester& digester) {
    constexpr size_t kBufferSize = 1 << 20;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBufferSize]);
    FileSection section(file, size);
    digester.BeginDigest();
    for (;;) {
        const size_t n = section.Read(buffer.get(), kBufferSize);
        if (n == 0) break;
        digester.AddToDigest(buffer.get(), n);
    }
    digester.EndDigest();
    return DigestText(digester);
}

// The name the file gets: name + ".tlk" when encrypting; when decrypting the
// name without a ".tlk" extension (with case), else the name itself.
std::string FinalName(bool encrypt, const std::string& name) {
    if (encrypt) return name + kEncryptedExtension;
    if (name.size() > kExtensionSize &&
        name.compare(name.size() - kExtensionSize, kExtensionSize, kEncryptedExtension) == 0) {
        return name.substr(0, name.size() - kExtensionSize);
    }
    return name;
}

// The work on one file: its folder, opened once, its open and locked
// source, and the status it had when it was opened.
struct Job {
    bool encrypt;
    const std::string& path;
    Folder folder;
    std::string name;
    File source;
    FileStatus original;
    const uint8_t* key;
    ProgressObserver& observer;
    FileDigester& digester;
    const EngineSettings& settings;

    const char* Failure() const { return encrypt ? "Cannot encrypt file" : "Cannot decrypt file"; }

    // The very file that was read, of the size read. Its times are not
    // looked at here: a rename gives a file a new modification time on
    // some file systems (FAT through fusefat); a change right before is
    // seen by LastChecks.
    bool SameFile(const FileStatus& now) const { return now.id == original.id && now.size == original.size; }
    bool SourceAsItWas() { return SameFile(source.Status()); }
    // And nothing else was done to it, and its name still leads to it.
    bool Unchanged() {
        const auto named = folder.Status(name);
        return source.Status().SameStateAs(original) && named && named->id == original.id;
    }
};

// The checks right before the new contents take the file's place.
void LastChecks(Job& job) {
    if (!job.Unchanged()) throw Changed(job.encrypt, job.path);
    CheckOtherWriters(job.encrypt, job.path, job.source);
    if (!job.folder.StillAtItsPath()) throw FolderMoved(job.encrypt, job.path);
}

// The source was read up to `size`: a byte beyond it means that it holds
// more than its size said.
void CheckReadToEnd(Job& job, uint64_t size) {
    uint8_t byte;
    if (job.source.ReadAt(size, &byte, 1) == 0) return;
    if (!job.Unchanged()) throw Changed(job.encrypt, job.path);
    throw WrongSize(job.encrypt, job.path, size);
}

// Takes the old name away once the new contents are under their own: the
// file under it is moved aside, proven to be the very file that was read,
// and removed. A different file is put back and the file refused, as it
// is when its folder was moved meanwhile. `undo` takes back the new name.
void RemoveOldName(Job& job, const std::function<void()>& undo) {
    const std::string aside = AsideName(job.name);
    bool moved = false;
    try {
        moved = job.folder.Move(job.name, aside);
    } catch (const FileError& e) {
        undo();
        throw ReplaceFailed(e);
    }
    if (!moved) {
        undo();
        throw EReplaceFailed{"the marked name " + Quoted(job.folder.PathOf(aside)) +
                             ", which it needs for an instant, is taken."};
    }
    const auto under = job.folder.Status(aside);
    const bool same = under && job.SameFile(*under) && job.SourceAsItWas();
    if (!same || !job.folder.StillAtItsPath()) {
        bool back = false;
        try {
            back = job.folder.Move(aside, job.name);
        } catch (const FileError&) {
        }
        undo();
        if (!back) {
            throw Refusal(job.encrypt, job.path,
                          "it was replaced while it was being " + std::string(Doing(job.encrypt)) +
                              ", and its name was taken again before the file that had replaced it could be put "
                              "back. That file is now " +
                              Quoted(job.folder.PathOf(aside)) + ".");
        }
        if (!same) throw Changed(job.encrypt, job.path);
        throw FolderMoved(job.encrypt, job.path);
    }
    // Closed first: FUSE file systems keep a removed file that is still
    // open under a hidden name of their own.
    job.source.Close();
    try {
        job.folder.Remove(aside);
    } catch (const FileError& e) {
        try {
            job.folder.Move(aside, job.name);
        } catch (const FileError&) {
        }
        undo();
        throw ReplaceFailed(e);
    }
    job.folder.Sync();
}

// Puts the new contents in the place of the file under its own name, in one
// step: swapped with it and the swapped-out file proven to be the one read
// where the file system can swap; else renamed over it right after the same
// proof.
void ReplaceInPlace(Job& job, WorkingFile& working) {
    try {
        if (working.ExchangeWithFinal()) {
            const auto old = working.OldStatus();
            const bool same = old && job.SameFile(*old) && job.SourceAsItWas();
            if (!same || !job.folder.StillAtItsPath()) {
                working.ExchangeBack();
                if (!same) throw Changed(job.encrypt, job.path);
                throw FolderMoved(job.encrypt, job.path);
            }
            job.source.Close();
            working.RemoveOld();
            return;
        }
        if (!job.Unchanged()) throw Changed(job.encrypt, job.path);
        job.source.Close();
        working.ReplaceFinal();
    } catch (const FileError& e) {
        throw ReplaceFailed(e);
    }
}

// True when the file under `otherName` is what a run killed between the
// new name and the removal of the old one left: a complete container whose
// stored digest is the digest of the plain file and which decrypts under
// this key.
bool FinishesSwap(Job& job, const std::string& otherName) {
    std::optional<File> other;
    try {
        other.emplace(job.folder.Open(otherName, File::Access::Read, FileShare::ReadWrite, File::Links::NoFollow));
    } catch (const FileError&) {
        return false;
    }
    if (!other->TryLock(FileShare::None)) return false;
    const FileStatus otherStatus = other->Status();
    if (otherStatus.kind != FileKind::Regular) return false;
    File& container = job.encrypt ? *other : job.source;
    File& plain = job.encrypt ? job.source : *other;
    const uint64_t containerSize = job.encrypt ? otherStatus.size : job.original.size;
    const uint64_t plainSize = job.encrypt ? job.original.size : otherStatus.size;
    if (containerSize != plainSize / 8 * 8 + 64) return false;

    char trailer[kTrailerSize];
    if (container.ReadAt(containerSize - kTrailerSize, trailer, sizeof trailer) != sizeof trailer) return false;
    if (std::memcmp(trailer, kMarker, kMarkerSize) != 0) return false;
    const std::string stored(trailer + kMarkerSize, kDigestTextSize);
    if (DigestTextOf(plain, plainSize, job.digester) != stored) return false;

    FileSection section(container, containerSize - kTrailerSize);
    NullStream nowhere;
    bool countValid = false;
    try {
        countValid = TransformStream(section, nowhere, job.key, false, job.observer, &job.digester);
    } catch (const ECipherException&) {
        return false;
    }
    return countValid && DigestText(job.digester) == stored;
}

ProcessOutcome FinishSwap(Job& job) {
    LastChecks(job);
    RemoveOldName(job, [] {});
    return pfDone;
}

ProcessOutcome Encrypt(Job& job) {
    const std::string finalName = FinalName(true, job.name);
    if (job.original.links > 1) {
        throw Refusal(true, job.path, "it has other names (hard links), which would still show its plain contents.");
    }
    if (NameLength(finalName) > kMaxNameLength) {
        throw Refusal(true, job.path, "its name would be too long with \".tlk\" appended.");
    }
    CheckNames(true, job.path, job.name, finalName);
    if (job.folder.Exists(finalName)) {
        if (FinishesSwap(job, finalName)) return FinishSwap(job);
        throw NameTaken(true, job.path, job.folder, finalName);
    }

    WorkingFile working(job.folder, finalName, job.path, job.Failure(), job.settings.unnamedWorkingFiles);
    FileSection section(job.source, job.original.size);
    try {
        TransformStream(section, working, job.key, true, job.observer, &job.digester);
    } catch (const ECipherException&) {
        // The plain file ended before its size: cut meanwhile, or its size is wrong.
        if (!job.Unchanged()) throw Changed(true, job.path);
        throw WrongSize(true, job.path, job.original.size);
    }
    CheckReadToEnd(job, job.original.size);
    const std::string digest = DigestText(job.digester);
    working.SeekToEnd();
    working.Write(kMarker, kMarkerSize);
    working.Write(digest.data(), digest.size());
    working.Finish(job.original.ownership);
    LastChecks(job);
    bool placed = false;
    try {
        placed = working.Place();
    } catch (const FileError& e) {
        throw ReplaceFailed(e);
    }
    if (!placed) throw NameTaken(true, job.path, job.folder, finalName);
    RemoveOldName(job, [&] { working.Unplace(); });
    return pfDone;
}

ProcessOutcome Decrypt(Job& job) {
    const std::string finalName = FinalName(false, job.name);
    const bool keepsName = finalName == job.name;
    CheckNames(false, job.path, job.name, finalName);
    if (!keepsName && job.folder.Exists(finalName)) {
        if (FinishesSwap(job, finalName)) return FinishSwap(job);
        throw NameTaken(false, job.path, job.folder, finalName);
    }

    const uint64_t size = job.original.size;
    const uint64_t cipherSize = size > kTrailerSize ? size - kTrailerSize : 0;
    // The plain contents are at most the cipher section less its
    // initialisation block; their exact size is told by the count byte of
    // the last block, which only the key can read. Whole blocks of the disk
    // are counted. A file system that does not tell its free space is not
    // taken for a full one.
    const uint64_t plainAtMost = cipherSize > 8 ? cipherSize - 8 : 0;
    const uint64_t needed = (plainAtMost + 4095) / 4096 * 4096;
    if (const auto free = job.folder.FreeSpace(); free && *free < needed) {
        throw Refusal(false, job.path,
                      "there is not enough free space in its folder: the decrypted contents need up to " +
                          std::to_string(plainAtMost) + " bytes.");
    }

    WorkingFile working(job.folder, finalName, job.path, job.Failure(), job.settings.unnamedWorkingFiles);
    FileSection section(job.source, cipherSize);
    bool countValid = false;
    try {
        countValid = TransformStream(section, working, job.key, false, job.observer, &job.digester);
    } catch (const ECipherException&) {
        if (!job.Unchanged()) throw Changed(false, job.path);
        throw Damaged(job.path);
    }
    char stored[kDigestTextSize];
    if (size < kDigestTextSize || job.source.ReadAt(size - kDigestTextSize, stored, sizeof stored) != sizeof stored) {
        if (!job.Unchanged()) throw Changed(false, job.path);
        throw WrongSize(false, job.path, size);
    }
    CheckReadToEnd(job, size);
    const bool digestMatches = DigestText(job.digester) == std::string(stored, sizeof stored);
    if (!countValid || !digestMatches) {
        if (!job.Unchanged()) throw Changed(false, job.path);
        // A count byte this format never writes, behind contents that match
        // the digest: the key is right and the last block damaged.
        if (!countValid && digestMatches) throw Damaged(job.path);
        return pfWrongPassword;
    }

    working.Finish(job.original.ownership);
    LastChecks(job);
    if (keepsName) {
        ReplaceInPlace(job, working);
        return pfDone;
    }
    bool placed = false;
    try {
        placed = working.Place();
    } catch (const FileError& e) {
        throw ReplaceFailed(e);
    }
    if (!placed) throw NameTaken(false, job.path, job.folder, finalName);
    RemoveOldName(job, [&] { working.Unplace(); });
    return pfDone;
}

ProcessOutcome ProcessOpenFile(bool encrypt, const std::string& password, const std::string& path,
                               ProgressObserver& observer, ResultLog& log, FileDigester& digester,
                               const EngineSettings& settings, std::string& failure) {
    std::optional<Folder> folder;
    try {
        folder.emplace(Folder::Open(ParentDirectory(path)));
    } catch (const FileError& e) {
        if (e.Fault() == FileFault::Missing) return pfGone;
        throw;
    }
    const std::string name = BaseName(path);
    std::optional<File> source;
    try {
        source.emplace(folder->Open(name, File::Access::Read, FileShare::ReadWrite, File::Links::NoFollow));
    } catch (const FileError& e) {
        if (e.Fault() == FileFault::Missing) return pfGone;  // gone since it was picked
        // A link is never followed: replacing it would leave the contents
        // where they were under the link's target. FilterSelection tells the
        // user.
        if (e.Fault() == FileFault::Link) {
            failure = "it is a symbolic link.";
            return pfError;
        }
        throw;
    }
    if (!source->TryLock(FileShare::None)) throw AnotherRun(encrypt, path);
    const FileStatus original = source->Status();
    if (original.kind != FileKind::Regular) {
        failure = "it is not a regular file.";
        return pfError;
    }
    // Another run may have put new contents under the name between the open
    // and the lock.
    const auto named = folder->Status(name);
    if (!named) return pfGone;
    if (!(named->id == original.id)) throw Changed(encrypt, path);
    CheckOtherWriters(encrypt, path, *source);

    const std::string& passPhrase = password.empty() ? settings.emptyPasswordPassPhrase : password;
    Key key;
    DeriveKey(key.bytes, sizeof key.bytes, reinterpret_cast<const uint8_t*>(passPhrase.data()), passPhrase.size());

    Job job{encrypt,  path,      std::move(*folder), name,     std::move(*source),
            original, key.bytes, observer,           digester, settings};
    const ProcessOutcome outcome = encrypt ? Encrypt(job) : Decrypt(job);
    if (outcome == pfDone) log.Append(name + (encrypt ? " encrypted." : " decrypted."));
    return outcome;
}

}  // namespace

bool HasSignature(const std::string& path) {
    // Not locked: a file that another run works on is still told apart.
    File file = File::Open(path, File::Access::Read, FileShare::ReadWrite);
    const uint64_t size = file.Size();
    if (size <= kTrailerSize) return false;
    char marker[kMarkerSize];
    if (file.ReadAt(size - kTrailerSize, marker, sizeof marker) != sizeof marker) throw FileError("Stream read error");
    return std::memcmp(marker, kMarker, kMarkerSize) == 0;
}

ProcessOutcome ProcessFile(bool encrypt, const std::string& password, const std::string& path,
                           ProgressObserver& observer, ResultLog& log, FileDigester& digester,
                           const EngineSettings& settings, std::string* failure) {
    std::string reason;
    try {
        const ProcessOutcome outcome =
            ProcessOpenFile(encrypt, password, path, observer, log, digester, settings, reason);
        if (failure != nullptr) *failure = reason;
        return outcome;
    } catch (const ERunCancelled&) {
        return pfCancelled;
    } catch (const EReplaceFailed& e) {
        if (failure != nullptr) *failure = e.reason;
        return pfError;
    } catch (const EWorkingNameBusy&) {
        throw AnotherRun(encrypt, path);
    } catch (const FileError& e) {
        // Named by the user's file, whichever file the operation was on.
        const std::string cause = e.Error() != 0 ? e.Cause() : std::string(e.what());
        throw FileError(
            std::string(encrypt ? "Cannot encrypt file" : "Cannot decrypt file") + " " + Quoted(path) + ". " + cause,
            e.Error());
    }
}

}  // namespace tarnlok
