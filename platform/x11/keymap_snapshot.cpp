#include "platform/x11/keymap_snapshot.h"

#include <X11/keysym.h>

#include "platform/cp1252_text.h"
#include "platform/keys/key_table.h"

namespace lk {
namespace {

constexpr SHORT kNoKey = -1;
constexpr SHORT kShiftBit = 0x100;
constexpr SHORT kCtrlBit = 0x200;
constexpr SHORT kAltBit = 0x400;

// Keycodes 9 to 96 are the keys of the PC keyboard's main block and keypad, numbered by their
// set-1 scan code plus 8; keys with a prefixed make code sit elsewhere.
constexpr unsigned kFirstMainKeycode = 9;
constexpr unsigned kLastMainKeycode = 96;
constexpr unsigned kKeycodeOffset = 8;

struct NamedKey {
    KeySymValue keysym;
    BYTE vk;
};

// Keys that type no character, found by what they are rather than where they sit. Where two
// codes name one key (VK_SHIFT and VK_LSHIFT), both are listed.
constexpr NamedKey kNamedKeys[] = {
    {XK_Return, VK_RETURN},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_BackSpace, VK_BACK},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_L, VK_LSHIFT},
    {XK_Shift_R, VK_RSHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_L, VK_LCONTROL},
    {XK_Control_R, VK_RCONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_L, VK_LMENU},
    {XK_Alt_R, VK_RMENU},
    {XK_ISO_Level3_Shift, VK_RMENU},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_Pause, VK_PAUSE},
    {XK_Print, VK_SNAPSHOT},
    {XK_Home, VK_HOME},
    {XK_End, VK_END},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
};

bool IsNamedKeysym(KeySymValue keysym) {
    for (const auto& named : kNamedKeys) {
        if (named.keysym == keysym) {
            return true;
        }
    }
    return (keysym >= XK_F1 && keysym <= XK_F24) || (keysym >= XK_KP_0 && keysym <= XK_KP_9);
}

// The codes of a key that types no character: its own name, F1-F24 or a keypad digit.
std::vector<BYTE> NamedKeyCodes(KeySymValue keysym) {
    std::vector<BYTE> codes;
    for (const auto& named : kNamedKeys) {
        if (named.keysym == keysym) {
            codes.push_back(named.vk);
        }
    }
    if (keysym >= XK_F1 && keysym <= XK_F24) {
        codes.push_back(static_cast<BYTE>(VK_F1 + (keysym - XK_F1)));
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        codes.push_back(static_cast<BYTE>(VK_NUMPAD0 + (keysym - XK_KP_0)));
    }
    return codes;
}

// Letter and digit keys are named by what they type, wherever the layout puts them (the German
// Z sits where the US Y does), as Windows names them; other keys that type characters by their
// place on the keyboard.
std::optional<BYTE> CharacterKeyCode(unsigned keycode, const std::vector<KeyLevel>& levels) {
    for (std::size_t level = 0; level < levels.size() && level < 2; ++level) {
        const KeySymValue keysym = levels[level].keysym;
        if (keysym >= 'a' && keysym <= 'z') {
            return static_cast<BYTE>(keysym - 'a' + 'A');
        }
        if (keysym >= 'A' && keysym <= 'Z') {
            return static_cast<BYTE>(keysym);
        }
        if (keysym >= '0' && keysym <= '9') {
            return static_cast<BYTE>(keysym);
        }
    }
    if (keycode < kFirstMainKeycode || keycode > kLastMainKeycode) {
        return std::nullopt;
    }
    const auto scan = static_cast<BYTE>(keycode - kKeycodeOffset);
    for (const KeyInfo& key : KeyTable()) {
        if (!key.extended && key.scan == scan) {
            return key.vk;
        }
    }
    return std::nullopt;
}

SHORT ModifierBits(const KeyLevel& level) {
    SHORT bits = 0;
    if (level.shift) {
        bits |= kShiftBit;
    }
    if (level.level3) {
        bits |= kCtrlBit | kAltBit;
    }
    return bits;
}

}  // namespace

