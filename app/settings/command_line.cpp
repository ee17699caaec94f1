#include "app/settings/command_line.h"

#include <CLI/CLI.hpp>
#include <filesystem>

namespace lk {

SettingsOptions::SettingsOptions(CLI::App& app) {
    app.add_option("--settings", settingsFile_,
                   "read the settings from FILE instead of the usual settings file")
        ->type_name("FILE");
    app.add_flag("--print-settings", printRequested_,
                 "show the effective settings and where each came from, then end");
    overrides_.reserve(SettingDefinitions().size());
    for (const SettingDefinition& definition : SettingDefinitions()) {
        overrides_.push_back({&definition, "", false});
    }
    for (Override& entry : overrides_) {
        const SettingDefinition& definition = *entry.definition;
        const std::string help = definition.meaning + std::string(" [") + definition.Name() + "]";
        if (std::holds_alternative<bool>(definition.read(OutputPolicy{}))) {
            app.add_flag_callback(
                definition.option, [&entry] { entry.given = true; }, help);
        } else {
            app.add_option_function<std::string>(
                   definition.option,
                   [&entry](const std::string& text) {
                       entry.text = text;
                       entry.given = true;
                   },
                   help)
                ->type_name(definition.optionValueName);
        }
    }
}

Settings SettingsOptions::Resolve(const std::vector<std::string>& defaultFiles) const {
    Settings settings;
    if (!settingsFile_.empty()) {
        LoadSettingsFile(settingsFile_, settings);
    } else {
        for (const std::string& file : defaultFiles) {
            std::error_code error;
            if (std::filesystem::exists(file, error)) {
                LoadSettingsFile(file, settings);
                break;
            }
        }
    }
    for (const Override& entry : overrides_) {
        if (entry.given) {
            ApplyOptionText(*entry.definition, entry.text, settings);
        }
    }
    return settings;
}

std::string CommandLineErrorText(const CLI::App& app, const CLI::Error& error) {
    std::string what = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !app.remaining().empty()) {
        const std::string argument = app.remaining().front();
        // A leading dash tells the two apart: "--foo" gives "unknown option --foo", "foo" gives
        // "unexpected argument foo".
        what =
            (argument.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + argument;
    }
    return what + "; try --help";
}

}  // namespace lk
