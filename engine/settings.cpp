#include "engine/settings.h"

#include "engine/codepage.h"

#include <ini.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarnlok {

namespace {

struct ParseState {
    EngineSettings settings;
    std::string error;
};

int OnEntry(void* user, const char* section, const char* name, const char* value) {
    auto& state = *static_cast<ParseState*>(user);
    if (strcasecmp(section, "Engine") == 0 && strcasecmp(name, "EmptyPasswordPassPhrase") == 0) {
        const auto bytes = Utf8ToWindows1252(value);
        if (!bytes) {
            state.error = "EmptyPasswordPassPhrase holds a character that has no Windows-1252 byte";
            return 0;
        }
        state.settings.emptyPasswordPassPhrase = *bytes;
    }
    return 1;  // unknown keys are left for other parts of the program
}

}  // namespace

std::string DefaultSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/tarnlok/tarnlok.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/tarnlok/tarnlok.conf";
    return {};
}

EngineSettings LoadEngineSettings(const std::string& path) {
    if (path.empty()) return {};
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        if (errno == ENOENT) return {};
        throw SettingsError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    }
    ParseState state;
    const int result = ini_parse_file(file, OnEntry, &state);
    std::fclose(file);
    if (result != 0) {
        std::string message = "Settings file \"" + path + "\", line " + std::to_string(result) + ": ";
        message += state.error.empty() ? "not a valid setting" : state.error;
        throw SettingsError(message);
    }
    return state.settings;
}

EngineSettings LoadEngineSettings() { return LoadEngineSettings(DefaultSettingsPath()); }

}  // namespace tarnlok
