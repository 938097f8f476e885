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

// "encrypted", "checked", ...: what became of a file.
std::string Done(Errand errand) { return std::string(ErrandVerb(errand)) + "ed"; }

// "File "<path>" was not encrypted, because <reason>."
EFileRefused Refusal(Errand errand, const std::string& path, const std::string& reason) {
    return EFileRefused("File " + Quoted(path) + " was not " + Done(errand) + ", because " + reason, reason);
}

// `name` is taken in `folder`: named as the folder holds it, which says so
// when that differs from `name` in case alone.
EFileRefused NameTaken(Errand errand, const std::string& path, const Folder& folder, const std::string& name) {
    const std::string held = folder.NameAsStored(name);
    const char* sameName = held == name ? "" : "; names that differ only in case are the same name there";
    return Refusal(
        errand, path,
        Quoted(folder.PathOf(held)) + " already exists" + sameName + ". Rename or move one of the two and try again.");
}

// A name that cannot be given or kept here (see NameProblem): the file's
// own, or the one it would get.
void CheckNames(Errand errand, const std::string& path, const std::string& name, const std::string& finalName) {
    if (const std::string problem = NameProblem(name); !problem.empty()) {
        throw Refusal(errand, path, "its name cannot be used here: " + problem + ". Rename it and try again.");
    }
    if (const std::string problem = NameProblem(finalName); !problem.empty()) {
        throw Refusal(errand, path,
                      "the name it would get, " + Quoted(finalName) + ", cannot be used here: " + problem +
                          ". Rename it and try again.");
    }
}

EFileRefused Changed(Errand errand, const std::string& path) {
    return Refusal(errand, path,
                   "it changed while it was being " + Done(errand) +
                       ". It was left as it was; try again once nothing writes to it.");
}

EFileRefused WrongSize(Errand errand, const std::string& path, uint64_t size) {
    return Refusal(errand, path,
                   "its contents are not as long as its file system says (" + std::to_string(size) +
                       " bytes). It was left as it was; copy it to a local disk and try again there.");
}

EFileRefused OtherWriter(Errand errand, const std::string& path) {
    return Refusal(errand, path,
                   "another program has it open for writing. It was left as it was; try again once that "
                   "program has closed it.");
}

EFileRefused OtherHolder(Errand errand, const std::string& path) {
    return Refusal(errand, path,
                   "another program has it open and keeps it from being renamed or removed. It was left as it "
                   "was; try again once that program has closed it.");
}

// Refuses the file while another program writes it (or holds it so that
// its name cannot be taken away).
void CheckOtherWriters(Errand errand, const std::string& path, File& source) {
    switch (source.OtherWriters()) {
    case File::Writers::Present: throw OtherWriter(errand, path);
    case File::Writers::Holder: throw OtherHolder(errand, path);
    case File::Writers::None:
    case File::Writers::Unknown: break;
    }
}

EFileRefused FolderMoved(Errand errand, const std::string& path) {
    return Refusal(errand, path,
                   "its folder was moved or replaced while it was being " + Done(errand) + ". It was left as it was.");
}

EFileRefused AnotherRun(Errand errand, const std::string& path) {
    return Refusal(errand, path, "another run of Tarnlok is working on it.");
}

EFileRefused Damaged(Errand errand, const std::string& path) {
    return Refusal(errand, path, "it is damaged: Invalid file format.");
}

// The new contents could not take the file's place; it is as it was.
struct EReplaceFailed {
    std::string reason;
};

EReplaceFailed ReplaceFailed(const FileError& e) {
    return EReplaceFailed{"its new contents could not take its place: " + (e.Error() != 0 ? e.Cause() : e.what()) +
                          "."};
}

// A derived key.
using Key = uint8_t[16];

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
    WipedBuffer buffer(kBufferSize);  // the file's plain contents pass through it
    FileSection section(file, size);
    digester.BeginDigest();
    for (;;) {
        const size_t n = section.Read(buffer.data(), kBufferSize);
        if (n == 0) break;
        digester.AddToDigest(buffer.data(), n);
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
    Errand errand;
    const std::string& path;
    Folder folder;
    std::string name;
    File source;
    FileStatus original;
    const uint8_t* key;
    const uint8_t* newKey;  // rekeying
    ProgressObserver& observer;
    FileDigester& digester;
    const EngineSettings& settings;

    bool Encrypting() const { return errand == Errand::Encrypt; }
    // The start of the messages of failed reads and writes.
    const char* Failure() const {
        switch (errand) {
        case Errand::Encrypt: return "Cannot encrypt file";
        case Errand::Decrypt: return "Cannot decrypt file";
        case Errand::Check: return "Cannot check file";
        case Errand::Rekey: return "Cannot rekey file";
        }
        return "Cannot work on file";
    }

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
    if (!job.Unchanged()) throw Changed(job.errand, job.path);
    CheckOtherWriters(job.errand, job.path, job.source);
    if (!job.folder.StillAtItsPath()) throw FolderMoved(job.errand, job.path);
}

