#include "platform/wayland/virtual_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/keys/key_table.h"
#include "platform/keys/typed_characters.h"
#include "platform/keys/us_layout.h"
#include "platform/xkb/keysym_unicode.h"
#include "platform/xkb/xkb_handles.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

// Keys whose set-1 code has a prefix: their evdev codes follow no rule.
struct ExtendedCode {
    BYTE vk;
    EvdevCode code;
};

// clang-format off
constexpr ExtendedCode kExtendedCodes[] = {
    {VK_RCONTROL, 97},  {VK_DIVIDE, 98}, {VK_SNAPSHOT, 99}, {VK_RMENU, 100},
    {VK_HOME, 102},     {VK_UP, 103},    {VK_PRIOR, 104},   {VK_LEFT, 105},
    {VK_RIGHT, 106},    {VK_END, 107},   {VK_DOWN, 108},    {VK_NEXT, 109},
    {VK_INSERT, 110},   {VK_DELETE, 111}, {VK_PAUSE, 119},  {VK_LWIN, 125},
    {VK_RWIN, 126},     {VK_APPS, 127},
};
// clang-format on

// The keysyms of keys that type no character; the rest take theirs from the US layout.
struct NamedKey {
    BYTE vk;
    const char* keysym;
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {VK_ESCAPE, "Escape"},       {VK_BACK, "BackSpace"},     {VK_TAB, "Tab"},
    {VK_RETURN, "Return"},       {VK_CONTROL, "Control_L"},  {VK_SHIFT, "Shift_L"},
    {VK_RSHIFT, "Shift_R"},      {VK_MENU, "Alt_L"},         {VK_CAPITAL, "Caps_Lock"},
    {VK_NUMLOCK, "Num_Lock"},    {VK_SCROLL, "Scroll_Lock"}, {VK_MULTIPLY, "KP_Multiply"},
    {VK_SUBTRACT, "KP_Subtract"}, {VK_ADD, "KP_Add"},        {VK_DECIMAL, "KP_Decimal"},
    {VK_DIVIDE, "KP_Divide"},    {VK_RCONTROL, "Control_R"}, {VK_RMENU, "Alt_R"},
    {VK_PAUSE, "Pause"},         {VK_SNAPSHOT, "Print"},     {VK_HOME, "Home"},
    {VK_UP, "Up"},               {VK_PRIOR, "Prior"},        {VK_LEFT, "Left"},
    {VK_RIGHT, "Right"},         {VK_END, "End"},            {VK_DOWN, "Down"},
    {VK_NEXT, "Next"},           {VK_INSERT, "Insert"},      {VK_DELETE, "Delete"},
    {VK_LWIN, "Super_L"},        {VK_RWIN, "Super_R"},       {VK_APPS, "Menu"},
};
// clang-format on

// Keypad digits type their digit whatever Num Lock says, as their virtual-key codes do on
// Windows.
std::string KeypadDigit(BYTE vk) {
    std::string name = "KP_0";
    // VK_NUMPAD7 lies 7 above VK_NUMPAD0, so the closing 0 becomes 7 and the name KP_7.
    name.back() = static_cast<char>('0' + (vk - VK_NUMPAD0));
    return name;
}

std::string KeysymName(std::uint32_t keysym) {
    char name[64] = {};
    // A keysym with no name of its own comes out as U and its code point in hex, which XKB source
    // accepts as well.
    xkb_keysym_get_name(keysym, name, sizeof name);
    return name;
}

// The keysyms of one key, by level; empty for a key the keymap leaves out.
std::vector<std::string> KeysymsOf(BYTE vk) {
    // The named keys are looked up first, so their keysyms win over any character the US layout
    // has for the same key.
    for (const NamedKey& named : kNamedKeys) {
        if (named.vk == vk) {
            return {named.keysym};
        }
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        return {KeypadDigit(vk)};
    }
    if (vk >= VK_F1 && vk <= VK_F12) {
        std::string name = "F";
        // VK_F5 is 4 above VK_F1, which makes F5.
        name.append(std::to_string(vk - VK_F1 + 1));
        return {name};
    }
    const UsLayout layout;
    std::vector<std::string> levels;
    for (const bool shift : {false, true}) {
        const int typed = layout.CharacterOf(vk, shift, false);
        // Printable ASCII codes are their own keysyms, so the A key gives the levels a and A. The
        // first level without such a character ends the list: if that is the unshifted one, the
        // list stays empty and Source leaves the key out.
        if (typed < 0x20 || typed > 0x7E) {
            break;
        }
        levels.push_back(KeysymName(static_cast<std::uint32_t>(typed)));
    }
    return levels;
}

std::string KeyName(EvdevCode code) {
    std::string name = "<K";
    name.append(std::to_string(code + kEvdevOffset)).append(">");
    return name;
}

}  // namespace

std::optional<EvdevCode> VirtualKeymap::CodeOf(BYTE vk) {
    for (const ExtendedCode& extended : kExtendedCodes) {
        if (extended.vk == vk) {
            return extended.code;
        }
    }
    const KeyInfo* key = FindKey(vk);
    // An extended key missing from kExtendedCodes gets no code at all, since its scan code without
    // the prefix belongs to another key: Up shares 0x48 (72) with keypad 8, while its evdev code
    // is 103. Other keys use their scan code as it is.
    if (key == nullptr || key->extended) {
        return std::nullopt;
    }
    return key->scan;
}

