#include "platform/xkb/keymap_snapshot.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/cp1252_text.h"
#include "platform/keys/key_table.h"
#include "platform/keys/typed_characters.h"
#include "platform/keys/us_layout.h"
#include "platform/xkb/xkb_handles.h"
#include "platform/xkb/xkb_keymap.h"

namespace lk {
namespace {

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
    {XKB_KEY_Return, VK_RETURN},
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_TAB},
    {XKB_KEY_BackSpace, VK_BACK},
    {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_L, VK_LSHIFT},
    {XKB_KEY_Shift_R, VK_RSHIFT},
    {XKB_KEY_Control_L, VK_CONTROL},
    {XKB_KEY_Control_L, VK_LCONTROL},
    {XKB_KEY_Control_R, VK_RCONTROL},
    {XKB_KEY_Alt_L, VK_MENU},
    {XKB_KEY_Alt_L, VK_LMENU},
    {XKB_KEY_Alt_R, VK_RMENU},
    {XKB_KEY_ISO_Level3_Shift, VK_RMENU},
    {XKB_KEY_Caps_Lock, VK_CAPITAL},
    {XKB_KEY_Num_Lock, VK_NUMLOCK},
    {XKB_KEY_Scroll_Lock, VK_SCROLL},
    {XKB_KEY_Pause, VK_PAUSE},
    {XKB_KEY_Print, VK_SNAPSHOT},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_Prior, VK_PRIOR},
    {XKB_KEY_Next, VK_NEXT},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Super_L, VK_LWIN},
    {XKB_KEY_Super_R, VK_RWIN},
    {XKB_KEY_Menu, VK_APPS},
    {XKB_KEY_KP_Multiply, VK_MULTIPLY},
    {XKB_KEY_KP_Add, VK_ADD},
    {XKB_KEY_KP_Subtract, VK_SUBTRACT},
    {XKB_KEY_KP_Decimal, VK_DECIMAL},
    {XKB_KEY_KP_Divide, VK_DIVIDE},
};

bool IsNamedKeysym(KeySymValue keysym) {
    for (const auto& named : kNamedKeys) {
        if (named.keysym == keysym) {
            return true;
        }
    }
    return (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) ||
           (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9);
}

// The codes of a key that types no character: its own name, F1-F24 or a keypad digit.
std::vector<BYTE> NamedKeyCodes(KeySymValue keysym) {
    std::vector<BYTE> codes;
    for (const auto& named : kNamedKeys) {
        if (named.keysym == keysym) {
            codes.push_back(named.vk);
        }
    }
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) {
        codes.push_back(static_cast<BYTE>(VK_F1 + (keysym - XKB_KEY_F1)));
    }
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) {
        codes.push_back(static_cast<BYTE>(VK_NUMPAD0 + (keysym - XKB_KEY_KP_0)));
    }
    return codes;
}

// Letter and digit keys are named by what they type, wherever the layout puts them (the German
// Z sits where the US Y does), as Windows names them.
std::optional<BYTE> LetterOrDigitCode(const std::vector<KeyLevel>& levels) {
    for (std::size_t level = 0; level < levels.size() && level < 2; ++level) {
        const KeySymValue keysym = levels[level].keysym;
        if (keysym >= 'a' && keysym <= 'z') {
            return static_cast<BYTE>(keysym - 'a' + 'A');
        }
        if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) {
            return static_cast<BYTE>(keysym);
        }
    }
    return std::nullopt;
}

// The names a key that types other characters can take, best first: the code of its place on
// the keyboard, the code of the US key that types its first character, then any punctuation
// key's code. The first that no other key has is its own, so each code names one key.
std::vector<BYTE> PlaceCodes(unsigned keycode, const std::vector<KeyLevel>& levels) {
    std::vector<BYTE> codes;
    if (keycode >= kFirstMainKeycode && keycode <= kLastMainKeycode) {
        const auto scan = static_cast<BYTE>(keycode - kKeycodeOffset);
        for (const KeyInfo& key : KeyTable()) {
            if (!key.extended && key.scan == scan) {
                codes.push_back(key.vk);
                break;
            }
        }
    }
    if (codes.empty()) {
        return codes;
    }
    const auto first = KeysymToUnicode(levels[0].keysym);
    if (first && *first < 0x80) {
        const SHORT usKey = UsLayout().VkKeyScanA(static_cast<char>(*first));
        if (usKey != kNoKeyScan) {
            codes.push_back(static_cast<BYTE>(usKey & 0xFF));
        }
    }
    for (const KeyInfo& key : KeyTable()) {
        if (std::string_view(key.name).starts_with("OEM_")) {
            codes.push_back(key.vk);
        }
    }
    return codes;
}

