// The run as tarnlok-cli shows it: a progress line on the terminal with the
// bytes done, the speed and the time left, a line per step when asked for,
// and the answer to the engine's question whether to stop.
#pragma once

#include "cli/console.h"
#include "engine/batch.h"
#include "engine/messages.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnlok::cli {

class RunProgress : public ProgressObserver {
public:
    struct Options {
        Errand errand = Errand::Encrypt;
        bool bar = false;      // draw the progress line (standard error is a terminal)
        bool verbose = false;  // a message for each step
    };
    RunProgress(Console& console, const std::vector<std::string>& files, Options options);

    // The window's words; the line here is made from FileStarted's figures.
    void ReportStatus(const std::string&) override {}
    void FileStarted(size_t index, size_t count) override;
    void ReportProgressMax(long long max) override;
    void ReportProgress(long long position) override;
    void PumpEvents() override {}
    // True once a stop signal came or standard output failed.
    bool CancelRequested() override;

    // From the result log: the current file is complete.
    void FileFinished();
    // Wipes the progress line.
    void Close();

private:
    void StartFile(size_t index);
    void Draw(bool force);

    Console& console_;
    Options options_;
    const std::vector<std::string>& files_;
    std::vector<uint64_t> sizes_;
    uint64_t total_ = 0;    // bytes of all files
    uint64_t before_ = 0;   // bytes of the files before the current one
    long current_ = -1;
    long long max_ = 0;
    long long position_ = 0;
    double fraction_ = 0;   // share of the current file done, 0 to 1
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace tarnlok::cli
