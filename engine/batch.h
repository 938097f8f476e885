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

struct BatchCounts {
    int done = 0;
    int wrongPassword = 0;
};

// Removes, with a warning each, the files that do not suit the action.
void FilterSelection(std::vector<std::string>& files, bool encrypt, MessageBoxService& messages);

// `password` holds the password's bytes (Windows-1252). Exceptions leave it
// uncaught and end the run.
BatchCounts RunBatch(const std::vector<std::string>& files, bool encrypt, const std::string& password,
                     ProgressObserver& observer, ResultLog& log, MessageBoxService& messages,
                     FileDigester& digester, const EngineSettings& settings = {});

}  // namespace tarnlok