KeymapSnapshot::KeymapSnapshot(const std::vector<KeymapKey>& keys) {
    for (const KeymapKey& key : keys) {
        if (key.levels.empty() || key.keycode == 0) {
            continue;
        }
        const KeySymValue base = key.levels[0].keysym;
        if (base == XK_ISO_Level3_Shift && !level3Keycode_) {
            level3Keycode_ = key.keycode;
        }
        std::vector<BYTE> codes;
        if (IsNamedKeysym(base)) {
            codes = NamedKeyCodes(base);
        } else if (key.levels.size() > 1 && IsNamedKeysym(key.levels[1].keysym) &&
                   !KeysymToUnicode(base)) {
            codes = NamedKeyCodes(key.levels[1].keysym);
        } else if (const auto code = CharacterKeyCode(key.keycode, key.levels)) {
            codes.push_back(*code);
        }
        if (codes.empty()) {
            continue;
        }
        keys_[key.keycode] = Key{codes.front(), key.levels};
        for (const BYTE vk : codes) {
            keycodeOfVk_.try_emplace(vk, key.keycode);
        }
    }
}

SHORT KeymapSnapshot::VkKeyScanA(char ch) const {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
        return ControlCharacterKey(byte);
    }
    const auto character = Cp1252ToUnicode(byte);
    return character ? PrintableKey(*character) : kNoKey;
}

SHORT KeymapSnapshot::PrintableKey(char32_t character) const {
    // The lowest level that types the character wins, then the lowest keycode: a character on
    // a plain key is never typed with SHIFT or AltGr.
    for (std::size_t level = 0; level < 4; ++level) {
        for (const auto& [keycode, key] : keys_) {
            if (level >= key.levels.size()) {
                continue;
            }
            const KeyLevel& candidate = key.levels[level];
            if (candidate.keysym == 0 || KeysymToUnicode(candidate.keysym) != character) {
                continue;
            }
            // Without a key that reaches the third level, AltGr characters have no key.
            if (candidate.level3 && !level3Keycode_) {
                continue;
            }
            return static_cast<SHORT>(key.vk | ModifierBits(candidate));
        }
    }
    return kNoKey;
}

SHORT KeymapSnapshot::ControlCharacterKey(unsigned char byte) const {
    const auto plainKey = [this](BYTE vk, SHORT bits) -> SHORT {
        return keycodeOfVk_.count(vk) != 0 ? static_cast<SHORT>(vk | bits) : kNoKey;
    };
    switch (byte) {
        case '\r':
            return plainKey(VK_RETURN, 0);
        case '\n':
            return plainKey(VK_RETURN, kCtrlBit);
        case '\t':
            return plainKey(VK_TAB, 0);
        case '\b':
            return plainKey(VK_BACK, 0);
        case 0x1B:
            return plainKey(VK_ESCAPE, 0);
        case 0x7F:
            return plainKey(VK_BACK, kCtrlBit);
        default:
            break;
    }
    if (byte >= 0x01 && byte <= 0x1A) {
        return plainKey(static_cast<BYTE>('A' + byte - 1), kCtrlBit);
    }
    return kNoKey;
}

UINT KeymapSnapshot::MapVirtualKeyA(UINT code, UINT mapType) const {
    if (mapType != MAPVK_VK_TO_VSC || code > 0xFF) {
        return 0;
    }
    const auto vk = static_cast<BYTE>(code);
    const auto keycode = KeycodeOf(vk);
    if (!keycode) {
        return 0;
    }
    const KeyInfo* known = FindKey(vk);
    if (known != nullptr && known->extended) {
        return known->scan;
    }
    if (*keycode >= kFirstMainKeycode && *keycode <= kLastMainKeycode) {
        return *keycode - kKeycodeOffset;
    }
    return known != nullptr ? known->scan : 0;
}

std::optional<unsigned> KeymapSnapshot::KeycodeOf(BYTE vk) const {
    const auto found = keycodeOfVk_.find(vk);
    if (found == keycodeOfVk_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace lk
