#pragma once
// CTRL and ALT held together reach the third level, as Windows reads them; XKB types control
// characters for a literal Control+Alt, so a keyboard on an XKB keymap presses the key that
// shifts to the third level in their place while both are down, on layouts that have one.

#include <functional>

#include "platform/win_types.h"
#include "platform/xkb/keymap_snapshot.h"

namespace lk {

class AltGrChord {
public:
    using SendKey = std::function<void(unsigned keycode, bool down)>;

    // The caller presses (`down`) or releases VK_CONTROL or VK_MENU: sends the key events that
    // bring what is held in line, releases first, so that Control, Alt and the third level are
    // never down together.
    void Hold(BYTE vk, bool down, const KeymapSnapshot& keymap, const SendKey& send);

private:
    // What the caller holds, and what we hold for it.
    bool ctrlHeld_ = false;
    bool altHeld_ = false;
    bool ctrlSent_ = false;
    bool altSent_ = false;
    bool level3Sent_ = false;
};

}  // namespace lk
