#pragma once
// Keycodes the keymap leaves empty, lent to characters the active group lacks: the way a
// keyboard that may change the desktop's keymap types them (X11 lets every client do that). A
// keyboard given loans types such characters on them instead of another group, and refuses no
// text whole.

#include "platform/xkb/layout_keys.h"

namespace lk {

class IKeycodeLoans {
public:
    virtual ~IKeycodeLoans() = default;
    // Whether `keycode` was ever lent: a keymap read while it was shows the loan as a key of the
    // layout, which no key of the user's is.
    virtual bool Lent(unsigned keycode) const = 0;
    // Readies the keycode for `character` before the keyboard unlocks anything for it, where a
    // loan changes the keymap the locks belong to; false when none can carry it.
    virtual bool Prepare(char32_t /*character*/) { return true; }
    // Presses and releases a keycode that `keys` leaves empty, carrying `character`; false when
    // no keycode is free or no keysym names the character.
    virtual bool Type(char32_t character, const LayoutKeys& keys) = 0;
};

}  // namespace lk
