#pragma once
// The active keyboard layout as Windows programs ask about it, answered from a copy of an XKB
// keymap: for every keycode, the keysym of each shift level in the current group and the
// modifiers that reach that level. It holds no connection, so tests build it from fixed tables.

#include <map>
#include <optional>
#include <vector>

#include "platform/win_types.h"
#include "platform/xkb/keysym_unicode.h"

struct xkb_keymap;

namespace lk {

struct KeyLevel {
    KeySymValue keysym = 0;  // 0: nothing on this level
    bool shift = false;
    // The third-level shift, AltGr on most European layouts.
    bool level3 = false;
};

struct KeymapKey {
    unsigned keycode = 0;
    std::vector<KeyLevel> levels;
};

class KeymapSnapshot {
public:
    KeymapSnapshot() = default;
    explicit KeymapSnapshot(const std::vector<KeymapKey>& keys);
    // The keys of one group of a compiled keymap (counting from 0).
    static KeymapSnapshot FromKeymap(xkb_keymap* keymap, unsigned group);

    // As VkKeyScanA answers: the key's virtual-key code in the low byte, bit 8 SHIFT, bits 9 and
    // 10 CTRL and ALT together for a character behind the third-level shift (Windows reads
    // CTRL+ALT as AltGr), -1 for a byte no key of the layout types. Control bytes come from the
    // keys every Windows layout types them with (platform/keys), where this layout has them.
    SHORT VkKeyScanA(char ch) const;
    // With MAPVK_VK_TO_VSC: the key's set-1 scan code, 0 for a code with no key; other map types
    // answer 0.
    UINT MapVirtualKeyA(UINT code, UINT mapType) const;
    // The keycode that a key event for `vk` presses.
    std::optional<unsigned> KeycodeOf(BYTE vk) const;
    // The key that shifts to the third level, when the layout has one.
    std::optional<unsigned> Level3Keycode() const { return level3Keycode_; }

private:
    struct Key {
        BYTE vk = 0;
        std::vector<KeyLevel> levels;
    };

    // A control character as the keys that type it with CTRL, or as Enter, Tab, Backspace, Esc.
    SHORT ControlCharacterKey(unsigned char byte) const;
    SHORT PrintableKey(char32_t character) const;

    std::map<unsigned, Key> keys_;
    std::map<BYTE, unsigned> keycodeOfVk_;
    std::optional<unsigned> level3Keycode_;
};

}  // namespace lk
