// Choosing which picked files suit the action, and running the action over
// them with one password.
#pragma once

#include "engine/messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnlok {

// Computes file digests; the window's MD5 component implements it, and
// Md5FileDigester (engine/container.h) is a ready one.
class FileDigester {
public:
    virtual ~FileDigester() = default;
    virtual void DigestFile(const std::string& path) = 0;  // throws on open / read errors
    virtual void GetDigest(uint8_t digest[16]) const = 0;
};

struct EngineSettings {
    // The pass phrase used in place of an empty password.
    std::string emptyPasswordPassPhrase = "palmyre";
};

// What a run did. Front ends read their outcome from here, never from the
// texts of the messages shown during the run.
struct BatchCounts {
    int done = 0;           // files encrypted or decrypted (or gone before their turn)
    int wrongPassword = 0;  // 0 or 1: a wrong password ends the run
    int errors = 0;         // files that could not be replaced or were refused
    bool cancelled = false; // the observer asked the run to stop
    int stoppedAt = -1;     // the file (index in the list) that a wrong password or a stop ended the run at
};

// Thrown by the engine when the observer asks a run to stop; ProcessFile
// turns it into pfCancelled after putting the file back as it was.
class ERunCancelled {};

// Removes, with a warning each, the files that do not suit the action.
void FilterSelection(std::vector<std::string>& files, bool encrypt, MessageBoxService& messages);

// `password` holds the password's bytes (Windows-1252). Exceptions leave it
// uncaught and end the run.
BatchCounts RunBatch(const std::vector<std::string>& files, bool encrypt, const std::string& password,
                     ProgressObserver& observer, ResultLog& log, MessageBoxService& messages,
                     FileDigester& digester, const EngineSettings& settings = {});

}  // namespace tarnlok
