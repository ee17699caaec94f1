/*
 * Turns one named text setting into a field of ModuleSettings, or into an error message that
 * quotes the rejected value or name. Each value is checked before it is stored, so a refused
 * setting leaves the previous one in force.
 */
#include "tests/platform/win32/emulated_ftd2xx/module_settings.h"

#include <cctype>

#include "platform/sim/reader_firmware.h"

namespace lk {

namespace {

// Reads two digits per byte, in either case and in the order written: "E01f" gives 0xE0, 0x1F.
// Empty text succeeds with an empty ID, which stands for no tag.
bool ParseHexId(std::string_view text, std::vector<BYTE>& id) {
    if (text.size() % 2 != 0) {
        return false;
    }
    std::vector<BYTE> parsed;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (const char c : text.substr(i, 2)) {
            if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
                return false;
            }
            // For "1F" the value goes from 0 to 1, then to 1 * 16 + 15 = 31.
            value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) != 0
                                      ? c - '0'
                                      : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
        }
        parsed.push_back(static_cast<BYTE>(value));
    }
    // Assigned only once all digits have passed, so a bad one late in the text leaves the old ID
    // whole.
    id = std::move(parsed);
    return true;
}

}  // namespace

bool ApplySetting(ModuleSettings& settings, std::string_view name, std::string_view value,
                  std::string& error) {
    if (name == "TAG") {
        if (ParseHexId(value, settings.tagId)) {
            return true;
        }
        error =
            "TAG wants an even number of hexadecimal digits, not \"" + std::string(value) + "\"";
        return false;
    }
    if (name == "PROTOCOL") {
        // An unset variable arrives here as empty text and selects the default.
        if (value == "iso15693" || value.empty()) {
            settings.protocol = ReaderFirmware::kIso15693;
            return true;
        }
        if (value == "second") {
            settings.protocol = ReaderFirmware::kSecondProtocol;
            return true;
        }
        error = "PROTOCOL is iso15693 or second, not \"" + std::string(value) + "\"";
        return false;
    }
    if (name == "UNPLUGGED") {
        if (value == "1" || value == "0" || value.empty()) {
            settings.unplugged = value == "1";
            return true;
        }
        error = "UNPLUGGED is 1 or 0, not \"" + std::string(value) + "\"";
        return false;
    }
    error = "unknown setting \"" + std::string(name) + "\"";
    return false;
}

}  // namespace lk
