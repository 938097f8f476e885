#include "engine/inifile.h"

#include <cstring>

namespace tarnlok {

namespace {

constexpr size_t kMaxLine = 200;    // bytes of a line read at once, its end included
constexpr size_t kMaxSection = 50;  // bytes kept of a section's name, its end included
constexpr size_t kMaxName = 50;     // bytes kept of the name a further line adds to

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char* TrimEnd(char* text) {
    char* end = text + std::strlen(text);
    while (end > text && IsBlank(end[-1])) *--end = '\0';
    return text;
}

char* SkipBlanks(char* text) {
    while (*text != '\0' && IsBlank(*text)) ++text;
    return text;
}

// The first of `chars` (when given) or the start of a comment: ";" after a blank.
char* FindCharsOrComment(char* text, const char* chars) {
    bool afterBlank = false;
    while (*text != '\0' && (chars == nullptr || std::strchr(chars, *text) == nullptr) &&
           !(afterBlank && *text == ';')) {
        afterBlank = IsBlank(*text);
        ++text;
    }
    return text;
}

void CopyCut(char* to, const char* from, size_t size) {
    std::strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}

}  // namespace

int ParseIniText(const std::string& text, IniHandler handler, void* user) {
    char line[kMaxLine];
    char section[kMaxSection] = "";
    char previousName[kMaxName] = "";
    int lineNumber = 0;
    int error = 0;
    size_t at = 0;
    // Up to kMaxLine - 1 bytes at a time, to a line feed or a NUL.
    while (at < text.size() && text[at] != '\0') {
        size_t length = 0;
        while (length + 1 < kMaxLine && at < text.size() && text[at] != '\0') {
            line[length++] = text[at++];
            if (line[length - 1] == '\n') break;
        }
        line[length] = '\0';
        ++lineNumber;
        char* start = line;
        if (lineNumber == 1 && std::strncmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
        start = SkipBlanks(TrimEnd(start));

        if (*start == ';' || *start == '#') {
            // A comment.
        } else if (*previousName != '\0' && *start != '\0' && start > line) {
            // A further value of the name before.
            char* end = FindCharsOrComment(start, nullptr);
            *end = '\0';
            TrimEnd(start);
            if (!handler(user, section, previousName, start) && error == 0) error = lineNumber;
        } else if (*start == '[') {
            char* end = FindCharsOrComment(start + 1, "]");
            if (*end == ']') {
                *end = '\0';
                CopyCut(section, start + 1, sizeof section);
                *previousName = '\0';
            } else if (error == 0) {
                error = lineNumber;
            }
        } else if (*start != '\0') {
            char* end = FindCharsOrComment(start, "=:");
            if (*end == '=' || *end == ':') {
                *end = '\0';
                char* name = TrimEnd(start);
                char* value = end + 1;
                end = FindCharsOrComment(value, nullptr);
                *end = '\0';
                value = TrimEnd(SkipBlanks(value));
                CopyCut(previousName, name, sizeof previousName);
                if (!handler(user, section, name, value) && error == 0) error = lineNumber;
            } else if (error == 0) {
                error = lineNumber;
            }
        }
    }
    return error;
}

}  // namespace tarnlok