// The source was read up to `size`: a byte beyond it means that it holds
// more than its size said.
void CheckReadToEnd(Job& job, uint64_t size) {
    uint8_t byte;
    if (job.source.ReadAt(size, &byte, 1) == 0) return;
    if (!job.Unchanged()) throw Changed(job.errand, job.path);
    throw WrongSize(job.errand, job.path, size);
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
            throw Refusal(job.errand, job.path,
                          "it was replaced while it was being " + Done(job.errand) +
                              ", and its name was taken again before the file that had replaced it could be put "
                              "back. That file is now " +
                              Quoted(job.folder.PathOf(aside)) + ".");
        }
        if (!same) throw Changed(job.errand, job.path);
        throw FolderMoved(job.errand, job.path);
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
                if (!same) throw Changed(job.errand, job.path);
                throw FolderMoved(job.errand, job.path);
            }
            job.source.Close();
            working.RemoveOld();
            return;
        }
        if (!job.Unchanged()) throw Changed(job.errand, job.path);
        job.source.Close();
        working.ReplaceFinal();
    } catch (const FileError& e) {
        throw ReplaceFailed(e);
    }
}

// Gives the new contents their new name, which must still be free, then
// removes the old name once it is proven to be the file that was read.
void PlaceUnderNewName(Job& job, WorkingFile& working, const std::string& finalName) {
    bool placed = false;
    try {
        placed = working.Place();
    } catch (const FileError& e) {
        throw ReplaceFailed(e);
    }
    if (!placed) throw NameTaken(job.errand, job.path, job.folder, finalName);
    RemoveOldName(job, [&] { working.Unplace(); });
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
    File& container = job.Encrypting() ? *other : job.source;
    File& plain = job.Encrypting() ? job.source : *other;
    const uint64_t containerSize = job.Encrypting() ? otherStatus.size : job.original.size;
    const uint64_t plainSize = job.Encrypting() ? job.original.size : otherStatus.size;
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
        throw Refusal(job.errand, job.path,
                      "it has other names (hard links), which would still show its plain contents.");
    }
    if (NameLength(finalName) > kMaxNameLength) {
        throw Refusal(job.errand, job.path, "its name would be too long with \".tlk\" appended.");
    }
    CheckNames(job.errand, job.path, job.name, finalName);
    if (job.folder.Exists(finalName)) {
        if (FinishesSwap(job, finalName)) return FinishSwap(job);
        throw NameTaken(job.errand, job.path, job.folder, finalName);
    }

    WorkingFile working(job.folder, finalName, job.path, job.Failure(), job.settings.unnamedWorkingFiles);
    FileSection section(job.source, job.original.size);
    try {
        TransformStream(section, working, job.key, true, job.observer, &job.digester);
    } catch (const ECipherException&) {
        // The plain file ended before its size: cut meanwhile, or its size is wrong.
        if (!job.Unchanged()) throw Changed(job.errand, job.path);
        throw WrongSize(job.errand, job.path, job.original.size);
    }
    CheckReadToEnd(job, job.original.size);
    const std::string digest = DigestText(job.digester);
    working.SeekToEnd();
    working.Write(kMarker, kMarkerSize);
    working.Write(digest.data(), digest.size());
    working.Finish(job.original.ownership);
    LastChecks(job);
    PlaceUnderNewName(job, working, finalName);
    return pfDone;
}

