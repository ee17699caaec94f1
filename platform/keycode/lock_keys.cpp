#include "platform/keycode/lock_keys.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/xkb/xkb_keymap.h"

namespace lk {

void LockKeys::Pressed(BYTE vk, xkb_keymap* keymap) {
    if (vk == VK_CAPITAL) {
        ownLocked_ ^= ModifierMask(keymap, XKB_MOD_NAME_CAPS);
    } else if (vk == VK_NUMLOCK) {
        ownLocked_ ^= ModifierMask(keymap, XKB_MOD_NAME_NUM);
    } else if (vk == VK_SCROLL) {
        scrollLock_ = !scrollLock_;
    }
}

bool LockKeys::Toggled(int vk, xkb_keymap* keymap, std::uint32_t locked) const {
    return (vk == VK_CAPITAL && (locked & ModifierMask(keymap, XKB_MOD_NAME_CAPS)) != 0) ||
           (vk == VK_NUMLOCK && (locked & ModifierMask(keymap, XKB_MOD_NAME_NUM)) != 0) ||
           (vk == VK_SCROLL && scrollLock_);
}

}  // namespace lk
