// Choosing which picked files suit the action, and running the action over
// them with one password.
#pragma once

#include "engine/digester.h"
#include "engine/messages.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarnlok {

struct EngineSettings {
    // The pass phrase used in place of an empty password.
    std::string emptyPasswordPassPhrase = "palmyre";
    // New contents are written to a file without a name until they are
    // complete, where the file system allows it. False always takes the
    // marked working files that other file systems get (not read from the
    // settings file; the tests use it to reach that way).
    bool unnamedWorkingFiles = true;
};

// "encrypt", "decrypt", "check" or "rekey", as messages name the errand
// ("Cannot check file ..."); with "ed" appended, what became of a file.
const char* ErrandVerb(Errand errand);

// What a run did. Front ends read their outcome from here, never from the
// texts of the messages shown during the run.
struct BatchCounts {
    int done = 0;           // files encrypted, decrypted, checked or rekeyed (or gone before their turn)
    int gone = 0;           // of those, the files that were gone
    int wrongPassword = 0;  // a wrong password ends the run (0 or 1), except a check's, which counts each
    int errors = 0;         // files that could not be replaced or were refused
    int refused = 0;        // of those, the files refused with a message of their own
    bool cancelled = false; // the observer asked the run to stop
    int stoppedAt = -1;     // the file (index in the list) that a wrong password or a stop ended the run at
};

// Thrown by the engine when the observer asks a run to stop; ProcessFile
// turns it into pfCancelled after putting the file back as it was.
class ERunCancelled {};

// A file that ProcessFile would not work on, or whose new contents it would
// not put in place (its final name is taken, it has other names, it changed
// meanwhile, another run holds it, ...). The file is as it was and nothing
// is left beside it; the message says which file and why. RunBatch shows it
// and goes on with the next file.
class EFileRefused : public std::runtime_error {
public:
    // `reason`: why, as a clause without the file's name ("its folder has
    // too little free space"), for lists that name the file themselves.
    EFileRefused(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason)) {}
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// Removes, with a warning each, the files that do not suit the action.
// First clears what interrupted runs left in the files' folders
// (ClearLeftovers, engine/leftovers.h), unless the caller has done so.
void FilterSelection(std::vector<std::string>& files, bool encrypt, MessageBoxService& messages,
                     bool clearLeftovers = true);

// `password` holds the password's bytes (Windows-1252). A file named more
// than once (by the same name or another name of it) is worked on once.
// Refused files get their message and count as errors, as do files whose
// new contents could not take their place ("Error...", with the cause in
// their FileReport) and files that a read, write or name operation failed
// for (their FileError's message, kind Error); the run goes on. A full disk
// or quota and a lack of memory end the run: the exception leaves with a
// message that names the file and the cause. `log` hears the outcome of
// every file of the list (ResultLog::FileEnded), also when an exception
// ends the run.
BatchCounts RunBatch(const std::vector<std::string>& files, bool encrypt, const std::string& password,
                     ProgressObserver& observer, ResultLog& log, MessageBoxService& messages,
                     FileDigester& digester, const EngineSettings& settings = {});

// Runs CheckFile (engine/container.h) over Tarnlok files as RunBatch runs
// ProcessFile, with one difference: a wrong password does not end the run.
// The file is told as WrongPassword and the run goes on, since a check
// changes nothing and the digest that tells a wrong password is all that
// damaged contents show too.
BatchCounts RunCheck(const std::vector<std::string>& files, const std::string& password, ProgressObserver& observer,
                     ResultLog& log, MessageBoxService& messages, FileDigester& digester,
                     const EngineSettings& settings = {});

// Runs RekeyFile (engine/container.h) over Tarnlok files as RunBatch runs
// ProcessFile: a wrong old password ends the run there, as decrypting does.
BatchCounts RunRekey(const std::vector<std::string>& files, const std::string& oldPassword,
                     const std::string& newPassword, ProgressObserver& observer, ResultLog& log,
                     MessageBoxService& messages, FileDigester& digester, const EngineSettings& settings = {});

}  // namespace tarnlok
