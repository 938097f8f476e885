// What tarnlok-cli needs of its standard streams and its terminal, one
// implementation per system (cli/posix/, cli/win32/); the rest of the
// program is the same on both.
#pragma once

#include <cstddef>
#include <string>

namespace tarnlok::cli {

enum class StandardStream { Input, Output, Error };

// Makes sure standard input, output and error are open (POSIX: so that no
// file the engine opens can take their numbers; a closed standard output
// gets a descriptor that cannot be written, so that result lines fail
// visibly instead of landing in a user's file).
void HoldStandardStreams();

// Writes all of `text` (UTF-8); false when it cannot, with the system's
// text for why in `why`. A Windows console is given the text as UTF-16,
// whatever its code page; pipes and files get the UTF-8 bytes.
bool WriteAll(StandardStream stream, const std::string& text, std::string& why);

// Whether the stream is a terminal (Windows: a console).
bool IsTerminal(StandardStream stream);

// Whether the program may draw on the terminal of standard error: a job in
// the background would draw over the shell's prompt and lines. Windows has
// no such jobs.
bool InForeground();

// The columns of the terminal of standard error (80 when it does not tell).
size_t TerminalWidth();

// What draws `line` over the current line of the terminal, and what wipes
// that line again.
std::string OverDrawnLine(const std::string& line);
std::string WipedLine();

// The program itself (cli/main.cpp), from its arguments as UTF-8 text; the
// system's entry point calls it (Windows: wmain, in cli/win32/main.cpp).
int Main(int argc, char** argv);

}  // namespace tarnlok::cli
