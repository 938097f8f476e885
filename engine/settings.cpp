#include "engine/settings.h"

#include "engine/codepage.h"
#include "engine/inifile.h"
#include "platform/file.h"

#ifndef _WIN32
#include <ini.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarnlok {

namespace {

struct ParseState {
    EngineSettings settings;
    std::string error;
};

bool EqualIgnoringCase(const char* a, const char* b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower(*a) != lower(*b)) return false;
    }
    return *a == *b;
}

bool OnEntry(void* user, const char* section, const char* name, const char* value) {
    auto& state = *static_cast<ParseState*>(user);
    if (EqualIgnoringCase(section, "Engine") && EqualIgnoringCase(name, "EmptyPasswordPassPhrase")) {
        const auto bytes = Utf8ToWindows1252(value);
        if (!bytes) {
            state.error = "EmptyPasswordPassPhrase holds a character that has no Windows-1252 byte";
            return false;
        }
        state.settings.emptyPasswordPassPhrase = *bytes;
    }
    return true;  // unknown keys are left for other parts of the program
}

// The line of the first faulty entry, 0 when there is none; throws
// SettingsError when the file exists but cannot be read. `found` tells
// whether there is a file at all.
#ifdef _WIN32
// The settings file is read whole through the platform's files (which take
// the path as UTF-8) by the project's reader of INI text.
int ParseFile(const std::string& path, ParseState& state, bool& found) {
    std::string text;
    try {
        File file = File::Open(path, File::Access::Read, FileShare::ReadWrite);
        text.resize(file.Size());
        text.resize(file.Read(text.data(), text.size()));
    } catch (const FileError& e) {
        found = e.Fault() != FileFault::Missing;
        if (found) throw SettingsError(e.what());
        return 0;
    }
    found = true;
    return ParseIniText(text, OnEntry, &state);
}
#else
int ParseFile(const std::string& path, ParseState& state, bool& found) {
    FILE* file = std::fopen(path.c_str(), "r");
    found = file != nullptr || errno != ENOENT;
    if (file == nullptr) {
        if (!found) return 0;
        throw SettingsError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    }
    const int result = ini_parse_file(
        file,
        [](void* user, const char* section, const char* name, const char* value) {
            return OnEntry(user, section, name, value) ? 1 : 0;
        },
        &state);
    std::fclose(file);
    return result;
}
#endif

}  // namespace

std::string DefaultSettingsPath() {
    const std::string folder = UserSettingsFolder();
    if (folder.empty()) return {};
    return JoinPath(JoinPath(folder, "tarnlok"), "tarnlok.conf");
}

EngineSettings LoadEngineSettings(const std::string& path) {
    if (path.empty()) return {};
    ParseState state;
    bool found = false;
    const int result = ParseFile(path, state, found);
    if (!found) return {};
    if (result != 0) {
        std::string message = "Settings file \"" + path + "\", line " + std::to_string(result) + ": ";
        message += state.error.empty() ? "not a valid setting" : state.error;
        throw SettingsError(message);
    }
    return state.settings;
}

EngineSettings LoadEngineSettings() { return LoadEngineSettings(DefaultSettingsPath()); }

}  // namespace tarnlok
