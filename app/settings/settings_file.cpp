// The settings file (TOML, read by toml++), the command line's texts, and the printout.

#include <toml++/toml.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/settings/settings.h"

namespace lk {

namespace {

std::string Where(const std::string& source, const toml::source_region& region) {
    return source + ":" + std::to_string(region.begin.line) + ":" +
           std::to_string(region.begin.column);
}

const char* TypeName(const SettingValue& value) {
    // The index follows the order of the alternatives in SettingValue: 0 is bool, 1 is
    // std::int64_t, 2 is std::string. ValueOfType, TomlValue and ApplyOptionText rely on the same
    // order, so reordering the variant means changing all four.
    switch (value.index()) {
        case 0:
            return "true or false";
        case 1:
            return "a whole number";
        default:
            return "a text in quotes";
    }
}

// The node's value when it has the setting's type.
std::optional<SettingValue> ValueOfType(const toml::node& node, const SettingValue& type) {
    // Only the kind of value in "type" counts, not its content. Nothing is converted: for a whole
    // number, both 5.0 and "5" in quotes give no value, and 1 does not pass for true.
    switch (type.index()) {
        case 0:
            if (const auto* boolean = node.as_boolean()) {
                return SettingValue(boolean->get());
            }
            break;
        case 1:
            if (const auto* integer = node.as_integer()) {
                return SettingValue(integer->get());
            }
            break;
        default:
            if (const auto* text = node.as_string()) {
                return SettingValue(text->get());
            }
            break;
    }
    return std::nullopt;
}

// The result points into the shared table and stays valid; null means that the section has no such
// key. Names are compared exactly, case included.
const SettingDefinition* FindDefinition(std::string_view section, std::string_view key) {
    for (const SettingDefinition& definition : SettingDefinitions()) {
        if (section == definition.section && key == definition.key) {
            return &definition;
        }
    }
    return nullptr;
}

bool IsSection(std::string_view section) {
    for (const SettingDefinition& definition : SettingDefinitions()) {
        if (section == definition.section) {
            return true;
        }
    }
    return false;
}

void LoadSection(const std::string& source, const std::string& section, const toml::table& table,
                 Settings& settings) {
    // The loop goes over the keys in the file, so a setting the file leaves out keeps its present
    // value. Values are stored one by one, so when a later key throws, the earlier ones have
    // already changed the settings.
    for (const auto& [key, node] : table) {
        const SettingDefinition* definition = FindDefinition(section, key.str());
        if (definition == nullptr) {
            throw SettingsError(Where(source, key.source()) + ": unknown key \"" +
                                std::string(key.str()) + "\" in [" + section + "]");
        }
        // The current value is read only to learn the setting's type.
        const SettingValue type = definition->read(settings.policy);
        const std::optional<SettingValue> value = ValueOfType(node, type);
        if (!value) {
            throw SettingsError(Where(source, node.source()) + ": " + definition->Name() +
                                " must be " + TypeName(type));
        }
        try {
            definition->apply(settings.policy, *value);
        } catch (const std::invalid_argument& error) {
            throw SettingsError(Where(source, node.source()) + ": " + definition->Name() + ": " +
                                error.what());
        }
        // Reached only when apply succeeded, so a refused value never becomes the recorded origin.
        settings.origins[definition->Name()] = source;
    }
}

// The parser's message can quote the character that ended a token, a line break included; the
// error stays on one line.
std::string OneLine(std::string_view text) {
    std::string line;
    for (const char ch : text) {
        // A real line feed becomes two visible characters, a backslash and an n.
        if (ch == '\n') {
            line += "\\n";
        } else if (ch == '\r') {
            line += "\\r";
        } else {
            line += ch;
        }
    }
    return line;
}

// A TOML basic string: quotes and backslashes escaped, control characters as escapes.
std::string QuotedText(const std::string& text) {
    std::string quoted = "\"";
    for (const char ch : text) {
        switch (ch) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\t':
                quoted += "\\t";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
                    // The escape takes six characters and the closing NUL, seven of the eight
                    // bytes.
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(ch));
                    quoted += escape;
                } else {
                    quoted += ch;
                }
                break;
        }
    }
    return quoted + "\"";
}

