// What tarnlok-cli writes: result lines on standard output, messages and the
// progress line on standard error, with every file name kept on one line.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnlok::cli {

// Bad usage: reported with a pointer to --help, exit status 64.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name as it is when it is valid UTF-8 without control characters;
// otherwise quoted for the shell the way ls does: 'new'$'\n''line'.
std::string QuoteName(const std::string& name);

// A path for a message: in double quotes, or QuoteName's form when it needs it.
std::string QuotePath(const std::string& path);

class Console {
public:
    // Makes sure standard input, output and error are open, so that no file
    // the engine opens can take their numbers. A closed standard output gets a
    // descriptor that cannot be written: result lines then fail visibly
    // instead of landing in a user's file.
    static void HoldStandardStreams();

    // "tarnlok-cli: " and the text on standard error, on a line of its own.
    // Paths given to KnowPaths are quoted where the text holds them raw.
    void Message(const std::string& text);

    // Writes to standard output at once, the progress line wiped first. On
    // failure the error is reported once and false returned; OutputFailed()
    // then stays true.
    bool Write(const std::string& text);
    bool OutputFailed() const { return outputFailed_; }

    // The progress line: drawn over itself on standard error, wiped before
    // any message or result line. It is drawn only while the program is in
    // its terminal's foreground, and not for a moment after a result line went
    // to a pipe or a file, so that a reader of that (tee) can show the line
    // on the terminal before the progress line comes back.
    void DrawProgress(const std::string& line);
    void ClearProgress();

    void KnowPaths(std::vector<std::string> paths) { paths_ = std::move(paths); }

private:
    std::vector<std::string> paths_;
    bool progressShown_ = false;
    bool outputFailed_ = false;
    std::chrono::steady_clock::time_point progressHeldUntil_{};
};

Console& TheConsole();

}  // namespace tarnlok::cli
