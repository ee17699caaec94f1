#include "platform/wayland/virtual_layout_source.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/xkb/xkb_keymap.h"

namespace lk {

LayoutState VirtualLayoutSource::Current() {
    return {.keymap = injector_.keymap(),
            .generation = injector_.generation(),
            .group = 0,
            .groupKnown = true,
            .groupSelectable = false,
            .lockedModifiers = injector_.Locked()};
}

bool VirtualLayoutSource::LockModifiers(std::uint32_t mask, bool locked) {
    const std::uint32_t caps = mask & ModifierMask(injector_.keymap().get(), XKB_MOD_NAME_CAPS);
    if (caps != 0) {
        injector_.SetLocked(locked ? injector_.Locked() | caps : injector_.Locked() & ~caps);
    }
    return true;
}

std::optional<bool> VirtualLayoutSource::LockLit(int vk) {
    const char* modifier = vk == VK_CAPITAL   ? XKB_MOD_NAME_CAPS
                           : vk == VK_NUMLOCK ? XKB_MOD_NAME_NUM
                                              : nullptr;
    if (modifier == nullptr) {
        return std::nullopt;
    }
    return (injector_.Locked() & ModifierMask(injector_.keymap().get(), modifier)) != 0;
}

std::optional<CharacterStroke> VirtualLayoutSource::StrokeOf(char32_t character) {
    const auto key = keymap_.Find(character);
    if (!key) {
        return std::nullopt;
    }
    return CharacterStroke{.keycode = key->code + kEvdevOffset, .shift = key->shift};
}

bool VirtualLayoutSource::Lent(unsigned keycode) const {
    return keycode >= VirtualKeymap::kFirstSpare + kEvdevOffset &&
           keycode <= VirtualKeymap::kLastSpare + kEvdevOffset;
}

bool VirtualLayoutSource::Prepare(char32_t character) {
    if (!keymap_.Find(character)) {
        if (!keymap_.Assign(character)) {
            return false;
        }
        injector_.UploadKeymap();
    }
    keymap_.Touch(character);
    return true;
}

bool VirtualLayoutSource::Type(char32_t character, const LayoutKeys& /*keys*/) {
    const auto key = keymap_.Find(character);
    if (!key) {
        return false;
    }
    injector_.SendKey(key->code, true);
    injector_.SendKey(key->code, false);
    return true;
}

}  // namespace lk