std::string TomlValue(const SettingValue& value) {
    std::ostringstream text;
    switch (value.index()) {
        case 0:
            text << (std::get<bool>(value) ? "true" : "false");
            break;
        case 1:
            text << std::get<std::int64_t>(value);
            break;
        default:
            text << QuotedText(std::get<std::string>(value));
            break;
    }
    return text.str();
}

// Unset, one read per presentation is each reader's own default. The printout says which one
// applies; where both readers may be in use it leaves the key out, so that it loads back the same.
std::string OncePerPresentationDefault(const OutputPolicy& policy) {
    switch (policy.readerKind) {
        case ReaderKind::kTq9:
            return "once_per_presentation = false  # from default: every tick for the TQ9 module\n";
        case ReaderKind::kPcsc:
            return "once_per_presentation = true  # from default: once per presentation for PC/SC "
                   "readers\n";
        case ReaderKind::kAuto:
            break;
    }
    return "# once_per_presentation from default: false (every tick) for the TQ9 module, true "
           "(once per presentation) for PC/SC readers\n";
}

}  // namespace

void LoadSettingsText(const std::string& text, const std::string& source, Settings& settings) {
    toml::table document;
    try {
        document = toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        // The parser's exception is turned into a SettingsError, so callers have one type to catch
        // for any bad file.
        throw SettingsError(Where(source, error.source()) + ": " + OneLine(error.description()));
    }
    // toml++ keeps a table sorted by key, so with faults in two sections the one reported is the
    // first by name, not necessarily the first in the file.
    for (const auto& [name, node] : document) {
        const toml::table* section = node.as_table();
        // The name is checked before the kind of node: a stray top-level "foo = 1" is an unknown
        // section, while "output = 1" is told that it must be a section.
        if (!IsSection(name.str())) {
            throw SettingsError(Where(source, name.source()) + ": unknown section [" +
                                std::string(name.str()) + "]");
        }
        if (section == nullptr) {
            throw SettingsError(Where(source, node.source()) + ": " + std::string(name.str()) +
                                " must be a section, [" + std::string(name.str()) + "]");
        }
        LoadSection(source, std::string(name.str()), *section, settings);
    }
}

void LoadSettingsFile(const std::string& path, Settings& settings) {
    // Binary mode hands the file's line ends to the parser unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // No position in the text exists yet; 1:1 keeps the message in the file:line:column form.
        throw SettingsError(path + ":1:1: cannot read the settings file");
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw SettingsError(path + ":1:1: cannot read the settings file");
    }
    LoadSettingsText(text, path, settings);
}

void ApplyOptionText(const SettingDefinition& definition, const std::string& text,
                     Settings& settings) {
    // As in LoadSection, the current value only tells the type. The option's text is already right
    // for a text setting and is replaced below for the other two types.
    const SettingValue type = definition.read(settings.policy);
    SettingValue value = text;
    if (type.index() == 0) {
        // A flag carries no text; being given is what makes it true, so an option cannot set such
        // a setting to false.
        value = true;
    } else if (type.index() == 1) {
        std::size_t used = 0;
        std::int64_t number = 0;
        try {
            // stoll stops at the first character that does not belong to the number, and "used"
            // tells how far it came: "12x" gives 2 against a size of 3 and is refused. An empty
            // text or a number beyond 64 bits throws, and ends up refused in the same way through
            // used = 0.
            number = std::stoll(text, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != text.size()) {
            throw SettingsError(std::string(definition.option) + ": \"" + text +
                                "\" is not a whole number");
        }
        value = number;
    }
    try {
        definition.apply(settings.policy, value);
    } catch (const std::invalid_argument& error) {
        throw SettingsError(std::string(definition.option) + ": " + error.what());
    }
    settings.origins[definition.Name()] = definition.option;
}

std::string PrintSettings(const Settings& settings) {
    std::string text;
    std::string section;
    for (const SettingDefinition& definition : SettingDefinitions()) {
        if (section != definition.section) {
            section = definition.section;
            text += (text.empty() ? "[" : "\n[") + section + "]\n";
        }
        const std::string& origin = settings.origins.at(definition.Name());
        if (origin == "default" && definition.Name() == "reads.once_per_presentation") {
            text += OncePerPresentationDefault(settings.policy);
            continue;
        }
        text += std::string(definition.key) + " = " + TomlValue(definition.read(settings.policy)) +
                "  # from " + origin + "\n";
    }
    return text;
}

}  // namespace lk
