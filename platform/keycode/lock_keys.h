#pragma once
// The lock keys as GetKeyState reports them for a keyboard of our own: Caps Lock and Num Lock
// from the locked modifiers, Scroll Lock, which sets no modifier, from the count of our own
// presses. For a layout source that cannot tell the locked modifiers, it keeps them as our own
// presses left them.

#include <cstdint>

#include "platform/win_types.h"

struct xkb_keymap;

namespace lk {

class LockKeys {
public:
    // `vk` went down and was not held before.
    void Pressed(BYTE vk, xkb_keymap* keymap);
    // The locked modifiers as our own presses of Caps Lock and Num Lock left them.
    std::uint32_t OwnLocked() const { return ownLocked_; }
    // Whether `vk` is a lock that is on, with the modifiers `locked` of `keymap` locked.
    bool Toggled(int vk, xkb_keymap* keymap, std::uint32_t locked) const;

private:
    std::uint32_t ownLocked_ = 0;
    bool scrollLock_ = false;
};

}  // namespace lk