// Deciphers the container's cipher section under `key` into `plain`,
// digesting the plain bytes on the way, and compares that digest with the
// stored one, which it gives back in `stored`. pfDone when they match,
// pfWrongPassword when they do not. Throws Damaged for a container that
// cannot be right under any key, and Changed or WrongSize when the file did
// not hold still or holds more or fewer bytes than its size.
ProcessOutcome Decipher(Job& job, const uint8_t key[16], Stream& plain, std::string& stored) {
    const uint64_t size = job.original.size;
    const uint64_t cipherSize = size > kTrailerSize ? size - kTrailerSize : 0;
    FileSection section(job.source, cipherSize);
    bool countValid = false;
    try {
        countValid = TransformStream(section, plain, key, false, job.observer, &job.digester);
    } catch (const ECipherException&) {
        if (!job.Unchanged()) throw Changed(job.errand, job.path);
        throw Damaged(job.errand, job.path);
    }
    char text[kDigestTextSize];
    if (size < kDigestTextSize || job.source.ReadAt(size - kDigestTextSize, text, sizeof text) != sizeof text) {
        if (!job.Unchanged()) throw Changed(job.errand, job.path);
        throw WrongSize(job.errand, job.path, size);
    }
    CheckReadToEnd(job, size);
    stored.assign(text, sizeof text);
    const bool digestMatches = DigestText(job.digester) == stored;
    if (!countValid || !digestMatches) {
        if (!job.Unchanged()) throw Changed(job.errand, job.path);
        // A count byte this format never writes, behind contents that match
        // the digest: the key is right and the last block damaged. Not so
        // without body blocks: then no plain byte was deciphered, and the
        // digest of nothing matches the stored one of an empty file under
        // any key.
        if (!countValid && digestMatches && cipherSize > 16) throw Damaged(job.errand, job.path);
        return pfWrongPassword;
    }
    return pfDone;
}

ProcessOutcome Decrypt(Job& job) {
    const std::string finalName = FinalName(false, job.name);
    const bool keepsName = finalName == job.name;
    CheckNames(job.errand, job.path, job.name, finalName);
    if (!keepsName && job.folder.Exists(finalName)) {
        if (FinishesSwap(job, finalName)) return FinishSwap(job);
        throw NameTaken(job.errand, job.path, job.folder, finalName);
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
        throw Refusal(job.errand, job.path,
                      "there is not enough free space in its folder: the decrypted contents need up to " +
                          std::to_string(plainAtMost) + " bytes.");
    }

    WorkingFile working(job.folder, finalName, job.path, job.Failure(), job.settings.unnamedWorkingFiles);
    std::string stored;
    if (Decipher(job, job.key, working, stored) == pfWrongPassword) return pfWrongPassword;

    working.Finish(job.original.ownership);
    LastChecks(job);
    if (keepsName) {
        ReplaceInPlace(job, working);
        return pfDone;
    }
    PlaceUnderNewName(job, working, finalName);
    return pfDone;
}

// Deciphers and digests the whole file, and keeps nothing of it.
ProcessOutcome Check(Job& job) {
    NullStream nowhere;
    std::string stored;
    const ProcessOutcome outcome = Decipher(job, job.key, nowhere, stored);
    // Contents that were changed while they were read prove nothing.
    if (outcome == pfDone && !job.Unchanged()) throw Changed(job.errand, job.path);
    return outcome;
}

// Whether the file opens with `key`: first a test of its final block, which
// nearly every other key fails, then the whole file deciphered and digested.
bool OpensWith(Job& job, const uint8_t key[16]) {
    const uint64_t size = job.original.size;
    if (size < kTrailerSize + 16) return false;
    uint8_t lastBlocks[16];
    if (job.source.ReadAt(size - kTrailerSize - 16, lastBlocks, sizeof lastBlocks) != sizeof lastBlocks) return false;
    if (!FinalCountValid(lastBlocks, key)) return false;
    NullStream nowhere;
    std::string stored;
    return Decipher(job, key, nowhere, stored) == pfDone;
}

// The new container is made in one pass over the old one: deciphered under
// the old key, enciphered under the new one on its way to the working file.
ProcessOutcome Rekey(Job& job, bool& already) {
    if (job.original.links > 1) {
        throw Refusal(job.errand, job.path,
                      "it has other names (hard links), which would still open with the old password.");
    }
    // The new container is exactly as long as the old one.
    const uint64_t needed = (job.original.size + 4095) / 4096 * 4096;
    if (const auto free = job.folder.FreeSpace(); free && *free < needed) {
        throw Refusal(job.errand, job.path,
                      "there is not enough free space in its folder: its new contents need " +
                          std::to_string(job.original.size) + " bytes.");
    }

    std::string stored;
    {
        WorkingFile working(job.folder, job.name, job.path, job.Failure(), job.settings.unnamedWorkingFiles);
        EncipheringStream newContents(working, job.newKey);
        if (Decipher(job, job.key, newContents, stored) == pfDone) {
            newContents.Finish();
            working.Write(kMarker, kMarkerSize);
            working.Write(stored.data(), stored.size());
            working.Finish(job.original.ownership);
            LastChecks(job);
            ReplaceInPlace(job, working);
            return pfDone;
        }
    }
    // The working file is gone. A file that has the new password already
    // was rekeyed by an earlier run that did not get to its end.
    if (!OpensWith(job, job.newKey)) return pfWrongPassword;
    if (!job.Unchanged()) throw Changed(job.errand, job.path);
    already = true;
    return pfDone;
}

