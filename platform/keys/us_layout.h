#pragma once
// The US keyboard layout, fixed in tables so that tests, fuzzers and benchmarks answer the same way
// on every machine and in every locale. Scan codes come from the key table; the layout adds
// which byte each key types.

#include "platform/win_types.h"

namespace lk {

class UsLayout {
public:
    // As VkKeyScanA answers: low byte the virtual-key code, bit 8 SHIFT, bit 9 CTRL, bit 10 ALT;
    // -1 for a byte that no key types (0x80-0xFF among them: the layout is plain ASCII).
    // Control characters come from the keys that type them with the fewest modifiers: '\r' Enter,
    // '\n' CTRL+Enter, '\t' Tab, '\b' Backspace, 0x1B Esc, 0x7F CTRL+Backspace, the other
    // 0x01-0x1A CTRL+letter, 0x1C-0x1D CTRL+\ and CTRL+], 0x00, 0x1E and 0x1F CTRL+SHIFT+2, 6
    // and -.
    SHORT VkKeyScanA(char ch) const;
    // With MAPVK_VK_TO_VSC: the set-1 scan code of the key, 0 for a code with no key. Every other
    // map type answers 0.
    UINT MapVirtualKeyA(UINT code, UINT mapType) const;
    // The byte that a key-down of `vk` types with the given modifiers held, or -1 when it types
    // none. Caps lock is the caller's business.
    int CharacterOf(BYTE vk, bool shift, bool ctrl) const;
};

}  // namespace lk
