// The engine's settings, read from an INI file:
//   $XDG_CONFIG_HOME/tarnlok/tarnlok.conf (else ~/.config/tarnlok/tarnlok.conf)
//   %APPDATA%\tarnlok\tarnlok.conf on Windows
//
//   [Engine]
//   EmptyPasswordPassPhrase = palmyre
//
// A missing file gives the defaults.
#pragma once

#include "engine/batch.h"

#include <stdexcept>
#include <string>

namespace tarnlok {

class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const std::string& message) : std::runtime_error(message) {}
};

// Where the settings file is looked for; empty when neither XDG_CONFIG_HOME
// nor HOME is set (Windows: APPDATA).
std::string DefaultSettingsPath();

// Reads the settings file; texts are UTF-8 and stored as Windows-1252 bytes.
// Throws SettingsError for a file that cannot be read or parsed, or a value
// with a character that has no Windows-1252 byte.
EngineSettings LoadEngineSettings(const std::string& path);
EngineSettings LoadEngineSettings();  // from DefaultSettingsPath()

}  // namespace tarnlok