ProcessOutcome ProcessOpenFile(Errand errand, const std::string& password, const std::string* newPassword,
                               const std::string& path, ProgressObserver& observer, ResultLog& log,
                               FileDigester& digester, const EngineSettings& settings, std::string& failure,
                               bool& already) {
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
    // A check changes nothing and shares the file with other checks.
    if (!source->TryLock(errand == Errand::Check ? FileShare::Read : FileShare::None)) throw AnotherRun(errand, path);
    const FileStatus original = source->Status();
    if (original.kind != FileKind::Regular) {
        failure = "it is not a regular file.";
        return pfError;
    }
    // Another run may have put new contents under the name between the open
    // and the lock.
    const auto named = folder->Status(name);
    if (!named) return pfGone;
    if (!(named->id == original.id)) throw Changed(errand, path);
    if (errand != Errand::Check) CheckOtherWriters(errand, path, *source);

    auto derive = [&](const std::string& typed, Key& key) {
        const std::string& passPhrase = typed.empty() ? settings.emptyPasswordPassPhrase : typed;
        DeriveKey(key, sizeof key, reinterpret_cast<const uint8_t*>(passPhrase.data()), passPhrase.size());
    };
    // Wiped however the call ends.
    Wiped<Key> key;
    Wiped<Key> newKey;
    derive(password, *key);
    if (newPassword != nullptr) derive(*newPassword, *newKey);

    Job job{errand,  path,     std::move(*folder), name,    std::move(*source), original, *key,
            *newKey, observer, digester,           settings};
    ProcessOutcome outcome = pfDone;
    std::string line;
    switch (errand) {
    case Errand::Encrypt:
        outcome = Encrypt(job);
        line = " encrypted.";
        break;
    case Errand::Decrypt:
        outcome = Decrypt(job);
        line = " decrypted.";
        break;
    case Errand::Check:
        outcome = Check(job);
        line = " is intact.";
        break;
    case Errand::Rekey: {
        outcome = Rekey(job, already);
        line = already ? " already has the new password." : " rekeyed.";
        break;
    }
    }
    if (outcome == pfDone) log.Append(name + line);
    return outcome;
}

// Runs one errand over one file, and names the user's file in the messages
// of what failed.
ProcessOutcome ProcessWithErrand(Errand errand, const std::string& password, const std::string* newPassword,
                                 const std::string& path, ProgressObserver& observer, ResultLog& log,
                                 FileDigester& digester, const EngineSettings& settings, std::string* failure,
                                 bool* alreadyRekeyed = nullptr) {
    std::string reason;
    try {
        bool already = false;
        const ProcessOutcome outcome =
            ProcessOpenFile(errand, password, newPassword, path, observer, log, digester, settings, reason, already);
        if (failure != nullptr) *failure = reason;
        if (alreadyRekeyed != nullptr) *alreadyRekeyed = already && outcome == pfDone;
        return outcome;
    } catch (const ERunCancelled&) {
        return pfCancelled;
    } catch (const EReplaceFailed& e) {
        if (failure != nullptr) *failure = e.reason;
        return pfError;
    } catch (const EWorkingNameBusy&) {
        throw AnotherRun(errand, path);
    } catch (const FileError& e) {
        // Named by the user's file, whichever file the operation was on.
        const std::string cause = e.Error() != 0 ? e.Cause() : std::string(e.what());
        throw FileError(std::string("Cannot ") + ErrandVerb(errand) + " file " + Quoted(path) + ". " + cause,
                        e.Error());
    }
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
    return ProcessWithErrand(encrypt ? Errand::Encrypt : Errand::Decrypt, password, nullptr, path, observer, log,
                             digester, settings, failure);
}

ProcessOutcome CheckFile(const std::string& password, const std::string& path, ProgressObserver& observer,
                         ResultLog& log, FileDigester& digester, const EngineSettings& settings) {
    return ProcessWithErrand(Errand::Check, password, nullptr, path, observer, log, digester, settings, nullptr);
}

ProcessOutcome RekeyFile(const std::string& oldPassword, const std::string& newPassword, const std::string& path,
                         ProgressObserver& observer, ResultLog& log, FileDigester& digester,
                         const EngineSettings& settings, std::string* failure, bool* alreadyRekeyed) {
    return ProcessWithErrand(Errand::Rekey, oldPassword, &newPassword, path, observer, log, digester, settings, failure,
                             alreadyRekeyed);
}

}  // namespace tarnlok
