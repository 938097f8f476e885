/*
 * Converts between the program's UTF-8 and the UTF-16 Windows uses, and fetches the system's text
 * for an error number. Wide decodes one UTF-8 sequence at a time, and Narrow encodes one code unit
 * or surrogate pair at a time. A lone surrogate is carried through both as a three-byte form, so
 * names that are not valid UTF-16 still round-trip.
 */
#include "platform/win32/text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tarnlok::win32 {

std::wstring Wide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t c = 0;
        size_t length = 0;
        // The lead byte gives both the sequence length and its first payload bits; a byte that
        // fits none of the patterns leaves length at 0.
        if (lead < 0x80) {
            c = lead, length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F, length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F, length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07, length = 4;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // Example: C3 A9 gives 0x03 from the lead and then (0x03 << 6) | 0x29, which is
            // U+00E9.
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and values beyond Unicode are not UTF-8.
        static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // Only the lead byte is skipped, so each bad byte becomes its own U+FFFD. For the overlong
        // C0 80, the value 0 is below 0x80, and the stray 80 that follows then fails as a lead,
        // giving two replacements.
        if (!valid || c < kLeast[length] || c > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            // U+1F600 minus 0x10000 is 0xF600, which splits into the pair D83D DE00.
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));  // a lone surrogate stays one
        }
        i += length;
    }
    return out;
}

std::string Narrow(const wchar_t* text, size_t size) {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        // A high surrogate joins with the next unit only when that unit is a low surrogate;
        // otherwise it is encoded alone in three bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < size) {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

std::string ErrorText(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When the system has no text, the number itself is reported, as "Error 5".
    if (length == 0 || buffer == nullptr) return "Error " + std::to_string(error);
    std::string text = Narrow(buffer, length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace tarnlok::win32