std::optional<CharacterKey> VirtualKeymap::Find(char32_t character) const {
    if (!IsPrintableCharacter(character)) {
        return std::nullopt;
    }
    // The low byte of the answer is the virtual-key code and a bit above it says Shift: '!' is the
    // 1 key with Shift, so evdev code 2 and true. A character for which CodeOf finds no key goes
    // on to the spares.
    if (character < 0x80) {
        const auto scan =
            static_cast<std::uint16_t>(UsLayout().VkKeyScanA(static_cast<char>(character)));
        if (const auto code = CodeOf(static_cast<BYTE>(scan & 0xFFU))) {
            return CharacterKey{*code, (scan & kScanShiftBit) != 0};
        }
    }
    const auto spare = std::find_if(spares_.begin(), spares_.end(), [character](const Spare& s) {
        return s.character == character;
    });
    if (spare == spares_.end()) {
        return std::nullopt;
    }
    // The fourth spare has index 3 and so code 131. A spare key has a single level, which needs no
    // Shift.
    return CharacterKey{kFirstSpare + static_cast<EvdevCode>(spare - spares_.begin()), false};
}

std::optional<CharacterKey> VirtualKeymap::Assign(char32_t character) {
    if (const auto known = Find(character)) {
        return known;
    }
    const auto keysym = IsPrintableCharacter(character) ? UnicodeToKeysym(character) : std::nullopt;
    if (!keysym) {
        return std::nullopt;
    }
    // uses_ counts up with each assignment and touch, so no two spares share a lastUse and the
    // newest has the highest.
    const Spare fresh{character, *keysym, ++uses_};
    // 247 - 128 + 1 makes 120 spare keys.
    constexpr std::size_t kSpareCount = kLastSpare - kFirstSpare + 1;
    std::size_t slot = spares_.size();
    if (spares_.size() < kSpareCount) {
        spares_.push_back(fresh);
    } else {
        const auto oldest =
            std::min_element(spares_.begin(), spares_.end(),
                             [](const Spare& a, const Spare& b) { return a.lastUse < b.lastUse; });
        slot = static_cast<std::size_t>(oldest - spares_.begin());
        *oldest = fresh;
    }
    return CharacterKey{kFirstSpare + static_cast<EvdevCode>(slot), false};
}

// A character without a spare key changes nothing, not even the counter.
void VirtualKeymap::Touch(char32_t character) {
    for (Spare& spare : spares_) {
        if (spare.character == character) {
            spare.lastUse = ++uses_;
        }
    }
}

std::string VirtualKeymap::Source() const {
    std::string keycodes = "xkb_keycodes \"larkspur\" {\n    minimum = 8;\n    maximum = 255;\n";
    std::string symbols = "xkb_symbols \"larkspur\" {\n";
    const auto addKey = [&](EvdevCode code, const std::vector<std::string>& levels) {
        keycodes += "    " + KeyName(code) + " = " + std::to_string(code + kEvdevOffset) + ";\n";
        symbols += "    key " + KeyName(code) + " { [ ";
        for (std::size_t i = 0; i < levels.size(); ++i) {
            symbols += (i == 0 ? "" : ", ") + levels[i];
        }
        symbols += " ] };\n";
    };
    std::vector<EvdevCode> placed;
    for (const KeyInfo& key : KeyTable()) {
        const auto code = CodeOf(key.vk);
        const auto levels = KeysymsOf(key.vk);
        // The left and right forms of a modifier share their generic code's key.
        if (!code || levels.empty() ||
            std::find(placed.begin(), placed.end(), *code) != placed.end()) {
            continue;
        }
        placed.push_back(*code);
        addKey(*code, levels);
    }
    for (std::size_t i = 0; i < spares_.size(); ++i) {
        addKey(kFirstSpare + static_cast<EvdevCode>(i), {KeysymName(spares_[i].keysym)});
    }
    symbols +=
        "    modifier_map Shift { Shift_L, Shift_R };\n"
        "    modifier_map Lock { Caps_Lock };\n"
        "    modifier_map Control { Control_L, Control_R };\n"
        "    modifier_map Mod1 { Alt_L, Alt_R };\n"
        "    modifier_map Mod2 { Num_Lock };\n"
        "    modifier_map Mod4 { Super_L, Super_R };\n"
        "};\n";
    keycodes +=
        "    indicator 1 = \"Caps Lock\";\n"
        "    indicator 2 = \"Num Lock\";\n"
        "    indicator 3 = \"Scroll Lock\";\n"
        "};\n";
    return "xkb_keymap {\n" + keycodes +
           "xkb_types \"larkspur\" { include \"complete\" };\n"
           "xkb_compat \"larkspur\" { include \"complete\" };\n" +
           symbols + "};\n";
}

std::string VirtualKeymap::CompiledText() const {
    const XkbContextPtr context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) {
        throw std::runtime_error("xkbcommon cannot start");
    }
    const std::string source = Source();
    const XkbKeymapPtr keymap(xkb_keymap_new_from_string(
        context.get(), source.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        throw std::runtime_error(
            "the keyboard's keymap does not compile: are the XKB data (xkb-data) installed?");
    }
    char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string result = text == nullptr ? std::string() : std::string(text);
    std::free(text);
    return result;
}

}  // namespace lk
