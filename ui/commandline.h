// The window program's command line: tarnlok [OPTION]... [FILE]...
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnlok {

inline constexpr int kExitUsage = 64;  // bad usage, as tarnlok-cli

struct StartRequest {
    // Set when the program ends at once: after the help or the version
    // (0, or 1 when standard output could not be written), a usage error
    // (kExitUsage), or a file name that cannot be made absolute (1);
    // nothing else has been done.
    std::optional<int> exitStatus;
    // The files to open, as absolute paths in the file system's encoding.
    std::vector<std::string> files;
};

// Reads the arguments before any window exists: --help and --version answer
// on standard output, a usage error is told on standard error. Qt's own
// options are not taken (its environment variables are).
StartRequest ParseCommandLine(int argc, char** argv);

}  // namespace tarnlok
