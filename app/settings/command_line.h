#pragma once
// The settings' command-line options, shared by the programs, on CLI11; each program adds its
// own options beside them.

#include <string>
#include <vector>

#include "app/settings/settings.h"

namespace CLI {
class App;
class Error;
}  // namespace CLI

namespace lk {

class SettingsOptions {
public:
    // Adds --settings, --print-settings and one option per setting to `app`.
    explicit SettingsOptions(CLI::App& app);
    // The options write into this object while `app` parses.
    SettingsOptions(const SettingsOptions&) = delete;
    SettingsOptions& operator=(const SettingsOptions&) = delete;

    // After `app` has parsed the command line: the defaults, then the settings file (the one
    // --settings names, or else the first of `defaultFiles` that exists), then the options.
    // Throws SettingsError.
    Settings Resolve(const std::vector<std::string>& defaultFiles) const;
    bool PrintRequested() const { return printRequested_; }

private:
    struct Override {
        const SettingDefinition* definition;
        std::string text;
        bool given = false;
    };

    std::string settingsFile_;
    bool printRequested_ = false;
    std::vector<Override> overrides_;
};

// A bad command line in one line, naming the argument and pointing at --help:
// "unknown option --foo; try --help".
std::string CommandLineErrorText(const CLI::App& app, const CLI::Error& error);

}  // namespace lk
