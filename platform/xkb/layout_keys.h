#pragma once
// One group of a keymap as a typist of characters sees it: which key, pressed with which of
// Shift, the third-level shift (AltGr) and the fifth-level shift, types each character, worked
// out by playing the keymap's own rules (key types, actions, modifier bindings). No lock is on:
// backends release Caps Lock and Shift Lock around a character, so that no lock can change it.
// It holds no connection, so X11 and Wayland backends share it and tests build it from layout
// names.

#include <optional>
#include <unordered_map>
#include <vector>

struct xkb_keymap;

namespace lk {

// A key and the modifier keys held while it is pressed. Modifier keys go down in the order
// level 3, level 5, Shift and come up in reverse: the third-level key of many layouts types
// Multi_key instead when Shift is already down.
struct CharacterStroke {
    unsigned keycode = 0;
    bool shift = false;
    bool level3 = false;
    bool level5 = false;

    friend bool operator==(const CharacterStroke&, const CharacterStroke&) = default;
};

class LayoutKeys {
public:
    LayoutKeys() = default;
    // `group` counts from 0; a group beyond the keymap's wraps around, as XKB does.
    LayoutKeys(xkb_keymap* keymap, unsigned group);

    // The stroke with the fewest modifiers that types `character`, the lowest keycode among
    // equals; nothing when no key of the group types it with the modifiers there are keys for.
    std::optional<CharacterStroke> Find(char32_t character) const;

    std::optional<unsigned> ShiftKeycode() const { return shift_; }
    std::optional<unsigned> Level3Keycode() const { return level3_; }
    std::optional<unsigned> Level5Keycode() const { return level5_; }
    // Keycodes the keymap gives nothing in any group, lowest first: a backend may lend one to a
    // character for the time of a key press.
    const std::vector<unsigned>& SpareKeycodes() const { return spare_; }
    // The modifiers that, locked, would change which level a key types: Shift (Shift Lock),
    // Lock (Caps Lock) and those of the third- and fifth-level keys. A backend unlocks these
    // around a character and locks them again afterwards.
    unsigned LevelModifierMask() const { return levelModifiers_; }
    unsigned Group() const { return group_; }

private:
    unsigned group_ = 0;
    std::unordered_map<char32_t, CharacterStroke> strokes_;
    std::optional<unsigned> shift_;
    std::optional<unsigned> level3_;
    std::optional<unsigned> level5_;
    std::vector<unsigned> spare_;
    unsigned levelModifiers_ = 0;
};

}  // namespace lk
