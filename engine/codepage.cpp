/*
 * Turns UTF-8 text, often a password, into Windows-1252 bytes by decoding one character at a time,
 * mapping each to its byte, and stopping at the first that fails, with the partial result wiped.
 */
#include "engine/codepage.h"

#include "crypto/wipe.h"

#include <cstdint>

namespace tarnlok {

namespace {

// The characters of Windows-1252 bytes 0x80 to 0x9F; 0 where the byte has none.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::optional<uint8_t> ToWindows1252(char32_t c) {
    // Here the byte equals the code point: U+00E9 gives 0xE9.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
    for (int i = 0; i < 32; ++i) {
        // A match at index 3 gives byte 0x83.
        if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

std::optional<char32_t> NextUtf8Character(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    int length;
    char32_t c;
    char32_t minimum;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte's top bits give the length; minimum is the smallest code point needing
        // that length, so overlong forms fail.
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end fails before reading past it.
    if (i + static_cast<size_t>(length) > text.size()) return std::nullopt;
    for (int k = 1; k < length; ++k) {
        const uint8_t next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    // `i` moves only after every check passes.
    i += static_cast<size_t>(length);
    return c;
}

std::optional<std::string> Utf8ToWindows1252(const std::string& utf8) {
    std::optional<std::string> result(std::in_place);
    result->reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = NextUtf8Character(utf8, i);
        const auto b = c ? ToWindows1252(*c) : std::nullopt;
        if (!b) {
            // The text is often a password: the bytes made of it so far are
            // wiped, not left in freed memory.
            Wipe(*result);
            return std::nullopt;
        }
        result->push_back(static_cast<char>(*b));
    }
    return result;
}

}  // namespace tarnlok
