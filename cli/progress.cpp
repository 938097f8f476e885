/*
 * RunProgress turns the engine's per-file callbacks into a single progress line. The constructor
 * reads every file's size up front. FileStarted moves to a file and resets its figures, and
 * ReportProgressMax and ReportProgress set the share of that file done. Draw adds the bytes of the
 * earlier files to get the run's speed and time left. It redraws at most every 100 ms, except for
 * forced draws when a file starts and finishes, and Close wipes the line.
 */
#include "cli/progress.h"

#include "cli/signals.h"
#include "cli/terminal.h"
#include "platform/file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarnlok::cli {

namespace {

// Unforced draws closer together than this are skipped.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Amount(double bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) bytes /= 1024, ++unit;
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

std::string Duration(double seconds) {
    // Rounds to the nearest second; 3725 gives "1:02:05", 125 gives "2:05".
    const long long s = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    }
    return text;
}

// "Encrypting", "Checking", ...
std::string Gerund(Errand errand) {
    std::string verb = ErrandVerb(errand);
    // Capitalizes by ASCII offset, which fits a verb starting with a lowercase letter: "encrypt"
    // becomes "Encrypting".
    verb[0] = static_cast<char>(verb[0] - 'a' + 'A');
    return verb + "ing";
}

}  // namespace

RunProgress::RunProgress(Console& console, const std::vector<std::string>& files, Options options)
    : console_(console), options_(options), files_(files) {
    for (const auto& path : files) {
        const auto status = StatusOf(path);
        // A file whose status cannot be read counts as 0 bytes, both on its own and in the total.
        sizes_.push_back(status ? status->size : 0);
        total_ += sizes_.back();
    }
    // The run's clock: speed is averaged over the whole run, not per file.
    start_ = std::chrono::steady_clock::now();
}

void RunProgress::FileStarted(size_t index, size_t) {
    // A repeated call for the current file does not reset its figures, and an index past the list
    // is ignored.
    if (index < files_.size() && static_cast<long>(index) != current_) StartFile(index);
}

void RunProgress::ReportProgressMax(long long max) {
    // A negative maximum counts as 0, and the position is pulled down so it never exceeds the new
    // maximum.
    max_ = std::max(0LL, max);
    position_ = std::min(position_, max_);
}

void RunProgress::ReportProgress(long long position) {
    position_ = std::clamp(position, 0LL, max_);
    // A maximum of 0 gives 0 rather than a division by zero.
    fraction_ = max_ > 0 ? static_cast<double>(position_) / static_cast<double>(max_) : 0;
    Draw(false);
}

// Polled by the engine; either cause stops the run at its next step.
bool RunProgress::CancelRequested() { return StopSignal() != 0 || console_.OutputFailed(); }

void RunProgress::FileFinished() {
    // Forced, so 100% shows even when the last update fell inside the redraw interval.
    fraction_ = 1;
    Draw(true);
}

void RunProgress::Close() { console_.ClearProgress(); }

void RunProgress::StartFile(size_t index) {
    before_ = 0;
    // Bytes of the earlier files, all counted as done for the run's figures.
    for (size_t i = 0; i < index; ++i) before_ += sizes_[i];
    current_ = static_cast<long>(index);
    max_ = position_ = 0;
    fraction_ = 0;
    if (options_.verbose) {
        console_.Message(Gerund(options_.errand) + " " + QuotePath(files_[index]) + " (file " +
                         std::to_string(index + 1) + " of " + std::to_string(files_.size()) + ", " +
                         Amount(static_cast<double>(sizes_[index])) + ").");
    }
    // Forced, so the new file number shows at once.
    Draw(true);
}

void RunProgress::Draw(bool force) {
    // Nothing is drawn while the bar is off or before the first file has started.
    if (!options_.bar || current_ < 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;

    const double fraction = fraction_;
    const double size = static_cast<double>(sizes_[static_cast<size_t>(current_)]);
    // Files of 100 and 300 bytes with the second half done: 100 + 0.5 * 300 = 250 of 400.
    const double runDone = static_cast<double>(before_) + fraction * size;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string speed = "--";
    std::string left = "--:--";
    // Before half a second or any progress, the speed would be unreliable or divide by zero. 250
    // bytes in 5 s gives 50 B/s, and the 150 bytes left give "0:03".
    if (seconds >= 0.5 && runDone > 0) {
        const double perSecond = runDone / seconds;
        speed = Amount(perSecond) + "/s";
        left = Duration((static_cast<double>(total_) - runDone) / perSecond);
    }
    const int percent = static_cast<int>(fraction * 100);
    // Fixed widths, so that the bar keeps its length as the figures change.
    // A narrow terminal gets fewer figures: time left and speed go first.
    char figures[3][160];
    std::snprintf(figures[0], sizeof figures[0], "%3d%%  %9s of %-9s  %11s  %7s left", percent,
                  Amount(fraction * size).c_str(), Amount(size).c_str(), speed.c_str(), left.c_str());
    std::snprintf(figures[1], sizeof figures[1], "%3d%%  %9s of %-9s", percent, Amount(fraction * size).c_str(),
                  Amount(size).c_str());
    std::snprintf(figures[2], sizeof figures[2], "%3d%%", percent);
    const std::string head = "File " + std::to_string(current_ + 1) + " of " + std::to_string(files_.size()) + " ";
    constexpr size_t kMinBar = 10;
    constexpr size_t kMaxBar = 30;

    const size_t width = TerminalWidth() - 1;  // the last column would wrap on some terminals
    const char* shown = figures[2];
    // Takes the fullest figures that fit beside a 10-column bar, else the percent only. At 80
    // columns (width 79), "File 1 of 2 " needs 12 + 10 + 3 + 55 = 80 with figures[0], so the
    // 28-column figures[1] is shown.
    for (const char* candidate : figures) {
        if (head.size() + kMinBar + 3 + std::strlen(candidate) <= width) {
            shown = candidate;
            break;
        }
    }
    // The 3 columns are "[" and "] ".
    const size_t used = head.size() + 3 + std::strlen(shown);
    // The bar takes the space left, from 10 to 30 columns; in the example above 79 - 43 = 36
    // becomes 30.
    const size_t barWidth = std::clamp<size_t>(width > used ? width - used : 0, kMinBar, kMaxBar);
    // Truncates, so a cell fills only when fully reached; fraction 1 fills all cells.
    const size_t filled = static_cast<size_t>(fraction * static_cast<double>(barWidth));
    std::string line = head + "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "] " + shown;
    // When even the percent-only line with a 10-column bar is too wide, it is cut at the width.
    if (line.size() > width) line.resize(width);
    console_.DrawProgress(line);
}

}  // namespace tarnlok::cli