SHORT ModifierBits(const KeyLevel& level) {
    SHORT bits = 0;
    if (level.shift) {
        bits |= kScanShiftBit;
    }
    if (level.level3) {
        bits |= kScanAltGrBits;
    }
    return bits;
}

// The keysyms of a key's first four levels in one group, each with the modifiers that reach it:
// found by holding none, Shift, the third-level key and both, as a typist does.
std::vector<KeymapKey> KeysOfGroup(xkb_keymap* keymap, unsigned group) {
    const auto newState = [&] {
        XkbStatePtr state(xkb_state_new(keymap));
        xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, group);
        return state;
    };
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap);
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    std::optional<xkb_keycode_t> level3Key;
    const auto base = newState();
    for (xkb_keycode_t keycode = first; keycode <= last && !level3Key; ++keycode) {
        if (xkb_state_key_get_one_sym(base.get(), keycode) == XKB_KEY_ISO_Level3_Shift) {
            level3Key = keycode;
        }
    }
    std::vector<KeymapKey> keys;
    for (xkb_keycode_t keycode = first; keycode <= last; ++keycode) {
        if (xkb_keymap_num_layouts_for_key(keymap, keycode) != 0) {
            keys.push_back({keycode, {}});
        }
    }
    for (const bool level3 : {false, true}) {
        if (level3 && !level3Key) {
            continue;
        }
        for (const bool shift : {false, true}) {
            const auto state = newState();
            if (level3) {
                xkb_state_update_key(state.get(), *level3Key, XKB_KEY_DOWN);
            }
            xkb_state_update_mask(state.get(),
                                  xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED) |
                                      (shift ? ModifierMask(keymap, XKB_MOD_NAME_SHIFT) : 0U),
                                  0, 0, 0, 0, group);
            for (KeymapKey& key : keys) {
                const xkb_layout_index_t layout =
                    xkb_state_key_get_layout(state.get(), key.keycode);
                const xkb_level_index_t level =
                    xkb_state_key_get_level(state.get(), key.keycode, layout);
                if (level >= 4) {
                    continue;
                }
                if (key.levels.size() <= level) {
                    key.levels.resize(level + 1);
                }
                KeyLevel& entry = key.levels[level];
                if (entry.keysym == 0) {
                    entry = {xkb_state_key_get_one_sym(state.get(), key.keycode), shift, level3};
                }
            }
        }
    }
    return keys;
}

}  // namespace

KeymapSnapshot KeymapSnapshot::FromKeymap(xkb_keymap* keymap, unsigned group) {
    return KeymapSnapshot(KeysOfGroup(keymap, group));
}

KeymapSnapshot::KeymapSnapshot(const std::vector<KeymapKey>& keys) {
    // A virtual-key code belongs first to the key that types its letter or digit, and only then
    // to the key in its US place: on Dvorak the US E key types '.', and on Hungarian the US 0
    // key types 'ö', while E and 0 sit elsewhere.
    const auto claim = [this](const KeymapKey& key, const std::vector<BYTE>& codes) {
        keys_[key.keycode] = Key{codes.front(), key.levels};
        for (const BYTE vk : codes) {
            keycodeOfVk_.try_emplace(vk, key.keycode);
        }
    };
    std::vector<const KeymapKey*> byPlace;
    for (const KeymapKey& key : keys) {
        if (key.levels.empty() || key.keycode == 0) {
            continue;
        }
        const KeySymValue base = key.levels[0].keysym;
        if (base == XKB_KEY_ISO_Level3_Shift && !level3Keycode_) {
            level3Keycode_ = key.keycode;
        }
        if (IsNamedKeysym(base)) {
            claim(key, NamedKeyCodes(base));
        } else if (key.levels.size() > 1 && IsNamedKeysym(key.levels[1].keysym) &&
                   !KeysymToUnicode(base)) {
            claim(key, NamedKeyCodes(key.levels[1].keysym));
        } else if (const auto code = LetterOrDigitCode(key.levels)) {
            claim(key, {*code});
        } else {
            byPlace.push_back(&key);
        }
    }
    for (const KeymapKey* key : byPlace) {
        for (const BYTE vk : PlaceCodes(key->keycode, key->levels)) {
            if (keycodeOfVk_.count(vk) == 0) {
                claim(*key, {vk});
                break;
            }
        }
    }
}

SHORT KeymapSnapshot::VkKeyScanA(char ch) const {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
        return ControlCharacterKey(byte);
    }
    const auto character = Cp1252ToUnicode(byte);
    return character ? PrintableKey(*character) : kNoKeyScan;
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
    return kNoKeyScan;
}

SHORT KeymapSnapshot::ControlCharacterKey(unsigned char byte) const {
    return ControlCharacterScan(byte, [this](BYTE vk) { return keycodeOfVk_.count(vk) != 0; });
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
