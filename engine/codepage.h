#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarnlok {

// Decodes the UTF-8 character that starts at `i` (which must be inside the
// text) and moves `i` past it; nullopt, with `i` unmoved, when the bytes
// there are not well-formed UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> NextUtf8Character(const std::string& text, size_t& i);

// The Windows-1252 byte of a character; nullopt when it has none.
std::optional<uint8_t> ToWindows1252(char32_t c);

// The Windows-1252 bytes of a UTF-8 text; nullopt when a character has no
// Windows-1252 byte (or the text is not valid UTF-8).
std::optional<std::string> Utf8ToWindows1252(const std::string& utf8);

}  // namespace tarnlok
