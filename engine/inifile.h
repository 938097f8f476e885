// A reader of INI text that takes every line as Debian's libinih (version
// 55, as built there) takes it: for the Windows build, which has no such
// library. Lines of up to 199 bytes (a longer one is read as several),
// "[section]", "name = value" or "name: value", comments from ";" or "#"
// at the start of a line and from " ;" within one, a line that begins with
// blanks as a further value of the name before it, a UTF-8 byte order mark
// at the start, blanks around names and values dropped.
#pragma once

#include <string>

namespace tarnlok {

// Called for each value; false marks its line as a faulty one.
using IniHandler = bool (*)(void* user, const char* section, const char* name, const char* value);

// 0 when every line was taken, else the number of the first faulty line
// (one that is none of the above, or whose value the handler refused); the
// lines after it are still read.
int ParseIniText(const std::string& text, IniHandler handler, void* user);

}  // namespace tarnlok
