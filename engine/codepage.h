#pragma once

#include <optional>
#include <string>

namespace tarnlok {

// The Windows-1252 bytes of a UTF-8 text; nullopt when a character has no
// Windows-1252 byte (or the text is not valid UTF-8).
std::optional<std::string> Utf8ToWindows1252(const std::string& utf8);

}  // namespace tarnlok
