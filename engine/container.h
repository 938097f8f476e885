// The encrypted file container: the signature test and the in-place
// encryption and decryption of one file.
//
// Layout of an encrypted file made from n plain bytes:
//   cipher section  8 * (n div 8) + 16 bytes (see engine/transform.h)
//   marker          16 bytes, "tarnlok10$151274"
//   digest text     32 bytes, MD5 of the plain bytes in upper-case hex
#pragma once

#include "engine/batch.h"
#include "engine/digester.h"
#include "engine/messages.h"
#include "engine/workingfile.h"

#include <cstdint>
#include <string>

namespace tarnlok {

// pfCancelled: the observer asked the run to stop while the file was worked
// on; the file is as it was and no working file is left. pfGone: nothing was
// there any more; a run counts it as done, but front ends can tell it.
enum ProcessOutcome { pfDone = 0, pfError = 1, pfWrongPassword = 2, pfCancelled = 3, pfGone = 4 };

inline constexpr char kMarker[] = "tarnlok10$151274";
inline constexpr size_t kMarkerSize = 16;
inline constexpr size_t kTrailerSize = 48;  // marker and digest text
inline constexpr char kEncryptedExtension[] = ".tlk";

// True when the file is longer than 48 bytes and its 16 bytes starting 48
// before the end are the marker. Throws FileError when it cannot be opened.
bool HasSignature(const std::string& path);

// Encrypts or decrypts the file at `path` in place and appends its result
// line to `log`. New contents go to a working file in the same folder (see
// engine/workingfile.h); names that already exist are never replaced.
//
// The file is read once, to its end: the transform reads the plain bytes
// (encrypt) or the cipher section, in place up to the trailer (decrypt), and
// `digester` takes the plain bytes in the same pass. A file that holds more
// or fewer bytes than its size said is refused. The file stays locked
// against other runs for the whole call, and every name operation is made
// relative to its folder, opened once. At every moment the file is whole
// under its old name, or complete under its new one, or both:
//   encrypt X:  X  ->  X and X.tlk  ->  X.tlk
//   decrypt Y:  Y  ->  Y and Y without ".tlk"  ->  Y without ".tlk"
// Before the old name goes, it is proven to lead still to the very file that
// was read: the file under it is moved aside for an instant and compared; a
// different one is put back and the file refused. A file whose name does not
// end in ".tlk" keeps it; its new contents replace the old ones in one step.
// A run killed between the two names left both: when the other name holds
// exactly the file's other form (a complete container of its contents that
// this password opens), the file is finished as if the run had not stopped.
//
// Outcomes: pfDone, pfGone (nothing done), pfWrongPassword (the stored
// digest differs), pfCancelled, and pfError when the new contents could not
// take the file's place (it is then as it was; `failure` gets why, as a
// clause without the file's name). Throws EFileRefused for a file it will
// not work on, or whose new contents it will not put in place (a damaged
// container among them), with the message that says why; FileError, named
// by the user's file, as reads, writes and name operations fail. In every
// case but pfDone the file is as it was and no working file is left.
ProcessOutcome ProcessFile(bool encrypt, const std::string& password, const std::string& path,
                           ProgressObserver& observer, ResultLog& log, FileDigester& digester,
                           const EngineSettings& settings = {}, std::string* failure = nullptr);

// Proves that the Tarnlok file at `path` opens with the password and that
// its contents match the stored digest, and appends "<name> is intact." to
// `log`. Deciphers and digests as decrypting does, in one pass, but the
// plain contents go nowhere: nothing is written, no working file is made,
// and the folder's leftovers are not looked at. The file is read under a
// shared lock: a run that works on it meanwhile is refused (and a check
// while a run works on it refuses the file).
//
// Outcomes: pfDone, pfGone, pfWrongPassword (the digest differs: a wrong
// password or damaged contents, which the format cannot tell apart),
// pfCancelled. Throws EFileRefused for a damaged container ("Invalid file
// format."), a file that changed while it was read or whose size is not
// what its file system says, and one that another run holds; FileError as
// reads fail.
ProcessOutcome CheckFile(const std::string& password, const std::string& path, ProgressObserver& observer,
                         ResultLog& log, FileDigester& digester, const EngineSettings& settings = {});

// Gives the Tarnlok file at `path` the new password, and appends
// "<name> rekeyed." to `log`. Each chunk of the cipher section is
// deciphered under the old key (as decrypting does, with the digest of the
// plain bytes on the second thread) and enciphered at once under the new
// one into the working file, so that no plain byte is ever written; the
// new container has a fresh initialisation block and the same stored
// digest. Only when the digest of the plain contents matches the stored one
// does it take the file's place, under the file's own name and by the
// protocol of ProcessFile (swapped with it where the file system can swap,
// else renamed over it after the same proof); at every moment the name
// leads to the old container or the complete new one.
//
// A file that the old password does not open but the new one does was
// rekeyed before (a run that was stopped or killed, run again): it is left
// as it is, and its line is "<name> already has the new password.";
// `alreadyRekeyed` is then set.
//
// Outcomes and exceptions as ProcessFile's; refused besides when the file
// has other names (hard links), which would keep the old password, and
// when its folder has too little free space for a second container of its
// size.
ProcessOutcome RekeyFile(const std::string& oldPassword, const std::string& newPassword, const std::string& path,
                         ProgressObserver& observer, ResultLog& log, FileDigester& digester,
                         const EngineSettings& settings = {}, std::string* failure = nullptr,
                         bool* alreadyRekeyed = nullptr);

}  // namespace tarnlok
