#pragma once
// The user's settings: the output policy and, for each setting, where its value came from. A
// value comes from the default, then the settings file, then the command line, the later
// overriding the earlier.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "app/output/output_policy.h"

namespace lk {

// Bad settings. The message is complete: it names where the fault is (file:line:column, or the
// command-line option) and what is wrong.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using SettingValue = std::variant<bool, std::int64_t, std::string>;

// One setting as users write it: its key in the file's section, its command-line option, and how
// it reaches the policy.
struct SettingDefinition {
    const char* section;
    const char* key;
    // The option that sets it; a true/false setting's option is a flag that sets it true.
    const char* option;
    const char* optionValueName;
    const char* meaning;
    // Stores a value of the setting's type in the policy. Throws std::invalid_argument with a
    // message (no position) when the value is out of range or does not compile.
    void (*apply)(OutputPolicy& policy, const SettingValue& value);
    SettingValue (*read)(const OutputPolicy& policy);

    std::string Name() const { return std::string(section) + "." + key; }
};

const std::vector<SettingDefinition>& SettingDefinitions();

struct Settings {
    OutputPolicy policy;
    // Where each setting's value came from, by its Name(): "default", the file, or the option.
    std::map<std::string, std::string> origins;

    Settings();
};

// Reads a TOML settings text into `settings`; `source` names the file in messages. Throws
// SettingsError for a syntax error, an unknown section or key, a wrong type, a value out of
// range and a template that does not compile, naming file:line:column.
void LoadSettingsText(const std::string& text, const std::string& source, Settings& settings);
// The same for a file; a file that cannot be read is a SettingsError too.
void LoadSettingsFile(const std::string& path, Settings& settings);

// Sets one setting from its command-line option's text. Throws SettingsError naming the option.
void ApplyOptionText(const SettingDefinition& definition, const std::string& text,
                     Settings& settings);

// The effective settings as a TOML text that loads back to the same values, with where each came
// from as a comment.
std::string PrintSettings(const Settings& settings);

}  // namespace lk
