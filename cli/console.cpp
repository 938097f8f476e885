#include "cli/console.h"

#include "cli/terminal.h"
#include "engine/codepage.h"

#include <cstdint>
#include <optional>

namespace tarnlok::cli {

namespace {

// The length of the UTF-8 character at `i` when it is well formed and can be
// shown on a line (no control character, no line or paragraph separator); 0
// otherwise.
size_t ShowableCharacter(const std::string& text, size_t i) {
    size_t next = i;
    const std::optional<char32_t> c = NextUtf8Character(text, next);
    if (!c) return 0;
    // C0 and C1 controls, delete, the line and paragraph separators.
    if (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F) || *c == 0x2028 || *c == 0x2029) return 0;
    return next - i;
}

bool NeedsQuoting(const std::string& name) {
    for (size_t i = 0; i < name.size();) {
        const size_t n = ShowableCharacter(name, i);
        if (n == 0) return true;
        i += n;
    }
    return false;
}

void AppendEscape(std::string& out, uint8_t byte) {
    static const char kLetters[] = "abtnvfr";  // bytes 7 to 13
    out += '\\';
    if (byte >= 7 && byte <= 13) {
        out += kLetters[byte - 7];
    } else {
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
}

void WriteError(const std::string& text) {
    std::string ignored;
    (void)WriteAll(StandardStream::Error, text, ignored);
}

// How long the progress line stays away after a result line went to another
// program.
constexpr auto kResultPause = std::chrono::milliseconds(100);

}  // namespace

std::string QuoteName(const std::string& name) {
    if (!NeedsQuoting(name)) return name;
    // Showable runs go in single quotes, the rest in $'...' with escapes.
    std::string out = "'";
    for (size_t i = 0; i < name.size();) {
        const size_t n = ShowableCharacter(name, i);
        if (n > 0) {
            if (name[i] == '\'') {
                out += "'\\''";
            } else {
                out.append(name, i, n);
            }
            i += n;
            continue;
        }
        out += "'$'";
        while (i < name.size() && ShowableCharacter(name, i) == 0) AppendEscape(out, static_cast<uint8_t>(name[i++]));
        out += "''";
    }
    out += "'";
    if (out.size() >= 3 && out.compare(out.size() - 3, 3, "'''") == 0) out.resize(out.size() - 2);
    return out;
}

std::string QuotePath(const std::string& path) {
    return NeedsQuoting(path) ? QuoteName(path) : "\"" + path + "\"";
}

void Console::HoldStandardStreams() { cli::HoldStandardStreams(); }

void Console::Message(const std::string& text) {
    std::string shown = text;
    for (const auto& path : paths_) {
        if (!NeedsQuoting(path)) continue;
        const std::string raw = "\"" + path + "\"";
        const std::string quoted = QuoteName(path);
        for (size_t at = shown.find(raw); at != std::string::npos; at = shown.find(raw, at + quoted.size())) {
            shown.replace(at, raw.size(), quoted);
        }
    }
    // Whatever else cannot be shown on one line becomes a question mark.
    for (size_t i = 0; i < shown.size();) {
        const size_t n = ShowableCharacter(shown, i);
        if (n == 0) shown[i++] = '?';
        i += n;
    }
    ClearProgress();
    WriteError("tarnlok-cli: " + shown + "\n");
}

bool Console::Write(const std::string& text) {
    if (outputFailed_) return false;
    ClearProgress();
    std::string why;
    if (WriteAll(StandardStream::Output, text, why)) {
        static const bool toTerminal = IsTerminal(StandardStream::Output);
        if (!toTerminal) progressHeldUntil_ = std::chrono::steady_clock::now() + kResultPause;
        return true;
    }
    outputFailed_ = true;
    Message("Cannot write to standard output. " + why + ".");
    return false;
}

void Console::DrawProgress(const std::string& line) {
    if (std::chrono::steady_clock::now() < progressHeldUntil_ || !InForeground()) return;
    WriteError(OverDrawnLine(line));
    progressShown_ = true;
}

void Console::ClearProgress() {
    if (!progressShown_) return;
    progressShown_ = false;
    // Moved to the background, the line is left where it is: the shell has
    // written below it since.
    if (InForeground()) WriteError(WipedLine());
}

Console& TheConsole() {
    static Console console;
    return console;
}

}  // namespace tarnlok::cli
